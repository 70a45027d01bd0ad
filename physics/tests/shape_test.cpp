// Collisions: every kind through serialisation and ray casts, rejected
// records, mass properties, tree faces, height fields and scenes.
#include <cstring>
#include <functional>

#include "physics_fixture.h"

using namespace physics_test;

namespace {

// Start and end of a ray cast in the collision's own space.
struct Ray {
  float from[3], to[3];
};

// Rays from all around towards points near the origin.
std::vector<Ray> Rays() {
  std::vector<Ray> rays;
  for (int i = 0; i < 40; ++i) {
    // y steps evenly from 0.975 down to -0.975 over the 40 rays. r = sqrt(1 - y²) puts each start
    // on a sphere of radius 12, and a advances by a fixed step so the starts spread around it.
    // Ends stay within 0.3 of the origin.
    float a = float(i) * 2.399963f, y = 1.0f - 2.0f * (float(i) + 0.5f) / 40.0f, r = std::sqrt(1 - y * y);
    Ray ray{{12 * r * std::cos(a), 12 * y, 12 * r * std::sin(a)}, {0.3f * std::sin(a), 0.2f * y, -0.1f * r}};
    rays.push_back(ray);
  }
  return rays;
}

// One ray's result: the fraction t (above 1 on a miss), the normal and the face attribute.
struct Cast {
  float t;
  float n[3];
  int attribute;
};

std::vector<Cast> CastAll(const NewtonCollision* c) {
  std::vector<Cast> out;
  for (const Ray& r : Rays()) {
    // Zero-filled, so any field the cast leaves unset still holds a known value for the
    // comparisons.
    Cast k{};
    k.t = NewtonCollisionRayCast(c, r.from, r.to, k.n, &k.attribute);
    out.push_back(k);
  }
  return out;
}

struct Kind {
  const char* name;
  std::function<NewtonCollision*(NewtonWorld*)> make;
};

std::vector<Kind> Kinds() {
  // Static, so the capture-free lambdas below can use it. The turned and shifted offset must come
  // back unchanged after serialisation.
  static const Matrix offset = RotationZ(0.4f, 0.5f, -0.25f, 0.1f);
  return {
      {"null", [](NewtonWorld* w) { return NewtonCreateNull(w); }},
      {"box", [](NewtonWorld* w) { return NewtonCreateBox(w, 2, 3, 4, 5, offset.data()); }},
      {"sphere", [](NewtonWorld* w) { return NewtonCreateSphere(w, 1.5f, 1.5f, 1.5f, 0, nullptr); }},
      {"ellipsoid", [](NewtonWorld* w) { return NewtonCreateSphere(w, 1, 2, 3, 0, offset.data()); }},
      {"cylinder", [](NewtonWorld* w) { return NewtonCreateCylinder(w, 1, 3, 0, offset.data()); }},
      {"chamfer", [](NewtonWorld* w) { return NewtonCreateChamferCylinder(w, 2, 1, 0, nullptr); }},
      {"capsule", [](NewtonWorld* w) { return NewtonCreateCapsule(w, 0.5f, 3, 0, offset.data()); }},
      {"cone", [](NewtonWorld* w) { return NewtonCreateCone(w, 1, 2, 0, nullptr); }},
      {"hull",
       [](NewtonWorld* w) {
         // The first four points span a tetrahedron. (1, 1, 1) lies beyond its slanted face x + y
         // + z = 2, and (0.5, 0.5, 0.5) lies inside it.
         float p[] = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 1, 1, 0.5f, 0.5f, 0.5f};
         // Six points, read 12 bytes (three floats) apart.
         return NewtonCreateConvexHull(w, 6, p, 12, 0.002f, 3, offset.data());
       }},
      {"compound",
       [](NewtonWorld* w) {
         Matrix left = Translation(-1, 0, 0);
         NewtonCollision* parts[2] = {NewtonCreateBox(w, 1, 1, 1, 0, left.data()),
                                      NewtonCreateSphere(w, 0.7f, 0.7f, 0.7f, 0, offset.data())};
         // The parts are released right after this, and the compound alone is used from then on.
         NewtonCollision* c = NewtonCreateCompoundCollision(w, 2, parts, 0);
         for (NewtonCollision* p : parts) NewtonReleaseCollision(w, p);
         return c;
       }},
      {"tree",
       [](NewtonWorld* w) {
         NewtonCollision* t = NewtonCreateTreeCollision(w, 0);
         NewtonTreeCollisionBeginBuild(t);
         float quad[] = {-2, 0, -2, -2, 0, 2, 2, 1, 2, 2, 1, -2};  // fanned into two triangles
         float tri[] = {0, -1, 0, 1, 2, 0, 0, 2, 1};
         // Attributes 11 and 22 tell hits on the quad's two triangles from hits on the other
         // triangle.
         NewtonTreeCollisionAddFace(t, 4, quad, 12, 11);
         NewtonTreeCollisionAddFace(t, 3, tri, 12, 22);
         NewtonTreeCollisionEndBuild(t, 1);
         return t;
       }},
      {"height field",
       [](NewtonWorld* w) {
         std::vector<unsigned short> h(25);
         std::vector<unsigned char> a(25, 0xFF);
         // Sample i holds i·2000. With the vertical scale of 0.0001, heights rise by 0.2 per
         // sample, up to 4.8 at sample 24, over a horizontal scale of 1.
         for (int i = 0; i < 25; ++i) h[i] = (unsigned short)(i * 2000);
         // Every attribute is 0xFF except sample 6's.
         a[6] = 0;
         return NewtonCreateHeightFieldCollision(w, 5, 5, 1, h.data(), a.data(), 1.0f, 0.0001f, 0);
       }},
      {"scene",
       [](NewtonWorld* w) {
         NewtonCollision* s = NewtonCreateSceneCollision(w, 0);
         NewtonCollision* box = NewtonCreateBox(w, 1, 1, 1, 9, nullptr);
         NewtonCollision* ball = NewtonCreateSphere(w, 1, 1, 1, 0, nullptr);
         Matrix a = Translation(2, 0, 0), b = RotationZ(1.0f, -2, 1, 0);
         NewtonSceneCollisionCreateProxy(s, box, a.data());
         NewtonSceneCollisionCreateProxy(s, ball, b.data());
         // Called once both proxies, one of them turned, are placed. The box and ball are released
         // after it.
         NewtonSceneCollisionOptimize(s);
         NewtonReleaseCollision(w, box);
         NewtonReleaseCollision(w, ball);
         return s;
       }},
  };
}

