// 2D text as the host sees it through the loaded library: the default font
// is inside the library, a loaded font is pinned until FreeFont, and text
// drawing leaves the process running.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "tools/demohost/host_binding.h"

namespace {

// Ends the child with the number of the first check that failed, 0 when
// all held.
#define CHECK_OR_EXIT(n, condition) \
  if (!(condition)) _exit(n)

// Draws through every 2D export with a loaded font; the exit status is the
// number of the first check that failed, 0 when all held.
[[noreturn]] void DrawWithAFont() {
  setenv("ALSOFT_DRIVERS", "null", 1);
  host::Engine e;
  if (!host::Bind(e, ENGINE_LIBRARY_PATH) || e.Graphics(64, 48, 0, 0, ENGINE_GRAPHICS_BACK_BUFFER) != 1) _exit(2);
  CHECK_OR_EXIT(3, e.TextWidth(" ") == 3);
  CHECK_OR_EXIT(4, e.FontHeight() == 17);
  void* font = e.LoadFont("incbin::Arial9");
  CHECK_OR_EXIT(5, font && e.ObjectValid(font) == 1);
  CHECK_OR_EXIT(6, e.LoadFont("abstract::no_such_font") == nullptr);
  e.SetFont(font);
  const float red[4] = {1, 0, 0, 1};
  e.SetColor(red);
  e.SetBlend(ENGINE_BLEND_ALPHA);
  e.DrawText("Hello \xE4\xFF", 2, 2);
  e.DrawRect(1, 1, 4, 3);
  e.DrawLine(0, 0, 10, 5);
  e.Plot(3, 3);
  e.SetBlend(ENGINE_BLEND_NONE);
  e.SetFont(nullptr);
  e.FreeFont(font);
  CHECK_OR_EXIT(7, e.ObjectValid(font) == 0);
  e.GCCollect();
  e.EndRender();
  _exit(0);
}

TEST(FontHost, DefaultFontIsInsideTheLibraryAndLoadedFontsArePinned) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(DrawWithAFont(), testing::ExitedWithCode(0), "");
}

}  // namespace
