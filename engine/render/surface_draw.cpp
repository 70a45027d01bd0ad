/*
 * Enables a surface's vertex arrays, issues one draw and disables them again; shadow passes use a
 * smaller set of arrays. Each array is optional, and null arrays are skipped. The index array,
 * when present, chooses an indexed draw over glDrawArrays. Every draw adds its vertex count to the
 * triangle counters, which tell view passes from shadow passes by their own flag.
 */
#include "engine/render/surface_draw.h"

#include <GL/glew.h>

#include "engine/render/triangle_counters.h"
#include "engine/surface/surface.h"

namespace engine::render {

namespace {

void Enable(const Ref<TVertexArray>& a) {
  if (a) a->Enable();
}
void Disable(const Ref<TVertexArray>& a) {
  if (a) a->Disable();
}

// The arrays a full draw uses besides the indices and the bone data.
template <class F>
void ForEachShadedArray(TSurface& s, F&& f) {
  // Begin and End share this one list, so they always enable and disable the same arrays.
  for (const Ref<TVertexArray>* a : {&s.vertexarray, &s.normalarray, &s.texcoordarray[0], &s.texcoordarray[1],
                                     &s.colorarray, &s.tangentarray, &s.binormalarray})
    f(*a);
}

}  // namespace

void DrawSurface(TSurface& s) {
  SurfaceDrawBegin(s);
  SurfaceDrawMid(s);
  SurfaceDrawEnd(s);
}

void SurfaceDrawBegin(TSurface& s) {
  ForEachShadedArray(s, Enable);
  if (s.indicearray) s.indicearray->Enable();
  Enable(s.boneindicearray);
  Enable(s.boneweightarray);
}

void SurfaceDrawMid(TSurface& s) {
  // An indexed draw counts its indices, any other draw its vertices; Take divides by 3 later.
  // Example: 36 indices count as 12 triangles.
  int drawn = 0;
  if (s.indicearray) {
    s.indicearray->Draw();
    drawn = s.indicearray->Count();
  } else {
    drawn = s.CountVertices();
    glDrawArrays(static_cast<GLenum>(s.Mode), 0, drawn);
  }
  triangles::Add(drawn);
}

void SurfaceDrawEnd(TSurface& s) {
  ForEachShadedArray(s, Disable);
  if (s.indicearray) s.indicearray->Disable();
  Disable(s.boneindicearray);
  Disable(s.boneweightarray);
}

// A non-zero flag adds texture set 0. SurfaceShadowEnd disables set 0 either way.
void SurfaceShadowBegin(TSurface& s, int flag) {
  Enable(s.vertexarray);
  if (s.indicearray) s.indicearray->Enable();
  Enable(s.colorarray);
  if (flag != 0) Enable(s.texcoordarray[0]);
  Enable(s.boneindicearray);
  Enable(s.boneweightarray);
}

void SurfaceShadowEnd(TSurface& s) {
  Disable(s.vertexarray);
  if (s.indicearray) s.indicearray->Disable();
  Disable(s.colorarray);
  Disable(s.texcoordarray[0]);
  Disable(s.boneindicearray);
  Disable(s.boneweightarray);
}

}  // namespace engine::render
