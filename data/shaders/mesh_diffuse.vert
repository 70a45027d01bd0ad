// Materials with a diffuse texture: the mesh vertex stage.
include "mesh.vert"
