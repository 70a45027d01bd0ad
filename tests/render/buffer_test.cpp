// Render-target buffers: what each creation flag makes, failures that leave
// the previous buffer working, attaching and detaching colour and depth
// textures (cube faces too), the current buffer and its size, custom
// buffers, clearing, the texture check and the release of framebuffers.
#include <GL/glew.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/error.h"
#include "engine/core/pinned.h"
#include "engine/material/shader_environment.h"
#include "engine/platform/graphics.h"
#include "engine/render/draw2d.h"
#include "engine/texture/pixmap.h"
#include "engine/texture/texture_commands.h"
#include "include/engine.h"
#include "render/buffer_fixture.h"

namespace buffer_test {
namespace {

using engine::BindTexture;
using engine::CreateCubemap;
using engine::CreateTexture;
using engine::MaxTextureSize;
using testing::HasSubstr;

// The enum of colour slot 0; slot n is expected as kAtt0 + n both in the draw-buffer list and in
// colorattachmentsarray.
constexpr int kAtt0 = GL_COLOR_ATTACHMENT0;

// Binds the texture to unit 0 and reads the magnification filter of the 2D target there, so the
// call changes what unit 0 holds. It returns GL_LINEAR or GL_NEAREST for the textures checked
// below.
int FilterOf(TTexture& texture) {
  texture.Bind(0);
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
  return filter;
}

// Binds to unit 0 like FilterOf and reads the 2D compare mode: GL_COMPARE_R_TO_TEXTURE for a
// depth-compare texture, GL_NONE otherwise.
int CompareModeOf(TTexture& texture) {
  texture.Bind(0);
  GLint mode = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &mode);
  return mode;
}

// ---- creation flags -------------------------------------------------------------

struct FlagsRow {
  // Names the instantiated test and is what PrintTo shows on failure.
  const char* name;
  int flags;
  int colors;  // colour slots 0 .. colors - 1 made
  // Whether a depth texture must exist and be attached.
  bool depth;
  // Whether depth (and colour 0) must be read linearly filtered, and depth compare mode must be
  // on.
  bool compare;
};

// Lets gtest print a row by its name rather than as raw bytes.
void PrintTo(const FlagsRow& row, std::ostream* os) { *os << row.name; }

// GapAfterColor0 asks for slots 0 and 2 but expects one colour, so slot 2 is not made while slot 1
// is missing. The DepthCompare rows expect a depth texture without kBufferDepth.
const FlagsRow kFlags[] = {
    {"Color0", kBufferColor0, 1, false, false},
    {"DepthOnly", kBufferDepth, 0, true, false},
    {"Color0Depth", kBufferColor0 | kBufferDepth, 1, true, false},
    {"TwoColors", kBufferColor0 | kBufferColor1, 2, false, false},
    {"AllColorsDepth", kBufferColor0 | kBufferColor1 | kBufferColor2 | kBufferColor3 | kBufferDepth, 4, true, false},
    {"GapAfterColor0", kBufferColor0 | kBufferColor2, 1, false, false},
    {"DepthCompare", kBufferDepthCompare, 0, true, true},
    {"Color0DepthCompare", kBufferColor0 | kBufferDepthCompare, 1, true, true},
};

class BufferFlags : public BufferTest, public testing::WithParamInterface<FlagsRow> {};

TEST_P(BufferFlags, MakeTheAttachmentsAsked) {
  const FlagsRow& row = GetParam();
  // The size is not square, so a swapped width and height would show in the checks below.
  Ref<TBuffer> buffer = TBuffer::Create(32, 16, row.flags);
  ASSERT_TRUE(buffer) << LastBufferError();
  EXPECT_NE(buffer->framebuffer, 0);
  EXPECT_EQ(buffer->Width(), 32);
  EXPECT_EQ(buffer->Height(), 16);
  EXPECT_EQ(buffer->colorattachments, row.colors);
  // All four slots are walked, so the slots that were not asked for are also checked to be empty
  // and unattached.
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE("slot " + std::to_string(n));
    TTexture* texture = buffer->GetColorBuffer(n);
    ASSERT_EQ(texture != nullptr, n < row.colors);
    // Made slots hold their attachment enum and the others hold 0. For example, TwoColors expects
    // {kAtt0, kAtt0 + 1, 0, 0}.
    EXPECT_EQ(buffer->colorattachmentsarray[n], n < row.colors ? kAtt0 + n : 0);
    if (!texture) {
      EXPECT_EQ(AttachedColor(*buffer, n), 0);
      continue;
    }
    EXPECT_EQ(AttachedColor(*buffer, n), texture->Index());
    EXPECT_EQ(texture->Width(0), 32);
    EXPECT_EQ(texture->Height(0), 16);
    // Colour 0 of a depth-compare buffer is read filtered like its depth.
    EXPECT_EQ(FilterOf(*texture), n == 0 && row.compare ? GL_LINEAR : GL_NEAREST);
  }
  TTexture* depth = buffer->GetDepthBuffer();
  ASSERT_EQ(depth != nullptr, row.depth);
  if (depth) {
    EXPECT_EQ(AttachedDepth(*buffer), depth->Index());
    EXPECT_EQ(FilterOf(*depth), row.compare ? GL_LINEAR : GL_NEAREST);
    EXPECT_EQ(CompareModeOf(*depth), row.compare ? GL_COMPARE_R_TO_TEXTURE : GL_NONE);
  } else {
    EXPECT_EQ(AttachedDepth(*buffer), 0);
  }
  // Slot n draws to list entry n; a buffer without colour draws none.
  const auto list = DrawBuffers(*buffer);
  // Unlike colorattachmentsarray, the draw list marks an unused slot with GL_NONE.
  for (int n = 0; n < 4; ++n) EXPECT_EQ(list[n], n < row.colors ? kAtt0 + n : GL_NONE) << "entry " << n;
  EXPECT_EQ(CurrentBuffer(), BackBuffer()) << "creation leaves the current buffer current";
}

