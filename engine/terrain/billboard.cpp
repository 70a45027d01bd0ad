#include "engine/terrain/billboard.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/core/abstract_path.h"
#include "engine/core/log.h"
#include "engine/core/mat4.h"
#include "engine/material/material.h"
#include "engine/material/shader_commands.h"
#include "engine/platform/graphics.h"
#include "engine/render/buffer.h"
#include "engine/render/surface_draw.h"
#include "engine/texture/image_writers.h"
#include "engine/texture/pixmap.h"
#include "engine/texture/texture_commands.h"

namespace engine {

const ClassInfo& TBillboard::StaticClass() {
  return DescribeClass<TBillboard, TSurface>("TBillboard");
}

int TBillboard::Compare(const TBillboard& other) const {
  if (distancetocamera > other.distancetocamera) return 1;
  if (distancetocamera < other.distancetocamera) return -1;
  return 0;
}

namespace vegetation {

namespace {

constexpr int kDDSFormat = 5;
constexpr int kDDSFlags = 15;
constexpr const char* kFallbackFolder = "Materials/Billboards";

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// The path without the extension of its last component.
std::string WithoutExtension(const std::string& path) {
  const std::size_t slash = LastSeparator(path);
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

// The view of one atlas cell: its rotation and its place.
struct View {
  float yaw, pitch;
  int x, y;
};
constexpr View kViews[kAtlasViews] = {
    {0, 0, 0, 0}, {90, 0, 256, 0}, {180, 0, 512, 0}, {270, 0, 768, 0}, {0, 90, 0, 256}, {0, 270, 256, 256},
};

// Writes level 0 of a texture to a DDS file; 1 when written.
int WriteDDS(TTexture& texture, const std::string& path) {
  Ref<TPixmap> pixels = texture.GetPixels(0, 0);
  return pixels ? SavePixmapDDS(*pixels, path, kDDSFormat, kDDSFlags) : 0;
}

// A cached file that is there; nothing (and no warning) for one that is not.
Ref<TTexture> LoadQuiet(const std::string& path) {
  if (path.empty() || paths::AbstractPath(path).empty()) return nullptr;
  return LoadTexture(path, 1);
}

}  // namespace

std::string FileName(const std::string& path) {
  const std::size_t slash = LastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

BillboardFiles BesideModel(const std::string& modelPath) {
  const std::string base = WithoutExtension(modelPath);
  return {base + "_billboard.dds", base + "_billboarddot3.dds"};
}

BillboardFiles InFallbackFolder(const std::string& modelPath) {
  const std::string base = std::string(kFallbackFolder) + "/" + WithoutExtension(FileName(modelPath));
  return {base + "_billboard.dds", base + "_billboarddot3.dds"};
}

TAABB SurfacesBox(const std::vector<Ref<TSurface>>& surfaces) {
  bool first = true;
  TAABB box;
  for (const Ref<TSurface>& s : surfaces) {
    if (!s || s->CountVertices() == 0) continue;
    s->UpdateAABB();
    if (first) box = s->aabb;
    else box.Add(s->aabb);
    first = false;
  }
  box.Update();
  return box;
}

float ModelSize(TAABB& box) {
  box.Update();
  return std::max({box.w, box.h, box.d}) / 2;
}

int GenerateBillboardTextures(const std::vector<Ref<TSurface>>& surfaces, TTexture& colour, TTexture& normals) {
  TAABB box = SurfacesBox(surfaces);
  const float s = ModelSize(box);
  Ref<TBuffer> previous(CurrentBuffer());
  Ref<TBuffer> target = TBuffer::Create(kAtlasWidth, kAtlasHeight, kBufferDepth | kBufferColor);
  if (!target) return 0;
  // The caller may be in the middle of a view: its matrices and state come
  // back as they were.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  SetColorBuffer(*target, &colour, 0, 0);
  SetColorBuffer(*target, &normals, 1, 0);
  SetBuffer(target.get());

  // The instance matrix: the identity moved by minus the box centre, its
  // fourth column the instance colour white.
  TMat4 m = TMat4::Identity();
  m.tx = -box.cx, m.ty = -box.cy, m.tz = -box.cz;
  m.iw = m.jw = m.kw = 1;
  TMat4 placed = m;
  placed.iw = placed.jw = placed.kw = 0;

  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  glDisable(GL_ALPHA_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  for (int v = 0; v < kAtlasViews; ++v) {
    const View& view = kViews[v];
    glFrontFace(GL_CCW);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (s > 0) glOrtho(-s, s, -s, s, -2 * s, 2 * s);
    glViewport(view.x, view.y, kAtlasCell, kAtlasCell);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    if (v == 0) {
      glClearColor(0, 0, 0, 0);
      glClearDepth(1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    if (!(s > 0)) continue;
    TMat4 r = TMat4::FromYawPitchRoll(view.yaw, view.pitch, 0);
    r.jx = -r.jx, r.jy = -r.jy, r.jz = -r.jz;
    const TMat4 modelview = TMat4::FromScale({1, 1, -1}).Times(r.Inverse());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelview.Pointer());
    for (const Ref<TSurface>& surface : surfaces) {
      if (!surface || surface->CountVertices() == 0) continue;
      Ref<TMaterial> material = surface->material;
      TShader* shader = material && material->reference ? material->reference->shader.get() : nullptr;
      if (material) material->Enable();
      SetShader(shader);
      if (shader) {
        shader->SetMat4("instancematrix", m.Pointer(), 1);
      } else {
        // Without a program the fixed pipeline places the model.
        glPushMatrix();
        glMultMatrixf(placed.Pointer());
        glColor4f(1, 1, 1, 1);
      }
      render::DrawSurface(*surface);
      if (!shader) glPopMatrix();
      if (material) material->Disable();
    }
    glDepthMask(GL_FALSE);
  }
  SetShader(nullptr);
  SetBuffer(previous ? previous.get() : BackBuffer());
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
  // The textures stay with the caller; the target lets go of them.
  SetColorBuffer(*target, nullptr, 1, 0);
  SetColorBuffer(*target, nullptr, 0, 0);
  target->Free();
  if (previous) previous->Restore();
  return 1;
}

BillboardTextures FindBillboardTextures(const std::string& modelPath, const std::vector<Ref<TSurface>>& surfaces) {
  BillboardTextures t;
  if (modelPath.empty()) return t;
  const BillboardFiles beside = BesideModel(modelPath);
  const BillboardFiles fallback = InFallbackFolder(modelPath);
  t.colour = LoadQuiet(beside.colour);
  t.normals = LoadQuiet(beside.normals);
  if (!t.colour) t.colour = LoadQuiet(fallback.colour);
  if (!t.normals) t.normals = LoadQuiet(fallback.normals);
  if (t.colour && t.normals) return t;

  if (!platform::GraphicsOpen() || surfaces.empty()) return {};
  t.colour = CreateTexture(kAtlasWidth, kAtlasHeight, 4);
  t.normals = CreateTexture(kAtlasWidth, kAtlasHeight, 4);
  if (!t.colour || !t.normals) return {};
  log::Print("Generating billboard textures for \"" + FileName(modelPath) + "\"...");
  if (!GenerateBillboardTextures(surfaces, *t.colour, *t.normals)) return {};
  if (WriteDDS(*t.colour, beside.colour) && WriteDDS(*t.normals, beside.normals)) return t;
  // The model's folder cannot be written (an archive, a read-only folder):
  // the fallback folder below the current folder takes the files. A failure
  // there is not reported; the textures serve this run all the same.
  std::error_code ec;
  std::filesystem::create_directories(kFallbackFolder, ec);
  WriteDDS(*t.colour, fallback.colour);
  WriteDDS(*t.normals, fallback.normals);
  return t;
}

}  // namespace vegetation

}  // namespace engine
