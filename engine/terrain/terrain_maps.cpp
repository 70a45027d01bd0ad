// TTerrain's maps on the graphics card: the height map (unit 15), the normal
// map made from it by the sobel pass (unit 14), the alpha map of layer
// weights (unit 13), the visibility map of hidden tiles (unit 11) and the
// colour map (unit 10). Texel (column c, row r) of the height, normal and
// visibility maps belongs to sample (c, r); the alpha map is addressed with
// the sample's y as its column.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/path_text.h"
#include "engine/material/material.h"
#include "engine/material/shader_commands.h"
#include "engine/platform/graphics.h"
#include "engine/terrain/terrain.h"
#include "engine/terrain/terrain_shader.h"
#include "engine/texture/gl_pixel_store.h"
#include "engine/texture/image_writers.h"
#include "engine/texture/texture_commands.h"
#include "include/engine.h"

namespace engine {

namespace {

// Makes a buffer current for one pass and the previous one current again.
class BufferPass {
 public:
  explicit BufferPass(TBuffer& target) : previous_(CurrentBuffer()) { SetBuffer(&target); }
  ~BufferPass() { SetBuffer(previous_ ? previous_.get() : BackBuffer()); }
  BufferPass(const BufferPass&) = delete;
  BufferPass& operator=(const BufferPass&) = delete;

 private:
  Ref<TBuffer> previous_;
};

// Binds a texture on a unit for a transfer; the active unit goes back to 0.
class UnitBinding {
 public:
  UnitBinding(TTexture& texture, int unit) {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture.Index()));
  }
  ~UnitBinding() { glActiveTexture(GL_TEXTURE0); }
  UnitBinding(const UnitBinding&) = delete;
  UnitBinding& operator=(const UnitBinding&) = delete;
};

// Clips a rectangle of texels to a square map; false when nothing is left.
bool Clip(int resolution, int& x, int& y, int& width, int& height) {
  if (width < 1 || height < 1 || resolution < 1) return false;
  x = std::clamp(x, 0, resolution - 1);
  y = std::clamp(y, 0, resolution - 1);
  width = std::min(width, resolution - x);
  height = std::min(height, resolution - y);
  return true;
}

std::size_t Texels(int resolution) {
  return static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution);
}

// The RGBA texels of level 0 of a 2D texture, rows in texture order.
std::vector<std::uint8_t> ReadRGBA(TTexture& texture, int unit, int width, int height) {
  std::vector<std::uint8_t> texels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  UnitBinding bind(texture, unit);
  PixelStoreScope store;
  store.Pack(width, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return texels;
}

// True when the driver reported running out of memory since the last call
// (it then leaves the map it was making without texels); other errors are
// dropped with it.
bool DriverOutOfMemory() {
  bool out = false;
  for (int i = 0; i < 32; ++i) {
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) break;
    out = out || e == GL_OUT_OF_MEMORY;
  }
  return out;
}

void CheckMapMemory(const char* map) {
  if (DriverOutOfMemory()) RuntimeError(std::string("Out of memory for the terrain's ") + map + ".");
}

// The channel of a layer (1 red to 4 alpha); -1 for one without a channel.
int ChannelOf(int layer) { return layer >= 1 && layer <= 4 ? layer - 1 : -1; }

void CheckAlphaLayer(int layer) {
  if (ChannelOf(layer) < 0) RuntimeError("Invalid terrain layer index.");
}

}  // namespace

