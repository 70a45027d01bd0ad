// Textures made in code: creation in every format, cube maps, filters and
// wrap modes on Bind, the engine-wide settings, pixels in and out whatever
// pixel-store state was left behind, saving, and the exported functions.
#include <cstdint>
#include <utility>
#include <vector>

#include <GL/glew.h>

#include "engine/core/abstract_path.h"
#include "engine/core/pinned.h"
#include "engine/platform/glcaps.h"
#include "engine/texture/image_writers.h"
#include "engine/texture/texture_commands.h"
#include "geometry_fixture.h"
#include "include/engine.h"
#include "platform/child.h"

using namespace engine;
using namespace geometry_test;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Adds nothing to GLTest; the name only groups these tests.
class Textures : public GLTest {};

// Binds the texture to its own target (1D, 2D or cube map) before the query, and leaves it bound.
GLint Param(const TTexture& t, GLenum what) {
  const auto target = static_cast<GLenum>(t.reference->_target);
  glBindTexture(target, static_cast<GLuint>(t.reference->_index));
  GLint v = 0;
  glGetTexParameteriv(target, what, &v);
  return v;
}

// Returns the enum of the active unit, GL_TEXTURE0 + n, not n itself.
GLint ActiveUnit() {
  GLint v = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &v);
  return v;
}

TEST_F(Textures, CreateInEveryFormat) {
  struct Case {
    int code;
    GLenum internal;
  };
  // Mesa is neither NVIDIA nor ATI: codes 7 and 11 take one float channel.
  for (Case c : {Case{1, GL_LUMINANCE8}, Case{2, GL_ALPHA8}, Case{3, GL_RGB8}, Case{4, GL_RGBA8},
                 Case{5, GL_DEPTH_COMPONENT24}, Case{6, GL_RGBA16F_ARB}, Case{7, GL_LUMINANCE32F_ARB},
                 Case{8, GL_RGBA32F_ARB}, Case{9, GL_R11F_G11F_B10F_EXT}, Case{10, GL_DEPTH_COMPONENT32},
                 Case{11, GL_LUMINANCE32F_ARB}}) {
    auto t = engine::CreateTexture(64, 32, c.code);
    // Code 9 needs GL_EXT_packed_float. Without it, creation returns nothing and the case is
    // skipped.
    if (c.code == 9 && !GLExtensionSupported("GL_EXT_packed_float")) {
      EXPECT_FALSE(t);
      continue;
    }
    ASSERT_TRUE(t) << c.code;
    EXPECT_EQ(t->reference->format, static_cast<int>(c.internal)) << c.code;
    EXPECT_EQ(engine::TextureFormat(*t), c.code);
    EXPECT_EQ(t->Target(), GL_TEXTURE_2D);
    EXPECT_EQ(t->Width(3), 64);  // the level is not used
    EXPECT_EQ(t->Height(0), 32);
    // Filter 2, with no mip levels, shows as GL_LINEAR minification.
    EXPECT_EQ(t->reference->filter, 2);
    EXPECT_EQ(Param(*t, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    // Created textures have no path, so their name is empty.
    EXPECT_EQ(t->Name(), "");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.code;
  }
  // A height of 1 makes a 1D texture.
  auto line = engine::CreateTexture(256, 1, 4);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->Target(), GL_TEXTURE_1D);
  EXPECT_EQ(line->Format(0), GL_RGBA8);

  // Codes outside 1 to 11 throw. ADD_FAILURE runs only if no exception came.
  for (int bad : {0, 12, -1}) {
    try {
      engine::CreateTexture(4, 4, bad);
      ADD_FAILURE() << bad;
    } catch (const EngineError& e) {
      EXPECT_STREQ(e.what(), "Invalid texture format specified.");
    }
  }
  // An oversize side, in either dimension or for a cube map, returns nothing instead of throwing.
  EXPECT_FALSE(engine::CreateTexture(engine::MaxTextureSize() + 1, 4, 4));
  EXPECT_FALSE(engine::CreateTexture(4, engine::MaxTextureSize() + 1, 4));
  EXPECT_FALSE(engine::CreateCubemap(engine::MaxTextureSize() + 1, 4, 0));
}

// Reads every new texture back: each format, a small level and one large
// enough that its zeros would come from fresh pages, made after the heap was
// dirtied so that stale bytes would show.
void ExpectCreatedTexturesCleared() {
  struct Case {
    int code;
    bool alpha;  // an alpha channel of its own (else alpha reads as 1)
    bool depth;
  };
  for (Case c : {Case{1, false, false}, Case{2, true, false}, Case{3, false, false}, Case{4, true, false},
                 Case{5, false, true}, Case{6, true, false}, Case{7, false, false}, Case{8, true, false},
                 Case{10, false, true}, Case{11, false, false}}) {
    for (const auto& [w, h] : {std::pair{5, 3}, std::pair{600, 400}}) {
      { std::vector<std::uint8_t> dirt(static_cast<std::size_t>(w) * h * 16, 0x5A); }
      auto t = engine::CreateTexture(w, h, c.code);
      ASSERT_TRUE(t) << c.code;
      // Depth formats read back one value per texel, and colour formats four.
      const int channels = c.depth ? 1 : 4;
      std::vector<float> texels(static_cast<std::size_t>(w) * h * channels, -1.0f);
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(t->reference->_index));
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glGetTexImage(GL_TEXTURE_2D, 0, c.depth ? GL_DEPTH_COMPONENT : GL_RGBA, GL_FLOAT, texels.data());
      ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.code;
      int other = 0;
      for (std::size_t i = 0; i < texels.size(); ++i) {
        const bool alphaSlot = channels == 4 && i % 4 == 3;
        // For example, an RGB8 texel must read (0, 0, 0, 1), and an ALPHA8 texel (0, 0, 0, 0).
        other += texels[i] != (alphaSlot && !c.alpha ? 1.0f : 0.0f);
      }
      EXPECT_EQ(other, 0) << "format " << c.code << ", " << w << "x" << h;
    }
  }
  // The engine's own read-back gives the same.
  auto t = engine::CreateTexture(7, 5, 3);
  auto p = t->GetPixels(0, 0);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->format, kPixelRGB888);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(p->GetARGB(x, y), 0xFF000000u);
}

