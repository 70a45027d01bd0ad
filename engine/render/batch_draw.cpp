// TBatch drawing: the material gate, the program, instanced passes or one draw
// per instance (bones, draw callback, conditional rendering), the batch
// statistics, and the occlusion queries of the instances.
#include <GL/glew.h>

#include <algorithm>
#include <map>

#include "engine/core/log.h"
#include "engine/material/material.h"
#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/platform/clock.h"
#include "engine/render/batch.h"
#include "engine/render/render_startup.h"
#include "engine/render/surface_draw.h"
#include "engine/render/triangle_counters.h"
#include "engine/scene/world.h"
#include "engine/surface/surface.h"
#include "engine/texture/gl_pixel_store.h"
#include "engine/texture/texture_commands.h"

namespace engine {

namespace {

constexpr int kBoneUnit = 10;
constexpr int kMinBoneRows = 64;
constexpr int kBoneTextureWidth = 64;
constexpr int kFloatRGBA = 8;     // CreateTexture's float RGBA format
constexpr int kFilterNearest = 3;

// The programs every batch without a program of its own draws with, and the
// bone textures by height; made at first use and never destroyed (no static
// destructor may outlive the GL context).
struct BatchDrawState {
  Ref<TShader> meshProgram;
  Ref<TShader> shadowProgram;
  std::map<int, Ref<TTexture>> boneTextures;
};
BatchDrawState& BatchS() {
  static auto* s = new BatchDrawState;
  return *s;
}

TShader* DefaultProgram(int shadow) {
  Ref<TShader>& slot = shadow ? BatchS().shadowProgram : BatchS().meshProgram;
  if (!slot) {
    try {
      slot = shadow ? LoadShader("abstract::mesh_shadow.vert", "", "", 120)
                    : LoadShader("abstract::mesh.vert", "abstract::mesh.frag", "", 120);
    } catch (const ShaderError&) {
      slot = nullptr;
    }
    if (!slot) log::Error("Failed to load shader.");
  }
  return slot.get();
}

// The bone texture height for a bone count: a power of two, at least 64.
int BoneRows(int bones) {
  int rows = kMinBoneRows;
  while (rows < bones) rows *= 2;
  return rows;
}

// The shared bone texture of that height, made at first need.
TTexture* BoneTexture(int rows) {
  Ref<TTexture>& t = BatchS().boneTextures[rows];
  if (!t) {
    t = CreateTexture(kBoneTextureWidth, rows, kFloatRGBA);
    if (t) t->SetFilter(kFilterNearest);
  }
  return t.get();
}

TMaterialReference* Reference(TSurface& surface) {
  return surface.material ? surface.material->reference.get() : nullptr;
}

void BeginSurface(TSurface& surface, int shadow, int textured) {
  if (shadow)
    render::SurfaceShadowBegin(surface, textured);
  else
    render::SurfaceDrawBegin(surface);
}

void EndSurface(TSurface& surface, int shadow) {
  if (shadow)
    render::SurfaceShadowEnd(surface);
  else
    render::SurfaceDrawEnd(surface);
}

// Indices per instance, or vertices for a surface drawn without indices.
long long ElementsPerInstance(const TSurface& surface) {
  return surface.indicearray ? surface.indicearray->Count() : surface.CountVertices();
}

void DrawInstances(TSurface& surface, int count) {
  const auto mode = static_cast<GLenum>(surface.Mode);
  if (surface.indicearray) {
    TElementArray& e = *surface.indicearray;
    const void* indices = e.Locked() ? nullptr : static_cast<const void*>(e.data.Data());
    glDrawElementsInstancedARB(mode, e.Count(), static_cast<GLenum>(e.type_), indices, count);
  } else {
    glDrawArraysInstancedARB(mode, 0, surface.CountVertices(), count);
  }
}

// Sets the program's bone-count uniform when it differs from what was set.
void SetBoneRows(TShaderReference* program, float rows, float& current) {
  if (!program || !program->uniform_bonecount || rows == current) return;
  program->uniform_bonecount->SetFloat(rows);
  current = rows;
}

}  // namespace

TBatch::~TBatch() {
  // Without a current context (glGetString answers null) the ids went with it.
  if (!query.empty() && glDeleteQueries && glGetString(GL_VERSION))
    glDeleteQueries(static_cast<GLsizei>(query.size()), query.data());
}

bool TBatch::UseInstancing(const TSurface& surface) {
  if (surface.boneindicearray || !shader_flags::InstancingSupported()) return false;
  const TMaterialReference* m = surface.material ? surface.material->reference.get() : nullptr;
  return !m || !m->DrawCallback;
}

int TBatch::Draw(TSurface& surface, int shadow) {
  if (instance_count == 0) return 0;
  Ref<TBatch> hold(this);
  Ref<TSurface> holdSurface(&surface);
  const std::int64_t start = platform::MilliSecs();
  const bool instanced = UseInstancing(surface);

  // The material's gate and state.
  Ref<TMaterial> material = surface.material;
  TMaterialReference* m = Reference(surface);
  int textured = 0;
  if (m) {
    if (!shadow) {
      if (m->invisible) return 0;
      material->Enable();
    } else {
      if (!m->castshadows) return 0;
      if (m->shadowshader && m->shadowshader->reference && !m->shadowshader->reference->fragpath.empty()) {
        TTexture* first = material->GetTexture(0);
        textured = first ? 1 : 0;
        if (first) first->Bind(0);
        glColor4f(m->color.x, m->color.y, m->color.z, m->color.w);
      }
      if (!m->cullface) glDisable(GL_CULL_FACE);
      if (!m->depthmask) glDepthMask(GL_FALSE);
    }
  }

  TWorld* world = TWorld::Current();
  if (world) {
    world->MeshesDrawn += instance_count;
    world->BatchesDrawn += 1;
  }

  TShader* program = m ? (shadow ? m->shadowshader.get() : m->shader.get()) : nullptr;
  if (!program) program = DefaultProgram(shadow);
  SetShader(program);
  // A program that did not build leaves none current: no uniforms then.
  TShaderReference* ref = program->reference.get();
  if (ref && ref->compiled != 1) ref = nullptr;
  // A program keeps its uniforms between draws: no skinning unless an
  // instance of this batch brings bones. A surface with bone weights has
  // them in the colour attribute, which then is no colour: -1 tells the
  // program so for instances drawn without bones.
  const float unskinned = surface.boneweightarray ? -1.0f : 0.0f;
  float boneRows = -2;
  SetBoneRows(ref, unskinned, boneRows);

  if (instanced) {
    render::triangles::Add(ElementsPerInstance(surface) * instance_count);
    BeginSurface(surface, shadow, textured);
    const int passSize = std::max(1, shader_flags::PassSize());
    const int passes = (instance_count + passSize - 1) / passSize;
    if (world) world->BatchPassesDrawn += passes;
    for (int p = 0; p < passes; ++p) {
      const int first = p * passSize;
      const int n = p == passes - 1 ? instance_count - first : passSize;
      if (ref && ref->uniform_instancematrix) ref->uniform_instancematrix->SetMat4(InstanceMatrix(first), n);
      if (ref && ref->uniform_instanceoffset) ref->uniform_instanceoffset->SetInt(first);
      DrawInstances(surface, n);
    }
  } else {
    BeginSurface(surface, shadow, textured);
    TTexture* bones = nullptr;
    const bool conditional = useconditionalrender && glBeginConditionalRender;
    for (int i = 0; i < instance_count; ++i) {
      if (ref && ref->uniform_instancematrix) ref->uniform_instancematrix->SetMat4(InstanceMatrix(i), 1);
      if (const float* skin = InstanceSkinning(i)) {
        glActiveTexture(GL_TEXTURE0 + kBoneUnit);
        // The texture is chosen at the first instance that has bones; every
        // upload binds it again, so nothing a callback bound on the unit
        // receives the matrices.
        const int rows = BoneRows(surface.bonecount);
        if (!bones && (bones = BoneTexture(rows))) bones->Bind(kBoneUnit);
        if (bones) {
          // Bind leaves unit 0 active: select the bone unit again, or the
          // bones would replace the material's texture on unit 0.
          glActiveTexture(GL_TEXTURE0 + kBoneUnit);
          glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bones->Index()));
          PixelStoreScope store;
          store.Unpack(4, 4);
          store.Pack(4, 4);
          const int upload = std::clamp(surface.bonecount, 0, rows);
          if (upload > 0) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, upload, GL_RGBA, GL_FLOAT, skin);
          SetBoneRows(ref, static_cast<float>(rows), boneRows);
        }
        glActiveTexture(GL_TEXTURE0);
      } else {
        SetBoneRows(ref, unskinned, boneRows);
      }
      const bool condition = conditional && i < static_cast<int>(query.size());
      if (condition) glBeginConditionalRender(query[static_cast<std::size_t>(i)], GL_QUERY_NO_WAIT);
      if (material && m && m->DrawCallback) material->CallDrawCallback(nullptr);
      render::SurfaceDrawMid(surface);
      if (condition) glEndConditionalRender();
    }
  }

  EndSurface(surface, shadow);
  if (m) {
    if (!shadow)
      material->Disable();
    else if (!m->cullface)
      glEnable(GL_CULL_FACE);
  }
  if (world) {
    world->stats_batchdrawtime += static_cast<float>(platform::MilliSecs() - start);
    world->stats_batchesdrawn += 1;
  }
  glDepthMask(GL_TRUE);
  glColor4f(1, 1, 1, 1);
  return 0;
}

