// Pure parts of the platform layer: the key table, the input-script reader,
// frame lists, the capability parse, display-mode matching, web addresses.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include "engine/platform/browser.h"
#include "engine/platform/frame_capture.h"
#include "engine/platform/glcaps.h"
#include "engine/platform/graphics.h"
#include "engine/platform/input_script.h"
#include "engine/platform/keymap.h"
#include "engine/render/triangle_counters.h"
#include "include/engine.h"

using namespace engine;
using namespace engine::platform;

// Each case gives the virtual-key code a scancode should produce and the side-specific code, with
// 0 meaning the key has none; the left and right modifiers are the only keys here that report one
// (LSHIFT gives 16 and 160).
TEST(KeyMap, ScancodesGiveVirtualKeys) {
  struct Case {
    int scancode, vk, sided;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, 27, 0},  {SDL_SCANCODE_A, 65, 0},      {SDL_SCANCODE_Z, 90, 0},
      {SDL_SCANCODE_0, 48, 0},       {SDL_SCANCODE_9, 57, 0},      {SDL_SCANCODE_LEFT, 37, 0},
      {SDL_SCANCODE_UP, 38, 0},      {SDL_SCANCODE_RIGHT, 39, 0},  {SDL_SCANCODE_DOWN, 40, 0},
      {SDL_SCANCODE_F1, 112, 0},     {SDL_SCANCODE_F12, 123, 0},   {SDL_SCANCODE_SPACE, 32, 0},
      {SDL_SCANCODE_RETURN, 13, 0},  {SDL_SCANCODE_KP_ENTER, 13, 0}, {SDL_SCANCODE_LSHIFT, 16, 160},
      {SDL_SCANCODE_RCTRL, 17, 163}, {SDL_SCANCODE_LALT, 18, 164}, {SDL_SCANCODE_KP_0, 96, 0},
      {SDL_SCANCODE_UNKNOWN, 0, 0},  {-1, 0, 0},                   {100000, 0, 0},
  };
  // The unknown scancode, -1 and 100000 all expect both codes to be 0, so the lookup has to be
  // bounds-checked rather than indexed blindly.
  for (const Case& c : cases) {
    keymap::Key k = keymap::FromScancode(c.scancode);
    EXPECT_EQ(k.vk, c.vk) << "scancode " << c.scancode;
    EXPECT_EQ(k.sided, c.sided) << "scancode " << c.scancode;
  }
}

// Names are looked up regardless of case, single letters and digits give their ASCII code, and a
// plain decimal string is taken as the code itself.
TEST(KeyMap, NamesGiveVirtualKeys) {
  struct Case {
    const char* name;
    int vk;
  } cases[] = {{"27", 27}, {"a", 65}, {"Q", 81}, {"7", 55}, {"Escape", 27}, {"enter", 13}, {"space", 32},
               {"left", 37}, {"f1", 112}, {"F10", 121}, {"lshift", 160}, {"", 0}, {"0x1b", 0},
               {"256", 0}, {"f25", 0}, {"nosuchkey", 0}};
  // The empty string, a hex string, 256 and "f25" all expect 0, so only decimal codes below 256
  // and F-keys up to a known limit are accepted.
  for (const Case& c : cases) EXPECT_EQ(keymap::FromName(c.name), c.vk) << c.name;
}

TEST(InputScript, ReadsEventsAndReportsBadLines) {
  std::vector<std::string> errors;
  // Comment lines, blank lines, CRLF endings and leading spaces are accepted; only the last four
  // lines are rejected.
  auto events = ParseInputScript(
      "# a comment\n"
      "0 key escape down\r\n"
      "3 mouse 2 up\n"
      "\n"
      "  4 move 512 384\n"
      "5 wheel -2\n"
      "6 text hi there\n"
      "7 char 13\n"
      "8 close\n"
      "9 suspend\n"
      "x key A down\n"     // bad frame
      "1 key A sideways\n"  // bad state
      "1 mouse 9 down\n"    // no such button
      "1 jump\n",           // no such event
      &errors);
  // Ten lines carry events and four are rejected, which leaves 8 events.
  ASSERT_EQ(events.size(), 8u);
  EXPECT_EQ(events[0].kind, ScriptedEvent::kKey);
  EXPECT_EQ(events[0].a, 27);
  // A key state of "down" is stored as 1 and "up" as 0.
  EXPECT_EQ(events[0].b, 1);
  EXPECT_EQ(events[1].frame, 3);
  EXPECT_EQ(events[1].kind, ScriptedEvent::kButton);
  EXPECT_EQ(events[1].a, 2);
  EXPECT_EQ(events[1].b, 0);
  EXPECT_EQ(events[2].a, 512);
  EXPECT_EQ(events[2].b, 384);
  EXPECT_EQ(events[3].a, -2);
  EXPECT_EQ(events[4].text, "hi there");
  // "char 13" becomes the single character with code 13.
  EXPECT_EQ(events[5].text, "\r");
  EXPECT_EQ(events[6].kind, ScriptedEvent::kClose);
  EXPECT_EQ(events[7].kind, ScriptedEvent::kSuspend);
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_NE(errors[0].find("line 11"), std::string::npos) << errors[0];
}