void TTerrain::MakeMaps() {
  Ref<TTerrain> hold(this);
  Collector::Collect();
  DriverOutOfMemory();  // what came before is not the maps'
  normalbuffer = TBuffer::Create(resolution, resolution, kBufferColor0);
  if (!normalbuffer) RuntimeError("Failed to create buffer.");
  CheckMapMemory("normal map");
  normaltexture = Ref<TTexture>(normalbuffer->GetColorBuffer(0));
  normaltexture->SetFilter(2);
  normaltexture->Clamp(1, 1, 1);
  normaltexture->Bind(terrain::kNormalUnit);
  Collector::Collect();

  alphabuffer = TBuffer::Create(resolution, resolution, kBufferColor0);
  if (!alphabuffer) RuntimeError("Failed to create buffer.");
  CheckMapMemory("alpha map");
  alphatexture = Ref<TTexture>(alphabuffer->GetColorBuffer(0));
  alphatexture->SetFilter(2);
  alphatexture->Clamp(1, 1, 1);
  alphatexture->Bind(terrain::kAlphaUnit);
  Collector::Collect();

  heightmap = CreateTexture(resolution, resolution, 7);
  if (!heightmap) RuntimeError("Failed to create the terrain's height map.");
  heightmapformat = heightmap->reference->format;
  heightmap->SetFilter(3);
  Collector::Collect();
  heightbuffer = TBuffer::Create(64, 64, kBufferColor0);
  if (!heightbuffer) RuntimeError("Failed to create buffer.");
  if (!SetColorBuffer(*heightbuffer, heightmap.get(), 0, 0))
    log::Print("Failed to attach heightmap to buffer - " + LastBufferError());
  heightmap->SetFilter(3);
  heightmap->Clamp(1, 1, 1);
  heightmap->Bind(terrain::kHeightUnit);
  UpdateHeightmap(-1, -1, 1, 1);
  CheckMapMemory("height map");
  Collector::Collect();

  // Flat and upward until the first normal pass.
  {
    BufferPass pass(*normalbuffer);
    SetShader(nullptr);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.5f, 1.0f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
  }
}

void TTerrain::ReleaseMaps() {
  for (Ref<TTexture>* t : {&visibilitytexture, &alphatexture, &normaltexture, &heightmap})
    if (*t) {
      if (platform::GraphicsOpen()) (*t)->Free();
      t->reset();
    }
  for (Ref<TBuffer>* b : {&colormapbuffer, &normalbuffer, &alphabuffer, &heightbuffer})
    if (*b) {
      if (platform::GraphicsOpen()) {
        (*b)->FreeTextures();
        (*b)->Free();
      }
      b->reset();
    }
}

// ---- the height map --------------------------------------------------------------

void TTerrain::UpdateHeightmap(int x, int y, int width, int height) {
  const std::uint16_t* samples = Samples();
  if (!samples || !heightmap || !platform::GraphicsOpen()) return;
  const bool all = x == -1 && y == -1;
  if (!all && !Clip(resolution, x, y, width, height)) return;
  UnitBinding bind(*heightmap, terrain::kHeightUnit);
  PixelStoreScope store;
  store.Unpack(resolution, 1);
  if (all)
    glTexImage2D(GL_TEXTURE_2D, 0, heightmapformat, resolution, resolution, 0, GL_LUMINANCE, GL_UNSIGNED_SHORT,
                 samples);
  else
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_LUMINANCE, GL_UNSIGNED_SHORT,
                    samples + static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * resolution);
}

void TTerrain::GetHeightmap(int x, int, int width, int height) {
  std::uint16_t* samples = Samples();
  if (x != -1 || width < 1 || height < 1 || !samples || !heightmap || !platform::GraphicsOpen()) return;
  UnitBinding bind(*heightmap, terrain::kHeightUnit);
  PixelStoreScope store;
  store.Pack(resolution, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_SHORT, samples);
}

// ---- normals ---------------------------------------------------------------------

