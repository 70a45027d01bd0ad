// TMesh: the surface collections, shared surfaces of copies and their batch
// instances, drawing into a view's queues, the plane test, the ray cast,
// the shadow-caster test, merging, decals and the mesh exports.
#include <string>

#include "engine/core/error.h"
#include "engine/material/material.h"
#include "engine/material/material_commands.h"
#include "engine/mesh/mesh_reference.h"
#include "engine/mesh/primitives.h"
#include "engine/render/batch.h"
#include "engine/surface/surface.h"
#include "include/engine.h"
#include "mesh_fixture.h"

namespace mesh_test {
namespace {

using Meshes = MeshTest;

// A square of two triangles at height y over x and z from -1 to 1, facing
// +y, appended to a surface of the mesh.
TSurface& AddSquare(TMesh& m, float y, TMaterial* material = nullptr) {
  // base is the surface's vertex count before the square goes in, so the indices still point at
  // the new corners if the surface already had vertices.
  TSurface& s = *m.AddSurface(material);
  const int base = s.CountVertices();
  const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  for (const auto& c : corners) {
    const float p[3] = {c[0], y, c[1]};
    s.AddVertex(p, nullptr, nullptr, nullptr);
  }
  // By the winding rule (b - a) x (c - b), the corners (-1,y,-1), (-1,y,1), (1,y,1) give (0,0,2) x
  // (2,0,0) = (0,4,0), a normal along +y; the second triangle winds the same way.
  s.AddTriangle(base, base + 1, base + 2);
  s.AddTriangle(base + 2, base + 3, base);
  return s;
}

TEST_F(Meshes, CopiesShareSurfacesAndEachAddsABatchInstance) {
  Ref<TMesh> original = engine::CreateCube(nullptr);
  AddSquare(*original, 2);
  original->Update();
  // Copy(1) gives a mesh holding the same surface objects as the original, so both surface lists
  // compare equal pointer by pointer.
  Ref<TEntity> copied = original->Copy(1);
  auto* copy = dynamic_cast<TMesh*>(copied.get());
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->CountSurfaces(), 2);
  for (int i = 1; i <= 2; ++i) EXPECT_EQ(copy->GetSurface(i), original->GetSurface(i));
  EXPECT_EQ(copy->surfaces_, original->surfaces_);

  // A geometry change through the copy shows on the original.
  const TVec3 before = original->surfaces_[0]->GetVertexPosition(0);
  // TranslateMesh works on the shared surfaces, so the original's first vertex moves by 1,2,3 as
  // well.
  engine::TranslateMesh(*copy, {1, 2, 3});
  EXPECT_EQ(original->surfaces_[0]->GetVertexPosition(0), before.Plus({1, 2, 3}));
  EXPECT_TRUE(original->surfaces_[0]->vertexarray->Locked()) << "a locked surface is locked again";