// Mesa clears new textures itself; in a child without "GL_ARB_clear_texture"
// the zeros are uploaded instead.
TEST_F(Textures, CreatedTexturesReadBackCleared) {
  // The child runs only the named disabled test, with the extension hidden, and its result and
  // transcript are reported here.
  ASSERT_EQ(GLClearTextureSupported(), 1);
  ExpectCreatedTexturesCleared();
  auto r = platform_test::RunChildTest("Textures.DISABLED_CreatedTexturesReadBackClearedWithoutDriverClear",
                                       {"MESA_EXTENSION_OVERRIDE=-GL_ARB_clear_texture"});
  EXPECT_TRUE(platform_test::ChildPassed(r)) << platform_test::Transcript(r);
}

TEST_F(Textures, DISABLED_CreatedTexturesReadBackClearedWithoutDriverClear) {
  // Fails unless the override took effect, since the test would otherwise not reach the upload
  // path.
  ASSERT_EQ(GLClearTextureSupported(), 0);
  ExpectCreatedTexturesCleared();
}

TEST_F(Textures, CubeMapsStartClampedAndTakeFaces) {
  auto cube = engine::CreateCubemap(16, 16, 0);
  ASSERT_TRUE(cube);
  EXPECT_EQ(cube->Target(), GL_TEXTURE_CUBE_MAP);
  EXPECT_EQ(cube->reference->clampmode, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(Param(*cube, GL_TEXTURE_WRAP_R), GL_CLAMP_TO_EDGE);
  // The cube map records format 0.
  EXPECT_EQ(cube->reference->format, 0);
  for (int face = 0; face < 6; ++face) {
    // Red holds face * 40 and blue holds x * 16 + y. For example, face 2 at (3, 5) is 0xFF500035.
    auto p = MakePixmap(16, 16, kPixelRGBA8888, [&](int x, int y) {
      return 0xFF000000u | static_cast<std::uint32_t>(face * 40) << 16 | static_cast<std::uint32_t>(x * 16 + y);
    });
    cube->SetPixels(*p, 0, face);
  }
  for (int face = 0; face < 6; ++face) {
    auto back = cube->GetPixels(0, face);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetARGB(3, 5), 0xFF000000u | static_cast<std::uint32_t>(face * 40) << 16 | (3 * 16 + 5)) << face;
  }
}