void TTerrain::UpdateNormals(int x, int y, int width, int height) {
  if (!filter_normals || !normalbuffer || !heightmap || !HasHeightField() || !platform::GraphicsOpen()) return;
  if (x == -1) {
    x = 0, y = 0, width = resolution, height = resolution;
  } else if (!Clip(resolution, x, y, width, height)) {
    return;
  }
  Ref<TTerrain> hold(this);
  heightmap->SetFilter(3);
  heightmap->Bind(terrain::kHeightUnit);
  {
    BufferPass pass(*normalbuffer);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Texel units with row 0 at the bottom, as the map is addressed.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, resolution, 0, resolution, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    SetShader(filter_normals.get());
    filter_normals->SetFloat("heightmapsize", static_cast<float>(resolution));
    filter_normals->SetFloat("normalscale", 100.0f * scale.y / meterspertile / 255.0f);
    const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    const float x1 = static_cast<float>(x + width), y1 = static_cast<float>(y + height);
    glBegin(GL_QUADS);
    glTexCoord2f(x0 / resolution, y0 / resolution);
    glVertex2f(x0, y0);
    glTexCoord2f(x1 / resolution, y0 / resolution);
    glVertex2f(x1, y0);
    glTexCoord2f(x1 / resolution, y1 / resolution);
    glVertex2f(x1, y1);
    glTexCoord2f(x0 / resolution, y1 / resolution);
    glVertex2f(x0, y1);
    glEnd();
    SetShader(nullptr);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
  }
  heightmap->SetFilter(2);
  heightmap->Bind(terrain::kHeightUnit);
}

// ---- the alpha map -----------------------------------------------------------------

void TTerrain::SetAlpha(int x, int y, float alpha, int layer) {
  if (layer < 0 || layer >= MaxLayers) {
    log::Warning("Terrain layer " + std::to_string(layer) + " does not exist (0 to 4).");
    return;
  }
  const int channel = ChannelOf(layer);
  if (channel < 0 || !alphabuffer || !platform::GraphicsOpen()) return;
  if (!std::isfinite(alpha)) {
    log::Warning("Terrain layer weight ignored: it is not a number.");
    return;
  }
  float value;
  if (x == -1) {
    value = std::clamp(alpha, 0.0f, 1.0f);
  } else {
    if (x < 0 || y < 0 || x >= resolution || y >= resolution) return;
    const double v = std::clamp(std::trunc(double(alpha) * 255.0), 0.0, 255.0);
    value = static_cast<float>(v / 255.0);
  }
  Ref<TTerrain> hold(this);
  // The clear colour reaches only the layer's channel and, for one texel,
  // only that texel: the other channels keep their weights. The 2D drawing
  // colour is not touched.
  BufferPass pass(*alphabuffer);
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT | GL_ENABLE_BIT);
  glColorMask(channel == 0, channel == 1, channel == 2, channel == 3);
  glClearColor(value, value, value, value);
  if (x == -1) {
    glDisable(GL_SCISSOR_TEST);
  } else {
    glEnable(GL_SCISSOR_TEST);
    glScissor(y, x, 1, 1);  // column y, row x
  }
  glClear(GL_COLOR_BUFFER_BIT);
  glPopAttrib();
  glActiveTexture(GL_TEXTURE0);
}

