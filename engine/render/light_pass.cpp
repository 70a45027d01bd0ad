/*
 * Deferred light pass: RenderLights copies the geometry buffer's depth into the current buffer,
 * binds the geometry textures to fixed units, then, for each drawing camera, draws its directional
 * lights as full-target rectangles (or the ambient light alone when there are none) and adds its
 * point and spot lights as depth-tested volumes with additive blending. Light programs are built
 * on first request by GetLightShader and kept in the shared PassState under a key made from kind,
 * shadow quality and option bits, so each combination is loaded at most once. Once every camera
 * has drawn, the pass restores a 2D state on the current buffer and unbinds units 0 to 8.
 */
#include "engine/render/light_pass.h"

#include <GL/glew.h>

#include <cmath>
#include <map>
#include <numbers>

#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/core/mat3.h"
#include "engine/material/material.h"
#include "engine/material/shader.h"
#include "engine/material/shader_commands.h"
#include "engine/material/shader_environment.h"
#include "engine/platform/apptime.h"
#include "engine/platform/graphics.h"
#include "engine/render/buffer.h"
#include "engine/render/camera.h"
#include "engine/render/directional_light.h"
#include "engine/render/draw2d.h"
#include "engine/render/point_light.h"
#include "engine/render/spot_light.h"
#include "engine/render/surface_draw.h"
#include "engine/render/world_render.h"
#include "engine/scene/world.h"
#include "engine/surface/surface.h"
#include "engine/texture/texture_commands.h"
#include "include/engine.h"

namespace engine::render {

namespace {

// Shared by every pass: ambient holds one program per glow setting (index 1 with glow).
struct PassState {
  Ref<TShader> ambient[2];
  Ref<TTexture> noise;
  // Light programs by option key; a null entry did not build.
  std::map<int, Ref<TShader>> lightShaders;
  // Counts build attempts, failed ones included, since GetLightShader increments it before caching
  // even a null program; LightShaderCount reports it.
  int built = 0;
};

// Lives for the library's life (never destroyed).
PassState& PassS() {
  static auto* s = new PassState;
  return *s;
}

// BindGeometry puts geometry textures on units 0, 1, 2, 3 and 7; these fixed units take the shadow
// map, noise, light texture and transparent depth.
constexpr int kShadowUnit = 4;
constexpr int kNoiseUnit = 5;
constexpr int kLightTextureUnit = 6;
constexpr int kTransparentDepthUnit = 8;

// The units the pass binds, unbound again at its end: a geometry texture
// left on a unit would be read while the next frame draws into it.
constexpr int kUnits[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};

void BindGeometry(TBuffer& gbuffer) {
  // A failed load leaves noise null, so the load is tried again on the next pass.
  if (!PassS().noise) PassS().noise = LoadTexture("incbin::noise.dds", 0);
  if (PassS().noise) PassS().noise->Bind(kNoiseUnit);
  // Nearest filtering keeps neighbouring texels from blending into a pixel's stored values.
  for (int n : {0, 1})
    if (TTexture* t = gbuffer.GetColorBuffer(n)) t->SetFilter(ENGINE_FILTER_NEAREST);
  if (TTexture* depth = gbuffer.GetDepthBuffer()) {
    depth->SetFilter(ENGINE_FILTER_NEAREST);
    depth->Bind(1);
  }
  // Colour 0 goes to unit 0 and colours 1 to 3 to units 2, 3 and 7, with depth on unit 1; a
  // missing attachment leaves its unit as it was.
  const struct { int slot, unit; } colours[] = {{0, 0}, {1, 2}, {2, 3}, {3, 7}};
  for (const auto& c : colours)
    if (TTexture* t = gbuffer.GetColorBuffer(c.slot)) t->Bind(c.unit);
  glActiveTexture(GL_TEXTURE0);
}

// ---- uniforms ------------------------------------------------------------------

TShaderReference* Program(TShader& shader) {
  // Only a compiled program is returned; callers skip their uniforms on null while still drawing.
  TShaderReference* ref = shader.reference.get();
  return ref && ref->compiled == 1 ? ref : nullptr;
}

// Each setter ignores a null uniform, so a program lacking that uniform is left alone.
void SetVec2(const Ref<TUniform>& u, float x, float y) {
  const float v[2] = {x, y};
  if (u) u->SetVec2(v, 1);
}
void SetVec3(const Ref<TUniform>& u, const TVec3& v) {
  if (u) u->SetVec3(&v.x, 1);
}
void SetVec4(const Ref<TUniform>& u, const float* v) {
  if (u) u->SetVec4(v, 1);
}
// Only the matrix's 3×3 part is sent.
void SetMat3(const Ref<TUniform>& u, const TMat4& m) {
  const TMat3 r = m.ToMat3();
  if (u) u->SetMat3(&r.ix, 1);
}
void SetFloat(const Ref<TUniform>& u, float v) {
  if (u) u->SetFloat(v);
}

// The uniforms the pass sets by name.
void SetNamedFloat(TShaderReference& ref, const char* name, float v) {
  // The uniform is looked up by name on each call; a name the program lacks is ignored.
  if (TUniform* u = ref.GetUniform(name, 0)) u->SetFloat(v);
}
void SetNamedVec4(TShaderReference& ref, const char* name, const float* v) {
  if (TUniform* u = ref.GetUniform(name, 0)) u->SetVec4(v, 1);
}

// ---- the light's values ------------------------------------------------------------

// World to the camera's space.
TVec3 PointInCamera(const TCamera& camera, const TVec3& p) { return camera.glInverseMatrix.TimesPoint(p); }
TVec3 VectorInCamera(const TCamera& camera, const TVec3& v) { return camera.glInverseMatrix.TimesVector(v); }

// Light 0: colour times the intensity (alpha kept), range and resolution in
// the attenuation slots.
void SetLight0(TLight& light, float range) {
  // The intensity is cached back on the light. Example: colour (1, 0.5, 0, 0.8) at intensity 2
  // gives diffuse (2, 1, 0, 0.8).
  const float intensity = GetLightIntensity(light);
  light.intensity = intensity;
  const GLfloat diffuse[4] = {light.color.x * intensity, light.color.y * intensity, light.color.z * intensity,
                              light.color.w};
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, range);
  glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, static_cast<float>(light.shadowMapResolution));
}

