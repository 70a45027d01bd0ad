// Occlusion queries on a real context: a box behind a wall counts no samples,
// in front it counts some; nesting is an error; ids are recycled.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <set>

#include "engine/core/class_registry.h"
#include "engine/core/error.h"
#include "engine/core/object.h"
#include "engine/platform/graphics.h"
#include "engine/platform/query.h"
#include "include/engine.h"

using namespace engine;

namespace {

void Quad(float x0, float y0, float x1, float y1, float z) {
  glBegin(GL_QUADS);
  glVertex3f(x0, y0, z);
  glVertex3f(x1, y0, z);
  glVertex3f(x1, y1, z);
  glVertex3f(x0, y1, z);
  glEnd();
}

// A cube of side s centred at (0, 0, z).
void Box(float s, float z) {
  const float h = s / 2;
  Quad(-h, -h, h, h, z - h);
  Quad(-h, -h, h, h, z + h);
  glBegin(GL_QUADS);
  for (float x : {-h, h}) {
    glVertex3f(x, -h, z - h), glVertex3f(x, h, z - h), glVertex3f(x, h, z + h), glVertex3f(x, -h, z + h);
  }
  for (float y : {-h, h}) {
    glVertex3f(-h, y, z - h), glVertex3f(h, y, z - h), glVertex3f(h, y, z + h), glVertex3f(-h, y, z + h);
  }
  glEnd();
}

class Queries : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Graphics(64, 64, 0, 0, 10), 1);
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    Quad(-0.8f, -0.8f, 0.8f, 0.8f, -5);  // the wall
  }

  // The samples of a box at depth z, once the answer is there.
  static int Samples(TQuery& q, float z) {
    q.DrawBegin();
    Box(0.5f, z);
    q.DrawEnd();
    glFinish();
    for (int i = 0; i < 1000 && !q.Available(); ++i) glFinish();
    EXPECT_EQ(q.Available(), 1);
    return q.GetResult();
  }
};

}  // namespace

TEST_F(Queries, BoxBehindAWallCountsNothingInFrontSome) {
  Ref<TQuery> behind = New<TQuery>();
  Ref<TQuery> front = New<TQuery>();
  EXPECT_EQ(Samples(*behind, -10), 0);
  EXPECT_GT(Samples(*front, -2), 0);
  EXPECT_GT(front->GetCounterBits(), 0);

  // The drawing state is given back after a query.
  GLboolean colour[4] = {}, depth = GL_FALSE;
  glGetBooleanv(GL_COLOR_WRITEMASK, colour);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
  EXPECT_TRUE(colour[0] && colour[3] && depth);
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Queries, ResultsAreKeptUntilReset) {
  Ref<TQuery> q = New<TQuery>();
  EXPECT_EQ(q->GetResult(), 0);  // never drawn: no GL call, no answer
  EXPECT_EQ(q->Available(), 0);
  EXPECT_EQ(q->GetCounterBits(), 0);
  const int seen = Samples(*q, -2);
  ASSERT_GT(seen, 0);
  EXPECT_EQ(q->result, seen);
  q->Reset();
  EXPECT_EQ(q->result, -1);
  EXPECT_EQ(q->everdrawn, 0);
  EXPECT_EQ(q->GetResult(), 0);
  EXPECT_EQ(Samples(*q, -10), 0);  // read from OpenGL again
}

TEST_F(Queries, NestingIsAnError) {
  Ref<TQuery> a = New<TQuery>();
  Ref<TQuery> b = New<TQuery>();
  EXPECT_THROW(a->DrawEnd(), EngineError);  // none active
  a->DrawBegin();
  EXPECT_TRUE(query::Active());
  EXPECT_THROW(b->DrawBegin(), EngineError);
  EXPECT_THROW(New<TQuery>(), EngineError);
  a->DrawEnd();
  EXPECT_FALSE(query::Active());
  try {
    a->DrawEnd();
    FAIL() << "no error";
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "No query is active.");
  }
  b->DrawBegin();
  try {
    b->DrawBegin();
    FAIL() << "no error";
  } catch (const EngineError& e) {
    EXPECT_STREQ(e.what(), "Query is still active.");
  }
  b->DrawEnd();
}

TEST_F(Queries, ReleasedIdsAreReusedLastFirst) {
  Ref<TQuery> a = New<TQuery>(), b = New<TQuery>();
  const int idA = a->id, idB = b->id;
  EXPECT_NE(idA, idB);
  a.reset();
  b.reset();
  Collector::Collect();
  Ref<TQuery> c = New<TQuery>();
  EXPECT_EQ(c->id, idB);  // released last
  Ref<TQuery> d = New<TQuery>();
  EXPECT_EQ(d->id, idA);
}

TEST_F(Queries, ReclaimingAnActiveQueryEndsIt) {
  Ref<TQuery> q = New<TQuery>();
  q->DrawBegin();
  q.reset();
  Collector::Collect();
  EXPECT_FALSE(query::Active());
  Ref<TQuery> next = New<TQuery>();  // no "still active" error
  EXPECT_GE(Samples(*next, -2), 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(QueriesWithoutContext, AreAnErrorNotACrash) {
  engine::platform::CloseGraphics();
  EXPECT_THROW(New<TQuery>(), EngineError);
  ASSERT_EQ(Graphics(8, 8, 0, 0, 10), 1);
  EXPECT_NO_THROW(New<TQuery>());
  engine::platform::CloseGraphics();
  EXPECT_THROW(New<TQuery>(), EngineError);  // pooled ids are not handed out either
}

TEST(QueryClass, IsRegistered) {
  const ClassInfo* c = class_registry::Find("TQuery");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->base, &Object::StaticClass());
}

TEST_F(Queries, IdsOfAClosedContextAreNeverSharedWithTheNext) {
  Ref<TQuery> released = New<TQuery>(), kept = New<TQuery>();
  ASSERT_GT(Samples(*kept, -2), 0);
  released.reset();
  Collector::Collect();

  // A new context hands out its own ids, the same numbers again.
  SetUp();
  EXPECT_EQ(kept->Available(), 0);  // its answer went with its context
  Ref<TQuery> a = New<TQuery>(), b = New<TQuery>();
  kept->Reset();
  EXPECT_EQ(Samples(*kept, -10), 0);  // counted under an id of the new context
  EXPECT_GT(Samples(*a, -2), 0);
  EXPECT_EQ(std::set<int>({a->id, b->id, kept->id}).size(), 3u);
}