void TBatch::PerformQueries(const TSurface& surface) {
  const auto wanted = static_cast<std::size_t>(instance_count);
  if (query.size() < wanted && !query.empty()) {
    glDeleteQueries(static_cast<GLsizei>(query.size()), query.data());
    query.clear();
  }
  if (query.empty() && wanted > 0) {
    query.resize(wanted);
    glGenQueries(static_cast<GLsizei>(wanted), query.data());
  }
  // The boxes only count samples: they leave no colour and no depth.
  GLboolean colour[4], depth = GL_TRUE;
  glGetBooleanv(GL_COLOR_WRITEMASK, colour);
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depth);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glMatrixMode(GL_MODELVIEW);
  // Instances added since the array was made have no query; entries beyond
  // the instances would only count stale boxes.
  const std::size_t n = std::min(query.size(), wanted);
  for (std::size_t i = 0; i < n; ++i) {
    float place[16];
    std::copy_n(InstanceMatrix(static_cast<int>(i)), 16, place);
    place[3] = place[7] = place[11] = 0;
    place[15] = 1;
    glPushMatrix();
    glMultMatrixf(place);
    glTranslatef(surface.aabb.cx, surface.aabb.cy, surface.aabb.cz);
    glScalef(surface.aabb.w, surface.aabb.h, surface.aabb.d);
    glBeginQuery(GL_SAMPLES_PASSED, query[i]);
    render::DrawQueryBox();
    glEndQuery(GL_SAMPLES_PASSED);
    glPopMatrix();
  }
  glColorMask(colour[0], colour[1], colour[2], colour[3]);
  glDepthMask(depth);
  useconditionalrender = 1;
}

}  // namespace engine
