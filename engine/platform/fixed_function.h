// The fixed-function state that layers below the renderer set while they
// describe what is drawn: the model-view matrix of an entity or of an
// occlusion query's proxy box, the proxy cube itself while the renderer has
// not given its own, and light 0's ambient colour. Each needs a current GL
// context.
#pragma once

namespace engine::platform {

// Saves the model-view matrix (making it the current matrix) and multiplies
// it by m, 16 floats as OpenGL takes them.
void PushModelView(const float* m);
// Saves the model-view matrix and moves and scales it so that the unit cube
// fills the box of that centre and size.
void PushModelViewBox(float cx, float cy, float cz, float width, float height, float depth);
// Puts the model-view matrix saved last back.
void PopModelView();

// The cube from -0.5 to 0.5 on each axis, faces wound outward, drawn as
// immediate-mode quads.
void DrawUnitCube();

// Light 0's ambient colour: (r, g, b, 1).
void SetAmbientLight(float r, float g, float b);

}  // namespace engine::platform
