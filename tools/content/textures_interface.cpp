// The interface's pictures, each at the size the game draws it: the docked
// station's backdrop, the scope overlay, the window and page backgrounds,
// the HUD's markers, bars and cursor, the slider knob, the goods icon and
// the buttons with their German labels. One level, uncompressed: they are
// drawn pixel for pixel.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/content/raster.h"
#include "tools/content/textures.h"

namespace content {
namespace {

// kPanelTop's alpha of 0.88 also serves as the divisor in the gradient pass below, so changing it
// changes how the panel's edge coverage is recovered.
const Color kPanelTop = Rgb(14, 30, 48, 0.88f), kPanelBottom = Rgb(6, 14, 26, 0.92f);
const Color kEdge = Rgb(96, 170, 214), kEdgeDim = Rgb(44, 86, 118, 0.7f);

// A window or page background: a dark translucent panel with a bright
// edge, a header band for the title and a faint grid.
Canvas Panel(int w, int h, int header) {
  // The canvas starts fully transparent but with the panel's colour, so the pixels outside the
  // rounded shape share the hue of the ones inside.
  Canvas c(w, h, Rgb(14, 30, 48, 0));
  // This pass only marks the shape: a rounded box of radius 10 over the whole canvas, with
  // anti-aliased corners. The loop below replaces its colours.
  c.Fill([&](float x, float y) { return BoxDistance(x, y, 0, 0, static_cast<float>(w), static_cast<float>(h), 10); }, 0,
         0, static_cast<float>(w), static_cast<float>(h), kPanelTop);
  // The gradient inside the rounded shape.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Color& p = c.At(x, y);
      // Pixels the fill left untouched stay transparent and are skipped, so the gradient never
      // spills past the rounded corners.
      if (p.a <= 0) continue;
      const Color g = Mix(kPanelTop, kPanelBottom, static_cast<float>(y) / h);
      // The ratio p.a / kPanelTop.a is 1 where the fill laid kPanelTop's full alpha and smaller on
      // partly covered edge pixels. The gradient's alpha (0.88 at the top, 0.90 halfway down, near
      // 0.92 at the bottom) keeps the rim's anti-aliasing this way.
      p = {g.r, g.g, g.b, p.a * g.a / kPanelTop.a};
    }
  // Faint vertical lines every 24 px, running from 8 px below the header to 8 px above the bottom;
  // a 300 px wide panel gets 12 of them (x = 24 to 288).
  for (int x = 24; x < w - 8; x += 24)
    c.Line(static_cast<float>(x), header + 8.0f, static_cast<float>(x), h - 8.0f, 1, Rgb(60, 110, 150, 0.08f));
  // Horizontal grid lines begin a full cell below the header, so the title band stays clear.
  for (int y = header + 24; y < h - 8; y += 24)
    c.Line(8, static_cast<float>(y), w - 8.0f, static_cast<float>(y), 1, Rgb(60, 110, 150, 0.08f));
  // The header band, inset 4 px, covers the top of the panel down to `header`.
  c.Rect(4, 4, w - 4.0f, static_cast<float>(header), Rgb(26, 58, 88, 0.75f), 7);
  c.Frame(0, 0, static_cast<float>(w), static_cast<float>(h), 2, kEdge, 10);
  // A dimmer inner outline, inset 5 px, drawn over the bright 2 px outer edge.
  c.Frame(5, 5, w - 5.0f, h - 5.0f, 1, kEdgeDim, 6);
  // Corner marks.
  for (float sx : {0.0f, 1.0f})
    for (float sy : {0.0f, 1.0f}) {
      // Each corner's dot sits 14 px in from both edges.
      const float x = sx ? w - 14.0f : 14.0f, y = sy ? h - 14.0f : 14.0f;
      c.Disc(x, y, 2.2f, Rgb(140, 210, 240));
    }
  return c;
}

// A button: a rounded bevelled plate with a centred label.
Canvas Button(int w, int h, const std::u32string& label, const Faces& faces) {
  Canvas c(w, h, Rgb(40, 80, 120, 0));
  const float W = static_cast<float>(w), H = static_cast<float>(h);
  // A dark plate with radius 6, then a body inset by 1 px with radius 5, which leaves a one-pixel
  // dark border.
  c.Rect(0, 0, W, H, Rgb(8, 18, 30), 6);
  c.Rect(1, 1, W - 1, H - 1, Rgb(40, 80, 118), 5);
  // Lighter above, darker below.
  for (int y = 2; y < h - 2; ++y) {
    // Above the middle the band lightens with alpha falling from 0.28 to 0; below it darkens with
    // alpha rising to 0.35. For h = 32 and y = 4, t = 0.125 and the alpha is 0.21.
    const float t = static_cast<float>(y) / h;
    const Color band = t < 0.5f ? Rgb(120, 180, 220, 0.28f * (1 - 2 * t)) : Rgb(0, 10, 25, 0.35f * (2 * t - 1));
    for (int x = 2; x < w - 2; ++x)
      if (BoxDistance(x + 0.5f, y + 0.5f, 1, 1, W - 1, H - 1, 5) < -1) c.Blend(x, y, band);
  }
  c.Frame(1, 1, W - 1, H - 1, 1, Rgb(130, 200, 236), 5);
  if (!label.empty()) {
    // The label's size is half the height less one, kept between 9 and 15: 32 gives 15, and 34
    // gives 16, which is capped at 15.
    const int size = std::max(9, std::min(15, h / 2 - 1));
    Typeface face(faces.bold, size);
    // A 60 % black shadow is drawn first, one pixel right and down, and the bright label goes on
    // top of it.
    c.CenteredText(face, label, 1, 1, W + 1, H + 1, Rgb(0, 0, 0, 0.6f));
    c.CenteredText(face, label, 0, 0, W, H, Rgb(236, 246, 255));
  }
  return c;
}

Canvas PageButton(const Faces& faces) {
  // With an empty label, Button draws no text, so the arrow is the plate's only mark.
  Canvas c = Button(34, 34, U"", faces);
  // A right-pointing arrow head: the page buttons step through the pages.
  c.Fill(
      [](float x, float y) {
        // The triangle (12, 10), (12, 24), (23, 17): the largest of the
        // distances to its three edges.
        const float d1 = 12 - x;
        // Signed distance to the edge from (12, 10) to (23, 17): the edge's direction is (11, 7),
        // its length is √170 ≈ 13.04, and the value is positive on the side away from the
        // triangle. The next line does the same for the edge from (12, 24) to (23, 17).
        const float d2 = ((x - 12) * 7 - (y - 10) * 11) / 13.04f;
        const float d3 = ((x - 12) * 7 + (y - 24) * 11) / 13.04f;
        return std::max({d1, d2, d3});
      },
      10, 8, 25, 26, Rgb(236, 246, 255));
  return c;
}

Canvas Backdrop(const Faces& faces) {
  const int w = 1024, h = 768;
  Canvas c(w, h);
  // The stars come from a fixed seed, and each star draws x, y, brightness and radius in that
  // order; reordering these calls changes the picture.
  Random stars(SeedOf("back_station stars"));
  const float vx = 512, vy = 430;  // vanishing point
  c.Shade([&](float x, float y) {
    const float t = y / h;
    Color base = Mix(Rgb(10, 16, 28), Rgb(28, 36, 48), t);
    // The hangar's floor below the horizon line, darker towards the front.
    if (y > vy) base = Mix(Rgb(40, 46, 54), Rgb(18, 22, 28), (y - vy) / (h - vy));
    // Grain noise with 12 px cells, repeating every 128 cells. It scales every channel by a factor
    // from 0.92 to 1.08.
    const float n = TileNoise(x / 12, y / 12, 128, SeedOf("back_station grain"));
    return Color{base.r * (0.92f + 0.16f * n), base.g * (0.92f + 0.16f * n), base.b * (0.92f + 0.16f * n), 1};
  });
  // The window onto space, its stars and a planet's rim.
  const float wx0 = 190, wy0 = 70, wx1 = 834, wy1 = 300;
  c.Rect(wx0 - 10, wy0 - 10, wx1 + 10, wy1 + 10, Rgb(60, 70, 84), 6);
  c.Rect(wx0, wy0, wx1, wy1, Rgb(2, 4, 10), 3);
  for (int i = 0; i < 260; ++i) {
    const float x = static_cast<float>(stars.Range(wx0 + 2, wx1 - 2)),
                y = static_cast<float>(stars.Range(wy0 + 2, wy1 - 2));
    const float b = static_cast<float>(stars.Range(0.3, 1.0));
    // Blue gets 0.1 more than red and green, capped at 1, which gives the stars a slight blue
    // tint.
    c.Disc(x, y, static_cast<float>(stars.Range(0.5, 1.4)), Color{b, b, std::min(1.0f, b + 0.1f), 1});
  }
  c.Fill(
      [&](float x, float y) {
        // A disc of radius 420 centred at (700, 620), cut to the window by taking the larger of
        // the two distances. Its top is at y = 200, so only the band from y = 200 to 300 shows.
        return std::max(std::hypot(x - 700, y - 620) - 420, BoxDistance(x, y, wx0, wy0, wx1, wy1, 3));
      },
      wx0, wy0, wx1, wy1, Rgb(40, 90, 150));
  c.Fill(
      [&](float x, float y) {
        // A rim 5 px wide at radius 421, clipped the same way.
        return std::max(std::fabs(std::hypot(x - 700, y - 620) - 421) - 2.5f, BoxDistance(x, y, wx0, wy0, wx1, wy1, 3));
      },
      wx0, wy0, wx1, wy1, Rgb(150, 210, 255, 0.8f));
  // Window bars 10 px wide every 160 px, at x = 350, 510, 670 and 830.
  for (float x = wx0 + 160; x < wx1; x += 160) c.Rect(x - 5, wy0, x + 5, wy1, Rgb(60, 70, 84));
  // Wall panels either side and a light strip under the window.
  for (int i = 0; i < 6; ++i) {
    const float y = 330.0f + 16 * i;
    c.Line(0, y, static_cast<float>(w), y, 1.5f, Rgb(70, 82, 98, 0.6f));
  }
  c.Rect(150, 316, 874, 322, Rgb(190, 230, 255), 3);
  // A wider, 15 % translucent glow laid over the bright strip.
  c.Rect(140, 310, 884, 328, Rgb(120, 190, 255, 0.15f), 9);
  // The floor's grid running to the vanishing point.
  for (int i = -14; i <= 14; ++i) {
    const float x = vx + i * 110.0f;
    // The 29 floor lines are 8 px apart at the horizon and fan out to 110 px apart at the bottom
    // edge.
    c.Line(vx + i * 8.0f, vy, x, static_cast<float>(h), 1.5f, Rgb(90, 110, 130, 0.35f));
  }
  for (float d = 1; d < 30; d *= 1.45f) {
    // d = 1 puts a line on the horizon (y = 430); d = 1.45 gives y ≈ 540. Because of the 1.05
    // factor, y can pass the bottom edge, and the check below drops such lines.
    const float y = vy + (h - vy) * (1 - 1 / d) * 1.05f;
    if (y < h) c.Line(0, y, static_cast<float>(w), y, 1.2f, Rgb(90, 110, 130, 0.3f));
  }
  // Yellow guide lines and the bay's sign.
  c.Line(vx - 20, vy, vx - 300, static_cast<float>(h), 4, Rgb(220, 180, 40, 0.7f));
  c.Line(vx + 20, vy, vx + 300, static_cast<float>(h), 4, Rgb(220, 180, 40, 0.7f));
  c.Rect(392, 24, 632, 58, Rgb(20, 40, 60), 4);
  c.Frame(392, 24, 632, 58, 2, Rgb(220, 180, 40), 4);
  Typeface sign(faces.bold, 20);
  c.CenteredText(sign, U"ANDOCKBUCHT 04", 392, 24, 632, 58, Rgb(240, 210, 90));
  return c;
}

Canvas ScopeOverlay() {
  const int w = 1024, h = 768;
  const float cx = w / 2.0f, cy = h / 2.0f, r = 340;
  Canvas c(w, h, Rgb(0, 0, 0, 0));
  c.Shade([&](float x, float y) {
    const float d = std::hypot(x - cx, y - cy);
    // Clear glass, darkening towards the rim, black beyond it.
    float a = 0;
    // The glass is clear out to 280 px, then darkens quadratically up to 0.85 at the rim; for d =
    // 310 the alpha is (30 / 60)² · 0.85 ≈ 0.21.
    if (d > r)
      a = 1;
    else if (d > r - 60)
      a = std::pow((d - (r - 60)) / 60, 2.0f) * 0.85f;
    return Color{0, 0, 0, a};
  });
  const Color ink = Rgb(0, 0, 0, 0.92f);
  c.Ring(cx, cy, r, 3, ink);
  // Fine cross with a gap in the middle, heavy posts towards the rim.
  c.Line(cx - r, cy, cx - 14, cy, 1.6f, ink);
  c.Line(cx + 14, cy, cx + r, cy, 1.6f, ink);
  c.Line(cx, cy - r, cx, cy - 14, 1.6f, ink);
  c.Line(cx, cy + 14, cx, cy + r, 1.6f, ink);
  // Heavy posts run from 170 px out to the rim on the left, the right and below, but not above.
  c.Line(cx - r, cy, cx - 170, cy, 6, ink);
  c.Line(cx + 170, cy, cx + r, cy, 6, ink);
  c.Line(cx, cy + 170, cx, cy + r, 6, ink);
  // Dots at 30, 60, 90 and 120 px along each half-axis, 16 in all.
  for (int i = 1; i <= 4; ++i) {
    const float d = 30.0f * i;
    for (float s : {-1.0f, 1.0f}) {
      c.Disc(cx + s * d, cy, 2.6f, ink);
      c.Disc(cx, cy + s * d, 2.6f, ink);
    }
  }
  c.Disc(cx, cy, 1.4f, Rgb(200, 20, 20, 0.9f));
  return c;
}

Canvas Selector(const Color& ink, float thickness) {
  Canvas c(64, 64, Color{ink.r, ink.g, ink.b, 0});
  // Each bracket's corner sits 4 px in from the canvas edge, and its two arms run 16 px inward.
  const float a = 4, b = 60, len = 16;
  for (float sx : {0.0f, 1.0f})
    for (float sy : {0.0f, 1.0f}) {
      const float x = sx ? b : a, y = sy ? b : a;
      // On the right and bottom corners the arms point back towards the centre, for example from x
      // = 60 to x = 44.
      const float dx = sx ? -len : len, dy = sy ? -len : len;
      c.Line(x, y, x + dx, y, thickness, ink);
      c.Line(x, y, x, y + dy, thickness, ink);
    }
  return c;
}

Canvas HudBar(const Color& left, const Color& right) {
  const int w = 400, h = 16;
  Canvas c(w, h, Color{left.r, left.g, left.b, 0});
  c.Rect(0, 0, static_cast<float>(w), static_cast<float>(h), Rgb(0, 0, 0, 0.7f), 4);
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) {
      // Pixels that are not at least half a pixel inside the inner rounded box are skipped, which
      // leaves the dark rim drawn above.
      if (BoxDistance(x + 0.5f, y + 0.5f, 1, 1, w - 1.0f, h - 1.0f, 3) > -0.5f) continue;
      Color col = Mix(left, right, static_cast<float>(x) / w);
      // A gloss on the upper half, ticks every 20 pixels.
      const float gloss =
          y < h / 2 ? 0.25f * (1 - static_cast<float>(y) / (h / 2)) : -0.15f * (y - h / 2.0f) / (h / 2.0f);
      // The fill is assigned rather than blended, with alpha fixed at 0.9.
      col = {std::clamp(col.r + gloss, 0.0f, 1.0f), std::clamp(col.g + gloss, 0.0f, 1.0f),
             std::clamp(col.b + gloss, 0.0f, 1.0f), 0.9f};
      // Every pixel with x % 20 == 19 is darkened to 55 %, giving 19 ticks from x = 19 to 379.
      if (x % 20 == 19) col = {col.r * 0.55f, col.g * 0.55f, col.b * 0.55f, col.a};
      c.At(x, y) = col;
    }
  c.Frame(0, 0, static_cast<float>(w), static_cast<float>(h), 1, Rgb(230, 240, 250, 0.6f), 4);
  return c;
}

