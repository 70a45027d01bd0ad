// Materials with a diffuse texture: the geometry-buffer writer times texture 0.
#define TB_DIFFUSE
include "mesh.frag"