TEST_F(Textures, PixelsSurviveAnyLeftOverPixelStoreState) {
  struct Case {
    int format, w, h;
  };
  for (Case c : {Case{kPixelRGB888, 5, 3}, Case{kPixelBGR888, 7, 2}, Case{kPixelRGBA8888, 3, 3},
                 Case{kPixelBGRA8888, 2, 5}, Case{kPixelI8, 3, 4}, Case{kPixelA8, 5, 2}}) {
    // Each channel varies with position. For example, (1, 2) gives 0xBF200E02.
    auto p = MakePixmap(c.w, c.h, c.format, [](int x, int y) {
      return static_cast<std::uint32_t>(200 - 9 * x) << 24 | static_cast<std::uint32_t>(30 * x + y) << 16 |
             static_cast<std::uint32_t>(7 * y) << 8 | static_cast<std::uint32_t>(x * y);
    });
    // The 1 x 2 texture takes the pixmap's size on SetPixels, as the checks below show.
    auto t = engine::CreateTexture(1, 2, 4);
    ASSERT_TRUE(t);
    // What some other code might have left behind.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 999);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 2);
    glPixelStorei(GL_PACK_ROW_LENGTH, 7);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 1);
    t->SetPixels(*p, 0, 0);
    EXPECT_EQ(t->Width(0), c.w);
    EXPECT_EQ(t->Height(0), c.h);
    auto back = t->GetPixels(0, 0);
    ASSERT_TRUE(back) << c.format;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        std::uint32_t want = p->GetARGB(x, y);
        // For BGR888, the expected colour is taken from the pixmap converted to RGB888.
        if (c.format == kPixelBGR888) want = p->Convert(kPixelRGB888)->GetARGB(x, y);
        EXPECT_EQ(back->GetARGB(x, y), want) << "format " << c.format << " at " << x << "," << y;
      }
    // The caller's state is left as it was.
    GLint rowLength = 0, skipRows = 0;
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows);
    EXPECT_EQ(rowLength, 999);
    EXPECT_EQ(skipRows, 2);
    // Resets the pixel-store values to GL's defaults so that the next case and later tests start
    // clean.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  }
}

TEST_F(Textures, ReadBackOfFormatsWithoutAPixmapLayout) {
  auto depth = engine::CreateTexture(4, 4, 5);
  ASSERT_TRUE(depth);
  // A depth texture has no pixmap layout of its own, yet reads back as RGB888 without the
  // unknown-format message.
  auto grey = depth->GetPixels(0, 0);
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->format, kPixelRGB888);
  EXPECT_EQ(LogCount("Unknown texture format."), 0);
  auto floats = engine::CreateTexture(4, 4, 8);
  ASSERT_TRUE(floats);
  // RGBA32F reads back as nothing and logs the message once.
  EXPECT_FALSE(floats->GetPixels(0, 0));
  EXPECT_EQ(LogCount("Unknown texture format."), 1);
}