// Each instance is named after its row, for example the suffix DepthOnly.
INSTANTIATE_TEST_SUITE_P(Buffer, BufferFlags, testing::ValuesIn(kFlags),
                         [](const testing::TestParamInfo<FlagsRow>& info) { return std::string(info.param.name); });

// ---- failing creation -------------------------------------------------------------

struct FailRow {
  const char* name;
  // A negative width or height is replaced in the test by one more than MaxTextureSize().
  int width, height, flags;
  // A part of LastBufferError() that the failure must contain.
  const char* message;
};

void PrintTo(const FailRow& row, std::ostream* os) { *os << row.name; }

class FailingCreation : public BufferTest, public testing::WithParamInterface<FailRow> {};

TEST_P(FailingCreation, ReturnsNoneAndTheOldBufferStillDraws) {
  const FailRow& row = GetParam();
  // One texel past the card's limit. If the card reports 8192, this is 8193.
  const int tooLarge = MaxTextureSize() + 1;
  // A working buffer is made current first, so the test can show that the failure leaves it bound
  // and drawable.
  Ref<TBuffer> old = TBuffer::Create(8, 8, kBufferColor0 | kBufferDepth);
  ASSERT_TRUE(old);
  SetBuffer(old.get());
  GLint before = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &before);

  // With row DepthTallerThanTheCard, this asks for 8 by MaxTextureSize()+1 with depth only.
  Ref<TBuffer> failed =
      TBuffer::Create(row.width < 0 ? tooLarge : row.width, row.height < 0 ? tooLarge : row.height, row.flags);
  EXPECT_FALSE(failed);
  EXPECT_THAT(LastBufferError(), HasSubstr(row.message));
  EXPECT_EQ(CurrentBuffer(), old.get());
  GLint after = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
  EXPECT_EQ(after, before) << "the old buffer stays bound";

  // Draws after the failure land in the old buffer.
  draw2d::SetColor(TVec4{0, 1, 0, 1});
  // The clear takes the draw2d colour, so pixel (3, 3) of colour slot 0 must turn green.
  ClearBuffer(kBufferColor);
  EXPECT_EQ(TexturePixel(*old, 0, 3, 3), (RGB{0, 255, 0}));
}

