/*
 * Checks the global store through its setters and getters. One case-sensitive name holds a number,
 * a string and an object side by side. Reading a type that was never set gives 0 or null. An entry
 * is dropped only once all three are back at 0, empty and null. A stored object is held by the
 * store itself.
 */
#include <gtest/gtest.h>

#include "engine/core/globals.h"
#include "include/engine.h"

using namespace engine;

TEST(Globals, EntryLivesWhileAnyOfItsThreeValuesIsSet) {
  SetGlobalNumber("mix", 3.5f);
  SetGlobalString("mix", "text");
  EXPECT_FLOAT_EQ(GetGlobalNumber("mix"), 3.5f);
  EXPECT_STREQ(GetGlobalString("mix"), "text");

  // The string is still non-empty, so zeroing only the number keeps the entry.
  SetGlobalNumber("mix", 0);
  EXPECT_TRUE(globals::Exists("mix")) << "the string still holds the entry";
  SetGlobalString("mix", "");
  EXPECT_FALSE(globals::Exists("mix")) << "all three empty removes the entry";

  Ref<Object> o = New<TGlobalVar>();
  SetGlobalObject("obj", o.get());
  EXPECT_EQ(GetGlobalObject("obj"), o.get());
  SetGlobalObject("obj", nullptr);
  EXPECT_FALSE(globals::Exists("obj"));
}

TEST(Globals, NamesAreCaseSensitiveAndTypesIndependent) {
  SetGlobalNumber("Name", 1);
  SetGlobalNumber("name", 2);
  EXPECT_FLOAT_EQ(GetGlobalNumber("Name"), 1);
  EXPECT_FLOAT_EQ(GetGlobalNumber("name"), 2);
  SetGlobalString("only text", "x");
  EXPECT_FLOAT_EQ(GetGlobalNumber("only text"), 0);
  EXPECT_EQ(GetGlobalObject("only text"), nullptr);
  EXPECT_EQ(GetGlobalObject("nothing here"), nullptr);
  // The store is shared by every test, so each test clears what it set.
  SetGlobalNumber("Name", 0);
  SetGlobalNumber("name", 0);
  SetGlobalString("only text", "");
}

TEST(Globals, StoredObjectOutlivesItsOwnFree) {
  int alive = 0;
  struct Counted : TGlobalVar {
    int* n;
    explicit Counted(int* c) : n(c) { ++*n; }
    ~Counted() override { --*n; }
  };
  {
    Ref<Object> o = new Counted(&alive);
    SetGlobalObject("kept", o.get());
  }
  // The local Ref is already gone, so only the store's hold keeps the count at 1 through this
  // collection.
  GCCollect();
  EXPECT_EQ(alive, 1);
  SetGlobalObject("kept", nullptr);
  GCCollect();
  EXPECT_EQ(alive, 0);
}
