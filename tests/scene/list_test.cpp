// The engine list: order, removal through kept links, and kept links that
// outlive their list's contents or the list itself.
#include <gtest/gtest.h>

#include "engine/core/entity_data.h"
#include "engine/scene/list.h"

using namespace engine;

namespace {

TEST(TList, KeptLinksNeverDangle) {
  Ref<TList> list = NewList();
  Ref<TEntityData> a = New<TEntityData>(), b = New<TEntityData>(), c = New<TEntityData>();
  LinkRef la = list->AddLast(a.get());
  LinkRef lb = list->AddLast(b.get());
  LinkRef lc = list->AddFirst(c.get());
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(list->ValueAtIndex(0), c.get());
  EXPECT_THROW(list->ValueAtIndex(3), EngineError);

  lb.Remove();
  EXPECT_FALSE(lb);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->LastLink(), la.get());
  EXPECT_EQ(b->RefCount(), 1);  // the list let go of it

  list->Clear();
  EXPECT_TRUE(la && !la.Linked());
  EXPECT_EQ(la->Value(), nullptr);
  la.Remove();  // detached: nothing to do

  LinkRef ld = list->AddLast(a.get());
  list.reset();
  Collector::Collect();  // the list is gone, its node stays with the link
  EXPECT_FALSE(ld.Linked());
  ld.Remove();
  lc.reset();
}

}  // namespace