// The last two rows make no texture that fails. The framebuffer check refuses them because, with
// flags 0 or with slot 1 alone, nothing usable is attached.
const FailRow kFailures[] = {
    {"WiderThanTheCard", -1, 8, kBufferColor0, "color texture"},
    {"DepthTallerThanTheCard", 8, -1, kBufferDepth, "depth texture"},
    {"NothingToAttach", 8, 8, 0, "FBO error: Missing Attachment."},
    {"ColorOneWithoutZero", 8, 8, kBufferColor1, "FBO error: Missing Attachment."},
};

INSTANTIATE_TEST_SUITE_P(Buffer, FailingCreation, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailRow>& info) { return std::string(info.param.name); });

TEST_F(BufferTest, ARefusedAttachmentPutsTheOldOneBack) {
  Ref<TBuffer> buffer = TBuffer::Create(8, 8, kBufferColor0 | kBufferDepth);
  ASSERT_TRUE(buffer);
  TTexture* color = buffer->GetColorBuffer(0);
  TTexture* depth = buffer->GetDepthBuffer();
  // A depth texture takes no colour, a colour texture no depth.
  Ref<TTexture> depthTexture = CreateTexture(8, 8, ENGINE_TEXTURE_DEPTH24);
  Ref<TTexture> rgba = CreateTexture(8, 8, ENGINE_TEXTURE_RGBA8);

  // Attaching a depth-format texture as colour slot 0, face 0, returns 0, records an "FBO error"
  // message and keeps the earlier texture and count.
  EXPECT_EQ(SetColorBuffer(*buffer, depthTexture.get(), 0, 0), 0);
  EXPECT_THAT(LastBufferError(), HasSubstr("FBO error: "));
  EXPECT_EQ(buffer->GetColorBuffer(0), color);
  EXPECT_EQ(AttachedColor(*buffer, 0), color->Index());
  EXPECT_EQ(buffer->colorattachments, 1);

  // The same holds for depth: an RGBA texture is refused, and the old depth texture is attached
  // again.
  EXPECT_EQ(SetDepthBuffer(*buffer, rgba.get()), 0);
  EXPECT_THAT(LastBufferError(), HasSubstr("FBO error: "));
  EXPECT_EQ(buffer->GetDepthBuffer(), depth);
  EXPECT_EQ(AttachedDepth(*buffer), depth->Index());

  SetBuffer(buffer.get());
  draw2d::SetColor(TVec4{1, 0, 0, 1});
  ClearBuffer(kBufferColor);
  EXPECT_EQ(TexturePixel(*buffer, 0, 0, 0), (RGB{255, 0, 0})) << "the buffer still takes draws";
}

TEST_F(BufferTest, StatusMessagesAreKeptAndRaisedOnRequest) {
  // A buffer built by hand around a new framebuffer with nothing attached, so the status check
  // must report a missing attachment.
  Ref<TBuffer> bare = New<TBuffer>();
  GLuint name = 0;
  glGenFramebuffers(1, &name);
  bare->framebuffer = static_cast<int>(name);
  glBindFramebuffer(GL_FRAMEBUFFER, name);
  // With 0, CheckStatus returns 0 and only records the message. With 1, the next call raises
  // EngineError instead.
  EXPECT_EQ(bare->CheckStatus(0), 0);
  EXPECT_EQ(LastBufferError(), "FBO error: Missing Attachment.");
  try {
    bare->CheckStatus(1);
    // This line is reached only if CheckStatus(1) did not throw.
    ADD_FAILURE() << "an incomplete framebuffer raises";
  } catch (const EngineError& e) {
    EXPECT_THAT(e.what(), HasSubstr("FBO error: Missing Attachment."));
  }
  // Rebinds the back buffer, whose framebuffer is 0, in place of the bare one left bound above.
  // The window's own framebuffer then passes the raising check.
  BackBuffer()->Restore();
  EXPECT_EQ(BackBuffer()->CheckStatus(1), 1);
}

// ---- attaching and detaching --------------------------------------------------------