// Folds each byte into a 32-bit hash by XOR and then multiplication, wrapping modulo 2^32. Reseal
// uses it to recompute a record's checksum.
uint32_t Fnv(const unsigned char* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

// Rewrites a top-level record's length and checksum after its payload changed.
void Reseal(std::vector<unsigned char>& r) {
  // A record is a 16-byte header followed by the payload. Bytes 8..11 hold the payload length and
  // bytes 12..15 this hash of the payload, both in host byte order. For example, a 100-byte record
  // gets length 84.
  uint32_t len = uint32_t(r.size() - 16), sum = Fnv(r.data() + 16, len);
  std::memcpy(&r[8], &len, 4);
  std::memcpy(&r[12], &sum, 4);
}

using Shapes = PhysicsTest;

}  // namespace

TEST_F(Shapes, EveryKindReadsBackAsTheSameCollision) {
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    NewtonCollision* original = Keep(k.make(world_));
    ASSERT_NE(original, nullptr);
    std::vector<unsigned char> bytes = Serialize(original);
    ASSERT_GE(bytes.size(), 16u);
    // The first four header bytes are the magic.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "TBCL");
    NewtonCollision* copy = Keep(Deserialize(bytes));
    ASSERT_NE(copy, nullptr);
    // Writing the copy out again gives the same bytes, so a round trip neither loses nor adds
    // anything.
    EXPECT_EQ(Serialize(copy), bytes);

    NewtonCollisionInfoRecord a, b;
    NewtonCollisionGetInfo(original, &a);
    NewtonCollisionGetInfo(copy, &b);
    EXPECT_EQ(a.collisionType, b.collisionType);
    EXPECT_EQ(a.collisionUserID, b.collisionUserID);
    // Offset matrices are compared bit for bit.
    EXPECT_EQ(0, std::memcmp(a.offsetMatrix, b.offsetMatrix, sizeof a.offsetMatrix));

    std::vector<Cast> ca = CastAll(original), cb = CastAll(copy);
    int hits = 0;
    for (size_t i = 0; i < ca.size(); ++i) {
      // Fractions must match exactly, not within a tolerance.
      EXPECT_EQ(ca[i].t, cb[i].t) << "ray " << i;
      // On a miss, the normal and attribute are not compared.
      if (ca[i].t > 1) continue;
      ++hits;
      EXPECT_EQ(ca[i].attribute, cb[i].attribute) << "ray " << i;
      for (int j = 0; j < 3; ++j) EXPECT_EQ(ca[i].n[j], cb[i].n[j]) << "ray " << i;
    }
    // The null collision is the only kind allowed to have no hits.
    if (std::string(k.name) != "null") {
      EXPECT_GT(hits, 0);
    }
  }
}