// The colour and depth of a transparent-shadow buffer on their units (the
// active unit is left as the binding leaves it).
void BindTransparent(TBuffer& transparent) {
  // The colour shares unit 6 with a material's light texture, so a transparent buffer replaces it.
  if (TTexture* depth = transparent.GetDepthBuffer()) depth->Bind(kTransparentDepthUnit);
  if (TTexture* colour = transparent.GetColorBuffer(0)) colour->Bind(kLightTextureUnit);
}

// What a light brings to the light pass besides its values.
struct LightOptions {
  int lightTexture = 0;
  int transparent = 0;
  int specular = 0;
  int quality = 0;
};

// The light texture (the first of the light's material) or the colour and
// depth of a transparent-shadow buffer; the specular option; the shadow
// quality, 0 for a light without shadows or without a map.
LightOptions Options(TLight& light, TBuffer* transparent, int gbufferSpecular, int quality) {
  LightOptions o;
  if (auto* m = dynamic_cast<TMaterial*>(light.material.get()))
    if (TTexture* t = m->GetTexture(0)) {
      t->Bind(kLightTextureUnit);
      o.lightTexture = 1;
    }
  // Bound after the material texture, so the transparent buffer wins unit 6.
  if (transparent) {
    BindTransparent(*transparent);
    o.lightTexture = 1;
    o.transparent = 1;
  }
  glActiveTexture(GL_TEXTURE0);
  // Specular needs a specular attachment in the geometry buffer and a colour alpha above 0.
  o.specular = gbufferSpecular && light.color.w > 0 ? 1 : 0;
  // A quality of 0 selects a shadowless program.
  o.quality = light.castshadows != 0 && light.HasShadowMap() ? quality : 0;
  return o;
}

// far and bias carry one value per shadow stage; lighttexturemode is 1 when a transparent-shadow
// buffer is bound.
void SetShadowClip(TShaderReference& ref, const TLight& light, const float* far, const float* bias, int transparent) {
  SetNamedFloat(ref, "shadownear", light.nearRange);
  SetNamedVec4(ref, "shadowfar", far);
  SetNamedVec4(ref, "shadowbias", bias);
  SetNamedFloat(ref, "lighttexturemode", static_cast<float>(transparent));
}

void BindMap(TTexture* map) {
  // A null map binds nothing, leaving whatever unit 4 last held.
  if (map) map->Bind(kShadowUnit);
  glActiveTexture(GL_TEXTURE0);
}