TEST_F(BufferTest, DetachAndAttachCyclesKeepTheDrawBufferList) {
  Ref<TBuffer> buffer = TBuffer::Create(16, 16, kBufferColor0 | kBufferColor1 | kBufferColor2);
  ASSERT_TRUE(buffer);
  // Holding slot 1's texture keeps it alive after it is detached, so its pixels can still be read
  // and it can be attached again later.
  Ref<TTexture> slot1(buffer->GetColorBuffer(1));

  // A null texture detaches slot 1. The count drops from 3 to 2, and the list keeps a GL_NONE gap
  // instead of closing up.
  ASSERT_EQ(SetColorBuffer(*buffer, nullptr, 1, 0), 1);
  EXPECT_EQ(buffer->colorattachments, 2);
  EXPECT_EQ(DrawBuffers(*buffer), (std::array<int, 4>{kAtt0, GL_NONE, kAtt0 + 2, GL_NONE}));
  EXPECT_EQ(AttachedColor(*buffer, 1), 0);

  // A detached slot no longer takes draws; the others do.
  PaintRect(*buffer, 0, 0, 16, 16, {0, 0, 255});
  EXPECT_EQ(TexturePixel(*buffer, 0, 5, 5), (RGB{0, 0, 255}));
  EXPECT_EQ(TexturePixel(*buffer, 2, 5, 5), (RGB{0, 0, 255}));
  Ref<TPixmap> detached = slot1->GetPixels(0, 0);
  // Only the low 24 bits (RGB) are compared, so alpha is ignored. The detached texture stays
  // black.
  EXPECT_EQ(detached->GetARGB(5, 5) & 0xFFFFFF, 0u);

  ASSERT_EQ(SetColorBuffer(*buffer, nullptr, 0, 0), 1);
  EXPECT_EQ(buffer->colorattachments, 1);
  EXPECT_EQ(DrawBuffers(*buffer), (std::array<int, 4>{GL_NONE, GL_NONE, kAtt0 + 2, GL_NONE}));

  // A texture detached from slot 1 can go into slot 3. The count rises to 2, and the list gains
  // kAtt0 + 3.
  ASSERT_EQ(SetColorBuffer(*buffer, slot1.get(), 3, 0), 1);
  EXPECT_EQ(buffer->colorattachments, 2);
  EXPECT_EQ(DrawBuffers(*buffer), (std::array<int, 4>{GL_NONE, GL_NONE, kAtt0 + 2, kAtt0 + 3}));

  // Replacing an attached texture, again and again, counts the slot once.
  for (int i = 0; i < 6; ++i) {
    // i % 4 gives slots 0, 1, 2, 3, 0, 1. The first two fill empty slots 0 and 1, and the rest
    // replace textures, so the count ends at 4, not 8.
    Ref<TTexture> fresh = CreateTexture(16, 16, ENGINE_TEXTURE_RGBA8);
    ASSERT_EQ(SetColorBuffer(*buffer, fresh.get(), i % 4, 0), 1);
    EXPECT_LE(buffer->colorattachments, 4);
  }
  EXPECT_EQ(buffer->colorattachments, 4);
  EXPECT_EQ(DrawBuffers(*buffer), (std::array<int, 4>{kAtt0, kAtt0 + 1, kAtt0 + 2, kAtt0 + 3}));
  for (int n = 0; n < 4; ++n) EXPECT_EQ(buffer->colorattachmentsarray[n], kAtt0 + n);

  // Slots 0 to 2 detach (returns 1). Slot 3 is the last colour and there is no depth, so it
  // returns 0.
  for (int n = 0; n < 4; ++n) ASSERT_EQ(SetColorBuffer(*buffer, nullptr, n, 0), n < 3 ? 1 : 0) << "slot " << n;
  // Detaching the last colour of a buffer without depth leaves nothing to
  // draw to: refused, and slot 3 stays.
  EXPECT_EQ(buffer->colorattachments, 1);
  EXPECT_EQ(DrawBuffers(*buffer), (std::array<int, 4>{GL_NONE, GL_NONE, GL_NONE, kAtt0 + 3}));
}

TEST_F(BufferTest, ALargerTextureResizesTheBuffer) {
  Ref<TBuffer> buffer = TBuffer::Create(64, 64, kBufferColor0);
  ASSERT_TRUE(buffer);
  Ref<TTexture> large = CreateTexture(512, 512, ENGINE_TEXTURE_RGBA8);
  // Attaching a 512 by 512 texture to a 64 by 64 buffer makes the buffer 512 by 512.
  ASSERT_EQ(SetColorBuffer(*buffer, large.get(), 0, 0), 1);
  EXPECT_EQ(buffer->Width(), 512);
  EXPECT_EQ(buffer->Height(), 512);
  EXPECT_EQ(buffer->OffsetY(), 0);
}