void TTerrain::SetAlphaData(const std::uint8_t* rgba) {
  if (!rgba || !alphatexture || !platform::GraphicsOpen()) return;
  UnitBinding bind(*alphatexture, terrain::kAlphaUnit);
  PixelStoreScope store;
  store.Unpack(resolution, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, resolution, resolution, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void TTerrain::GetLayerAlphaData(int layer, std::uint8_t* destination) {
  CheckAlphaLayer(layer);
  if (!destination || !alphatexture || !platform::GraphicsOpen()) return;
  const std::vector<std::uint8_t> texels = ReadRGBA(*alphatexture, terrain::kAlphaUnit, resolution, resolution);
  const std::size_t channel = static_cast<std::size_t>(ChannelOf(layer));
  for (std::size_t i = 0; i < Texels(resolution); ++i) destination[i] = texels[4 * i + channel];
}

void TTerrain::SetLayerAlphaData(int layer, const std::uint8_t* source) {
  CheckAlphaLayer(layer);
  if (!source || !alphatexture || !platform::GraphicsOpen()) return;
  std::vector<std::uint8_t> texels = ReadRGBA(*alphatexture, terrain::kAlphaUnit, resolution, resolution);
  const std::size_t channel = static_cast<std::size_t>(ChannelOf(layer));
  for (std::size_t i = 0; i < Texels(resolution); ++i) texels[4 * i + channel] = source[i];
  SetAlphaData(texels.data());
}

void TTerrain::ShiftAlphaChannelsLeft(int layer) {
  if (layer >= 4 || !alphatexture || !platform::GraphicsOpen()) return;
  std::vector<std::uint8_t> texels = ReadRGBA(*alphatexture, terrain::kAlphaUnit, resolution, resolution);
  // The channel of the layer and every later one move down by one; alpha keeps its values.
  const int first = std::max(layer, 1) - 1;
  for (std::size_t i = 0; i < Texels(resolution); ++i) {
    std::uint8_t* t = &texels[4 * i];
    for (int c = first; c < 3; ++c) t[c] = t[c + 1];
  }
  SetAlphaData(texels.data());
}

Ref<TPixmap> TTerrain::GetAlphamap() {
  if (!alphatexture || resolution <= 0 || !platform::GraphicsOpen()) return nullptr;
  Ref<TPixmap> pixmap = TPixmap::Create(resolution, resolution, kPixelRGBA8888, 1);
  const std::vector<std::uint8_t> texels = ReadRGBA(*alphatexture, terrain::kAlphaUnit, resolution, resolution);
  std::copy(texels.begin(), texels.end(), pixmap->pixels.begin());
  return pixmap;
}

int TTerrain::SaveAlphaMap(std::string_view path) {
  Ref<TPixmap> pixmap = GetAlphamap();
  if (!pixmap) return 0;
  const std::string ext = files::LowerExtension(path);
  if (ext == "png") return SavePixmapPNG(*pixmap, path, 5);
  if (ext == "jpg") return SavePixmapJPEG(*pixmap, path, 75);
  if (ext == "tga") return SavePixmapTGA(*pixmap, path);
  if (ext == "dds") return SavePixmapDDS(*pixmap, path, 0, 0);
  if (ext == "bmp") return SavePixmapBMP(*pixmap, path);
  return 0;
}

int TTerrain::SetAlphaMapImage(const TPixmap& image) {
  if (!alphatexture || !platform::GraphicsOpen()) return 0;
  // A DDS file has sides that are multiples of 4 (SaveAlphaMap writes the
  // map of a terrain of another size so): its first resolution rows and
  // columns are the map.
  const int padded = (resolution + 3) / 4 * 4;
  const bool exact = image.width == resolution && image.height == resolution;
  if (!exact && (image.width != padded || image.height != padded)) return 0;
  // The texels are copied into the terrain's own map, rows as they are: a
  // loaded texture is shared with every other load of its file and may be
  // compressed, so it is neither drawn into nor attached.
  Ref<TPixmap> rgba = image.Convert(kPixelRGBA8888, 1);
  std::vector<std::uint8_t> cropped;
  if (!exact) {
    const std::size_t row = static_cast<std::size_t>(resolution) * 4;
    cropped.resize(row * static_cast<std::size_t>(resolution));
    for (int y = 0; y < resolution; ++y)
      std::copy_n(rgba->Row(y), row, cropped.data() + static_cast<std::size_t>(y) * row);
  }
  SetAlphaData(exact ? rgba->pixels.data() : cropped.data());
  alphatexture->Bind(terrain::kAlphaUnit);
  return 1;
}

// ---- the colour map ------------------------------------------------------------------

void TTerrain::GenerateColorMap(int size) {
  if (size < 1 || !platform::GraphicsOpen()) return;
  Ref<TTerrain> hold(this);
  if (colormapbuffer && colormapbuffer->Width() != size) {
    colormapbuffer->FreeTextures();
    colormapbuffer->Free();
    colormapbuffer.reset();
  }
  if (!colormapbuffer) {
    colormapbuffer = TBuffer::Create(size, size, kBufferColor0);
    if (!colormapbuffer) {
      log::Warning("Terrain colour map of " + std::to_string(size) + " pixels not made: " + LastBufferError());
      return;
    }
  }
  TTexture* color = colormapbuffer->GetColorBuffer(0);
  color->SetFilter(3);
  {
    BufferPass pass(*colormapbuffer);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    {
      terrain::TerrainDrawScope scope(*this);
      TShader* program = TTerrainBatch::PrepareTerrainShader(*this, 1);
      auto* material = dynamic_cast<TMaterial*>(this->material.get());
      if (program && GetShader() == program) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_ALPHA_TEST);
        if (material && material->reference) material->Enable();
        // The rectangle over the whole map carries the place on the terrain
        // (0 to 1 along x and z) in its texture coordinates; the map's row 0
        // is the terrain's z = 0.
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        const float s = static_cast<float>(size);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 1);
        glVertex2f(0, 0);
        glTexCoord2f(0, 0);
        glVertex2f(0, s);
        glTexCoord2f(1, 0);
        glVertex2f(s, s);
        glTexCoord2f(1, 1);
        glVertex2f(s, 0);
        glEnd();
        glPopMatrix();
        if (material && material->reference) material->Disable();
      } else {
        // No program: the base layer's tint.
        const TVec4& tint = layer[0]->color;
        glClearColor(tint.x, tint.y, tint.z, tint.w);
        glClear(GL_COLOR_BUFFER_BIT);
      }
      SetShader(nullptr);
    }
    glPopAttrib();
  }
  color->SetFilter(2);
  color->Bind(terrain::kColorMapUnit);
}

