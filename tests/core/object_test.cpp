/*
 * Tests the collector and the class registry. An object whose reference count drops to zero is
 * destroyed only at Collector::Collect, and it is spared if it is referenced again before then.
 * While a CollectorHold lives, a collection does nothing. Probe describes one reference field to
 * the registry, which can then find the field by name, get or set it on a given object, and create
 * instances by class.
 */
#include <gtest/gtest.h>

#include "engine/core/class_registry.h"
#include "engine/core/object.h"

using namespace engine;

namespace {

// Counts destructions so the tests can see when the collector reclaims.
class Probe : public Object {
  ENGINE_CLASS(Probe)
 public:
  explicit Probe(int* deaths = nullptr) : deaths_(deaths) {}
  ~Probe() override {
    // A null deaths_ means destructions are not counted.
    if (deaths_) ++*deaths_;
  }
  Ref<Probe> child;

 private:
  int* deaths_;
};

const ClassInfo& Probe::StaticClass() {
  return DescribeClass<Probe, Object>("Probe", [](auto& c) {
    // Declares child as an object field of class Probe, which is what ObjectClass reports below.
    c.template Field<&Probe::child>("child");
  });
}

}  // namespace

TEST(Collector, UnreferencedObjectWaitsForCollectionPoint) {
  int deaths = 0;
  { Ref<Probe> p = New<Probe>(&deaths); }
  EXPECT_EQ(deaths, 0) << "reclaimed before a collection point";
  Collector::Collect();
  EXPECT_EQ(deaths, 1);
}

TEST(Collector, ObjectReferencedAgainSurvives) {
  int deaths = 0;
  Ref<Probe> keep;
  {
    Ref<Probe> p = New<Probe>(&deaths);
    Probe* raw = p.get();
    p.reset();      // count 0: pending
    keep = raw;     // referenced again before the collection
  }
  Collector::Collect();
  EXPECT_EQ(deaths, 0);
  keep.reset();
  Collector::Collect();
  EXPECT_EQ(deaths, 1);
}

TEST(Collector, HoldMakesCollectionDoNothingAndChainsAreReclaimedLater) {
  int deaths = 0;
  {
    Ref<Probe> parent = New<Probe>(&deaths);
    parent->child = New<Probe>(&deaths);
    parent->child->child = New<Probe>(&deaths);
  }
  {
    CollectorHold hold;  // as around a host callback
    Collector::Collect();
    EXPECT_EQ(deaths, 0);
  }
  // This one Collect reclaims all three: destroying the parent drops the last reference to its
  // child, and so on down the chain, leaving nothing pending.
  Collector::Collect();  // destroying the parent orphans the chain below it
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(Collector::PendingCount(), 0u);
}

TEST(ClassRegistry, FieldsAreFoundByName) {
  class_registry::Register(Probe::StaticClass());
  const ClassInfo* ci = class_registry::Find("Probe");
  ASSERT_NE(ci, nullptr);
  EXPECT_EQ(ci->base, &Object::StaticClass());

  const FieldInfo* child = ci->FindField("child");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(&child->ObjectClass(), &Probe::StaticClass());
  EXPECT_EQ(ci->FindField("missing"), nullptr);

  // The field stores and hands back the object in place.
  Ref<Probe> p = New<Probe>(), kid = New<Probe>();
  // The descriptor writes into p->child itself, the same Ref member the code above assigns
  // directly.
  child->setObject(p.get(), kid.get());
  EXPECT_EQ(p->child.get(), kid.get());
  EXPECT_EQ(child->getObject(p.get()), kid.get());
  child->setObject(p.get(), nullptr);
  EXPECT_EQ(p->child, nullptr);

  // create returns a new instance of the described class, which IsA reports for both Probe and its
  // base.
  Ref<Object> made(ci->create());
  EXPECT_TRUE(made->IsA(Probe::StaticClass()));
  EXPECT_TRUE(made->IsA(Object::StaticClass()));
}

TEST(ClassRegistry, EngineClassesRegisteredAtStartup) {
  for (const char* name : {"Object", "TGlobalVar", "TEntityData", "TStream"})
    EXPECT_NE(class_registry::Find(name), nullptr) << name;
  const ClassInfo* g = class_registry::Find("TGlobalVar");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->base, &Object::StaticClass());
  Ref<Object> made(g->create());
  EXPECT_TRUE(made->IsA(*g));
}