TEST_F(BufferTest, OffsetYMeasuresTheFirstTextureAgainstTheDrawSize) {
  Ref<TBuffer> buffer = TBuffer::Create(32, 32, kBufferDepth);
  ASSERT_TRUE(buffer);
  EXPECT_EQ(buffer->OffsetY(), 0);
  Ref<TTexture> depth = CreateTexture(32, 64, ENGINE_TEXTURE_DEPTH24);
  ASSERT_EQ(SetDepthBuffer(*buffer, depth.get()), 1);
  // -32 is the draw height 32 minus the depth texture's height 64.
  EXPECT_EQ(buffer->OffsetY(), -32) << "the depth texture is taller than the draw size";
  EXPECT_EQ(buffer->OffsetX(), 0);
}

TEST_F(BufferTest, CubeFacesAreAttachedOneAtATime) {
  Ref<TTexture> cube = CreateCubemap(16, 16, ENGINE_TEXTURE_RGBA8);
  ASSERT_TRUE(cube);
  Ref<TPixmap> black = TPixmap::Create(16, 16, kPixelRGBA8888);
  // Every face starts black, so a face that was never drawn reads 0 below.
  for (int face = 0; face < 6; ++face) cube->SetPixels(*black, 0, face);
  Ref<TBuffer> buffer = TBuffer::Create(16, 16, kBufferColor0);
  ASSERT_TRUE(buffer);

  // Face 3 of slot 0. Faces are counted 0 to 5 from GL_TEXTURE_CUBE_MAP_POSITIVE_X.
  ASSERT_EQ(SetColorBuffer(*buffer, cube.get(), 0, 3), 1) << LastBufferError();
  GLint face = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(buffer->framebuffer));
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                        GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, &face);
  CurrentBuffer()->Restore();
  EXPECT_EQ(face, GL_TEXTURE_CUBE_MAP_POSITIVE_X + 3);
  EXPECT_EQ(AttachedColor(*buffer, 0), cube->Index());

  PaintRect(*buffer, 0, 0, 16, 16, {255, 255, 0});
  EXPECT_EQ(cube->GetPixels(0, 3)->GetARGB(4, 4) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_EQ(cube->GetPixels(0, 2)->GetARGB(4, 4) & 0xFFFFFF, 0u) << "only the attached face is drawn";

  // Face 6 is past the six faces, slot 4 is past the four colour slots, and the back buffer takes
  // no attachments. Each raises EngineError rather than returning 0.
  EXPECT_THROW(SetColorBuffer(*buffer, cube.get(), 0, 6), EngineError);
  EXPECT_THROW(SetColorBuffer(*buffer, cube.get(), 4, 0), EngineError);
  EXPECT_THROW(SetColorBuffer(*BackBuffer(), cube.get(), 0, 0), EngineError);
}

// ---- the current buffer -------------------------------------------------------------

TEST_F(BufferTest, MakingCurrentSetsAPixelProjectionFromTheTopLeft) {
  Ref<TBuffer> buffer = TBuffer::Create(20, 10, kBufferColor0);
  ASSERT_TRUE(buffer);
  // Fills the buffer black first, so only the quad's pixel turns white.
  PaintRect(*buffer, 0, 0, 20, 10, {0, 0, 0});
  SetBuffer(buffer.get());
  EXPECT_EQ(CurrentBuffer(), buffer.get());
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 20);
  EXPECT_EQ(viewport[3], 10);
  // With a one-unit-per-pixel projection, this unit quad covers exactly pixel (0, 0).
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glVertex2f(0, 0);
  glVertex2f(1, 0);
  glVertex2f(1, 1);
  glVertex2f(0, 1);
  glEnd();
  EXPECT_EQ(TexturePixel(*buffer, 0, 0, 0), (RGB{255, 255, 255})) << "pixel (0, 0) is the top left";
  // Pixel (0, 9), in the last row, stays black, which shows that y grows downward.
  EXPECT_EQ(TexturePixel(*buffer, 0, 0, 9), (RGB{0, 0, 0}));

  int width = 0, height = 0;
  CurrentBufferSize(width, height);
  EXPECT_EQ(width, 20);
  EXPECT_EQ(height, 10);
  SetBuffer(BackBuffer());
  CurrentBufferSize(width, height);
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  // The null check raises EngineError; the lambda lets ThrowsMessage run the call.
  EXPECT_THAT([] { SetBuffer(nullptr); },
              testing::ThrowsMessage<EngineError>(HasSubstr("Null buffer passed to SetBuffer().")));
}

