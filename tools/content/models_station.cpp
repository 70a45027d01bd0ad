// The static models: the station level's room and corridor, its props, and
// the space station and fighter of flight mode.
#include <cmath>

#include "tools/content/mesh_builder.h"
#include "tools/content/models.h"
#include "tools/content/station_layout.h"

namespace content {
namespace {

namespace L = layout;

// A file of one mesh holding the given surfaces, named `name`.
Bytes OneMesh(const std::string& name, const std::vector<const SurfaceBuilder*>& surfaces) {
  gmf::Node file = gmf::File();
  gmf::Node& mesh = file.Add(gmf::Mesh(gmf::Identity()));
  mesh.Add(gmf::Properties({{"name", name}}));
  // Builders with no indices are skipped, so no empty SURFACE node is written; the surfaces keep
  // the order of the list.
  for (const SurfaceBuilder* s : surfaces)
    if (!s->Empty()) mesh.Add(s->Node());
  return gmf::Serialize(file);
}

}  // namespace

Bytes RoomModel() {
  // The room is a square of half width w about the origin, h high, with the corridor's opening, dw
  // either side of x = 0 and dh high, in its +z wall.
  const float w = L::kRoomHalfWidth, h = L::kRoomHeight;
  const float dw = L::kCorridorHalfWidth, dh = L::kCorridorHeight;
  SurfaceBuilder floor("sw_floor.mat"), wall("sw_wall.mat"), ceiling("sw_ceiling.mat");
  const UvMap tiles = Planar(2), panels = Planar(2.25f);
  // Seen from inside: floor up, ceiling down, walls inwards.
  floor.Quad({-w, 0, -w}, {w, 0, -w}, {w, 0, w}, {-w, 0, w}, {0, 1, 0}, tiles);
  ceiling.Quad({-w, h, -w}, {w, h, -w}, {w, h, w}, {-w, h, w}, {0, -1, 0}, tiles);
  // Every normal here points into the room; the -z, -x and +x walls are whole quads.
  wall.Quad({-w, 0, -w}, {w, 0, -w}, {w, h, -w}, {-w, h, -w}, {0, 0, 1}, panels);
  wall.Quad({-w, 0, -w}, {-w, 0, w}, {-w, h, w}, {-w, h, -w}, {1, 0, 0}, panels);
  wall.Quad({w, 0, -w}, {w, 0, w}, {w, h, w}, {w, h, -w}, {-1, 0, 0}, panels);
  // The +z wall around the opening into the corridor.
  wall.Quad({-w, 0, w}, {-dw, 0, w}, {-dw, h, w}, {-w, h, w}, {0, 0, -1}, panels);
  // With the quad before, these leave a gap from -dw to dw and from the floor to dh: one piece on
  // each side of it and a lintel from dh up to the ceiling.
  wall.Quad({dw, 0, w}, {w, 0, w}, {w, h, w}, {dw, h, w}, {0, 0, -1}, panels);
  wall.Quad({-dw, dh, w}, {dw, dh, w}, {dw, h, w}, {-dw, h, w}, {0, 0, -1}, panels);
  // Square columns in the corners and a skirting along the walls.
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f}) {
      const float cx = sx * (w - 0.35f), cz = sz * (w - 0.35f);
      // 0x33 keeps the four sides (bits 0, 1, 4, 5) and drops top and bottom, which meet floor and
      // ceiling; each column is 0.7 square, flush with two walls in its corner.
      wall.Box({cx - 0.35f, 0, cz - 0.35f}, {cx + 0.35f, h, cz + 0.35f}, panels, false, 0x33);
    }
  const float s = 0.12f, sh = 0.25f;
  // Skirtings run along the -z, -x and +x walls, none along the +z wall; each keeps its top and
  // its face towards the room: 0x28 is +y and +z, 0x0A +y and +x, 0x09 +y and -x.
  wall.Box({-w, 0, -w}, {w, sh, -w + s}, panels, false, 0x28);
  wall.Box({-w, 0, -w}, {-w + s, sh, w}, panels, false, 0x0A);
  wall.Box({w - s, 0, -w}, {w, sh, w}, panels, false, 0x09);
  // A frame round the opening.
  wall.Box({-dw - 0.3f, 0, w - 0.2f}, {-dw, dh + 0.3f, w}, panels, false, 0x13);
  wall.Box({dw, 0, w - 0.2f}, {dw + 0.3f, dh + 0.3f, w}, panels, false, 0x13);
  wall.Box({-dw, dh, w - 0.2f}, {dw, dh + 0.3f, w}, panels, false, 0x14);
  return OneMesh("room", {&floor, &wall, &ceiling});
}