TEST_F(Shapes, ForeignOrDamagedRecordsAreRejected) {
  // One good box record. Each case below copies it and edits the copy.
  std::vector<unsigned char> good = Serialize(Box(1, 2, 3));
  auto changed = [&](const std::function<void(std::vector<unsigned char>&)>& edit) {
    std::vector<unsigned char> r = good;
    edit(r);
    return r;
  };
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
  };
  // Sets the length field to 2^29 without resealing, so the header claims far more payload than
  // the record holds.
  std::vector<unsigned char> huge = good;
  uint32_t big = 1u << 29;
  std::memcpy(&huge[8], &big, 4);
  // The header cases edit the magic (byte 0), the version (byte 4) and the kind (byte 6). The last
  // three cases edit the payload and then reseal, so length and checksum agree and only the checks
  // on the payload itself can reject them.
  const Case cases[] = {
      {"empty", {}},
      {"short header", std::vector<unsigned char>(good.begin(), good.begin() + 10)},
      {"foreign magic", changed([](auto& r) { r[0] = 'X'; })},
      {"newer version", changed([](auto& r) { r[4] = 2; })},
      {"unknown kind", changed([](auto& r) { r[6] = 99; })},
      {"truncated payload", std::vector<unsigned char>(good.begin(), good.end() - 1)},
      {"damaged payload", changed([](auto& r) { r[20] ^= 1; })},
      {"length beyond the data", huge},
      {"trailing byte", changed([](auto& r) { r.push_back(0), Reseal(r); })},
      {"negative size", changed([](auto& r) { r[r.size() - 1] = 0xBF, Reseal(r); })},
      {"not finite", changed([](auto& r) { r[r.size() - 1] = 0x7F, r[r.size() - 2] = 0xC0, Reseal(r); })},
  };
  // The reader's complaints go to stderr. Capturing keeps them out of the test output, and the
  // captured text is dropped.
  testing::internal::CaptureStderr();
  for (const Case& c : cases) EXPECT_EQ(Deserialize(c.bytes), nullptr) << c.name;
  testing::internal::GetCapturedStderr();
  EXPECT_NE(Deserialize(good), nullptr);  // and the untouched record still reads
}