// The size of a light's shadow map and the blur it gives, in texels of the
// map's width.
void SetShadowMapSize(TShaderReference& ref, const TLight& light, TTexture& map) {
  // Example: softness 2 on a 1024-wide map sends 2 / 1024 ≈ 0.00195 as both softness and jitter.
  const float width = static_cast<float>(map.Width(0));
  SetFloat(ref.uniform_shadowsoftness, light.shadowsoftness / width);
  SetFloat(ref.uniform_shadowjitter, light.shadowsoftness / width);
  SetVec2(ref.uniform_shadowmapsize, width, static_cast<float>(map.Height(0)));
}

// The program of a point or spot light's pass, current and with light 0 set;
// null when it did not build.
TShaderReference* UseLightProgram(int kind, TLight& light, const LightOptions& o, int glow) {
  // Volume lights never write depth, use no cube map and write no background; fall-off comes from
  // the light.
  TShader* shader = GetLightShader(kind, o.quality, o.specular, o.lightTexture, 0, 0, light.inversesquarefalloff, 0,
                                   glow);
  if (!shader) return nullptr;
  SetShader(shader);
  TShaderReference* ref = Program(*shader);
  if (!ref) return nullptr;
  SetLight0(light, light.range);
  return ref;
}

// ---- the passes ----------------------------------------------------------------------

struct CameraPass {
  TCamera& camera;
  int quality;
  int specular;
  int glow;
  // Starts at 1 and is cleared after the first drawn directional light.
  int writeBackground;
  // 1 when the camera's scale mirrors the image (see Flipped).
  int flip;
};

// The ambient light of the world as a full-buffer pass: what every pixel
// receives before the lights add theirs.
void AmbientPass(int glow) {
  // AmbientShader reports a load failure through RuntimeError.
  SetShader(&AmbientShader(glow));
  DrawFullTargetRect();
  SetShader(nullptr);
}

void DirectionalPasses(CameraPass& pass) {
  TCamera& camera = pass.camera;
  // Only the first drawn light gets a program that writes depth.
  int writeDepth = 1;
  // The queue is copied with its references before the loop, so the lights stay held and changes
  // to the queue do not disturb the iteration.
  for (const Ref<TLight>& held : std::vector<Ref<TLight>>(camera.DirectionalLightDrawQueue)) {
    auto* light = dynamic_cast<TDirectionalLight*>(held.get());
    // A skipped light, or one whose program does not build, leaves blending off and writeDepth at
    // 1, so the next light drawn still replaces the buffer.
    if (!light || !light->valid) continue;
    const LightOptions o = Options(*light, light->shadowbuffer2[0].get(), pass.specular, pass.quality);
    // Directional lights use farRange where volume lights use range.
    SetLight0(*light, light->farRange);
    TShader* shader = GetLightShader(kDirectionalLightKind, o.quality, o.specular, o.lightTexture, writeDepth, 0, 0,
                                     pass.writeBackground, pass.glow);
    if (!shader) continue;
    SetShader(shader);
    if (TShaderReference* ref = Program(*shader)) {
      // matrices and positions hold three entries, so kDrawnStages must not exceed 3.
      if (pass.quality > 0) {
        const Ref<TUniform>* matrices[] = {&ref->uniform_lightmatrix0, &ref->uniform_lightmatrix1,
                                           &ref->uniform_lightmatrix2};
        const Ref<TUniform>* positions[] = {&ref->uniform_lightposition0, &ref->uniform_lightposition1,
                                            &ref->uniform_lightposition2};
        for (int s = 0; s < TDirectionalLight::kDrawnStages; ++s) {
          const TMat4& stage = light->projectionMatrix[static_cast<std::size_t>(s)];
          // The camera's matrix composed with the inverse of the stage's projection, sent as 3×3.
          SetMat3(*matrices[s], stage.Inverse().Times(camera.mat));
          SetVec3(*positions[s], PointInCamera(camera, stage.Translation()));
        }
      }
      // Towards the light, in the eye space of the geometry buffer's normals.
      TVec3 axis = VectorInCamera(camera, light->mat.K()).Normalize();
      // x and y are negated, z kept.
      axis.x = -axis.x, axis.y = -axis.y;
      SetVec3(ref->uniform_lightdirection, axis);
      SetVec4(ref->uniform_shadowrange, light->viewrange.data());
      // A light texture repeats every 20 units and drifts slowly.
      const TMat4& c = camera.mat;
      float axes[8];
      // The lambda expresses a world plane (normal n, offset d) in the camera's coordinates: the
      // normal is dotted with each camera axis and the camera's translation is folded into d.
      auto plane = [&](float* out, const TVec3& n, float d) {
        out[0] = c.I().Dot(n), out[1] = c.J().Dot(n), out[2] = c.K().Dot(n);
        out[3] = d + c.Translation().Dot(n);
      };
      // The 0.05 scale gives the 20-unit repeat; only the first plane drifts with time.
      plane(axes, light->mat.I() * 0.05f, static_cast<float>(apptime::Time()) * 0.0001f);
      plane(axes + 4, light->mat.J() * 0.05f, 0);
      if (ref->uniform_mappingaxis) ref->uniform_mappingaxis->SetVec4(axes, 2);
      float far[4], bias[4];
      // Example: farRange 100 and muloffset[0] 0.1 give far[0] = 10.
      for (int s = 0; s < 4; ++s) {
        far[s] = light->farRange * light->muloffset[static_cast<std::size_t>(s)];
        bias[s] = light->offset[static_cast<std::size_t>(s)];
      }
      SetShadowClip(*ref, *light, far, bias, o.transparent);
      if (light->shadowmap) {
        SetShadowMapSize(*ref, *light, *light->shadowmap);
        BindMap(light->shadowmap.get());
      }
    }
    // Drawn even when Program returned null, with the program current but no uniforms set.
    DrawFullTargetRect();
    // Only the first light carries the ambient light and the background.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    const GLfloat none[4] = {0, 0, 0, 0};
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    pass.writeBackground = 0;
    writeDepth = 0;
  }
  SetShader(nullptr);
}

