// The rules all exports share: strings in and out, vector arguments and
// results, the pinned-object table, collection points and the host-callback
// hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/export_frame.h"
#include "engine/core/pinned.h"
#include "include/engine.h"

using namespace engine;

namespace {

// Test object that counts its own destruction through an optional counter, so a test can see
// exactly when the collector frees it rather than when it is unpinned.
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
// Registers Thing under the name "Thing" as a subclass of Object with no extra members; the class
// checks in Arg compare against this description.
const ClassInfo& Thing::StaticClass() { return DescribeClass<Thing, Object>("Thing", [](auto&) {}); }

// A class unrelated to Thing, so asking Arg for an Other from a Thing's handle has to fail.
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
  // The inner call returns "second", and that pointer becomes the key for the outer call, whose
  // result replaces the string it points into; getting "third" shows the argument is read before
  // the result is written.
  const char* third = GetGlobalString(GetGlobalString("b"));
  EXPECT_STREQ(third, "third");

  // An empty value returns 0 and leaves the last result alone.
  EXPECT_EQ(GetGlobalString("never set"), nullptr);
  EXPECT_STREQ(third, "third");
  // Empty values read back as null, so these leave the three names as if they were never set for
  // later tests.
  SetGlobalString("a", "");
  SetGlobalString("b", "");
  SetGlobalString("second", "");
}

// A null name and the name "" are the same key, since both read as the empty string.
TEST(ExportFrame, NullStringArgumentsAreEmpty) {
  EXPECT_EQ(exports::Str(nullptr), "");
  SetGlobalString(nullptr, "under the empty name");
  EXPECT_STREQ(GetGlobalString(""), "under the empty name");
  SetGlobalString("", nullptr);
  EXPECT_EQ(GetGlobalString(nullptr), nullptr);
}

TEST(ExportFrame, ArgChecksTheClassOfAHandle) {
  Ref<Thing> t = New<Thing>();
  // Arg hands back the object only when the handle's class matches; a wrong class or a null handle
  // throws EngineError, while OptArg lets null through as null.
  EXPECT_EQ(&exports::Arg<Thing>(exports::ToHandle(t.get()), "thing"), t.get());
  EXPECT_THROW(exports::Arg<Other>(exports::ToHandle(t.get()), "other"), EngineError);
  EXPECT_THROW(exports::Arg<Thing>(nullptr, "thing"), EngineError);
  EXPECT_EQ(exports::OptArg<Thing>(nullptr, "thing"), nullptr);
}

// Reads the host's floats as T and writes T back into a fresh array of n
// floats and one guard value that must stay untouched.
template <class T>
std::vector<float> RoundTrip(const float* in, int n) {
  // Every float starts at -1, and the extra last one is a guard that shows whether VecOut wrote
  // more than n floats.
  std::vector<float> out(n + 1, -1.0f);
  exports::VecOut(exports::VecArg<T>(in, "in"), out.data(), "out");
  return out;
}

TEST(ExportFrame, EachVectorTypeRoundTripsItsFloatsAndNoMore) {
  float in[16];
  for (int i = 0; i < 16; ++i) in[i] = static_cast<float>(i + 1);
  struct Case {
    const char* type;
    int size;
    std::vector<float> (*trip)(const float*, int);
  };
  const Case cases[] = {
      {"TVec2", 2, RoundTrip<TVec2>},  {"TVec3", 3, RoundTrip<TVec3>}, {"TVec4", 4, RoundTrip<TVec4>},
      {"TQuat", 4, RoundTrip<TQuat>},  {"TPlane", 4, RoundTrip<TPlane>}, {"TAABB", 6, RoundTrip<TAABB>},
      {"TMat4", 16, RoundTrip<TMat4>},
  };
  for (const Case& c : cases) {
    // For TAABB the expected result is 1 to 6 followed by the untouched -1 guard.
    std::vector<float> want(in, in + c.size);
    want.push_back(-1.0f);
    EXPECT_EQ(c.trip(in, c.size), want) << c.type;
  }
}

