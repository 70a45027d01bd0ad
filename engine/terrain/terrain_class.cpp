// TTerrain's class descriptor: every field, and every method but those that
// take raw memory or a callback (SetHeightData, LoadRaw, SaveRaw,
// SetHeightmap, Smooth, SetAlphaData, GetLayerAlphaData, SetLayerAlphaData).
#include "engine/terrain/terrain.h"

namespace engine {

namespace {

// Turns the untyped object pointer the registry hands each binding into the TTerrain it describes;
// every field and method binding below reaches the terrain through it.
TTerrain* Self(void* self) { return ClassBuilder<TTerrain>::Self(self); }
float F(MethodCall& c, int i) { return static_cast<float>(c.NumberArg(i)); }
int I(MethodCall& c, int i) { return static_cast<int>(c.NumberArg(i)); }

// Registers each TTerrain field under its member's own name, so scripts read and write these
// fields by exactly those names.
void DescribeFields(ClassBuilder<TTerrain>& b) {
  b.Field<&TTerrain::basetexture>("basetexture");
  b.Field<&TTerrain::LODDistance>("LODDistance");
  b.Field<&TTerrain::resolution>("resolution");
  b.Field<&TTerrain::size>("size");
  b.Field<&TTerrain::sector>("sector");
  b.Field<&TTerrain::sectors>("sectors");
  b.Field<&TTerrain::detaillevels>("detaillevels");
  b.Field<&TTerrain::sectorresolution>("sectorresolution");
  b.Field<&TTerrain::sectorsize>("sectorsize");
  b.Field<&TTerrain::normaltexture>("normaltexture");
  b.Field<&TTerrain::geometryscale>("geometryscale");
  b.Field<&TTerrain::meterspertile>("meterspertile");
  b.Field<&TTerrain::heightmap>("heightmap");
  b.Field<&TTerrain::normalbuffer>("normalbuffer");
  b.Field<&TTerrain::filter_normals>("filter_normals");
  b.Field<&TTerrain::heightbuffer>("heightbuffer");
  b.Field<&TTerrain::heightmapformat>("heightmapformat");
  b.Field<&TTerrain::alphabuffer>("alphabuffer");
  b.Field<&TTerrain::alphatexture>("alphatexture");
  b.Field<&TTerrain::colormapbuffer>("colormapbuffer");
  b.Field<&TTerrain::visibilitytexture>("visibilitytexture");
  b.Field<&TTerrain::layer>("layer");
  b.Field<&TTerrain::counthiddentiles>("counthiddentiles");
  b.Field<&TTerrain::quadtree>("quadtree");
  b.Field<&TTerrain::terrainbatch>("terrainbatch");
}

// Each binding reads its arguments by position from the MethodCall. When the C++ method has a
// result, the binding hands it back through ReturnNumber, ReturnValueOf or ReturnObject; the
// others return nothing to the script.
void DescribeMethods(ClassBuilder<TTerrain>& b) {
  b.Method("Initialize", [](void* s, MethodCall&) { Self(s)->Initialize(); });
  // The second argument reaches SaveHeightmap's unnamed int parameter, which that method never
  // reads, so any number gives the same file.
  b.Method("SaveHeightmap",
           [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->SaveHeightmap(c.StringArg(0), I(c, 1))); });
  b.Method("SaveAlphaMap", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->SaveAlphaMap(c.StringArg(0))); });
  b.Method("Scalet", [](void* s, MethodCall& c) { Self(s)->Scalet(F(c, 0)); });
  b.Method("Translatet", [](void* s, MethodCall& c) { Self(s)->Translatet(F(c, 0)); });
  b.Method("LoadHeightmap", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->LoadHeightmap(c.StringArg(0))); });
  b.Method("UpdateSectorAABBs", [](void* s, MethodCall&) { Self(s)->UpdateSectorAABBs(); });
  b.Method("AddNoise", [](void* s, MethodCall& c) { Self(s)->AddNoise(F(c, 0), F(c, 1)); });
  b.Method("GenerateColorMap", [](void* s, MethodCall& c) { Self(s)->GenerateColorMap(I(c, 0)); });
  b.Method("VertexIsSeam", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->VertexIsSeam(I(c, 0), I(c, 1))); });
  // The fourth argument is SetHeight's update flag, passed on as the script gives it.
  b.Method("SetHeight", [](void* s, MethodCall& c) { Self(s)->SetHeight(I(c, 0), I(c, 1), F(c, 2), I(c, 3)); });
  b.Method("GetHeight", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->GetHeight(I(c, 0), I(c, 1))); });
  b.Method("GetElevation", [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->GetElevation(F(c, 0), F(c, 1))); });
  b.Method("CalcNormal", [](void* s, MethodCall& c) { c.ReturnValueOf(Self(s)->CalcNormal(F(c, 0), F(c, 1))); });
  // Unlike CalcNormal, whose vector comes back through ReturnValueOf, GetNormal takes a third,
  // vector argument from the call and returns nothing through the call itself.
  b.Method("GetNormal", [](void* s, MethodCall& c) { Self(s)->GetNormal(I(c, 0), I(c, 1), c.ValueArgOf<TVec3>(2)); });
  b.Method("UpdateNormals", [](void* s, MethodCall& c) { Self(s)->UpdateNormals(I(c, 0), I(c, 1), I(c, 2), I(c, 3)); });
  b.Method("SetAlpha", [](void* s, MethodCall& c) { Self(s)->SetAlpha(I(c, 0), I(c, 1), F(c, 2), I(c, 3)); });
  b.Method("UpdateHeightmap",
           [](void* s, MethodCall& c) { Self(s)->UpdateHeightmap(I(c, 0), I(c, 1), I(c, 2), I(c, 3)); });
  b.Method("GetHeightmap", [](void* s, MethodCall& c) { Self(s)->GetHeightmap(I(c, 0), I(c, 1), I(c, 2), I(c, 3)); });
  // GetAlphamap gives a reference, and get() passes its plain pointer on to ReturnObject.
  b.Method("GetAlphamap", [](void* s, MethodCall& c) { c.ReturnObject(Self(s)->GetAlphamap().get()); });
  b.Method("ShiftAlphaChannelsLeft", [](void* s, MethodCall& c) { Self(s)->ShiftAlphaChannelsLeft(I(c, 0)); });
  b.Method("SetTileVisibility",
           [](void* s, MethodCall& c) { Self(s)->SetTileVisibility(I(c, 0), I(c, 1), I(c, 2), I(c, 3)); });
  b.Method("GetVisibilityAtPoint",
           [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->GetVisibilityAtPoint(F(c, 0), F(c, 1))); });
  b.Method("GetTileVisibility",
           [](void* s, MethodCall& c) { c.ReturnNumber(Self(s)->GetTileVisibility(I(c, 0), I(c, 1))); });
  b.Method("UpdateVisibilityTexture",
           [](void* s, MethodCall& c) { Self(s)->UpdateVisibilityTexture(I(c, 0), I(c, 1), I(c, 2), I(c, 3)); });
}

}  // namespace

// Describes TTerrain with TBody as its parent class, registering the fields first and then the
// methods.
const ClassInfo& TTerrain::StaticClass() {
  return DescribeClass<TTerrain, TBody>("TTerrain", [](ClassBuilder<TTerrain>& b) {
    DescribeFields(b);
    DescribeMethods(b);
  });
}

}  // namespace engine