Bytes CorridorModel() {
  const float dw = L::kCorridorHalfWidth, dh = L::kCorridorHeight;
  const float z0 = L::kCorridorStart, z1 = L::kCorridorEnd;
  SurfaceBuilder floor("sw_floor.mat"), wall("sw_wall.mat"), ceiling("sw_ceiling.mat");
  const UvMap tiles = Planar(2), panels = Planar(2.25f);
  floor.Quad({-dw, 0, z0}, {dw, 0, z0}, {dw, 0, z1}, {-dw, 0, z1}, {0, 1, 0}, tiles);
  ceiling.Quad({-dw, dh, z0}, {dw, dh, z0}, {dw, dh, z1}, {-dw, dh, z1}, {0, -1, 0}, tiles);
  wall.Quad({-dw, 0, z0}, {-dw, 0, z1}, {-dw, dh, z1}, {-dw, dh, z0}, {1, 0, 0}, panels);
  wall.Quad({dw, 0, z0}, {dw, 0, z1}, {dw, dh, z1}, {dw, dh, z0}, {-1, 0, 0}, panels);
  // Only the end at z1 is closed; the z0 end stays open.
  wall.Quad({-dw, 0, z1}, {dw, 0, z1}, {dw, dh, z1}, {-dw, dh, z1}, {0, 0, -1}, panels);
  // Ribs: two posts and a beam every few metres.
  for (float z = z0 + L::kRibSpacing; z < z1 - 1; z += L::kRibSpacing) {
    const float d = 0.2f, t = 0.25f;
    // Each rib is 0.4 deep along z and 0.25 thick; the posts keep their inner side and both z
    // faces (0x32, 0x31), the beam its underside and both z faces (0x34).
    wall.Box({-dw, 0, z - d}, {-dw + t, dh, z + d}, panels, false, 0x32);
    wall.Box({dw - t, 0, z - d}, {dw, dh, z + d}, panels, false, 0x31);
    wall.Box({-dw, dh - t, z - d}, {dw, dh, z + d}, panels, false, 0x34);
  }
  return OneMesh("corridor", {&floor, &wall, &ceiling});
}

Bytes LightPanelModel() {
  // Hangs below its origin, which sits on the ceiling.
  SurfaceBuilder glow("sw_lightpanel.mat"), frame("sw_wall.mat");
  // Only the glow's underside is kept (0x04), carrying the whole texture.
  glow.Box({-0.8f, -0.06f, -0.25f}, {0.8f, -0.02f, 0.25f},
           Region({-0.8f, -0.06f, -0.25f}, {0.8f, -0.02f, 0.25f}, 0, 0, 1, 1), false, 0x04);
  frame.Box({-0.88f, -0.02f, -0.33f}, {0.88f, 0, 0.33f}, Planar(1), false, 0x3F);
  // The rim keeps only its sides (0x33) and reaches 1 cm below the glow's face at -0.06, which
  // shows through its open bottom.
  frame.Box({-0.88f, -0.07f, -0.33f}, {0.88f, -0.02f, 0.33f}, Planar(1), false, 0x33);
  return OneMesh("lightpanel", {&glow, &frame});
}