TEST(FrameCapture, ReadsFrameLists) {
  std::vector<std::string> errors;
  EXPECT_EQ(ParseFrameList("0, 30,120", &errors), (std::vector<long>{0, 30, 120}));
  EXPECT_TRUE(errors.empty());
  // "x" and "-1" are each reported, which gives 2 errors, while the empty field between the commas
  // is skipped without an error.
  EXPECT_EQ(ParseFrameList("5,x,-1,,7", &errors), (std::vector<long>{5, 7}));
  EXPECT_EQ(errors.size(), 2u);
}

TEST(GLCaps, VendorClasses) {
  struct Case {
    const char* vendor;
    int id;
  } cases[] = {{"NVIDIA Corporation", 1},
               {"ATI Technologies Inc.", 2},
               {"ati technologies and NVIDIA", 1},  // the NVIDIA test wins
               {"Mesa", 3},
               {"Intel", 3},
               {"Advanced Micro Devices, Inc.", 3},
               {"", 3}};
  // NVIDIA gives 1 and ATI gives 2, and every other vendor falls to 3; a string naming both
  // vendors gives 1.
  for (const Case& c : cases) EXPECT_EQ(glcaps::VendorIdFromString(c.vendor), c.id) << c.vendor;
}

TEST(GLCaps, ExtensionTestIsASubstringTest) {
  const std::string ext = "GL_ARB_multitexture GL_EXT_gpu_shader4 GL_ARB_draw_instanced";
  EXPECT_TRUE(glcaps::ExtensionListed(ext, "GL_EXT_gpu_shader4"));
  // The search matches substrings rather than whole names, so a prefix of a listed extension is
  // found.
  EXPECT_TRUE(glcaps::ExtensionListed(ext, "GL_ARB_draw"));  // a prefix answers too
  EXPECT_FALSE(glcaps::ExtensionListed(ext, "GL_EXT_draw_buffers2"));
  EXPECT_FALSE(glcaps::ExtensionListed(ext, ""));
  EXPECT_FALSE(glcaps::ExtensionListed("", "GL_ARB_multitexture"));
}

TEST(GLCaps, ErrorNames) {
  EXPECT_EQ(GLErrorName(0), "");
  EXPECT_EQ(GLErrorName(0x500), "GL_INVALID_ENUM");
  EXPECT_EQ(GLErrorName(0x505), "GL_OUT_OF_MEMORY");
  // A code with no known name is reported as a generic name followed by its number in decimal.
  EXPECT_EQ(GLErrorName(1234), "GL_UNKNOWN_ERROR 1234");
}

TEST(DisplayModes, MatchingTreatsZeroAsAny) {
  const DisplayMode m{1024, 768, 32, 60};
  EXPECT_TRUE(ModeMatches(m, 0, 0, 0, 0));
  EXPECT_TRUE(ModeMatches(m, 1024, 768, 32, 60));
  // A requested depth of 24 is accepted for a 32-bit mode.
  EXPECT_TRUE(ModeMatches(m, 1024, 0, 24, 0));  // 8-bit RGB stored in 32 bits
  EXPECT_FALSE(ModeMatches(m, 800, 0, 0, 0));
  EXPECT_FALSE(ModeMatches(m, 0, 600, 0, 0));
  EXPECT_FALSE(ModeMatches(m, 0, 0, 16, 0));
  EXPECT_FALSE(ModeMatches(m, 0, 0, 0, 75));
  // A mode whose stored rate is 0 matches any requested rate.
  EXPECT_TRUE(ModeMatches(DisplayMode{1024, 768, 32, 0}, 0, 0, 0, 75));  // rate unknown
}

TEST(WebAddress, OnlyHttpAddressesPass) {
  EXPECT_TRUE(IsWebAddress("https://example.org/video?id=1"));
  EXPECT_TRUE(IsWebAddress("http://example.org"));
  // Only http and https addresses with a host pass; an address with no host, a leading dash,
  // whitespace or a line break is rejected.
  for (const char* bad : {"", "https://", "file:///etc/passwd", "-https://x", "https://a b", "https://a\nb",
                          "javascript:alert(1)", "example.org"})
    EXPECT_FALSE(IsWebAddress(bad)) << bad;
}

TEST(TriangleCounters, TakeReadsAndClearsOneCounter) {
  namespace tris = engine::render::triangles;
  // Reading counters 0 and 1 first clears anything left over from earlier tests.
  tris::Take(0);
  tris::Take(1);
  tris::Add(300);
  tris::SetShadowPass(true);
  // Counts are divided by three, so 31 becomes 10 on the shadow counter, while the view counter
  // gets 300/3 + 3/3 = 101.
  tris::Add(31);  // shadow pass: 10 triangles, the rest dropped by the division
  tris::SetShadowPass(false);
  tris::Add(3);
  EXPECT_EQ(TrisRendered(2), 0);  // no such counter: nothing cleared
  EXPECT_EQ(TrisRendered(-1), 0);
  EXPECT_EQ(TrisRendered(0), 101);
  EXPECT_EQ(TrisRendered(0), 0);
  EXPECT_EQ(TrisRendered(1), 10);
  EXPECT_EQ(TrisRendered(1), 0);
}
