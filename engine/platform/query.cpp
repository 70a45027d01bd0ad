#include "engine/platform/query.h"

#include <GL/glew.h>

#include <vector>

#include "engine/core/error.h"
#include "engine/platform/graphics.h"

namespace engine {
namespace {

struct QueryState {
  TQuery* active = nullptr;
  std::vector<GLuint> pool;
  unsigned poolContext = 0;  // the context the pooled ids belong to
};
QueryState& QueryS() {
  static auto* s = new QueryState;
  return *s;
}

// The pool of the current context. Contexts do not share queries: the ids of
// one that has gone mean nothing in the next, which hands out the same numbers
// again, so they are dropped rather than given to a second live query.
std::vector<GLuint>& Pool() {
  auto& s = QueryS();
  if (s.poolContext != platform::ContextSerial()) {
    s.pool.clear();
    s.poolContext = platform::ContextSerial();
  }
  return s.pool;
}

constexpr const char* kStillActive = "Query is still active.";
constexpr const char* kNoneActive = "No query is active.";

// Ends the counting and gives the drawing state back.
void EndCounting() {
  glEndQuery(GL_SAMPLES_PASSED);
  glEnable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  QueryS().active = nullptr;
}

}  // namespace

// The last id of the current context released, else a new one.
void TQuery::TakeId() {
  auto& pool = Pool();
  GLuint q = 0;
  if (!pool.empty()) {
    q = pool.back();
    pool.pop_back();
  } else {
    glGenQueries(1, &q);
  }
  id = static_cast<int>(q);
  context_ = platform::ContextSerial();
}

bool TQuery::OfCurrentContext() const noexcept { return context_ == platform::ContextSerial(); }

const ClassInfo& TQuery::StaticClass() {
  return DescribeClass<TQuery, Object>("TQuery");
}

TQuery::TQuery() {
  auto& s = QueryS();
  if (s.active) RuntimeError(kStillActive);
  // Without a current context (glGetString answers null) a query could only
  // ever count nothing.
  if (!glGenQueries || !glGetString(GL_VERSION)) RuntimeError("Occlusion queries need an open graphics context.");
  TakeId();
}

TQuery::~TQuery() {
  auto& s = QueryS();
  if (s.active == this) EndCounting();
  if (OfCurrentContext()) Pool().push_back(static_cast<GLuint>(id));
}

void TQuery::Reset() {
  _available = 0;
  result = -1;
  pixels = 10;
  counter_bits = -1;
  everdrawn = 0;
}

void TQuery::Dump() {}

void TQuery::DrawBegin() {
  auto& s = QueryS();
  if (s.active) RuntimeError(kStillActive);
  // A query made under a context that has gone counts with an id of this one.
  if (!OfCurrentContext()) TakeId();
  everdrawn = 1;
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -1.0f);
  glBeginQuery(GL_SAMPLES_PASSED, static_cast<GLuint>(id));
  s.active = this;
}

void TQuery::DrawEnd() {
  if (!QueryS().active) RuntimeError(kNoneActive);
  EndCounting();
}

int TQuery::Available() {
  if (!everdrawn) return 0;
  if (!OfCurrentContext()) return 0;  // its answer went with its context
  if (_available) return 1;
  if (QueryS().active == this) return 0;  // still counting
  GLint ready = 0;
  glGetQueryObjectiv(static_cast<GLuint>(id), GL_QUERY_RESULT_AVAILABLE, &ready);
  _available = ready ? 1 : 0;
  return _available;
}

int TQuery::GetResult() {
  if (!everdrawn || !Available()) return 0;
  if (result == -1) {
    GLint samples = 0;
    glGetQueryObjectiv(static_cast<GLuint>(id), GL_QUERY_RESULT, &samples);
    result = samples;
  }
  return result;
}

int TQuery::GetCounterBits() {
  if (!everdrawn || !Available()) return 0;
  if (counter_bits == -1) {
    GLint bits = 0;
    glGetQueryiv(GL_SAMPLES_PASSED, GL_QUERY_COUNTER_BITS, &bits);
    counter_bits = bits;
  }
  return counter_bits;
}

namespace query {
bool Active() noexcept { return QueryS().active != nullptr; }
int PooledIds() noexcept { return static_cast<int>(QueryS().pool.size()); }
}  // namespace query

}  // namespace engine
