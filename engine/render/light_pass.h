// The deferred light pass: the geometry buffer a world pass filled becomes
// lit colour in the current buffer. For every camera that drew the world it
// draws the ambient light (or the directional lights) over the whole target
// and then the volumes of the point and spot lights, each adding to the
// target.
//
// Texture units during the pass: 0 geometry colour 0 (albedo), 1 geometry
// depth, 2 geometry colour 1 (normals), 3 geometry colour 2 (specular),
// 5 the noise texture "incbin::noise.dds", 7 geometry colour 3 (glow).
#pragma once

namespace engine {
class TBuffer;
class TShader;
class TWorld;
}  // namespace engine

namespace engine::render {

// The pass of the world into the current buffer. The geometry buffer's depth
// is copied into the current buffer first. Leaves GL in the 2D state of the
// current buffer with no shader and the units above unbound.
void RenderLights(TWorld& world, TBuffer& gbuffer);

// The ambient program, without and with glow (geometry colour 3), built on
// first use from "abstract::postfilter.vert" and "abstract::ambientlight.frag".
TShader& AmbientShader(int glow);

// Draws a rectangle over the whole current target in 2D pixel space, with
// the 3D view's matrices and viewport put back afterwards: the full-screen
// passes of the light pass run while a camera's view is set.
void DrawFullTargetRect();

}  // namespace engine::render
