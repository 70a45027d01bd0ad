// TMesh's class descriptor: the fields and operations scripts see. The
// entity's own operations reach the mesh's overrides through the entity's
// descriptor; the mesh adds its surface operations here.
#include "engine/material/material.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_reference.h"
#include "engine/surface/surface.h"

namespace engine {

namespace {

TMesh* Self(void* self) { return ClassBuilder<TMesh>::Self(self); }

TMaterial* OptMaterial(MethodCall& c, int i) {
  if (c.ArgCount() <= i || !c.ObjectArg(i)) return nullptr;
  return &c.ObjectArgOf<TMaterial>(i);
}

}  // namespace

const ClassInfo& TMesh::StaticClass() {
  return DescribeClass<TMesh, TEntity>("TMesh", [](auto& b) {
    b.template Field<&TMesh::surfaces>("surfaces");
    b.template Field<&TMesh::reference>("reference");
    b.Method("IntersectsPlane", [](void* s, MethodCall& c) {
      c.ReturnNumber(Self(s)->IntersectsPlane(c.template ValueArgOf<TPlane>(0)));
    });
    b.Method("CountSurfaces", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->CountSurfaces()); });
    b.Method("Add", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Add(c.template ObjectArgOf<TMesh>(0))); });
    b.Method("Update", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Update()); });
    b.Method("Lock", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->Lock()); });
    b.Method("GetSurface", [](void* s, MethodCall& c) {
      c.ReturnObject(Self(s)->GetSurface(static_cast<int>(c.NumberArg(0))));
    });
    b.Method("AddSurface", [](void* s, MethodCall& c) { c.ReturnObject(Self(s)->AddSurface(OptMaterial(c, 0))); });
  });
}

}  // namespace engine