void PointPasses(CameraPass& pass) {
  TCamera& camera = pass.camera;
  // One begin and end bracket every light and face; each face draws the pyramid in between.
  TSurface& pyramid = *PyramidSurface();
  SurfaceDrawBegin(pyramid);
  for (const Ref<TLight>& held : std::vector<Ref<TLight>>(camera.PointLightDrawQueue)) {
    auto* light = dynamic_cast<TPointLight*>(held.get());
    if (!light || !light->valid) continue;
    const LightOptions o = Options(*light, light->shadowbuffer2[0].get(), pass.specular, pass.quality);
    TShaderReference* ref = UseLightProgram(kPointLightKind, *light, o, pass.glow);
    if (!ref) continue;
    // Face 0's depth map sets the size and softness for all six faces.
    TTexture* first = light->faceshadowbuffer[0] ? light->faceshadowbuffer[0]->GetDepthBuffer() : nullptr;
    if (first) SetShadowMapSize(*ref, *light, *first);
    // With the far side of the volume drawn, GEQUAL passes where that face lies on or behind the
    // stored scene depth.
    glDepthFunc(GL_GEQUAL);
    const TVec3 at = light->mat.Translation();
    SetVec3(ref->uniform_lightposition0, PointInCamera(camera, at));
    for (int f = 0; f < TPointLight::kFaces; ++f) {
      const auto n = static_cast<std::size_t>(f);
      // A face with no buffer keeps the previous face's map on unit 4.
      if (TBuffer* map = light->faceshadowbuffer[n].get()) BindMap(map->GetDepthBuffer());
      TBuffer* transparent = light->shadowbuffer2[n].get();
      if (transparent) {
        BindTransparent(*transparent);
        glActiveTexture(GL_TEXTURE0);
      }
      SetVec3(ref->uniform_lightdirection, TPointLight::PassDirection(f));
      SetMat3(ref->uniform_lightmatrix0, TPointLight::LookupMatrix(f).Times(camera.mat));
      // The face's eye may sit off the light along the face's direction.
      const TVec3 shift = TPointLight::FaceMatrix(f, at, light->offset[0]).Translation() - at;
      const float far[4] = {light->farRange * light->muloffset[0], 0, 0, 0};
      // Example: an eye shifted 0.5 along the face's direction gives a bias of -0.5.
      const float bias[4] = {-shift.Dot(TPointLight::PassDirection(f)), 0, 0, 0};
      SetShadowClip(*ref, *light, far, bias, transparent ? 1 : 0);
      // The volume's rotation is kept while its translation is replaced by the light's position.
      TMat4 place = TPointLight::VolumeMatrix(f).Inverse();
      place.tx = at.x, place.ty = at.y, place.tz = at.z;
      // The pyramid is wound inwards: the mirroring volume matrices turn it
      // outwards, the others (the up and down faces) do not. Either way the
      // far side is drawn, and once per pixel.
      const bool inward = place.Determinant() > 0;
      // Example: an unmirrored camera (flip 0) with inward true gives CW; a mirrored camera swaps
      // the result.
      glFrontFace(pass.flip != inward ? GL_CW : GL_CCW);
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      glMultMatrixf(place.Pointer());
      // x and y are scaled by twice the range, z by the range.
      glScalef(2 * light->range, 2 * light->range, light->range);
      SurfaceDrawMid(pyramid);
      glPopMatrix();
    }
  }
  SurfaceDrawEnd(pyramid);
  SetShader(nullptr);
}