// ---- hidden tiles ----------------------------------------------------------------------

void TTerrain::SetTileVisibility(int x, int y, int visible, int update) {
  std::uint8_t* tiles = Attributes();
  if (!tiles || x < 0 || y < 0 || x >= resolution || y >= resolution) return;
  std::uint8_t& tile = tiles[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * resolution];
  int change;
  if (visible) {
    if (tile == 0xFF) return;
    change = -1;
  } else {
    if (tile == 0) return;
    if (!visibilitytexture && platform::GraphicsOpen()) {
      visibilitytexture = CreateTexture(resolution, resolution, ENGINE_TEXTURE_LUMINANCE8);
      if (visibilitytexture) {
        visibilitytexture->SetFilter(3);
        visibilitytexture->Clamp(1, 1, 1);
        UpdateVisibilityTexture(-1, -1, -1, -1);
      }
    }
    change = 1;
  }
  counthiddentiles += change;
  if (TSector* s = Sector(x / kSectorResolution, y / kSectorResolution)) s->counthiddentiles += change;
  // The height field's collisions and ray casts see the change at once.
  tile = visible ? 0xFF : 0;
  if (counthiddentiles == 0) {
    if (visibilitytexture) {
      if (platform::GraphicsOpen()) visibilitytexture->Free();
      visibilitytexture.reset();
    }
  } else if (update) {
    UpdateVisibilityTexture(x, y, 1, 1);
  }
}

void TTerrain::UpdateVisibilityTexture(int x, int y, int width, int height) {
  const std::uint8_t* tiles = Attributes();
  if (!visibilitytexture || !tiles || !platform::GraphicsOpen()) return;
  const bool all = x == -1 && y == -1;
  if (!all && !Clip(resolution, x, y, width, height)) return;
  UnitBinding bind(*visibilitytexture, terrain::kVisibilityUnit);
  PixelStoreScope store;
  store.Unpack(resolution, 1);
  if (all)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8, resolution, resolution, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, tiles);
  else
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                    tiles + static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * resolution);
}

}  // namespace engine
