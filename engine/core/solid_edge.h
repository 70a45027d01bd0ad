// TSolidEdge: an edge of a convex solid, by vertex index, with the faces
// that hold it (by index into the solid's face array).
#pragma once

namespace engine {

struct TSolidEdge {
  int a = 0;       // first vertex index
  int b = 0;       // second vertex index
  int face0 = -1;  // the face whose addition created the edge
  int face1 = -1;  // an earlier face that held both vertices then, else -1
};

}  // namespace engine