void SpotPasses(CameraPass& pass) {
  TCamera& camera = pass.camera;
  for (const Ref<TLight>& held : std::vector<Ref<TLight>>(camera.SpotLightDrawQueue)) {
    auto* light = dynamic_cast<TSpotLight*>(held.get());
    if (!light || !light->valid) continue;
    const LightOptions o = Options(*light, light->shadowbuffer2[0].get(), pass.specular, pass.quality);
    if (light->shadowmap) BindMap(light->shadowmap.get());
    TShaderReference* ref = UseLightProgram(kSpotLightKind, *light, o, pass.glow);
    if (!ref) continue;
    if (light->shadowmap) SetShadowMapSize(*ref, *light, *light->shadowmap);
    SetVec3(ref->uniform_lightdirection, VectorInCamera(camera, light->mat.K()).Normalize());
    // Degrees become radians for the cosines; the raw degrees are sent too. Example: 30° gives a
    // cosine of about 0.866.
    const double inner = light->innerconeangle * std::numbers::pi / 180;
    const double outer = light->outerconeangle * std::numbers::pi / 180;
    SetVec2(ref->uniform_coneanglecos, static_cast<float>(std::cos(inner)), static_cast<float>(std::cos(outer)));
    SetVec2(ref->uniform_coneangle, light->innerconeangle, light->outerconeangle);
    glFrontFace(pass.flip ? GL_CW : GL_CCW);
    glDepthFunc(GL_GEQUAL);
    SetVec3(ref->uniform_lightposition0, PointInCamera(camera, light->mat.Translation()));
    // The projection is recomputed only when shadows or a light texture read it.
    if (pass.quality > 0 || o.lightTexture) {
      light->CalculateProjectionMatrix();
      SetMat3(ref->uniform_lightmatrix0, light->projectionMatrix[0].Inverse().Times(camera.mat));
    }
    const float far[4] = {light->farRange * light->muloffset[0], 0, 0, 0};
    const float bias[4] = {light->offset[0], 0, 0, 0};
    SetShadowClip(*ref, *light, far, bias, o.transparent);
    // The light's own volume geometry is drawn under the program set above.
    light->DrawQueryGeometry();
  }
  SetShader(nullptr);
}

// The number of negative components of the camera's scale is odd.
int Flipped(const TCamera& camera) {
  // !(s >= 0) counts NaN as negative too. Example: scale (-1, 1, -1) has two negatives, so 0, not
  // flipped.
  int n = 0;
  for (float s : {camera.scale.x, camera.scale.y, camera.scale.z})
    if (!(s >= 0)) ++n;
  return n % 2;
}

}  // namespace

// ---- programs -------------------------------------------------------------------------

TShader& AmbientShader(int glow) {
  // Built on first request per glow setting and kept.
  Ref<TShader>& slot = PassS().ambient[glow ? 1 : 0];
  if (!slot)
    slot = LoadShader("abstract::postfilter.vert", "abstract::ambientlight.frag", glow ? "#define TB_GLOW\n" : "", 120);
  if (!slot) RuntimeError("Failed to load shader \"abstract::ambientlight.frag\".");
  return *slot;
}

std::string LightShaderDefines(int quality, int specular, int lightTexture, int writeDepth, int cubeShadowMap,
                               int falloff, int writeBackground, int glow) {
  std::string d;
  if (falloff) d += "#define TB_INVERSESQUAREFALLOFF\n";
  if (cubeShadowMap) d += "#define TB_CUBESHADOWMAP\n";
  // The quality is always defined, 0 included.
  d += "#define TB_SHADOWQUALITY " + std::to_string(quality) + "\n";
  if (specular) d += "#define TB_SPECULAR\n";
  if (writeDepth) d += "#define TB_WRITEDEPTH\n";
  if (lightTexture) d += "#define TB_LIGHTTEXTURE\n";
  if (writeBackground) d += "#define TB_WRITEBACKGROUND\n";
  if (glow) d += "#define TB_GLOW\n";
  return d;
}