Canvas Cursor() {
  Canvas c(32, 32, Rgb(255, 255, 255, 0));
  const Color ink = Rgb(235, 245, 255, 0.85f);
  c.Ring(16, 16, 9, 1.5f, ink);
  c.Line(16, 1, 16, 9, 1.5f, ink);
  c.Line(16, 23, 16, 31, 1.5f, ink);
  c.Line(1, 16, 9, 16, 1.5f, ink);
  c.Line(23, 16, 31, 16, 1.5f, ink);
  c.Disc(16, 16, 1.2f, ink);
  return c;
}

Canvas SliderKnob() {
  Canvas c(8, 24, Rgb(210, 220, 230, 0));
  c.Rect(0, 0, 8, 24, Rgb(20, 30, 40), 3);
  c.Rect(1, 1, 7, 23, Rgb(196, 210, 224), 2);
  for (float y : {9.5f, 12.5f, 15.5f}) c.Line(2, y, 6, y, 1, Rgb(90, 110, 130));
  return c;
}

Canvas Canister() {
  Canvas c(32, 32, Rgb(230, 190, 40, 0));
  c.Rect(8, 3, 24, 29, Rgb(40, 34, 10), 4);
  c.Rect(9, 4, 23, 28, Rgb(226, 186, 44), 3);
  // Dark bands at y 8–10 and 22–24, with a translucent highlight strip down the left side.
  c.Rect(9, 8, 23, 10, Rgb(150, 120, 20));
  c.Rect(9, 22, 23, 24, Rgb(150, 120, 20));
  c.Rect(11, 5, 13, 27, Rgb(255, 230, 120, 0.5f));
  // The hazard sign: three blades round a hub.
  for (int k = 0; k < 3; ++k) {
    // The blades point at 90°, 210° and 330°. The first points up because the angle is taken from
    // -dy, since y grows downward.
    const double a = std::numbers::pi / 2 + k * 2 * std::numbers::pi / 3;
    c.Fill(
        [&, a](float x, float y) {
          const float dx = x - 16, dy = y - 16;
          const float d = std::hypot(dx, dy);
          const double ang = std::atan2(-dy, dx);
          // std::remainder wraps the angle difference into ±π, so diff is the angle from the
          // blade's centre line, from 0 to π.
          double diff = std::fabs(std::remainder(ang - a, 2 * std::numbers::pi));
          // Multiplying by d turns the angle past 30° into an arc length, which is negative inside
          // a blade 60° wide.
          const float wedge = static_cast<float>((diff - std::numbers::pi / 6) * d);
          // The blade is further limited to the ring between radius 1.8 and 5; the hub dot sits
          // inside that inner gap.
          return std::max({wedge, 1.8f - d, d - 5.0f});
        },
        10, 10, 22, 22, Rgb(20, 18, 10));
  }
  c.Disc(16, 16, 1.2f, Rgb(20, 18, 10));
  return c;
}

}  // namespace

