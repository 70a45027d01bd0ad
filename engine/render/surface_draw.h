// Drawing a surface from its arrays. The caller has set the material, the
// shader and the matrices; a view draws a batch through Begin (or
// ShadowBegin), Mid per instance or one instanced call, and End.
#pragma once

namespace engine {
class TSurface;
}  // namespace engine

namespace engine::render {

// Begin, Mid and End in one.
void DrawSurface(TSurface& surface);
// Enables every array the surface has. Bone weights travel in the colour
// attribute and replace the colours.
void SurfaceDrawBegin(TSurface& surface);
// One draw of the enabled arrays; counts the vertices drawn.
void SurfaceDrawMid(TSurface& surface);
void SurfaceDrawEnd(TSurface& surface);
// Positions, indices, colours, bone data and, with flag, texture set 0.
void SurfaceShadowBegin(TSurface& surface, int flag);
void SurfaceShadowEnd(TSurface& surface);

}  // namespace engine::render
