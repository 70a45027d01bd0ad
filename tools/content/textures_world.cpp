// The models' textures, drawn from noise and simple shapes and written with
// their mip chains through the engine's DDS writer: DXT1 for the opaque
// ones, DXT5 for the decal and the burst particles.
#include <algorithm>
#include <cmath>

#include "tools/content/engine_bridge.h"
#include "tools/content/raster.h"
#include "tools/content/textures.h"

namespace content {

float TileNoise(float x, float y, int period, std::uint64_t seed) {
  auto lattice = [&](int i, int j) {
    i = ((i % period) + period) % period;
    j = ((j % period) + period) % period;
    Random r(seed ^ (static_cast<std::uint64_t>(i) * 0x9E3779B1u) ^ (static_cast<std::uint64_t>(j) << 32));
    return static_cast<float>(r.Unit());
  };
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  const float a = lattice(x0, y0), b = lattice(x0 + 1, y0), c = lattice(x0, y0 + 1), d = lattice(x0 + 1, y0 + 1);
  return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

namespace {

// Noise of a few octaves, tiling over a texture of `size` pixels.
float Fractal(float x, float y, int size, int cells, std::uint64_t seed) {
  float sum = 0, weight = 0, amp = 1;
  for (int o = 0; o < 4; ++o) {
    const int n = cells << o;
    sum += amp * TileNoise(x * n / size, y * n / size, n, seed + o);
    weight += amp;
    amp *= 0.5f;
  }
  return sum / weight;
}

Color Scale(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

// Distance to the nearest line of a grid of `cell` pixels.
float GridDistance(float x, float y, float cell) {
  const float gx = std::fmod(x, cell), gy = std::fmod(y, cell);
  return std::min({gx, cell - gx, gy, cell - gy});
}

// A square picture of `n` pixels: `colour` grained by noise of `cells`
// cells (times low + spread * noise), seeded by the texture's `name`; then
// `detail` turns each pixel's grained colour into its own.
template <class Detail>
Canvas Grained(int n, std::string_view name, int cells, const Color& colour, float low, float spread,
               Detail detail) {
  Canvas c(n, n);
  const std::uint64_t seed = SeedOf(name);
  c.Shade([&](float x, float y) {
    const float grain = Fractal(x, y, n, cells, seed);
    return detail(x, y, Scale(colour, low + spread * grain));
  });
  return c;
}

Canvas Floor() {
  Canvas c = Grained(256, "sw_floor", 8, Rgb(96, 100, 106), 0.85f, 0.3f, [](float x, float y, Color base) {
    // Diamond tread: raised lozenges in a diagonal grid.
    const float u = std::fmod(x + y, 16.0f), v = std::fmod(x - y + 256, 16.0f);
    const float tread = std::fabs(u - 8) < 1.6f && std::fabs(v - 8) < 4.5f ? 1.0f : 0.0f;
    base = Scale(base, 1 + 0.18f * tread);
    // Plates of half the texture with dark seams and a worn edge.
    const float seam = GridDistance(x, y, 128);
    if (seam < 2)
      base = Scale(base, 0.35f);
    else if (seam < 4)
      base = Scale(base, 1.2f);
    return base;
  });
  for (float px : {8.0f, 120.0f, 136.0f, 248.0f})
    for (float py : {8.0f, 120.0f, 136.0f, 248.0f}) c.Disc(px, py, 2.5f, Rgb(60, 62, 66));
  return c;
}

Canvas Wall() {
  const int n = 256;
  Canvas c = Grained(n, "sw_wall", 4, Rgb(78, 92, 110), 0.88f, 0.2f, [&](float x, float y, Color base) {
    // Two panels side by side, a seam round each, a light stripe and a
    // darker lower band.
    const float gx = std::fmod(x, 128.0f);
    const float edge = std::min({gx, 128 - gx, y, n - y});
    if (edge < 2.5f)
      base = Scale(base, 0.4f);
    else if (edge < 5)
      base = Scale(base, 1.15f);
    if (y > 176 && y < 182) base = Rgb(150, 190, 220);
    if (y > 196) base = Scale(base, 0.8f);
    return base;
  });
  for (float px : {10.0f, 118.0f, 138.0f, 246.0f})
    for (float py : {10.0f, 246.0f}) c.Disc(px, py, 2.2f, Rgb(150, 160, 170));
  return c;
}

Canvas Ceiling() {
  Canvas c = Grained(256, "sw_ceiling", 4, Rgb(56, 60, 66), 0.85f, 0.3f, [](float x, float y, Color base) {
    if (GridDistance(x, y, 128) < 2.5f) base = Scale(base, 0.4f);
    return base;
  });
  // Vent slots.
  for (int k = 0; k < 6; ++k) {
    const float y = 40.0f + 8 * k;
    c.Rect(30, y, 98, y + 4, Rgb(18, 20, 24), 2);
    c.Rect(158, y + 128, 226, y + 132, Rgb(18, 20, 24), 2);
  }
  return c;
}

Canvas LightPanel() {
  const int n = 128;
  Canvas c(n, n);
  c.Shade([&](float x, float y) {
    Color base = Rgb(236, 244, 255);
    if (GridDistance(x + 8, y + 8, 16) < 1) base = Rgb(196, 214, 236);
    const float edge = std::min({x, n - x, y, n - y});
    if (edge < 4) base = Rgb(150, 170, 196);
    return base;
  });
  return c;
}

Canvas Crate(const Faces& faces) {
  Canvas c = Grained(256, "sw_crate", 6, Rgb(176, 104, 40), 0.8f, 0.35f, [](float, float, Color base) { return base; });
  const Color frame = Rgb(70, 54, 40);
  c.Frame(0, 0, 256, 256, 18, frame);
  c.Line(18, 18, 238, 238, 14, frame);
  c.Line(238, 18, 18, 238, 14, frame);
  c.Rect(70, 104, 186, 152, Rgb(176, 104, 40));
  Typeface face(faces.bold, 26);
  c.CenteredText(face, U"FRACHT", 70, 104, 186, 152, Rgb(30, 26, 20, 0.9f));
  return c;
}

// The NPC's atlas: jacket (upper left), trousers (upper right), leather
// (left, third quarter), skin (left, last quarter) and the face (lower
// right).
Canvas NpcSkin() {
  const int n = 256;
  Canvas c(n, n);
  const std::uint64_t seed = SeedOf("sw_npc");
  c.Shade([&](float x, float y) {
    const float grain = Fractal(x, y, n, 8, seed);
    Color base;
    if (y < 128)
      base = x < 128 ? Rgb(88, 98, 62) : Rgb(58, 64, 46);
    else if (x < 128)
      base = y < 192 ? Rgb(34, 30, 28) : Rgb(150, 164, 128);
    else
      base = Rgb(150, 164, 128);
    base = Scale(base, 0.8f + 0.35f * grain);
    // Stitching round the cloth areas.
    if (y < 128 && GridDistance(x, y, 128) < 3) base = Scale(base, 0.6f);
    return base;
  });
  // Dirt and a torn patch on the jacket, pockets on the trousers.
  c.Disc(40, 60, 14, Rgb(50, 40, 30, 0.6f));
  c.Rect(150, 40, 190, 80, Rgb(40, 46, 32, 0.8f), 3);
  c.Rect(200, 40, 240, 80, Rgb(40, 46, 32, 0.8f), 3);
  // The face, on the front of the head: hollow eyes, a gaping mouth.
  const float fx = 192, fy = 192;
  c.Rect(fx - 40, fy - 64, fx + 40, fy - 36, Rgb(40, 44, 30), 6);  // hair line
  for (float s : {-1.0f, 1.0f}) {
    c.Disc(fx + s * 20, fy - 12, 9, Rgb(30, 26, 22));
    c.Disc(fx + s * 20, fy - 12, 3.2f, Rgb(220, 40, 30));
  }
  c.Rect(fx - 4, fy - 4, fx + 4, fy + 14, Rgb(110, 120, 90), 3);
  c.Rect(fx - 18, fy + 24, fx + 18, fy + 38, Rgb(40, 14, 14), 5);
  for (float t = -14; t <= 14; t += 7) c.Rect(fx + t - 2, fy + 24, fx + t + 2, fy + 29, Rgb(210, 200, 170));
  return c;
}

Canvas RifleMetal() {
  return Grained(128, "sw_rifle", 8, Rgb(46, 48, 52), 0.8f, 0.45f, [](float x, float y, Color base) {
    if (GridDistance(x, y, 64) < 1.5f) base = Scale(base, 1.6f);
    return base;
  });
}

Canvas StationHull() {
  Canvas c = Grained(256, "sw_station", 8, Rgb(184, 188, 194), 0.85f, 0.25f, [](float x, float y, Color base) {
    if (GridDistance(x, y, 64) < 1.5f) base = Scale(base, 0.55f);
    if (GridDistance(x + 32, y, 64) < 1 && std::fmod(y, 64.0f) < 32) base = Scale(base, 0.75f);
    return base;
  });
  // Rows of lit windows.
  for (int row = 0; row < 4; ++row)
    for (int k = 0; k < 16; ++k)
      c.Rect(4.0f + 16 * k, 24.0f + 64 * row, 11.0f + 16 * k, 29.0f + 64 * row, Rgb(255, 220, 120));
  return c;
}

Canvas FighterHull() {
  return Grained(256, "sw_fighter", 8, Rgb(118, 124, 132), 0.8f, 0.35f, [](float x, float y, Color base) {
    if (GridDistance(x, y, 32) < 1) base = Scale(base, 0.6f);
    if (std::fmod(y, 128.0f) > 56 && std::fmod(y, 128.0f) < 72) base = Rgb(170, 30, 26);
    return base;
  });
}

// A round, soft-edged picture whose alpha falls from the centre outwards,
// broken up by noise.
Canvas Blot(int n, const Color& inner, const Color& outer, float power, std::uint64_t seed, float rough) {
  Canvas c(n, n);
  c.Shade([&](float x, float y) {
    const float h = n / 2.0f;
    const float d = std::hypot(x - h, y - h) / h;
    const float noise = Fractal(x, y, n, 4, seed);
    const float a = std::clamp(std::pow(std::max(0.0f, 1 - d), power) * (1 - rough + rough * 2 * noise), 0.0f, 1.0f);
    Color col = Mix(inner, outer, std::min(1.0f, d));
    col.a = a;
    return col;
  });
  return c;
}

}  // namespace

void AddWorldTextures(FileSet& files, EngineSession& engine, const Faces& faces) {
  auto opaque = [&](const char* name, const Canvas& c) {
    files.Add(name, engine.TextureDDS(c, TextureFormat::kDXT1, false));
  };
  opaque("sw_floor.dds", Floor());
  opaque("sw_wall.dds", Wall());
  opaque("sw_ceiling.dds", Ceiling());
  opaque("sw_lightpanel.dds", LightPanel());
  opaque("sw_crate.dds", Crate(faces));
  opaque("sw_npc.dds", NpcSkin());
  opaque("sw_rifle.dds", RifleMetal());
  opaque("sw_station.dds", StationHull());
  opaque("sw_fighter.dds", FighterHull());
  auto clear = [&](const char* name, const Canvas& c) {
    files.Add(name, engine.TextureDDS(c, TextureFormat::kDXT5, true));
  };
  clear("sw_decal_scorch.dds", Blot(128, Rgb(10, 8, 6), Rgb(40, 30, 20), 0.8f, SeedOf("sw_decal_scorch"), 0.6f));
  clear("swdust.dds", Blot(64, Rgb(230, 228, 222), Rgb(190, 186, 180), 1.6f, SeedOf("swdust"), 0.35f));
  clear("swblood.dds", Blot(64, Rgb(170, 12, 10), Rgb(90, 4, 4), 1.2f, SeedOf("swblood"), 0.5f));
}

}  // namespace content
