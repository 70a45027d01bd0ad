// The rifle view model and the list of every model file.
#include <cmath>
#include <numbers>

#include "tools/content/mesh_builder.h"
#include "tools/content/models.h"

namespace content {
namespace {

// The game scales the model by 0.6 and hangs it 0.15 below the eye, 0.07
// ahead: the weapon's rest place puts it low on the right, muzzle forward.
constexpr Vec3 kRest{0.23f, 0.0f, 0.55f};
// Sequence 0: standing sway over frames 23 to 49, walking bob over 50 to
// 73; the frames before and after continue the same motion.
constexpr int kFrames = 80;
constexpr int kStandFirst = 23, kStandLast = 49, kWalkFirst = 50, kWalkLast = 73;

Frame WeaponFrame(int f) {
  float x = 0, y = 0, z = 0, pitch = 0, yaw = 0, roll = 0;
  if (f < kWalkFirst) {
    const double a = 2 * std::numbers::pi * (f - kStandFirst) / (kStandLast - kStandFirst);
    x = static_cast<float>(0.004 * std::sin(a));
    y = static_cast<float>(0.006 * std::sin(2 * a));
    pitch = static_cast<float>(0.6 * std::sin(a));
    yaw = static_cast<float>(0.4 * std::sin(a));
  } else {
    const double a = 2 * std::numbers::pi * (f - kWalkFirst) / (kWalkLast - kWalkFirst);
    x = static_cast<float>(0.012 * std::sin(a));
    y = static_cast<float>(-0.018 * (1 - std::cos(2 * a)) / 2);
    z = static_cast<float>(-0.008 * std::sin(2 * a));
    roll = static_cast<float>(2.0 * std::sin(a));
    pitch = static_cast<float>(1.2 * std::sin(2 * a));
  }
  Frame r = RotateZ(roll).Then(RotateX(pitch)).Then(RotateY(yaw));
  r.t = kRest + Vec3{x, y, z};
  return r;
}

SurfaceBuilder Weapon() {
  SurfaceBuilder s("sw_rifle.mat");
  const UvMap metal = Planar(0.25f);
  s.Box({-0.04f, -0.05f, -0.15f}, {0.04f, 0.05f, 0.30f}, metal);     // receiver
  s.Box({-0.045f, -0.06f, 0.20f}, {0.045f, 0.04f, 0.60f}, metal);    // handguard
  s.Box({-0.035f, -0.08f, -0.45f}, {0.035f, 0.03f, -0.15f}, metal);  // stock
  s.Box({-0.03f, -0.20f, -0.10f}, {0.03f, -0.05f, -0.04f}, metal);   // grip
  s.frame = RotateX(-12);
  s.Box({-0.03f, -0.22f, 0.04f}, {0.03f, -0.04f, 0.14f}, metal);  // magazine
  // Barrel and scope as tubes along +z.
  s.frame = RotateX(-90).Then(Translate(0, 0.0f, 0));
  s.Cylinder(0.014f, 0.014f, 0.55f, 0.88f, 10, true, 1, 1);
  s.Cylinder(0.022f, 0.022f, 0.80f, 0.88f, 10, true, 1, 1);  // muzzle brake
  s.frame = RotateX(-90).Then(Translate(0, 0.09f, 0));
  s.Cylinder(0.03f, 0.03f, -0.05f, 0.22f, 12, true, 1, 1);
  s.Cylinder(0.038f, 0.03f, 0.22f, 0.28f, 12, true, 1, 1);
  s.frame = Frame{};
  s.Box({-0.012f, 0.05f, 0.0f}, {0.012f, 0.07f, 0.03f}, metal);  // scope mounts
  s.Box({-0.012f, 0.05f, 0.14f}, {0.012f, 0.07f, 0.17f}, metal);
  return s;
}

}  // namespace

Bytes RifleModel() {
  gmf::Node file = gmf::File();
  gmf::Node& root = file.Add(gmf::Group(gmf::Identity()));
  root.Add(gmf::Properties({{"name", "sw_m4a1dx_HUD"}}));
  gmf::Node& weapon = root.Add(gmf::Mesh(ToMatrix(WeaponFrame(0))));
  weapon.Add(gmf::Properties({{"name", "weapon"}}));
  weapon.Add(Weapon().Node());
  std::vector<gmf::Matrix> keys;
  for (int f = 0; f < kFrames; ++f) keys.push_back(ToMatrix(WeaponFrame(f)));
  weapon.Add(gmf::AnimationKeys(keys));
  return gmf::Serialize(file);
}

void AddModels(FileSet& files) {
  files.Add("sw_room.gmf", RoomModel());
  files.Add("sw_corridor.gmf", CorridorModel());
  files.Add("sw_lightpanel.gmf", LightPanelModel());
  files.Add("sw_crate.gmf", CrateModel());
  files.Add("sw_marker.gmf", MarkerModel());
  files.Add("sw_decal_scorch.gmf", ScorchDecalModel());
  files.Add("sw_npc.gmf", NpcModel());
  files.Add("sw_m4a1dx_HUD.gmf", RifleModel());
  files.Add("3drt_space_spacestation-01.gmf", SpaceStationModel());
  files.Add("sw_3drt_spacefighter_sf-06.gmf", FighterModel());
}

}  // namespace content
