// Terrain blocks: the terrain, its texture layers and its side files (the
// heights, the alpha map, the hidden tiles). The vegetation layers are in
// scene_reader_vegetation.cpp.
#include <cmath>
#include <exception>
#include <new>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/path_text.h"
#include "engine/core/stream.h"
#include "engine/scene/world.h"
#include "engine/scenefile/scene_reader.h"
#include "engine/terrain/terrain.h"
#include "engine/terrain/terrain_commands.h"
#include "engine/texture/image_reader.h"
#include "engine/texture/texture_commands.h"

namespace engine::scenefile {

namespace {

// A layer texture by the file name of a key's value: quiet, so that the one
// warning is the scene's own.
Ref<TTexture> LayerTexture(const std::string& value) {
  Ref<TTexture> t = LoadTexture("abstract::" + files::NameOf(value), 1);
  if (!t) log::Warning("Failed to load texture \"" + value + "\".");
  return t;
}

}  // namespace

void SceneReader::BuildTerrain(const Keys& keys, TEntity* parent) {
  float mpt = 1.0f;
  if (keys.contains("meterspertile")) {
    const std::string& text = KeyValue(keys, "meterspertile");
    mpt = NumberOf(text);
    // The tile size scales the height field and sizes the world: one that
    // is not a positive number would leave both without a size.
    if (!(mpt > 0)) {
      log::Warning(Where() + "terrain tile size \"" + text + "\" is not a positive number; 1 is used.");
      mpt = 1.0f;
    }
  }
  const int resolution = IntegerOf(KeyValue(keys, "resolution"));
  // CreateTerrain refuses a resolution it cannot hold, with a warning; the
  // block then makes nothing. The file decides the size, so a terrain too
  // large for the memory or the graphics card ends the block too, not the
  // process: when its height field, its maps or its physics field cannot be
  // made, and when what the block does at its size later (a new scale, the
  // side files) finds no memory; what was made of it goes again.
  const std::string what = "terrain of resolution " + std::to_string(resolution);
  Ref<TTerrain> t;
  try {
    t = CreateTerrain(resolution);
  } catch (const std::exception& e) {
    log::Warning(Where() + what + " not created: " + e.what());
  }
  if (!t) return;
  try {
    if (!FillTerrain(*t, keys, parent, mpt)) {
      log::Warning(Where() + what + " dropped: there is not enough memory for its height field at the file's scale.");
      t->Free();
    }
  } catch (const std::bad_alloc&) {
    log::Warning(Where() + what + " dropped: there is not enough memory for its side files.");
    t->Free();
  }
}

bool SceneReader::FillTerrain(TTerrain& t, const Keys& keys, TEntity* parent, float mpt) {
  if (parent && parent->valid) t.SetParent(parent, 0);
  t.SetCollisionType(1, 0);
  if (keys.contains("altitude")) {
    const std::string& text = KeyValue(keys, "altitude");
    float altitude = NumberOf(text);
    // The terrain refuses a scale that is not positive as a whole: keep its
    // own height and still take the tile size.
    if (!(altitude > 0)) {
      log::Warning(Where() + "terrain altitude \"" + text + "\" is not a positive number; " +
                   std::to_string(t.scale.y) + " is kept.");
      altitude = t.scale.y;
    }
    const float scale[3] = {mpt, altitude, mpt};
    t.SetScale(scale);
    // Without the memory to move its samples the terrain keeps its scale,
    // or loses its height field: either way not the terrain of the file.
    if (!t.HasHeightField() || t.scale.x != mpt || t.scale.y != altitude) return false;
  }

  const std::string heights = SideFile("_height.raw");
  if (!t.LoadHeightmap(heights)) log::Warning("Failed to load heightmap \"" + heights + "\".");

  if (const std::string& base = KeyValue(keys, "basetexture"); !base.empty())
    t.basetexture = LoadTexture("abstract::" + files::NameOf(base), 1);

  LoadTerrainLayers(t, keys);

  if (t.world) {
    const float side = static_cast<float>(double(t.resolution) * mpt);
    t.world->SetSize({side, side, side});
  }
  LoadAlphaMap(t);
  if (IntegerOf(KeyValue(keys, "hiddentiles")) > 0) LoadVisibility(t);
  LoadVegetation(t, keys);
  return true;
}

void SceneReader::LoadTerrainLayers(TTerrain& t, const Keys& keys) {
  for (int i = 0; i < TTerrain::MaxLayers; ++i) {
    const std::string n = std::to_string(i);
    const std::string& texture = KeyValue(keys, "texture" + n);
    if (!texture.empty() && static_cast<std::size_t>(i) < t.layer.size()) {
      TTerrainLayer& layer = *t.layer[static_cast<std::size_t>(i)];
      layer.texture[0] = LayerTexture(texture);
      if (const std::string& bump = KeyValue(keys, "bumpmap" + n); !bump.empty()) layer.texture[1] = LayerTexture(bump);
      layer.blend = NumberOf(KeyValue(keys, "textureblend" + n));
      layer.verticalMapping = IntegerOf(KeyValue(keys, "triplanarmapping" + n));
      layer.scale = NumberOf(KeyValue(keys, "texturescale" + n));
      layer.rotation = NumberOf(KeyValue(keys, "texturerotation" + n));
      if (const auto c = SplitAt(KeyValue(keys, "layercolor" + n), ','); c.size() >= 4)
        layer.color = {NumberOf(c[0]), NumberOf(c[1]), NumberOf(c[2]), NumberOf(c[3])};
      // Heights first in the file, slopes first in the command.
      if (const auto c = SplitAt(KeyValue(keys, "constraints" + n), ','); c.size() >= 4)
        SetTerrainTextureConstraints(t, NumberOf(c[2]), NumberOf(c[3]), NumberOf(c[0]), NumberOf(c[1]), i);
    }
    Collector::Collect();
  }
}

void SceneReader::LoadAlphaMap(TTerrain& t) {
  const std::string path = SideFile("_alpha.dds");
  // A missing file is one warning, not the image reader's as well.
  Ref<TPixmap> image;
  if (Ref<Stream> s = streams::OpenRead(path)) {
    s->Close();
    image = ReadImage(path);
  }
  if (!image) {
    log::Warning("Failed to load alphamap \"" + path + "\".");
    return;
  }
  // The texels are copied into the terrain's own map (a loaded texture is
  // shared with every other load of its file, so it is not drawn into).
  if (!t.SetAlphaMapImage(*image)) {
    log::Warning("Wrong size alphamap \"" + path + "\".");
    return;
  }
  t.GenerateColorMap(1024);
}

void SceneReader::LoadVisibility(TTerrain& t) {
  const std::string path = SideFile(".vis");
  Ref<Stream> s = streams::OpenRead(path);
  if (!s) {
    log::Warning("Failed to load file \"" + path + "\".");
    return;
  }
  const std::int64_t n = t.resolution;
  std::vector<std::uint8_t> tiles;
  if (s->Size() == n * n) {
    try {
      tiles = s->ReadAll();
    } catch (const StreamError&) {
      tiles.clear();
    }
  }
  s->Close();
  if (static_cast<std::int64_t>(tiles.size()) != n * n) {
    log::Warning("Visibility file is wrong size.");
    return;
  }
  for (int x = 0; x < t.resolution; ++x)
    for (int y = 0; y < t.resolution; ++y)
      t.SetTileVisibility(x, y, tiles[static_cast<std::size_t>(x * n + y)], 0);
  t.UpdateVisibilityTexture(-1, -1, -1, -1);
}

}  // namespace engine::scenefile