Bytes CrateModel() {
  SurfaceBuilder crate("sw_crate.mat");
  crate.Box({-0.6f, 0, -0.6f}, {0.6f, 1.2f, 0.6f}, Region({-0.6f, 0, -0.6f}, {0.6f, 1.2f, 0.6f}, 0, 0, 1, 1));
  return OneMesh("crate", {&crate});
}

Bytes MarkerModel() {
  gmf::Node file = gmf::File();
  gmf::Node& node = file.Add(gmf::Group(gmf::Identity()));
  node.Add(gmf::Properties({{"name", "marker"}}));
  return gmf::Serialize(file);
}

Bytes ScorchDecalModel() {
  SurfaceBuilder decal("sw_decal.mat");
  decal.Quad({-0.8f, 0.01f, -0.8f}, {0.8f, 0.01f, -0.8f}, {0.8f, 0.01f, 0.8f}, {-0.8f, 0.01f, 0.8f}, {0, 1, 0},
             Region({-0.8f, 0, -0.8f}, {0.8f, 0, 0.8f}, 0, 0, 1, 1));
  return OneMesh("decal", {&decal});
}

Bytes SpaceStationModel() {
  SurfaceBuilder hull("sw_station.mat");
  // The hub, a docking tower on top, a dish below.
  hull.Cylinder(0.8f, 0.8f, -1.5f, 1.5f, 24, true, 4, 2);
  hull.Cylinder(0.3f, 0.25f, 1.5f, 2.6f, 16, true, 2, 1);
  hull.Cylinder(0.9f, 0.2f, -2.0f, -1.5f, 24, true, 4, 1);
  // The habitat ring and its four spokes.
  hull.Torus(3, 0.35f, 48, 12);
  const UvMap plates = Planar(0.5f);
  // The spokes run from the hub's surface at 0.8 to 2.7, just past the ring tube's inner edge at 3
  // - 0.35 = 2.65; their buried ends are dropped, keeping 0x3C (±y, ±z) on the x spokes and 0x0F
  // (±x, ±y) on the z spokes.
  hull.Box({0.8f, -0.12f, -0.12f}, {2.7f, 0.12f, 0.12f}, plates, false, 0x3C);
  hull.Box({-2.7f, -0.12f, -0.12f}, {-0.8f, 0.12f, 0.12f}, plates, false, 0x3C);
  hull.Box({-0.12f, -0.12f, 0.8f}, {0.12f, 0.12f, 2.7f}, plates, false, 0x0F);
  hull.Box({-0.12f, -0.12f, -2.7f}, {0.12f, 0.12f, -0.8f}, plates, false, 0x0F);
  return OneMesh("spacestation", {&hull});
}

Bytes FighterModel() {
  SurfaceBuilder hull("sw_fighter.mat");
  const UvMap plates = Planar(0.05f);
  // The fuselage along +z, a cockpit on it, swept wings and two engines.
  hull.frame = RotateX(-90);
  hull.Cylinder(0.035f, 0.012f, -0.15f, 0.15f, 12, true, 1, 1);
  // The frame stays set until replaced, so it is reset before the boxes.
  hull.frame = Frame{};
  hull.Box({-0.02f, 0.025f, 0.0f}, {0.02f, 0.05f, 0.08f}, plates);
  for (float side : {-1.0f, 1.0f}) {
    hull.frame = RotateY(side * 12);
    hull.Box({side > 0 ? 0.03f : -0.16f, -0.006f, -0.12f}, {side > 0 ? 0.16f : -0.03f, 0.006f, 0.0f}, plates);
    // Rotated first, then moved: each engine is centred on x = ±0.05 and runs along z from -0.18
    // to -0.07.
    hull.frame = RotateX(-90).Then(Translate(side * 0.05f, 0, -0.12f));
    hull.Cylinder(0.018f, 0.022f, -0.06f, 0.05f, 10, true, 1, 1);
  }
  hull.frame = Frame{};
  hull.Box({-0.004f, 0.02f, -0.15f}, {0.004f, 0.09f, -0.08f}, plates);
  return OneMesh("fighter", {&hull});
}

}  // namespace content