TEST_F(BufferTest, TheBackBufferFollowsTheWindowSize) {
  // The back buffer has framebuffer 0, the window's own.
  EXPECT_EQ(BackBuffer()->framebuffer, 0);
  EXPECT_EQ(BufferWidth(BackBuffer()), kWidth);
  ASSERT_TRUE(platform::OpenGraphics(40, 30, 0, 0, platform::kBackBuffer | platform::kDepthBuffer));
  EXPECT_EQ(BufferWidth(BackBuffer()), 40);
  EXPECT_EQ(BufferHeight(BackBuffer()), 30);
  // Reopens the window at the fixture's size for the tests that share it.
  ASSERT_TRUE(platform::OpenGraphics(kWidth, kHeight, 0, 0, platform::kBackBuffer | platform::kDepthBuffer));
}

struct HostTarget {
  // Counts Restore calls. Being static inline, the count outlives a test, so tests reset it first.
  static inline int restores = 0;
  // Counts GetSize calls made while Collector::HoldCount() is above zero.
  static inline int holdsSeen = 0;
  // Always reports 40 by 30 through the out pointers.
  static void GetSize(int* width, int* height) {
    if (Collector::HoldCount() > 0) ++holdsSeen;
    *width = 40;
    *height = 30;
  }
  static void Restore() { ++restores; }
};

TEST_F(BufferTest, ACustomBufferTakesItsSizeAndBindingFromTheHost) {
  Ref<TCustomBuffer> custom = New<TCustomBuffer>();
  custom->func_GetSize = &HostTarget::GetSize;
  custom->func_Restore = &HostTarget::Restore;
  // Resets both counters, since earlier tests may have left them non-zero.
  HostTarget::restores = HostTarget::holdsSeen = 0;
  EXPECT_EQ(custom->Width(), 40);
  EXPECT_EQ(custom->Height(), 30);
  // Width() and Height() each call GetSize once under a hold, which gives 2.
  EXPECT_EQ(HostTarget::holdsSeen, 2) << "host functions run with reclamation held off";
  SetBuffer(custom.get());
  // Making the custom buffer current calls the host's Restore once, and the viewport is then taken
  // from GetSize.
  EXPECT_EQ(HostTarget::restores, 1);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 40);
  EXPECT_EQ(viewport[3], 30);
  int width = 0, height = 0;
  CurrentBufferSize(width, height);
  EXPECT_EQ(width, 40);
  // A custom buffer gives no pixels, and saving it returns 0.
  EXPECT_FALSE(custom->GetPixels());
  EXPECT_EQ(custom->Save(testing::TempDir() + "custom.png", 0), 0);
}

// ---- clearing and checks ---------------------------------------------------------------

TEST_F(BufferTest, ClearTakesTheDrawingColourAndItsFlags) {
  Ref<TBuffer> buffer = TBuffer::Create(8, 8, kBufferColor0 | kBufferDepth);
  ASSERT_TRUE(buffer);
  PaintRect(*buffer, 0, 0, 8, 8, {10, 20, 30});
  PaintDepth(*buffer, 0, 0, 8, 8, 0.5f);
  SetBuffer(buffer.get());
  draw2d::SetColor(TVec4{0, 0, 1, 1});

  // Flags 0 clear nothing, so the painted colour stays.
  ClearBuffer(0);
  EXPECT_EQ(TexturePixel(*buffer, 0, 1, 1), (RGB{10, 20, 30}));
  ClearBuffer(kBufferColor);
  EXPECT_EQ(TexturePixel(*buffer, 0, 1, 1), (RGB{0, 0, 255}));
  EXPECT_FLOAT_EQ(DepthAt(*buffer, 1, 1), 0.5f) << "colour alone leaves the depth";
  ClearBuffer(kBufferDepth);
  // A depth clear sets depth to 1.0.
  EXPECT_FLOAT_EQ(DepthAt(*buffer, 1, 1), 1.0f);
  // Starts at GL_TRUE, so a write mask still on after the clear would fail the check.
  GLboolean writes = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
  EXPECT_EQ(writes, GL_FALSE) << "depth writes are off again after the clear";
}