void AddInterfaceTextures(FileSet& files, const Faces& faces) {
  files.Add("back_station.dds", InterfaceDDS(Backdrop(faces)));
  files.Add("zielfernrohr2.dds", InterfaceDDS(ScopeOverlay()));
  // The smaller panel is 300 × 300 with a 38 px header; the larger is 900 × 680 with a 46 px
  // header.
  files.Add("background3.dds", InterfaceDDS(Panel(300, 300, 38)));
  files.Add("background2.dds", InterfaceDDS(Panel(900, 680, 46)));
  files.Add("hud_selector.dds", InterfaceDDS(Selector(Rgb(90, 255, 150, 0.95f), 2.5f)));
  files.Add("hud_selector_white.dds", InterfaceDDS(Selector(Rgb(255, 255, 255, 0.9f), 1.5f)));
  files.Add("hud_battery.dds", InterfaceDDS(HudBar(Rgb(230, 200, 40), Rgb(80, 220, 70))));
  files.Add("hud_shield.dds", InterfaceDDS(HudBar(Rgb(40, 120, 230), Rgb(90, 220, 255))));
  files.Add("hud_hull.dds", InterfaceDDS(HudBar(Rgb(200, 40, 30), Rgb(240, 150, 40))));
  files.Add("hud_cursor.dds", InterfaceDDS(Cursor()));
  files.Add("slider.dds", InterfaceDDS(SliderKnob()));
  files.Add("wastecanister.dds", InterfaceDDS(Canister()));
  // Buttons, at the sizes the screens draw them.
  struct Labelled {
    const char* name;
    int w, h;
    std::u32string label;
  };
  // Two buttons at 128 × 32, then six at 120 × 34; at both heights the label size is 15.
  const Labelled buttons[] = {
      {"button.dds", 128, 32, U"Annehmen"},
      {"button_dotrade.dds", 128, 32, U"Handeln"},
      {"button_start.dds", 120, 34, U"Starten"},
      {"button_trade.dds", 120, 34, U"Handel"},
      {"button_equipment.dds", 120, 34, U"Ausrüstung"},
      {"button_message.dds", 120, 34, U"Nachrichten"},
      {"button_next.dds", 120, 34, U"Weiter"},
      {"button_prev.dds", 120, 34, U"Zurück"},
  };
  for (const Labelled& b : buttons) files.Add(b.name, InterfaceDDS(Button(b.w, b.h, b.label, faces)));
  // button_sell gets the unlabelled arrow plate instead of a text button.
  files.Add("button_sell.dds", InterfaceDDS(PageButton(faces)));
}

}  // namespace content