TShader* GetLightShader(int kind, int quality, int specular, int lightTexture, int writeDepth, int cubeShadowMap,
                        int falloff, int writeBackground, int glow) {
  // kFragments is indexed by kind - 1, so it lists point, directional and spot in kind order.
  if (kind < kPointLightKind || kind > kSpotLightKind || quality < 0 || quality > 3) return nullptr;
  const int options = (specular ? 1 : 0) | (lightTexture ? 2 : 0) | (writeDepth ? 4 : 0) | (cubeShadowMap ? 8 : 0) |
                      (falloff ? 16 : 0) | (writeBackground ? 32 : 0) | (glow ? 64 : 0);
  // Seven option bits stay below 128, four qualities fit in 512 per kind. Example: kind - 1 = 2,
  // quality 1 and specular with glow (1 | 64 = 65) give 1024 + 128 + 65 = 1217.
  const int key = (kind - 1) * 4 * 128 + quality * 128 + options;
  auto found = PassS().lightShaders.find(key);
  if (found != PassS().lightShaders.end()) return found->second.get();
  static const char* const kFragments[] = {"abstract::pointlight.frag", "abstract::directionallight.frag",
                                           "abstract::spotlight.frag"};
  const char* vertex = kind == kDirectionalLightKind ? "abstract::postfilter.vert" : "abstract::lightvolume.vert";
  Ref<TShader> shader;
  // A failure, thrown or null, is cached as null, so it is logged once and not reloaded every
  // frame.
  try {
    shader = LoadShader(
        vertex, kFragments[kind - 1],
        LightShaderDefines(quality, specular, lightTexture, writeDepth, cubeShadowMap, falloff, writeBackground, glow),
        120);
  } catch (const EngineError& e) {
    shader = nullptr;
  }
  if (!shader) log::Error(std::string("Failed to load shader \"") + kFragments[kind - 1] + "\".");
  ++PassS().built;
  PassS().lightShaders[key] = shader;
  return shader.get();
}

int LightShaderCount() { return PassS().built; }

float GetLightIntensity(TLight& light) { return light.CallIntensity(); }

// The viewport is widened to the whole buffer under a y-down orthographic projection; matrices and
// viewport are restored afterwards.
void DrawFullTargetRect() {
  int width = 0, height = 0;
  CurrentBufferSize(width, height);
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  draw2d::DrawRect(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// ---- the pass --------------------------------------------------------------------------

void RenderLights(TWorld& world, TBuffer& gbuffer) {
  // The world and both buffers are held for the length of the pass.
  Ref<TWorld> holdWorld(&world);
  Ref<TBuffer> holdBuffer(&gbuffer);
  TBuffer* target = CurrentBuffer();
  // With no current buffer nothing is drawn and no state is touched.
  if (!target) return;
  Ref<TBuffer> holdTarget(target);
  // The copied depth lets the light volumes test against the scene's geometry.
  CopyBuffer(gbuffer, *target, kBufferDepth);
  BindGeometry(gbuffer);
  // Glow and specular follow from colour attachments 3 and 2 being present.
  const int glow = gbuffer.GetColorBuffer(3) ? 1 : 0;
  const int specular = gbuffer.GetColorBuffer(2) ? 1 : 0;

  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_ONE, GL_ONE);
  ForEachDrawingCamera(world, [&](TCamera& camera) {
    // Shadow quality is latched for each camera.
    CameraPass pass{camera, LatchedShadowQuality(), specular, glow, 1, Flipped(camera)};
    // The modelview pop at the end of this lambda expects DoMatrix to have pushed one.
    camera.DoMatrix();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    const GLfloat ambient[4] = {world.AmbientLight.x, world.AmbientLight.y, world.AmbientLight.z, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glDisable(GL_CULL_FACE);
    // The first full-buffer pass replaces what the buffer held, whatever
    // blending the caller left on.
    glDisable(GL_BLEND);
    // A directional pass, or the ambient one, is the first full-buffer pass.
    if (!camera.DirectionalLightDrawQueue.empty())
      DirectionalPasses(pass);
    else
      AmbientPass(glow);
    // The light volumes add to it.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    if (!camera.PointLightDrawQueue.empty()) PointPasses(pass);
    if (!camera.SpotLightDrawQueue.empty()) SpotPasses(pass);
    // LEQUAL is restored after the GEQUAL volume passes.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  });

  // The 2D state of the current buffer.
  int width = 0, height = 0;
  CurrentBufferSize(width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The state the following 2D drawing expects.
  glFrontFace(GL_CW);
  platform::SetPixelProjection(width, height);
  SetShader(nullptr);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  for (int unit : kUnits) BindTexture(nullptr, unit);
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine::render
