// The rules all exports share: strings in and out, the pinned-object table,
// collection points and the host-callback hold.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/export_frame.h"
#include "engine/core/pinned.h"
#include "include/engine.h"

using namespace engine;

namespace {

class Thing : public Object {
  ENGINE_CLASS(Thing)
 public:
  explicit Thing(int* deaths = nullptr) : deaths_(deaths) {}
  ~Thing() override {
    if (deaths_) ++*deaths_;
  }

 private:
  int* deaths_;
};
const ClassInfo& Thing::StaticClass() { return DescribeClass<Thing, Object>("Thing", [](auto&) {}); }

class Other : public Object {
  ENGINE_CLASS(Other)
};
const ClassInfo& Other::StaticClass() { return DescribeClass<Other, Object>("Other", [](auto&) {}); }

}  // namespace

TEST(ExportFrame, ReturnedStringLivesUntilTheNextAndArgumentsAreCopied) {
  SetGlobalString("a", "first");
  SetGlobalString("b", "second");
  const char* first = GetGlobalString("a");
  ASSERT_STREQ(first, "first");
  const char* second = GetGlobalString("b");
  EXPECT_STREQ(second, "second");

  // The previous result handed straight back in as an argument.
  SetGlobalString("second", "third");
  const char* third = GetGlobalString(GetGlobalString("b"));
  EXPECT_STREQ(third, "third");

  // An empty value returns 0 and leaves the last result alone.
  EXPECT_EQ(GetGlobalString("never set"), nullptr);
  EXPECT_STREQ(third, "third");
  SetGlobalString("a", "");
  SetGlobalString("b", "");
  SetGlobalString("second", "");
}

TEST(ExportFrame, NullStringArgumentsAreEmpty) {
  EXPECT_EQ(exports::Str(nullptr), "");
  SetGlobalString(nullptr, "under the empty name");
  EXPECT_STREQ(GetGlobalString(""), "under the empty name");
  SetGlobalString("", nullptr);
  EXPECT_EQ(GetGlobalString(nullptr), nullptr);
}

TEST(ExportFrame, ArgChecksTheClassOfAHandle) {
  Ref<Thing> t = New<Thing>();
  EXPECT_EQ(&exports::Arg<Thing>(exports::ToHandle(t.get()), "thing"), t.get());
  EXPECT_THROW(exports::Arg<Other>(exports::ToHandle(t.get()), "other"), EngineError);
  EXPECT_THROW(exports::Arg<Thing>(nullptr, "thing"), EngineError);
  EXPECT_EQ(exports::OptArg<Thing>(nullptr, "thing"), nullptr);
}

TEST(PinnedObjects, PinFreeAndValidity) {
  int deaths = 0;
  Thing* t = new Thing(&deaths);
  void* handle = exports::ToHandle(t);
  EXPECT_EQ(ObjectValid(handle), 0);
  EXPECT_EQ(ObjectValid(nullptr), 0);

  pinned::Pin(t);
  pinned::Pin(t);  // pinning twice keeps one entry
  EXPECT_EQ(ObjectValid(handle), 1);
  GCCollect();
  EXPECT_EQ(deaths, 0) << "a pinned object must stay alive";

  EXPECT_EQ(FreeTexture(handle), 0);
  EXPECT_EQ(ObjectValid(handle), 0);
  EXPECT_EQ(deaths, 0) << "Free releases nothing by itself";
  EXPECT_EQ(FreeTexture(handle), 0);  // a second Free before collection does nothing

  GCCollect();
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(ObjectValid(handle), 0);
}

TEST(PinnedObjects, ObjectFreedByTheHostButStillReferencedStays) {
  int deaths = 0;
  Ref<Thing> inside = new Thing(&deaths);  // e.g. a material holding a texture
  pinned::Pin(inside.get());
  FreeTexture(exports::ToHandle(inside.get()));
  GCCollect();
  EXPECT_EQ(deaths, 0);
  inside.reset();
  GCCollect();
  EXPECT_EQ(deaths, 1);
}

TEST(PinnedObjects, CollectionInsideAHostCallbackReclaimsNothing) {
  int deaths = 0;
  { Ref<Thing> gone = new Thing(&deaths); }
  {
    CollectorHold callback;  // what the engine does around every host callback
    EXPECT_EQ(GCCollect(), 0);
    EXPECT_EQ(deaths, 0);
  }
  GCCollect();
  EXPECT_EQ(deaths, 1);
}

TEST(PinnedObjects, TableKeepsInsertionOrder) {
  Ref<Thing> a = New<Thing>(), b = New<Thing>(), c = New<Thing>();
  pinned::Pin(b.get());
  pinned::Pin(a.get());
  pinned::Pin(c.get());
  pinned::Unpin(a.get());
  pinned::Pin(a.get());
  auto all = pinned::All();
  std::vector<Object*> order;
  for (auto& o : all)
    if (o == b.get() || o == a.get() || o == c.get()) order.push_back(o.get());
  EXPECT_EQ(order, (std::vector<Object*>{b.get(), c.get(), a.get()}));
  for (Object* o : order) pinned::Unpin(o);
}