TEST_F(Shapes, MassPropertiesPerUnitMass) {
  struct Case {
    const char* name;
    NewtonCollision* c;
    float inertia[3], origin[3], volume;
  };
  // Offsets the box by 2 in y, which moves its centre of mass there.
  Matrix up = Translation(0, 2, 0);
  // The eight corners of the same 2 x 4 x 6 box, centred on the origin.
  float corners[] = {-1, -2, -3, 1, -2, -3, -1, 2, -3, 1, 2, -3, -1, -2, 3, 1, -2, 3, -1, 2, 3, 1, 2, 3};
  NewtonCollision* parts[2] = {Box(1, 1, 1, Translation(-1, 0, 0).data()), Box(1, 1, 1, Translation(1, 0, 0).data())};
  // Per unit mass, a box of sides a, b, c has (b² + c²)/12 about x, and likewise for the other
  // axes: 2 x 4 x 6 gives 52/12, 40/12 and 20/12, with volume 48. A sphere of radius 2 has 2r²/5 =
  // 1.6 and volume 32π/3 ≈ 33.51. Each unit cube of the pair has 1/6, and its centre 1 from the
  // origin adds 1 about y and about z.
  const Case cases[] = {
      {"box", Box(2, 4, 6, up.data()), {52.f / 12, 40.f / 12, 20.f / 12}, {0, 2, 0}, 48},
      {"hull of the same box", Keep(NewtonCreateConvexHull(world_, 8, corners, 12, 0, 0, nullptr)),
       {52.f / 12, 40.f / 12, 20.f / 12}, {0, 0, 0}, 48},
      {"sphere", Keep(NewtonCreateSphere(world_, 2, 2, 2, 0, nullptr)), {1.6f, 1.6f, 1.6f}, {0, 0, 0}, 33.5103f},
      {"two boxes", Keep(NewtonCreateCompoundCollision(world_, 2, parts, 0)), {1.f / 6, 1.f / 6 + 1, 1.f / 6 + 1}, {0, 0, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float inertia[3], origin[3];
    NewtonConvexCollisionCalculateInertialMatrix(c.c, inertia, origin);
    for (int i = 0; i < 3; ++i) {
      // Inertia is checked to a relative tolerance of 0.1%.
      EXPECT_NEAR(inertia[i], c.inertia[i], 1e-3f * c.inertia[i]);
      EXPECT_NEAR(origin[i], c.origin[i], 1e-4f);
    }
    EXPECT_NEAR(NewtonConvexCollisionCalculateVolume(c.c), c.volume, 1e-3f * c.volume);
  }
  testing::internal::CaptureStderr();
  // All four points lie at y 0, so they enclose no volume and no hull is made. Likewise, no box is
  // made with a zero side.
  float flat[] = {0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1};
  EXPECT_EQ(NewtonCreateConvexHull(world_, 4, flat, 12, 0, 0, nullptr), nullptr);
  EXPECT_EQ(NewtonCreateBox(world_, 0, 1, 1, 0, nullptr), nullptr);
  testing::internal::GetCapturedStderr();
}

TEST_F(Shapes, PrimitivesOfOneKindAndSizeHaveTheSameMassProperties) {
  // Made again after others of other sizes and kinds: the same figures to
  // the bit, and an ellipsoid keeps its true volume; another size differs.
  struct Figures {
    float inertia[3], origin[3], volume;
    // The defaulted comparison checks every float for exact equality.
    bool operator==(const Figures&) const = default;
  };
  const auto figures = [](NewtonCollision* c) {
    Figures f{};
    NewtonConvexCollisionCalculateInertialMatrix(c, f.inertia, f.origin);
    f.volume = NewtonConvexCollisionCalculateVolume(c);
    return f;
  };
  const auto capsule = [&](float r, float h) { return figures(Keep(NewtonCreateCapsule(world_, r, h, 0, nullptr))); };
  const auto ellipsoid = [&](float a, float b, float c) {
    return figures(Keep(NewtonCreateSphere(world_, a, b, c, 0, nullptr)));
  };
  // These first figures are taken before the other shapes below are made.
  const Figures first = capsule(0.5f, 3), oval = ellipsoid(1, 2, 3);
  // A shorter capsule, and a cylinder of the same size, must give different figures, so the
  // equalities below are not trivially true.
  EXPECT_NE(capsule(0.5f, 2), first);
  EXPECT_NE(figures(Keep(NewtonCreateCylinder(world_, 0.5f, 3, 0, nullptr))), first);
  // Swapping two semi-axes swaps inertia components, so the figures differ.
  EXPECT_NE(ellipsoid(1, 3, 2), oval);
  EXPECT_EQ(capsule(0.5f, 3), first);
  EXPECT_EQ(ellipsoid(1, 2, 3), oval);
  // An ellipsoid's volume is 4π·a·b·c/3, so semi-axes 1, 2 and 3 give 8π ≈ 25.13.
  EXPECT_NEAR(oval.volume, 4.0f / 3.0f * 3.14159265f * 6, 1e-3f * oval.volume);
}

TEST_F(Shapes, TreeKeepsFaceAttributesAndListsFacesInABox) {
  NewtonCollision* tree = Keep(NewtonCreateTreeCollision(world_, 0));
  NewtonTreeCollisionBeginBuild(tree);
  for (int z = 0; z < 4; ++z)
    for (int x = 0; x < 4; ++x) {
      // Each cell's triangle covers the half of the cell next to corner (x, z). The attribute 100
      // + x + 4z names the cell.
      float f[9] = {float(x), 0, float(z), float(x), 0, float(z + 1), float(x + 1), 0, float(z)};
      NewtonTreeCollisionAddFace(tree, 3, f, 12, 100 + x + 4 * z);
    }
  NewtonTreeCollisionEndBuild(tree, 0);

  // The box lies in cell (2, 2), 0.2..0.4 from its corner along both x and z. That is inside the
  // triangle, whose offsets sum to at most 1, so only face 100 + 2 + 4·2 = 110 is listed.
  float lo[3] = {2.2f, -1, 2.2f}, hi[3] = {2.4f, 1, 2.4f};
  const float* vertices = nullptr;
  int count = 0, stride = 0, indices[3 * 16], attributes[16];
  // indices point into a shared list of count vertices spaced stride bytes apart. At most 16 faces
  // are written.
  int n = NewtonTreeCollisionGetVertexListIndexListInAABB(tree, lo, hi, &vertices, &count, &stride, indices, 16, attributes);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(attributes[0], 110);
  EXPECT_EQ(stride, 12);
  for (int k = 0; k < 3; ++k) {
    ASSERT_LT(indices[k], count);
    EXPECT_GE(vertices[3 * indices[k]], 2.0f);
  }
  // With room for no faces, none are listed.
  EXPECT_EQ(NewtonTreeCollisionGetVertexListIndexListInAABB(tree, lo, hi, &vertices, &count, &stride, indices, 0, attributes), 0);

  // A ray ending exactly on a face hits it at 1; one ending short misses.
  float from[3] = {0.2f, 1, 0.2f}, on[3] = {0.2f, 0, 0.2f}, above[3] = {0.2f, 0.001f, 0.2f}, n3[3];
  int attribute = -1;
  // The point (0.2, 0.2) lies in cell (0, 0), whose attribute is 100.
  EXPECT_EQ(NewtonCollisionRayCast(tree, from, on, n3, &attribute), 1.0f);
  EXPECT_EQ(attribute, 100);
  EXPECT_GT(NewtonCollisionRayCast(tree, from, above, n3, &attribute), 1.0f);
}

TEST_F(Shapes, HeightFieldIsReadInPlace) {
  std::vector<unsigned short> samples(16, 0);
  std::vector<unsigned char> attributes(16, 0xFF);
  // 4 by 4 samples all at zero, with horizontal scale 2 and vertical scale 0.01.
  NewtonCollision* hf =
      Keep(NewtonCreateHeightFieldCollision(world_, 4, 4, 0, samples.data(), attributes.data(), 2.0f, 0.01f, 0));
  NewtonCollisionInfoRecord info;
  NewtonCollisionGetInfo(hf, &info);
  ASSERT_EQ(info.collisionType, NEWTON_COLLISION_HEIGHT_FIELD);
  NewtonHeightFieldCollisionParam& p = info.param.heightField;
  EXPECT_EQ(p.width, 4);
  EXPECT_EQ(p.horizontalScale, 2.0f);

  // The origin is the corner of sample (0, 0): cell (1, 1) spans x and z 2..4.
  float from[3] = {3, 10, 3}, to[3] = {3, -10, 3}, normal[3];
  int attribute = 0;
  // The ray from y 10 to y -10 meets height 0 halfway along.
  EXPECT_NEAR(NewtonCollisionRayCast(hf, from, to, normal, &attribute), 0.5f, 1e-5f);
  EXPECT_NEAR(normal[1], 1.0f, 1e-5f);
  EXPECT_EQ(attribute, 0xFF);
  float outsideFrom[3] = {-1, 10, 3}, outsideTo[3] = {-1, -10, 3};
  // x -1 lies before the field's corner at the origin, so the ray misses the field.
  EXPECT_GT(NewtonCollisionRayCast(hf, outsideFrom, outsideTo, normal, &attribute), 1.0f);

  // Samples and attributes written through the record change the next cast.
  for (int i : {5, 6, 9, 10}) p.elevation[i] = 500;  // height 5 around cell (1, 1)
  p.attributes[5] = 0;
  // 500 · 0.01 = 5 units, met after 5 of the ray's 20 units, giving 0.25. Sample 5's new attribute
  // of 0 is the one reported.
  EXPECT_NEAR(NewtonCollisionRayCast(hf, from, to, normal, &attribute), 0.25f, 1e-5f);
  EXPECT_EQ(attribute, 0);
  // Samples are unsigned: the largest stands for 655.35 units.
  p.elevation[5] = p.elevation[6] = p.elevation[9] = p.elevation[10] = 65535;
  float high[3] = {3, 1000, 3};
  // 65535 · 0.01 = 655.35. From y 1000 down to y -10 the ray is 1010 long, so the hit is at (1000
  // - 655.35)/1010 ≈ 0.341.
  EXPECT_NEAR(NewtonCollisionRayCast(hf, high, to, normal, &attribute), (1000 - 655.35f) / 1010, 1e-4f);
}

TEST_F(Shapes, ScenesPlaceTheirProxies) {
  NewtonCollision* scene = Keep(NewtonCreateSceneCollision(world_, 0));
  NewtonCollision* box = Box(1, 1, 1);
  Matrix at = Translation(5, 0, 0);
  NewtonSceneProxy* a = NewtonSceneCollisionCreateProxy(scene, box, at.data());
  NewtonSceneProxy* b = NewtonSceneCollisionCreateProxy(scene, box, Translation(-5, 0, 0).data());
  NewtonSceneCollisionOptimize(scene);
  float from[3] = {5, 10, 0}, to[3] = {5, -10, 0}, n[3];
  // The unit box at x 5 has its top at 0.5, reached 9.5 along a 20-unit ray: 0.475.
  EXPECT_NEAR(NewtonCollisionRayCast(scene, from, to, n, nullptr), 0.475f, 1e-4f);
  Matrix got;
  NewtonSceneProxyGetMatrix(a, got.data());
  EXPECT_EQ(got, at);
  NewtonSceneProxySetMatrix(a, Translation(5, 2, 0).data());
  // Raised by 2, the top sits at 2.5, reached after 7.5/20 = 0.375.
  EXPECT_NEAR(NewtonCollisionRayCast(scene, from, to, n, nullptr), 0.375f, 1e-4f);
  NewtonSceneCollisionDestroyProxy(scene, a);
  // With a destroyed, the ray at x 5 meets nothing.
  EXPECT_GT(NewtonCollisionRayCast(scene, from, to, n, nullptr), 1.0f);
  float left[3] = {-5, 10, 0}, leftTo[3] = {-5, -10, 0};
  EXPECT_LE(NewtonCollisionRayCast(scene, left, leftTo, n, nullptr), 1.0f);  // b moved into a's place intact
  (void)b;

  // Bodies rest on a scene's proxies.
  NewtonCreateBody(world_, scene, Translation(0, 0, 0).data());
  // A ball of radius 0.5 falls onto b, whose top is at 0.5, so its centre settles at 1.
  NewtonBody* ball = Body(Keep(NewtonCreateSphere(world_, 0.5f, 0.5f, 0.5f, 0, nullptr)), Translation(-5, 3, 0), 1);
  Step(120);
  EXPECT_NEAR(PositionOf(ball)[1], 1.0f, 0.05f);
}

TEST_F(Shapes, PolygonsArePlacedByTheMatrix) {
  // A cube of side 2 has six square faces. Placed at y 10, its lowest face lies at y 9.
  NewtonCollision* box = Box(2, 2, 2);
  struct Faces {
    int count = 0;
    float minY = 1e9f;
  } faces;
  Matrix at = Translation(0, 10, 0);
  NewtonCollisionForEachPolygonDo(
      box, at.data(),
      [](void* user, int n, const float* v, int) {
        auto* f = static_cast<Faces*>(user);
        ++f->count;
        EXPECT_EQ(n, 4);
        for (int i = 0; i < n; ++i) f->minY = std::min(f->minY, v[3 * i + 1]);
      },
      &faces);
  EXPECT_EQ(faces.count, 6);
  EXPECT_NEAR(faces.minY, 9.0f, 1e-5f);
}

TEST_F(Shapes, ReferencesKeepSharedCollisionsAlive) {
  NewtonCollision* box = NewtonCreateBox(world_, 1, 1, 1, 0, nullptr);
  NewtonBody* b = NewtonCreateBody(world_, box, nullptr);
  NewtonReleaseCollision(world_, box);  // the body still holds it
  EXPECT_EQ(NewtonBodyGetCollision(b), box);
  NewtonCollisionInfoRecord info;
  NewtonCollisionGetInfo(box, &info);
  // After the release, the body's reference is the only one left.
  EXPECT_EQ(info.referenceCount, 1);
  NewtonDestroyBody(world_, b);
  testing::internal::CaptureStderr();
  // After the body is destroyed, the handle no longer names a live collision, and reading it
  // writes "stale" to stderr.
  NewtonCollisionGetInfo(box, &info);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("stale"), std::string::npos);
}