TEST(ExportFrame, MadeVectorsRepeatAMissingComponentPlainOnesKeepIt) {
  // For v = {1, missing, 3, missing}, the plain read keeps the NaN, while the made read copies the
  // previous component: TVec3 gives {1, 1, 3}, and TVec4 gives y = 1 and w = 3.
  const float nan = kMissing;
  const float v[4] = {1, nan, 3, nan};

  const TVec3 plain = exports::VecArg<TVec3>(v, "v");
  EXPECT_EQ(plain.x, 1);
  EXPECT_TRUE(std::isnan(plain.y));
  EXPECT_EQ(plain.z, 3);

  EXPECT_EQ(exports::MadeVecArg<TVec3>(v, "v"), (TVec3{1, 1, 3}));
  const TVec2 made2 = exports::MadeVecArg<TVec2>(v, "v");
  EXPECT_EQ(made2.x, 1);
  EXPECT_EQ(made2.y, 1);
  const TVec4 made4 = exports::MadeVecArg<TVec4>(v, "v");
  EXPECT_EQ(made4.y, 1);
  EXPECT_EQ(made4.w, 3);

  const std::optional<TVec3> opt = exports::OptMadeVecArg<TVec3>(v, "v");
  ASSERT_TRUE(opt);
  EXPECT_EQ(*opt, (TVec3{1, 1, 3}));
  const std::optional<TVec3> optPlain = exports::OptVecArg<TVec3>(v, "v");
  ASSERT_TRUE(optPlain);
  EXPECT_TRUE(std::isnan(optPlain->y));
}

TEST(ExportFrame, OptionalArraysMayBeNull) {
  EXPECT_FALSE(exports::OptVecArg<TVec3>(nullptr, "pivot"));
  EXPECT_FALSE(exports::OptMadeVecArg<TVec2>(nullptr, "texcoords"));
  const int* none = nullptr;
  // With a null pointer, ArrayArg returns null for a count of 0 and for a negative count.
  EXPECT_EQ(exports::ArrayArg(none, 0, "values"), nullptr);
  EXPECT_EQ(exports::ArrayArg(none, -1, "values"), nullptr);
}

TEST(ExportFrame, ANullRequiredArrayIsAnErrorNamingIt) {
  const float* none = nullptr;
  const int* noInts = nullptr;
  struct Case {
    const char* message;
    std::function<void()> call;
  };
  // Each message is the argument's name followed by " is null", and it is compared exactly.
  const Case cases[] = {
      {"position is null", [&] { exports::VecArg<TVec3>(none, "position"); }},
      {"scale is null", [&] { exports::MadeVecArg<TVec3>(none, "scale"); }},
      {"matrix is null", [&] { exports::VecArg<TMat4>(none, "matrix"); }},
      {"box is null", [&] { exports::VecArg<TAABB>(none, "box"); }},
      {"velocity is null", [&] { exports::VecOut(TVec3{}, nullptr, "velocity"); }},
      {"quat is null", [&] { exports::VecOut(TQuat{}, nullptr, "quat"); }},
      {"values is null", [&] { exports::ArrayArg(noInts, 1, "values"); }},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EngineError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(ExportFrame, PinnedHandsOutAPinnedHandle) {
  Ref<Thing> t = New<Thing>();
  // Pinned pins the object and returns its ordinary handle; after Unpin, ObjectValid reports 0; a
  // null or empty Ref gives null without pinning anything.
  void* handle = exports::Pinned(t);
  EXPECT_EQ(handle, exports::ToHandle(t));
  EXPECT_EQ(ObjectValid(handle), 1);
  EXPECT_EQ(exports::Unpin(handle), 0);
  EXPECT_EQ(ObjectValid(handle), 0);
  EXPECT_EQ(exports::Pinned(nullptr), nullptr);
  EXPECT_EQ(exports::Pinned(Ref<Thing>()), nullptr);
}

TEST(PinnedObjects, PinFreeAndValidity) {
  int deaths = 0;
  Thing* t = new Thing(&deaths);
  void* handle = exports::ToHandle(t);
  // A handle counts as valid only while its object is pinned, and this one has not been pinned
  // yet.
  EXPECT_EQ(ObjectValid(handle), 0);
  EXPECT_EQ(ObjectValid(nullptr), 0);

  pinned::Pin(t);
  pinned::Pin(t);  // pinning twice keeps one entry
  EXPECT_EQ(ObjectValid(handle), 1);
  GCCollect();
  EXPECT_EQ(deaths, 0) << "a pinned object must stay alive";

  // Freeing through the host only unpins: the object stays alive until the next collection, and a
  // repeated free is harmless.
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
  // The Ref keeps the object alive after the host frees it, so the collection only reclaims it
  // once the Ref is reset.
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
    // While the hold exists, collection reclaims nothing and returns 0; the deferred object is
    // freed by the first collection after the hold ends.
    CollectorHold callback;  // what the engine does around every host callback
    EXPECT_EQ(GCCollect(), 0);
    EXPECT_EQ(deaths, 0);
  }
  GCCollect();
  EXPECT_EQ(deaths, 1);
}

TEST(PinnedObjects, TableKeepsInsertionOrder) {
  // Pinned in the order b, a, c; unpinning a and pinning it again moves it to the end. The table
  // may also hold objects pinned elsewhere, so only these three are kept.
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
  // Unpinning them so no pins carry over into other tests.
  for (Object* o : order) pinned::Unpin(o);
}