  // Drawing both: one batch instance each, each surface queued once.
  copy->SetPositionf(5, 0, 0, 0);
  copy->SetColorf(1, 0, 0, 1, 0);
  Ref<FakeView> view = New<FakeView>();
  // Each Draw adds one instance to each surface's batch, while the draw queue holds each surface
  // once, newest first, so two meshes sharing two surfaces give two queue entries.
  original->Draw(*view, 1);
  copy->Draw(*view, 1);
  ASSERT_EQ(view->BatchDrawQueue.size(), 2u);
  EXPECT_EQ(view->BatchDrawQueue.front().get(), original->surfaces_[1].get()) << "the latest surface first";
  const TBatch& batch = BatchOf(*original->surfaces_[0]);
  ASSERT_EQ(batch.instance_count, 2);
  // Each instance takes 16 floats: translation x sits at index 12 of its block, and for the copy
  // the SetColorf colour sits in the fourth column at 3 and 7, red 1 and green 0.
  EXPECT_EQ(batch.instanceMatrix[12], 0);  // the original's translation x
  EXPECT_EQ(batch.instanceMatrix[16 + 12], 5);
  EXPECT_EQ(batch.instanceMatrix[16 + 3], 1) << "the copy's colour rides in the fourth column";
  EXPECT_EQ(batch.instanceMatrix[16 + 7], 0);
  // ClearBatches brings the instance count back to 0 for the next frame.
  view->ClearBatches();
  EXPECT_EQ(batch.instance_count, 0);
}

TEST_F(Meshes, SurfaceCollectionsStayInStep) {
  Ref<TMesh> m = engine::CreateMesh(nullptr);
  EXPECT_EQ(m->CountSurfaces(), 0);
  Ref<TMaterial> a = engine::CreateMaterial(), b = engine::CreateMaterial();
  TSurface* first = m->AddSurface(a.get());
  TSurface* second = m->AddSurface(nullptr);
  // CreateSurface with a mesh adds the new surface to it, as the count of 3 shows.
  TSurface* third = engine::CreateSurface(m.get(), b.get()).get();
  EXPECT_EQ(m->CountSurfaces(), 3);
  EXPECT_EQ(::CountSurfaces(m.get()), 3);
  EXPECT_EQ(m->GetSurface(1), first);
  EXPECT_EQ(::GetSurface(m.get(), 3), third);
  // Surface indices start at 1: 0, past the end and negatives throw EngineError with "List index
  // out of range".
  for (int bad : {0, 4, -1}) {
    try {
      m->GetSurface(bad);
      ADD_FAILURE() << "index " << bad << " was accepted";
    } catch (const EngineError& e) {
      EXPECT_STREQ(e.what(), "List index out of range");
    }
  }
  // Materials match by object, not by content.
  Ref<TMaterial> sameFileOtherObject = engine::CreateMaterial();
  // FindSurface compares material pointers, so null finds the surface added without a material,
  // and a new material object finds nothing.
  EXPECT_EQ(m->FindSurface(a.get()), first);
  EXPECT_EQ(m->FindSurface(nullptr), second);
  EXPECT_EQ(::FindSurface(m.get(), b.get()), third);
  EXPECT_EQ(m->FindSurface(sameFileOtherObject.get()), nullptr);
  // A lone surface belongs to no mesh.
  Ref<TSurface> lone = engine::CreateSurface(nullptr, a.get());
  EXPECT_EQ(lone->material.get(), a.get());
  EXPECT_EQ(m->CountSurfaces(), 3);
  // Painting the mesh paints every surface.
  m->Paint(b.get(), 0);
  for (const auto& s : m->surfaces_) EXPECT_EQ(s->material.get(), b.get());
  EXPECT_EQ(m->material.get(), b.get());
}

TEST_F(Meshes, IntersectsPlaneCombinesItsSurfaces) {
  struct Case {
    float y1, y2;
    int expected;
  } cases[] = {{1, 2, 1}, {-1, -2, -1}, {1, -1, 0}, {0, 2, 0}, {3, 0.5f, 1}};
  const TPlane ground{0, 1, 0, 0};  // y = 0, front is +y
  for (const Case& c : cases) {
    Ref<TMesh> m = engine::CreateMesh(nullptr);
    AddSquare(*m, c.y1);
    AddSquare(*m, c.y2);
    EXPECT_EQ(m->IntersectsPlane(ground), c.expected) << c.y1 << ", " << c.y2;
  }
  EXPECT_EQ(engine::CreateMesh(nullptr)->IntersectsPlane(ground), 0) << "no surfaces";
  // The plane is world space: a mesh moved below it is behind it.
  Ref<TMesh> moved = engine::CreateMesh(nullptr);
  AddSquare(*moved, 1);
  // Moved by -5, the square at y = 1 sits at y = -4 in the world, wholly behind the plane.
  moved->SetPositionf(0, -5, 0, 0);
  EXPECT_EQ(moved->IntersectsPlane(ground), -1);
  // A surface without vertices answers 0, and so does the mesh.
  moved->AddSurface(nullptr);
  EXPECT_EQ(moved->IntersectsPlane(ground), 0);
}

TEST_F(Meshes, RayCastFindsTheClosestSurfaceOnlyWhenAsked) {
  Ref<TMesh> m = engine::CreateMesh(nullptr);
  AddSquare(*m, -3);  // first in the list, farther from the start
  AddSquare(*m, 2);
  AddSquare(*m, 4);   // outside the segment
  m->Update();
  TVec3 position, normal;
  // The segment from y = 3 down to y = -5 crosses the squares at 2 and -3, while the square at 4
  // lies above its start; with the last argument 0 the first hit in surface order is kept.
  EXPECT_EQ(m->RayCast({0.2f, 3, 0.1f}, {0.2f, -5, 0.1f}, position, normal, 0, 0), 1);
  EXPECT_FLOAT_EQ(position.y, -3) << "without the flag the first surface's hit stands";
  // With the last argument 1 the hit nearest the start wins, y = 2, and its normal is +y as
  // AddSquare winds its triangles.
  EXPECT_EQ(m->RayCast({0.2f, 3, 0.1f}, {0.2f, -5, 0.1f}, position, normal, 0, 1), 1);
  EXPECT_FLOAT_EQ(position.y, 2);
  EXPECT_FLOAT_EQ(normal.y, 1);
  const TVec3 untouched{9, 9, 9};
  position = untouched;
  // At x = z = 5 the segment misses every square: RayCast answers 0 and does not write position.
  EXPECT_EQ(m->RayCast({5, 3, 5}, {5, -5, 5}, position, normal, 0, 1), 0);
  EXPECT_EQ(position, untouched);
}

TEST_F(Meshes, IsShadowCasterLooksAtSurfacesWithVertices) {
  Ref<TMaterial> casting = engine::CreateMaterial(), notCasting = engine::CreateMaterial();
  notCasting->reference->castshadows = 0;
  struct Case {
    const char* what;
    int castshadows;
    std::vector<std::pair<TMaterial*, bool>> surfaces;  // material, has vertices
    int expected;
  } cases[] = {
      {"no surfaces", 1, {}, 0},
      {"mesh casts none", 0, {{nullptr, true}}, 0},
      {"surface without material", 1, {{nullptr, true}}, 1},
      {"only an empty surface", 1, {{nullptr, false}}, 0},
      {"material casts none", 1, {{notCasting.get(), true}}, 0},
      {"one of two casts", 1, {{notCasting.get(), true}, {casting.get(), true}}, 1},
      {"the casting one is empty", 1, {{notCasting.get(), true}, {casting.get(), false}}, 0},
  };
  // By these cases a mesh casts only when castshadows is set and some surface with vertices has no
  // material or a casting one; surfaces without vertices never count.
  for (const Case& c : cases) {
    Ref<TMesh> m = engine::CreateMesh(nullptr);
    for (const auto& [material, vertices] : c.surfaces) {
      if (vertices)
        AddSquare(*m, 0, material);
      else
        m->AddSurface(material);
    }
    m->castshadows = c.castshadows;
    EXPECT_EQ(m->IsShadowCaster(), c.expected) << c.what;
  }
}

TEST_F(Meshes, DrawSkipsInvisibleSurfacesAndSortsTransparentOnes) {
  Ref<TMaterial> invisible = engine::CreateMaterial(), sorted = engine::CreateMaterial(), overlay = engine::CreateMaterial();
  invisible->reference->invisible = 1;
  sorted->reference->zsort = 1;
  overlay->reference->zsort = 1;
  overlay->reference->overlay = 1;
  Ref<TMesh> m = engine::CreateMesh(nullptr);
  TSurface& hidden = AddSquare(*m, 0, invisible.get());
  TSurface& glass = AddSquare(*m, 1, sorted.get());
  TSurface& decal = AddSquare(*m, 2, overlay.get());
  m->Update();
  // At 0,0,3 the glass record's squared distance is 9, and SetOrder's 7 is carried into the
  // records.
  m->SetPositionf(0, 0, 3, 0);
  m->SetOrder(7, 0);

  Ref<FakeView> view = New<FakeView>();
  m->Draw(*view, 1);
  // The invisible surface is skipped in a normal view, and both depth-sorted surfaces become
  // zsortobjects records instead of batches, so the batch queue stays empty.
  EXPECT_TRUE(view->BatchDrawQueue.empty());
  EXPECT_EQ(BatchOf(hidden).instance_count, 0);
  ASSERT_EQ(view->zsortobjects->size(), 2u);
  // Same order: the farther record first; the overlay counts 0.01 nearer.
  auto it = view->zsortobjects->begin();
  EXPECT_EQ((*it)->surface.get(), &glass);
  EXPECT_FLOAT_EQ((*it)->distsqrd, 9);
  EXPECT_EQ((*it)->order, 7);
  ++it;
  EXPECT_EQ((*it)->surface.get(), &decal);
  EXPECT_FLOAT_EQ((*it)->distsqrd, 9 - 0.01f);
  EXPECT_EQ(BatchOf(glass).instance_count, 0);

  // While the view draws its sorted records, they are batched instead.
  view->zsortpass = 1;
  m->Draw(*view, 1);
  EXPECT_EQ(BatchOf(glass).instance_count, 1);
  EXPECT_EQ(view->zsortobjects->size(), 2u);
  view->ClearBatches();

  // A shadow view draws the invisible surface too, unless the mesh casts
  // no shadows.
  Ref<FakeView> shadow = New<FakeView>();
  // A light view with its sort map dropped puts all three surfaces, the invisible one included,
  // into the batch queue.
  shadow->islight = 1;
  shadow->zsortobjects.reset();
  m->Draw(*shadow, 1);
  EXPECT_EQ(BatchOf(hidden).instance_count, 1);
  EXPECT_EQ(shadow->BatchDrawQueue.size(), 3u);
  shadow->ClearBatches();
  shadow->ClearDrawQueues();
  // With shadow mode 0 the mesh is left out of the light view entirely.
  m->SetShadowMode(0, 0);
  m->Draw(*shadow, 1);
  EXPECT_TRUE(shadow->BatchDrawQueue.empty());
}

TEST_F(Meshes, ZSortRecordsGoByOrderThenFarthestFirst) {
  ZSortMap map;
  auto add = [&](int order, float d) {
    Ref<TZSortObject> z = New<TZSortObject>();
    z->order = order;
    z->distsqrd = d;
    map.insert(z);
  };
  // Higher order comes first, then the larger squared distance; the two records at order 0 and
  // distance 5 are both kept.
  add(0, 5), add(1, 2), add(0, 9), add(1, 7), add(0, 5);
  std::vector<std::pair<int, float>> seen;
  for (const auto& z : map) seen.push_back({z->order, z->distsqrd});
  const std::vector<std::pair<int, float>> expected = {{1, 7}, {1, 2}, {0, 9}, {0, 5}, {0, 5}};
  EXPECT_EQ(seen, expected) << "equal records are both kept";
  EXPECT_EQ(seen.size(), 5u);
  const auto& first = **map.begin();
  const auto& last = **map.rbegin();
  // Compare never answers 0, even for a record against itself, matching the map keeping equal
  // records.
  EXPECT_EQ(first.Compare(last), -1);
  EXPECT_EQ(last.Compare(first), 1);
  EXPECT_EQ(last.Compare(last), -1) << "never equal";
}

TEST_F(Meshes, AddMeshMergesIntoTheSourceMaterialsSurface) {
  Ref<TMaterial> a = engine::CreateMaterial(), b = engine::CreateMaterial(), own = engine::CreateMaterial();
  Ref<TMesh> source = engine::CreateMesh(nullptr);
  AddSquare(*source, 0, a.get());
  AddSquare(*source, 1, b.get());
  // TEntity::Paint sets only the entity's own material, leaving the surfaces with a and b.
  source->TEntity::Paint(own.get(), 0);  // the entity's material only
  Ref<TMesh> destination = engine::CreateMesh(nullptr);
  // AddMesh merges every source surface into one destination surface that takes the source
  // entity's material, so the two squares give 8 vertices and 4 triangles; the global ::AddMesh
  // answers 0.
  ASSERT_EQ(::AddMesh(source.get(), destination.get()), 0);
  ASSERT_EQ(destination->CountSurfaces(), 1);
  const TSurface& merged = *destination->surfaces_[0];
  EXPECT_EQ(merged.material.get(), own.get());
  EXPECT_EQ(merged.CountVertices(), 8);
  EXPECT_EQ(merged.CountTriangles(), 4);
  // A second merge appends to the same surface.
  engine::AddMesh(*source, *destination);
  EXPECT_EQ(destination->CountSurfaces(), 1);
  EXPECT_EQ(destination->surfaces_[0]->CountVertices(), 16);

  // Mesh Add keeps the surfaces' own materials apart.
  Ref<TMesh> target = engine::CreateMesh(nullptr);
  // Add copies each surface separately, keeping materials a and b in order.
  source->Add(*target);
  ASSERT_EQ(target->CountSurfaces(), 2);
  EXPECT_EQ(target->GetSurface(1)->material.get(), a.get());
  EXPECT_EQ(target->GetSurface(2)->material.get(), b.get());
}

TEST_F(Meshes, CreateDecalBoxMapsTheTrianglesNearThePoint) {
  Ref<TMesh> floor = engine::CreatePlane(nullptr);
  // The decal gathers the plane's triangles within reach of the origin at radius 2 into one
  // material-less surface of 6 vertices.
  Ref<TMesh> decal = engine::CreateDecal(floor->surfaces_[0].get(), {0, 0, 0}, 2, 0);
  ASSERT_TRUE(decal);
  ASSERT_EQ(decal->CountSurfaces(), 1);
  EXPECT_EQ(decal->surfaces->Count(), 1);
  const TSurface& s = *decal->surfaces_[0];
  EXPECT_EQ(s.CountVertices(), 6);
  EXPECT_FALSE(s.material);
  for (int v = 0; v < s.CountVertices(); ++v) {
    const TVec3 p = s.GetVertexPosition(v);
    const TVec2 t = s.GetVertexTexCoords(v, 0);
    // Texture coordinates come from a box of size 4 around the point: u = (x + 2) / 4, so x = -1
    // maps to 0.25 and x = 1 to 0.75.
    EXPECT_FLOAT_EQ(t.x, (p.x + 2) / 4);  // scale (4, 4), offset (2, 2, 2)
    EXPECT_FLOAT_EQ(t.y, (p.z + 2) / 4);
  }
  // The decal's local box reaches only to x = 1, not to the radius of 2.
  EXPECT_EQ(decal->localaabb.x1, 1);
  // Nothing there, or no surface: no decal.
  EXPECT_FALSE(engine::CreateDecal(floor->surfaces_[0].get(), {10, 0, 10}, 1, 0));
  EXPECT_FALSE(engine::CreateDecal(floor.get(), {0, 0, 0}, 2, 0));
  const float at[3] = {10, 0, 10};
  EXPECT_EQ(::CreateDecal(floor->surfaces_[0].get(), at, 1, 0), nullptr);
}

TEST_F(Meshes, GeometryCommandsKeepBoxesAndCollisionCurrent) {
  Ref<TMesh> m = engine::CreateCube(nullptr);
  const float offset[3] = {0, 10, 0};
  ::TranslateMesh(m.get(), offset);
  EXPECT_FLOAT_EQ(m->localaabb.y0, 9.5f);
  EXPECT_FLOAT_EQ(m->aabb.y1, 10.5f);
  TVec3 position, normal;
  EXPECT_EQ(m->RayCast({0, 20, 0}, {0, 0, 0}, position, normal, 0, 1), 1);
  EXPECT_FLOAT_EQ(position.y, 10.5f) << "the collision tree moved with the vertices";

  const float scale[3] = {2, 1, 1};
  ::ScaleMesh(m.get(), scale);
  EXPECT_FLOAT_EQ(m->localaabb.x1, 1);
  const float turn[3] = {0, 0, 90};
  ::RotateMesh(m.get(), turn);
  EXPECT_NEAR(m->localaabb.w, 1, 1e-4f) << "width and height swapped";
  EXPECT_NEAR(m->localaabb.h, 2, 1e-4f);
  EXPECT_TRUE(m->surfaces_[0]->vertexarray->Locked());

  // Flipping turns every face inward.
  const TVec3 before = FaceNormal(*m->surfaces_[0], 0);
  ::FlipMesh(m.get());
  // FlipMesh reverses the winding, so the face normal is negated and the index array is left
  // locked; UpdateMesh then answers 0.
  EXPECT_EQ(FaceNormal(*m->surfaces_[0], 0), before.Times({-1, -1, -1}));
  EXPECT_TRUE(m->surfaces_[0]->indicearray->Locked());
  EXPECT_EQ(::UpdateMesh(m.get()), 0);
}

TEST_F(Meshes, MeshNameAndReferenceLifetime) {
  Ref<TMesh> plain = engine::CreateCube(nullptr);
  // A mesh made without a reference has no name: the global ::MeshName returns null and
  // engine::MeshName an empty string.
  EXPECT_EQ(::MeshName(plain.get()), nullptr);
  EXPECT_EQ(engine::MeshName(*plain), "");

  Ref<TMesh> master = engine::CreateCube(nullptr);
  const std::string path = "/nonexistent/mesh-test/crate.gmf";
  // The path serves as the reference's name: its instances share master's surfaces, and MeshName
  // of any of them gives the path.
  Ref<TMeshReference> ref = CreateMeshReference(*master, path);
  Ref<TMesh> first = ref->Instance(nullptr);
  Ref<TMesh> second = ref->Instance(nullptr);
  Ref<TEntity> third = second->Copy(1);
  // Two instances and a copy of one each count, so instancecount is 3.
  EXPECT_EQ(ref->instancecount, 3);
  EXPECT_STREQ(::MeshName(third.get()), path.c_str());
  EXPECT_EQ(first->surfaces_, master->surfaces_);

  first->Free();
  third->Free();
  // While one instance is left, the reference stays findable by its path and master stays valid.
  EXPECT_EQ(ref->instancecount, 1);
  EXPECT_EQ(TMeshReference::Find(path), ref.get());
  EXPECT_TRUE(master->valid);
  // Freeing the last one drops the reference, invalidates master, and leaves the freed mesh with
  // no reference and no surfaces.
  second->Free();
  EXPECT_EQ(ref->instancecount, 0);
  EXPECT_EQ(TMeshReference::Find(path), nullptr) << "the last copy frees the reference";
  EXPECT_FALSE(master->valid);
  EXPECT_FALSE(second->reference);
  EXPECT_EQ(second->CountSurfaces(), 0);
}

}  // namespace
}  // namespace mesh_test