TEST_F(BufferTest, CheckTexturesNamesABoundAttachment) {
  Ref<TBuffer> buffer = TBuffer::Create(8, 8, kBufferColor0 | kBufferColor1 | kBufferDepth);
  ASSERT_TRUE(buffer);
  // Creation leaves its last texture bound to unit 0.
  BindTexture(nullptr, 0);
  EXPECT_NO_THROW(buffer->CheckTextures());
  buffer->GetColorBuffer(1)->Bind(3);
  EXPECT_THAT([&] { buffer->CheckTextures(); },
              testing::ThrowsMessage<EngineError>(HasSubstr("Color buffer 1 is currently bound to texture unit 3.")));
  // Unit 3 is emptied before the depth check, so that only the depth texture is reported.
  BindTexture(nullptr, 3);
  buffer->GetDepthBuffer()->Bind(5);
  EXPECT_THAT([&] { buffer->CheckTextures(); },
              testing::ThrowsMessage<EngineError>(HasSubstr("Depth buffer is currently bound to texture unit 5.")));
  // Unit 5 is emptied again so that later tests start with nothing bound there.
  BindTexture(nullptr, 5);
}

// ---- lifetime -------------------------------------------------------------------------------

TEST_F(BufferTest, FramebuffersGoWithTheirBuffersAndAtShutDown) {
  Ref<TBuffer> dropped = TBuffer::Create(4, 4, kBufferColor0);
  Ref<TBuffer> held = TBuffer::Create(4, 4, kBufferColor0);
  Ref<TBuffer> pinnedBuffer = TBuffer::Create(4, 4, kBufferColor0);
  ASSERT_TRUE(dropped && held && pinnedBuffer);
  // The framebuffer names are kept before the Refs are dropped, so glIsFramebuffer can be asked
  // about them afterwards.
  const auto droppedName = static_cast<GLuint>(dropped->framebuffer);
  const auto pinnedName = static_cast<GLuint>(pinnedBuffer->framebuffer);
  dropped.reset();
  // Dropping the last Ref and collecting deletes the buffer's framebuffer.
  Collector::Collect();
  EXPECT_FALSE(glIsFramebuffer(droppedName));

  pinned::Pin(pinnedBuffer.get());
  // While the buffer is pinned, releasing pinned buffers deletes its framebuffer and sets the
  // field to 0. Unpinned buffers such as held keep theirs.
  render::ReleasePinnedBuffers();
  pinned::Unpin(pinnedBuffer.get());
  EXPECT_EQ(pinnedBuffer->framebuffer, 0);
  EXPECT_FALSE(glIsFramebuffer(pinnedName));
  EXPECT_NE(held->framebuffer, 0) << "buffers the host does not hold are left alone";
  EXPECT_TRUE(glIsFramebuffer(static_cast<GLuint>(held->framebuffer)));
}

TEST_F(BufferTest, ACurrentBufferOutlivesItsLastHolder) {
  Ref<TBuffer> buffer = TBuffer::Create(4, 4, kBufferColor0);
  ASSERT_TRUE(buffer);
  SetBuffer(buffer.get());
  TBuffer* raw = buffer.get();
  // Once the Ref is dropped, only being current keeps the buffer. The collection must leave it and
  // its framebuffer alive.
  buffer.reset();
  Collector::Collect();
  EXPECT_EQ(CurrentBuffer(), raw);
  EXPECT_NE(raw->framebuffer, 0);
  // Switching back lets the buffer be reclaimed.
  SetBuffer(BackBuffer());
}

}  // namespace
}  // namespace buffer_test