TEST_F(Textures, BindAppliesFiltersWrapsAndAnisotropy) {
  auto t = engine::CreateTexture(8, 8, 4);
  ASSERT_TRUE(t);
  // Mip levels are made first, so the mipmapped filters apply.
  t->GenMipMaps();
  t->SetFilter(1);
  engine::TFilter(0);
  t->Bind(0);
  // Filter 1 with TFilter 0 gives LINEAR_MIPMAP_NEAREST, and with TFilter 1 gives
  // LINEAR_MIPMAP_LINEAR.
  EXPECT_EQ(Param(*t, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
  engine::TFilter(1);  // seen at the next Bind only
  EXPECT_EQ(Param(*t, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
  t->Bind(0);
  EXPECT_EQ(Param(*t, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  engine::TFilter(0);
  // Unlike TFilter, SetFilter and Clamp change the texture without a Bind: their values are read
  // straight after.
  t->SetFilter(3);
  EXPECT_EQ(Param(*t, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  // Each argument switches one axis: 1 clamps to edge and 0 repeats.
  t->Clamp(1, 0, 1);
  EXPECT_EQ(Param(*t, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(Param(*t, GL_TEXTURE_WRAP_T), GL_REPEAT);

  // Binding to another unit leaves unit 0 active.
  t->Bind(3);
  EXPECT_EQ(ActiveUnit(), GL_TEXTURE0);
  glActiveTexture(GL_TEXTURE3);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, t->Index());
  glActiveTexture(GL_TEXTURE0);
  // A null texture unbinds the unit and still leaves unit 0 active.
  engine::BindTexture(nullptr, 3);
  EXPECT_EQ(ActiveUnit(), GL_TEXTURE0);
  glActiveTexture(GL_TEXTURE3);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0);
  glActiveTexture(GL_TEXTURE0);

  // Anisotropy: at least 1; above the card's maximum nothing changes.
  engine::AFilter(0);
  EXPECT_EQ(AnisotropyLevel(), 1.0f);
  const int most = engine::MaxAFilter();
  engine::AFilter(static_cast<float>(most));
  EXPECT_EQ(AnisotropyLevel(), static_cast<float>(most));
  engine::AFilter(static_cast<float>(most + 1));
  EXPECT_EQ(AnisotropyLevel(), static_cast<float>(most));
  if (engine::AFilterSupported()) {
    // Only textures filtered through their mip levels take it: one read
    // texel for texel (render targets, bone and height data) keeps level 1.
    const struct {
      int filter, level;
    } modes[] = {{0, most}, {1, most}, {2, 1}, {3, 1}};
    for (const auto& m : modes) {
      t->SetFilter(m.filter);
      EXPECT_EQ(Param(*t, GL_TEXTURE_MAX_ANISOTROPY_EXT), m.level) << "filter " << m.filter;
    }
  }
  // Puts anisotropy back to 1 for the tests that follow.
  engine::AFilter(1);
  // The unit count is checked to lie between 1 and 32.
  EXPECT_LE(engine::MaxTextureUnits(), 32);
  EXPECT_GT(engine::MaxTextureUnits(), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Textures, SaveByExtension) {
  auto t = engine::CreateTexture(12, 10, 4);
  ASSERT_TRUE(t);
  auto p = MakePixmap(12, 10, kPixelRGBA8888, [](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x * 20) << 8 | static_cast<std::uint32_t>(y); });
  t->SetPixels(*p, 0, 0);
  // Each of these extensions writes a file of more than 18 bytes.
  for (const char* ext : {"png", "tga", "bmp", "jpg"}) {
    const std::string path = FixturePath(std::string("saved.") + ext);
    EXPECT_EQ(t->Save(path), 1) << ext;
    EXPECT_GT(ReadFile(path).size(), 18u) << ext;
  }
  // Other names, ".jpeg" and ".gif" among them, save nothing and return 0.
  EXPECT_EQ(t->Save(FixturePath("saved.jpeg")), 0);
  EXPECT_EQ(t->Save(FixturePath("saved.gif")), 0);
  const std::string dds = FixturePath("saved.DDS");
  ASSERT_EQ(t->Save(dds), 1);
  const Bytes file = ReadFile(dds);
  ASSERT_GT(file.size(), 128u);
  // An uppercase ".DDS" name saves as DXT5, whose code sits at bytes 84 to 87 of the header.
  EXPECT_EQ(std::string(file.begin() + 84, file.begin() + 88), "DXT5");
  EXPECT_EQ(U32(file, 28), 5u);  // 12 x 10: five levels, the last two 1 x 1
}

TEST_F(Textures, FreedHandlesAndWeakHandles) {
  auto t = engine::CreateTexture(4, 4, 4);
  ASSERT_TRUE(t);
  // Instance makes a second handle on the same reference. Its count is taken back by hand, since a
  // weak handle does not hold the reference.
  auto weak = t->reference->Instance();
  weak->isweakreference = 1;
  --t->reference->refcount;  // a weak handle does not count
  EXPECT_EQ(t->reference->refcount, 1);
  const GLuint index = static_cast<GLuint>(t->Index());
  // With the count at 1, freeing the strong handle releases the reference and deletes the GL
  // texture (checked below).
  t->Free();
  EXPECT_FALSE(t->reference);
  EXPECT_EQ(t->IsValid(), 0);
  // A freed handle throws on use.
  EXPECT_THROW(t->Width(0), EngineError);
  // The weak handle still refers to the freed reference; releasing it frees
  // it again, which finds nothing left.
  EXPECT_EQ(weak->IsValid(), 0);
  EXPECT_EQ(glIsTexture(index), GL_FALSE);
  weak->Free();
  EXPECT_FALSE(weak->reference);
}

// An object that records its own destruction.
struct Probe : TPixmap {
  bool* gone;
  explicit Probe(bool* g) : gone(g) {}
  ~Probe() override { *gone = true; }
};

// The engine-side CreateTexture runs no collection, so the unreferenced probe survives it. The
// exported CreateTexture collects, and the probe is destroyed.
TEST_F(Textures, CreationCollectsOnlyAtTheExport) {
  bool gone = false;
  Probe* probe = new Probe(&gone);  // unreferenced, as an engine caller may hold one mid-call
  auto t = engine::CreateTexture(4, 4, 4);
  ASSERT_TRUE(t);
  EXPECT_FALSE(gone);
  probe->width = 1;  // still usable
  void* exported = ::CreateTexture(4, 4, 4);
  EXPECT_TRUE(gone);
  ASSERT_NE(exported, nullptr);
  EXPECT_EQ(FreeTexture(exported), 0);
}

TEST_F(Textures, ExportedFunctions) {
  auto p = MakePixmap(8, 4, kPixelRGBA8888, [](int, int) { return 0xFF336699u; });
  const std::string path = FixturePath("export.dds");
  ASSERT_EQ(SavePixmapDDS(*p, path, 5, 0), 1);
  void* t = ::LoadTexture(path.c_str());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(ObjectValid(t), 1);
  EXPECT_EQ(TextureWidth(t), 8);
  EXPECT_EQ(TextureHeight(t), 4);
  EXPECT_EQ(std::string(TextureName(t)), paths::AbstractPath(path));
  // The exported setters return 0 and store their values in the reference.
  EXPECT_EQ(TextureFilter(t, 3), 0);
  EXPECT_EQ(static_cast<TTexture*>(t)->reference->filter, 3);
  EXPECT_EQ(ClampTexture(t, 1, 1, 0), 0);
  EXPECT_EQ(static_cast<TTexture*>(t)->reference->clampmode, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(BindTexture(t, 2), 0);
  void* none = nullptr;
  // A null texture is accepted and unbinds the unit.
  EXPECT_EQ(BindTexture(none, 2), 0);
  EXPECT_EQ(::SetTextureQuality(2), 0);
  EXPECT_EQ(TextureQuality(), 2);
  EXPECT_EQ(::TFilter(1), 0);
  EXPECT_EQ(TrilinearFilter(), 1);
  EXPECT_EQ(::TFilter(0), 0);
  EXPECT_EQ(::AFilter(1.0f), 0);
  EXPECT_EQ(::MaxAFilter(), engine::MaxAFilter());
  EXPECT_EQ(::MaxTextureUnits(), engine::MaxTextureUnits());

  // Freeing only unpins; the texture goes at the next collection.
  TTextureReference* ref = static_cast<TTexture*>(t)->reference.get();
  const std::string resolved = paths::AbstractPath(path);
  // After FreeTexture, the handle is invalid at once, but the reference stays registered until the
  // GCCollect below.
  EXPECT_EQ(FreeTexture(t), 0);
  EXPECT_EQ(ObjectValid(t), 0);
  EXPECT_EQ(TTextureReference::Find(resolved), ref);
  EXPECT_EQ(GCCollect(), 0);
  EXPECT_EQ(TTextureReference::Find(resolved), nullptr);

  void* created = ::CreateTexture(16, 16, 4);
  ASSERT_NE(created, nullptr);
  // Exported creation returns a pinned object, so it outlives collections until FreeTexture.
  EXPECT_TRUE(pinned::IsPinned(created));
  EXPECT_EQ(std::string(TextureName(created)), "");
  // An oversize texture returns null through the export too.
  EXPECT_EQ(::CreateTexture(engine::MaxTextureSize() + 1, 16, 4), nullptr);
  FreeTexture(created);
}

}  // namespace
