// The deferred light pass: the geometry buffer a world pass filled becomes
// lit colour in the current buffer. For every camera that drew the world
// (ForEachDrawingCamera, world_render.h) it draws the directional lights
// (or, without any, the ambient light) over the whole current buffer and
// then the volumes of the point and spot lights, each adding to the buffer. The first full-buffer pass of a camera
// replaces what the buffer held (blending off) and carries the ambient
// light and the unlit background; every later pass adds.
//
// Texture units during the pass: 0 geometry colour 0 (albedo), 1 geometry
// depth, 2 geometry colour 1 (normals), 3 geometry colour 2 (specular),
// 4 the light's shadow map (a point light's current face), 5 the noise
// texture "incbin::noise.dds", 6 the light's texture or the colour of its
// transparent-shadow buffer, 7 geometry colour 3 (glow), 8 the depth of the
// transparent-shadow buffer.
//
// What the light programs receive besides the uniforms named by their
// fields (lightposition0 to 2, lightmatrix0 to 2, lightdirection,
// coneangle, coneanglecos, mappingaxis, shadowrange, shadowmapsize,
// shadowjitter, shadowsoftness) and light 0 (diffuse colour times the
// intensity, linear attenuation the range, quadratic attenuation the map
// resolution): "shadownear" (the light's near range), "shadowfar" (per
// stage, the far distance of the shadow view), "shadowbias" (per stage, what
// the view's eye shift adds to a depth along the view) and
// "lighttexturemode" (1 when unit 6 holds transparent-shadow colour, 0 for
// a light texture). Positions, directions and matrices are in the viewing
// camera's space.
#pragma once

#include <string>

namespace engine {
class TBuffer;
class TLight;
class TShader;
class TWorld;
}  // namespace engine

namespace engine::render {

// Light kinds of GetLightShader.
constexpr int kPointLightKind = 1;
constexpr int kDirectionalLightKind = 2;
constexpr int kSpotLightKind = 3;

// The pass of the world into the current buffer. The geometry buffer's depth
// is copied into the current buffer first. Leaves GL in the 2D state of the
// current buffer with no shader and the units above unbound.
//@lua extend TWorld void RenderLights(TBuffer& gbuffer) = RenderLights(*self, gbuffer)
void RenderLights(TWorld& world, TBuffer& gbuffer);

// The ambient program, without and with glow (geometry colour 3), built on
// first use from "abstract::postfilter.vert" and "abstract::ambientlight.frag".
TShader& AmbientShader(int glow);

// The program of a light kind (1 point, 2 directional, 3 spot), shadow
// quality 0 to 3 and options, built on first request and kept; null when it
// does not build (the light is then not drawn). Sources: "lightvolume.vert"
// with "pointlight.frag" or "spotlight.frag", "postfilter.vert" with
// "directionallight.frag".
TShader* GetLightShader(int kind, int quality, int specular, int lightTexture, int writeDepth, int cubeShadowMap,
                        int falloff, int writeBackground, int glow);
// The define text of such a program.
std::string LightShaderDefines(int quality, int specular, int lightTexture, int writeDepth, int cubeShadowMap,
                               int falloff, int writeBackground, int glow);
// How many light programs were built so far.
int LightShaderCount();

// The light's intensity callback's answer, or 1.
float GetLightIntensity(TLight& light);

// Draws a rectangle over the whole current buffer in 2D pixel space, with
// the 3D view's matrices and viewport put back afterwards: the full-buffer
// passes of the light pass run while a camera's view is set.
void DrawFullTargetRect();

}  // namespace engine::render
