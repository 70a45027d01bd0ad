// TSurface's class descriptor: the fields and methods scripts see.
#include "engine/core/stream.h"
#include "engine/material/material.h"
#include "engine/surface/surface.h"

namespace engine {

namespace {

TSurface* Self(void* self) { return ClassBuilder<TSurface>::Self(self); }
float F(MethodCall& c, int i) { return static_cast<float>(c.NumberArg(i)); }
int I(MethodCall& c, int i) { return static_cast<int>(c.NumberArg(i)); }

// Yields nullptr when the call has no argument at position i, so trailing optional values may be
// left off; a present argument is fetched as a value of T's class.
template <class T>
T* Opt(MethodCall& c, int i) {
  return c.ArgCount() > i ? static_cast<T*>(c.ValueArg(i, T::StaticClass())) : nullptr;
}

// A nil object argument becomes nullptr instead of a reference, letting scripts skip the front or
// back surface of Slice.
TSurface* OptSurface(MethodCall& c, int i) {
  return c.ObjectArg(i) ? &c.ObjectArgOf<TSurface>(i) : nullptr;
}

void DescribeMethods(ClassBuilder<TSurface>& b) {
  b.Method("Save", [](void* s, MethodCall& c) {
    // A Stream argument is saved into directly. Otherwise the first argument is read as a path
    // string, and a non-stream object passes an empty path.
    Object* o = c.ObjectArg(0);
    if (o && o->IsA(Stream::StaticClass()))
      c.ReturnNumber(Self(s)->Save(static_cast<Stream&>(*o)));
    else
      c.ReturnNumber(Self(s)->Save(o ? std::string() : c.StringArg(0)));
  });
  b.Method("Clear", [](void* s, MethodCall&) { Self(s)->Clear(); });
  b.Method("CountVertices", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->CountVertices()); });
  b.Method("Paint", [](void* s, MethodCall& c) {
    // A nil material is passed as nullptr rather than being rejected.
    Self(s)->Paint(c.ObjectArg(0) ? &c.ObjectArgOf<TMaterial>(0) : nullptr);
  });
  b.Method("Update", [](void* s, MethodCall& c) { Self(s)->Update(I(c, 0)); });
  b.Method("UpdateAABB", [](void* s, MethodCall&) { Self(s)->UpdateAABB(); });
  b.Method("RayCast", [](void* s, MethodCall& c) {
    // Local receivers for the hit position and normal when the script passes none; their results
    // are dropped once the call returns.
    TVec3 position, normal;
    TVec3* p = Opt<TVec3>(c, 2);
    TVec3* n = Opt<TVec3>(c, 3);
    // Radius and the closest flag are read from arguments 4 and 5 whether or not the optional
    // outputs at 2 and 3 were given.
    c.ReturnNumber(Self(s)->RayCast(c.ValueArgOf<TVec3>(0), c.ValueArgOf<TVec3>(1), p ? *p : position,
                                    n ? *n : normal, F(c, 4), I(c, 5)));
  });
  b.Method("Scale", [](void* s, MethodCall& c) { Self(s)->Scale_(c.ValueArgOf<TVec3>(0)); });
  b.Method("Translate", [](void* s, MethodCall& c) { Self(s)->Translate_(c.ValueArgOf<TVec3>(0)); });
  b.Method("Rotate", [](void* s, MethodCall& c) { Self(s)->Rotate_(c.ValueArgOf<TVec3>(0)); });
  b.Method("TForm", [](void* s, MethodCall& c) { Self(s)->TForm(c.ValueArgOf<TMat4>(0)); });
  b.Method("Extract", [](void* s, MethodCall& c) {
    c.ReturnNumber(Self(s)->Extract(c.ValueArgOf<TAABB>(0), c.ObjectArgOf<TSurface>(1), I(c, 2)));
  });
  b.Method("AddVertex", [](void* s, MethodCall& c) {
    // All four vectors are optional; each missing one reaches lua_AddVertex as nullptr.
    c.ReturnNumber(Self(s)->lua_AddVertex(Opt<TVec3>(c, 0), Opt<TVec3>(c, 1), Opt<TVec2>(c, 2), Opt<TVec2>(c, 3)));
  });
  b.Method("Add", [](void* s, MethodCall& c) {
    c.ReturnNumber(Self(s)->Add(c.ObjectArgOf<TSurface>(0), Opt<TMat4>(c, 1)));
  });
  b.Method("FindVertex", [](void* s, MethodCall& c) {
    // Ten floats and then four integers, passed in the same positional order as FindVertex
    // declares them.
    c.ReturnNumber(Self(s)->FindVertex(F(c, 0), F(c, 1), F(c, 2), F(c, 3), F(c, 4), F(c, 5), F(c, 6), F(c, 7),
                                       F(c, 8), F(c, 9), I(c, 10), I(c, 11), I(c, 12), I(c, 13)));
  });
  b.Method("AddTriangle", [](void* s, MethodCall& c) {
    c.ReturnNumber(Self(s)->AddTriangle(I(c, 0), I(c, 1), I(c, 2)));
  });
  b.Method("TriangleVertex", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->TriangleVertex(I(c, 0), I(c, 1))); });
  b.Method("CountTriangles", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->CountTriangles()); });
  b.Method("GetVertexPosition", [](void* s, MethodCall& c) { c.ReturnValueOf(Self(s)->GetVertexPosition(I(c, 0))); });
  b.Method("GetVertexNormal", [](void* s, MethodCall& c) { c.ReturnValueOf(Self(s)->GetVertexNormal(I(c, 0))); });
  b.Method("GetVertexBinormal", [](void* s, MethodCall& c) { c.ReturnValueOf(Self(s)->GetVertexBinormal(I(c, 0))); });
  b.Method("GetVertexTangent", [](void* s, MethodCall& c) { c.ReturnValueOf(Self(s)->GetVertexTangent(I(c, 0))); });
  b.Method("GetVertexTexCoords", [](void* s, MethodCall& c) {
    c.ReturnValueOf(Self(s)->GetVertexTexCoords(I(c, 0), I(c, 1)));
  });
  b.Method("GetVertexColor", [](void* s, MethodCall& c) { c.ReturnValueOf(Self(s)->GetVertexColor(I(c, 0))); });
  b.Method("SetVertexPosition", [](void* s, MethodCall& c) {
    Self(s)->SetVertexPosition(I(c, 0), c.ValueArgOf<TVec3>(1));
  });
  b.Method("SetVertexNormal", [](void* s, MethodCall& c) { Self(s)->SetVertexNormal(I(c, 0), c.ValueArgOf<TVec3>(1)); });
  b.Method("SetVertexBinormal", [](void* s, MethodCall& c) {
    Self(s)->SetVertexBinormal(I(c, 0), c.ValueArgOf<TVec3>(1));
  });
  b.Method("SetVertexTangent", [](void* s, MethodCall& c) {
    Self(s)->SetVertexTangent(I(c, 0), c.ValueArgOf<TVec3>(1));
  });
  b.Method("SetVertexTexCoords", [](void* s, MethodCall& c) {
    Self(s)->SetVertexTexCoords(I(c, 0), c.ValueArgOf<TVec2>(1), I(c, 2));
  });
  b.Method("SetVertexColor", [](void* s, MethodCall& c) {
    // The four colour components are taken as integers and stored as given, with no 0 to 1
    // scaling.
    Self(s)->SetVertexColor(I(c, 0), I(c, 1), I(c, 2), I(c, 3), I(c, 4));
  });
  b.Method("IntersectsPlane", [](void* s, MethodCall& c) {
    c.ReturnNumber(Self(s)->IntersectsPlane(c.ValueArgOf<TPlane>(0)));
  });
  b.Method("Lock", [](void* s, MethodCall&) { Self(s)->Lock(); });
  b.Method("Unlock", [](void* s, MethodCall&) { Self(s)->Unlock(); });
  b.Method("UpdateTangentsAndBinormals", [](void* s, MethodCall&) { Self(s)->UpdateTangentsAndBinormals(); });
  b.Method("Slice", [](void* s, MethodCall& c) {
    // Front and back may each be nil, so only the kept side receives triangles; argument 3 is the
    // Slice flag.
    c.ReturnNumber(Self(s)->Slice(c.ValueArgOf<TPlane>(0), OptSurface(c, 1), OptSurface(c, 2), I(c, 3)));
  });
}

}  // namespace

const ClassInfo& TSurface::StaticClass() {
  // Registers TSurface as an Object subclass exposing the material and aabb fields plus every
  // method DescribeMethods adds.
  return DescribeClass<TSurface, Object>("TSurface", [](auto& b) {
    b.template Field<&TSurface::material>("material");
    b.template Field<&TSurface::aabb>("aabb");
    DescribeMethods(b);
  });
}

}  // namespace engine
