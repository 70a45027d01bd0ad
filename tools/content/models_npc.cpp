// The NPC: a low figure of boxes skinned to twelve bones, and its one
// animation sequence holding every clip.
#include <cmath>
#include <functional>
#include <numbers>

#include "tools/content/mesh_builder.h"
#include "tools/content/models.h"
#include "tools/content/npc_clips.h"

namespace content {
namespace {

enum Bone : int {
  kPelvis,
  kSpine,
  kChest,
  kHead,
  kUpperArmL,
  kForearmL,
  kUpperArmR,
  kForearmR,
  kThighL,
  kShinL,
  kThighR,
  kShinR,
  kBoneCount
};

struct BoneInfo {
  const char* name;
  int parent;   // -1: the mesh
  Vec3 offset;  // from the parent's joint, in the bind pose
};
constexpr BoneInfo kBones[kBoneCount] = {
    {"pelvis", -1, {0, 0.95f, 0}},
    {"spine", kPelvis, {0, 0.12f, 0}},
    {"chest", kSpine, {0, 0.18f, 0}},
    {"head", kChest, {0, 0.22f, 0}},
    {"upperarm_l", kChest, {-0.24f, 0.18f, 0}},
    {"forearm_l", kUpperArmL, {0, -0.29f, 0}},
    {"upperarm_r", kChest, {0.24f, 0.18f, 0}},
    {"forearm_r", kUpperArmR, {0, -0.29f, 0}},
    {"thigh_l", kPelvis, {-0.1f, -0.03f, 0}},
    {"shin_l", kThighL, {0, -0.44f, 0}},
    {"thigh_r", kPelvis, {0.1f, -0.03f, 0}},
    {"shin_r", kThighR, {0, -0.44f, 0}},
};

// A pose: turns of the joints in degrees (x swings a hanging limb forward
// and leans the trunk back; z spreads the arms) and the pelvis's shift.
struct Pose {
  float x[kBoneCount] = {};
  float y[kBoneCount] = {};
  float z[kBoneCount] = {};
  Vec3 shift;
};

Pose Blend(const Pose& a, const Pose& b, float t) {
  Pose p;
  for (int i = 0; i < kBoneCount; ++i) {
    p.x[i] = a.x[i] + (b.x[i] - a.x[i]) * t;
    p.y[i] = a.y[i] + (b.y[i] - a.y[i]) * t;
    p.z[i] = a.z[i] + (b.z[i] - a.z[i]) * t;
  }
  p.shift = a.shift + (b.shift - a.shift) * t;
  return p;
}

float Smooth(float t) {
  t = std::fmin(1.0f, std::fmax(0.0f, t));
  return t * t * (3 - 2 * t);
}

// The phase of a looping clip at a frame: 0 at its first frame and a whole
// turn at its last, so the two frames hold the same pose.
float Phase(int frame, const npc::Clip& c) {
  return static_cast<float>(2 * std::numbers::pi * (frame - c.first) / (c.last - c.first));
}

bool In(int frame, const npc::Clip& c) { return frame >= c.first && frame <= c.last; }

Pose Lying() {
  Pose p;
  // Fallen backwards: the trunk along -z, the legs along +z, face up.
  p.x[kPelvis] = 90;
  p.shift = {0, 0.12f - 0.95f, -0.3f};
  p.z[kUpperArmL] = 14, p.z[kUpperArmR] = -14;
  p.x[kForearmL] = 10, p.x[kForearmR] = 10;
  p.x[kHead] = -8;
  p.y[kHead] = 20;
  return p;
}

Pose Crouched() {
  Pose p;
  p.x[kThighL] = p.x[kThighR] = 35;
  p.x[kShinL] = p.x[kShinR] = -55;
  p.x[kSpine] = -12;
  p.x[kHead] = 15;
  p.z[kUpperArmL] = 25, p.z[kUpperArmR] = -25;
  p.shift = {0, -0.14f, -0.05f};
  return p;
}

Pose PoseAt(int f) {
  Pose p;
  if (In(f, npc::kStand)) {
    const float s = std::sin(Phase(f, npc::kStand));
    p.x[kChest] = 1.5f * s;
    p.x[kHead] = -1.0f * s;
    p.z[kUpperArmL] = 2 * s, p.z[kUpperArmR] = -2 * s;
    p.shift = {0, 0.005f * s, 0};
  } else if (In(f, npc::kLookAround)) {
    const float s = std::sin(Phase(f, npc::kLookAround));
    p.y[kHead] = 35 * s;
    p.y[kChest] = 10 * s;
  } else if (In(f, npc::kWalk)) {
    const float a = Phase(f, npc::kWalk), s = std::sin(a), c = std::cos(a);
    p.x[kThighL] = 28 * s, p.x[kThighR] = -28 * s;
    p.x[kShinL] = -15 * (1 + c), p.x[kShinR] = -15 * (1 - c);
    // Reaching forward as it shuffles.
    p.x[kUpperArmL] = 55 - 8 * s, p.x[kUpperArmR] = 55 + 8 * s;
    p.x[kForearmL] = p.x[kForearmR] = 15;
    p.x[kSpine] = -6;
    p.x[kHead] = 4;
    p.shift = {0, -0.015f * (1 - std::cos(2 * a)), 0};
  } else if (In(f, npc::kLying)) {
    p = Lying();
    const float s = std::sin(Phase(f, npc::kLying));
    p.x[kChest] = 2 * s;
  } else if (In(f, npc::kHit)) {
    const float t = static_cast<float>(f - npc::kHit.first) / (npc::kHit.last - npc::kHit.first);
    // Thrown back at once, then slowly upright again.
    const float e = t < 0.25f ? Smooth(t / 0.25f) : 1 - Smooth((t - 0.25f) / 0.75f);
    p.x[kSpine] = 8 * e, p.x[kChest] = 18 * e, p.x[kHead] = 15 * e;
    p.z[kUpperArmL] = 20 * e, p.z[kUpperArmR] = -20 * e;
    p.x[kUpperArmL] = 25 * e, p.x[kUpperArmR] = 30 * e;
    p.shift = {0, 0, -0.06f * e};
  } else if (f > npc::kDying.first) {
    // Knees give, then the body falls backwards and lies still; every
    // frame from 48 after the start on is the lying pose.
    const float t = static_cast<float>(f - npc::kDying.first) / 48.0f;
    if (t < 0.3f)
      p = Blend(Pose{}, Crouched(), Smooth(t / 0.3f));
    else
      p = Blend(Crouched(), Lying(), Smooth((t - 0.3f) / 0.7f));
  }
  return p;
}

Frame LocalFrame(const Pose& p, int bone) {
  Frame r = RotateZ(p.z[bone]).Then(RotateX(p.x[bone])).Then(RotateY(p.y[bone]));
  Vec3 offset = kBones[bone].offset;
  if (bone == kPelvis) offset = offset + p.shift;
  r.t = offset;
  return r;
}

// Atlas regions of the NPC's texture: u0, v0, u1, v1.
struct Area {
  float u0, v0, u1, v1;
};
constexpr Area kJacket{0, 0, 0.5f, 0.5f}, kTrousers{0.5f, 0, 1, 0.5f}, kLeather{0, 0.5f, 0.5f, 0.75f},
    kSkin{0, 0.75f, 0.5f, 1}, kFace{0.5f, 0.5f, 1, 1};

void Part(SurfaceBuilder& s, int bone, const Vec3& lo, const Vec3& hi, const Area& a) {
  s.bone = bone;
  s.Box(lo, hi, Region(lo, hi, a.u0, a.v0, a.u1, a.v1));
}

SurfaceBuilder Body() {
  SurfaceBuilder s("sw_npc.mat");
  Part(s, kPelvis, {-0.17f, 0.84f, -0.11f}, {0.17f, 1.07f, 0.11f}, kTrousers);
  Part(s, kSpine, {-0.16f, 1.07f, -0.10f}, {0.16f, 1.25f, 0.10f}, kJacket);
  Part(s, kChest, {-0.21f, 1.25f, -0.12f}, {0.21f, 1.46f, 0.12f}, kJacket);
  Part(s, kHead, {-0.06f, 1.44f, -0.06f}, {0.06f, 1.56f, 0.06f}, kSkin);
  // The head: the face on its front, hair and skin round the rest.
  const Vec3 hlo{-0.10f, 1.55f, -0.11f}, hhi{0.10f, 1.80f, 0.12f};
  s.bone = kHead;
  s.Box(hlo, hhi, Region(hlo, hhi, kFace.u0, kFace.v0, kFace.u1, kFace.v1), false, 0x20);
  s.Box(hlo, hhi, Region(hlo, hhi, kSkin.u0, kSkin.v0, kSkin.u1, kSkin.v1), false, 0x1F);
  for (float side : {-1.0f, 1.0f}) {
    const bool left = side < 0;
    auto X = [&](float a, float b) { return left ? std::pair{-b, -a} : std::pair{a, b}; };
    auto box = [&](int bone, float x0, float x1, float y0, float y1, float z0, float z1, const Area& a) {
      const auto [lx, hx] = X(x0, x1);
      Part(s, bone, {lx, y0, z0}, {hx, y1, z1}, a);
    };
    box(left ? kUpperArmL : kUpperArmR, 0.19f, 0.31f, 1.13f, 1.45f, -0.06f, 0.06f, kJacket);
    box(left ? kForearmL : kForearmR, 0.20f, 0.30f, 0.86f, 1.13f, -0.05f, 0.05f, kJacket);
    box(left ? kForearmL : kForearmR, 0.21f, 0.29f, 0.76f, 0.86f, -0.04f, 0.05f, kLeather);
    box(left ? kThighL : kThighR, 0.03f, 0.17f, 0.48f, 0.92f, -0.08f, 0.08f, kTrousers);
    box(left ? kShinL : kShinR, 0.04f, 0.16f, 0.08f, 0.48f, -0.07f, 0.07f, kTrousers);
    box(left ? kShinL : kShinR, 0.04f, 0.16f, 0.0f, 0.08f, -0.08f, 0.18f, kLeather);
  }
  return s;
}

}  // namespace

Bytes NpcModel() {
  gmf::Node file = gmf::File();
  gmf::Node& mesh = file.Add(gmf::Mesh(gmf::Identity()));
  mesh.Add(gmf::Properties({{"name", "npc"}}));
  mesh.Add(Body().Node());

  std::vector<Pose> poses;
  poses.reserve(npc::kFrames);
  for (int f = 0; f < npc::kFrames; ++f) poses.push_back(PoseAt(f));

  gmf::Node* nodes[kBoneCount] = {};
  for (int b = 0; b < kBoneCount; ++b) {
    gmf::Node& parent = kBones[b].parent < 0 ? mesh : *nodes[kBones[b].parent];
    const Vec3 o = kBones[b].offset;
    gmf::Node& bone = parent.Add(gmf::Bone(gmf::Translation(o.x, o.y, o.z), b));
    bone.Add(gmf::Properties({{"name", kBones[b].name}}));
    std::vector<gmf::Matrix> keys;
    keys.reserve(poses.size());
    for (const Pose& p : poses) keys.push_back(ToMatrix(LocalFrame(p, b)));
    bone.Add(gmf::AnimationKeys(keys));
    nodes[b] = &bone;
  }
  return gmf::Serialize(file);
}

}  // namespace content
