/*
 * Thornbeam Engine 2.5: the host's contract.
 *
 * Every function that libengine.so exports is listed once below, in
 * ENGINE_EXPORTS(X), as X(result, name, (parameters)). The engine declares
 * and defines its exports from this list; a host expands the same list into
 * function pointers and binds them by name (see game/engine_binding.*).
 *
 * Conventions:
 *  - strings are zero-terminated 8-bit text; a null string argument is "";
 *  - a returned string stays valid until the next export that returns one;
 *  - objects are opaque pointers, 0 for none;
 *  - vectors and matrices are arrays of 3, 4, 6 or 16 floats, read at the
 *    call; results are written into an array the caller supplies;
 *  - an engine error inside an export ends the process with status -1.
 */
#ifndef THORNBEAM_ENGINE_H
#define THORNBEAM_ENGINE_H

#ifdef __cplusplus
#define ENGINE_EXTERN_C extern "C"
#else
#define ENGINE_EXTERN_C
#endif

#define ENGINE_API __attribute__((visibility("default")))

/* Library, objects and collection. */
#define ENGINE_EXPORTS_LIBRARY(X)                                                       \
  X(int, EndRender, (void))                      /* orderly shut-down; call once */    \
  X(int, ObjectValid, (void* object))            /* 1 when object is pinned */         \
  X(int, GCCollect, (void))                      /* reclaim unreferenced objects */    \
  X(int, FreeTexture, (void* texture))           /* unpin; reclaimed when unused */    \
  X(int, FreeShader, (void* shader))             /* unpin */                           \
  X(int, FreeFont, (void* font))                 /* unpin */                           \
  X(int, FreeBuffer, (void* buffer))             /* unpin */                           \
  X(int, FreeMaterial, (void* material))         /* unpin */

/* Log. */
#define ENGINE_EXPORTS_LOG(X)                                                           \
  X(int, AppLogMode, (int mode))                 /* 0 silences console and file */     \
  X(int, AppLog, (const char* text, int flags))  /* 1 warning, 2 error (fatal) */      \
  X(int, Print, (const char* text))              /* one line to console and log */

/* Application time. */
#define ENGINE_EXPORTS_TIME(X)                                                          \
  X(int, UpdateAppTime, (void))                  /* take a new time sample */          \
  X(float, AppTime, (void))                      /* ms at the last sample */           \
  X(float, AppSpeed, (void))                     /* smoothed frame time / 60 Hz */     \
  X(float, UPS, (void))                          /* updates per second */              \
  X(int, PauseApp, (void))                       /* stop the clock */                  \
  X(int, ResumeApp, (void))                      /* go on without a jump */

/* Named global variables (shared with scripts). */
#define ENGINE_EXPORTS_GLOBALS(X)                                                       \
  X(int, SetGlobalNumber, (const char* name, float value))                              \
  X(float, GetGlobalNumber, (const char* name))                                         \
  X(int, SetGlobalString, (const char* name, const char* value))                        \
  X(const char*, GetGlobalString, (const char* name)) /* 0 when empty */                \
  X(int, SetGlobalObject, (const char* name, void* object))                             \
  X(void*, GetGlobalObject, (const char* name))

/* Abstract paths and archive passwords. */
#define ENGINE_EXPORTS_PATHS(X)                                                         \
  X(int, RegisterAbstractPath, (const char* path)) /* scan a folder tree into the table */ \
  X(const char*, AbstractPath, (const char* path)) /* resolve a path; "" when not found */ \
  X(int, SetZipStreamPassword, (const char* archive, const char* password)) /* for its entries */

/* Graphics window. */
#define ENGINE_EXPORTS_GRAPHICS(X)                                                      \
  X(int, Graphics, (int width, int height, int depth, int hz, int flags)) /* 1 opened, 0 no display; flags 2 back, 8 depth buffer */ \
  X(int, Flip, (int sync))                       /* flip hooks, then swap: 0 now, 1 vsync, -1 paced to hz */ \
  X(int, GraphicsWidth, (void))                  /* size of the open window */         \
  X(int, GraphicsHeight, (void))                                                        \
  X(int, GraphicsModeExists, (int width, int height, int depth, int hz)) /* 0 matches any */ \
  X(int, TrisRendered, (int mode))               /* 0 view, 1 shadow triangles; clears */ \
  X(int, GetGraphicsVendor, (void))              /* 1 NVIDIA, 2 ATI, 3 other */

/* Application and input; each query handles waiting window events first. */
#define ENGINE_EXPORTS_INPUT(X)                                                         \
  X(int, SetAppTitle, (const char* title))       /* caption of the window */           \
  X(int, AppTerminate, (void))                   /* 1 once per close request */        \
  X(int, AppSuspended, (void))                   /* 1 while the window is inactive */  \
  X(int, MakeFPSGame, (void))                    /* opens a web page in the browser */ \
  X(int, GetChar, (void))                        /* next typed character, 0 none */    \
  X(int, FlushKeys, (void))                      /* clear keys and typed characters */ \
  X(int, KeyDown, (int key))                     /* virtual-key code 0 to 255 */       \
  X(int, KeyHit, (int key))                      /* presses since the last KeyHit */   \
  X(int, MouseX, (void))                         /* pointer in window pixels */        \
  X(int, MouseY, (void))                                                                \
  X(int, MouseZ, (void))                         /* sum of wheel steps */              \
  X(int, MouseDown, (int button))                /* 1 left, 2 right, 3 middle */       \
  X(int, MouseHit, (int button))                 /* presses since the last MouseHit */ \
  X(int, FlushMouse, (void))                     /* clear buttons and the wheel */     \
  X(int, ShowMouse, (void))                                                             \
  X(int, HideMouse, (void))                                                             \
  X(int, MoveMouse, (int x, int y))              /* pointer to window pixel (x, y) */

/* Sounds, sources and reverb. Audio fails soft: with no device every call
   does nothing and a source reports 0; a null sound or source is ignored. */
#define ENGINE_EXPORTS_AUDIO(X)                                                         \
  X(void*, LoadSound, (const char* path))        /* WAV or Ogg, once per path; pinned */ \
  X(int, PlaySound, (void* sound))               /* plays once, then reclaimed */      \
  X(int, EAXSupported, (void))                   /* 1 when the device has EFX */       \
  X(int, EAXEffect, (int effect, float gain))    /* 1..26 preset, 0 off; gain 0..1 */  \
  X(int, FreeSound, (void* sound))               /* unpin */                           \
  X(void*, CreateSource, (void* sound, int flags)) /* bit 0 loops; pinned */           \
  X(int, ActiveSources, (void* sound))           /* of a sound; 0: all sources */      \
  X(int, PlaySource, (void* source))             /* from the beginning */              \
  X(int, PauseSource, (void* source))                                                  \
  X(int, ResumeSource, (void* source))           /* unless playing */                  \
  X(int, StopSource, (void* source))                                                   \
  X(int, GetSourceState, (void* source))         /* 0 stopped, 1 playing, 2 paused */  \
  X(int, SetSourceRange, (void* source, float range)) /* silent from this distance */ \
  X(int, SetSourcePitch, (void* source, float pitch))                                  \
  X(int, SetSourceVolume, (void* source, float volume))                                \
  X(int, SetSourcePosition, (void* source, const float* position)) /* 0 follows listener */ \
  X(int, FreeSource, (void* source))             /* unpin */                           \
  X(void*, CreateListener, (void* parent))       /* hears from parent's origin */

/* The engine's Lua state, for publishing objects to scripts. These are the
   engine's own functions, not the Lua library's: a state handle is the value
   GetLuaState returned. */
#define ENGINE_EXPORTS_SCRIPT(X)                                                        \
  X(void*, GetLuaState, (void))                  /* 0 until the state exists */        \
  X(int, lua_gettop, (void* state))              /* values on the stack */             \
  X(int, lua_pushobject, (void* state, void* object)) /* 0 pushes nil */               \
  X(int, lua_pop, (void* state, int count))      /* removes count values */            \
  X(int, lua_setglobal, (void* state, const char* name)) /* pops into a global */

/* Worlds. Exactly one world is current; new entities join it. The setters
   act on the current world and need one. */
#define ENGINE_EXPORTS_WORLD(X)                                                         \
  X(void*, CreateWorld, (void))                  /* new current world, pinned; 0 without physics or audio library */ \
  X(int, SetWorld, (void* world))                /* make current */                    \
  X(void*, CurrentWorld, (void))                 /* 0 when none */                     \
  X(int, FreeWorld, (void* world))               /* free its entities and groups; unpin */ \
  X(int, ClearWorld, (void))                     /* free the current world's entities and groups */ \
  X(int, SetWorldSize, (const float* size))      /* 3 floats; rebuilds the octree */   \
  X(int, SetWorldCullRange, (float nearRange, float mediumRange, float farRange)) /* default 50, 125, 500 */ \
  X(int, SetWorldGravity, (const float* gravity)) /* 3 floats */                       \
  X(int, SceneGraphMode, (int mode))                                                    \
  X(int, SetFluidDensity, (float density))                                              \
  X(int, SetFluidViscosity, (float linear, float angular)) /* angular -1: as linear */ \
  X(int, SetFluidPlane, (const float* plane, float amplitude)) /* nx, ny, nz, d; 0 removes */ \
  X(int, SetPhysicsQuality, (int quality))       /* solver of later updates and worlds */

/* Entities: creation, transforms, hierarchy and user data. Arrays of 3
   floats are vectors; "global" gives them in world space. */
#define ENGINE_EXPORTS_ENTITY(X)                                                        \
  X(void*, CreatePivot, (void* parent))          /* parent 0: a root pivot */          \
  X(int, FreeEntity, (void* entity))             /* frees its children too */          \
  X(int, EntityExists, (void* entity))           /* 0 for 0 or a freed entity */       \
  X(void*, CopyEntity, (void* entity, int recursive)) /* a copy in the current world */ \
  X(int, PositionEntity, (void* entity, const float* position, int global)) /* NaN y, z repeat x, y */ \
  X(int, RotateEntity, (void* entity, const float* rotation, int global)) /* pitch, yaw, roll in degrees */ \
  X(int, ScaleEntity, (void* entity, const float* scale)) /* NaN y, z repeat x, y */  \
  X(int, MoveEntity, (void* entity, const float* move, int flag)) /* along own axes; flag 1 ignores scale */ \
  X(int, TranslateEntity, (void* entity, const float* translation, int global)) /* along parent or world axes */ \
  X(int, TurnEntity, (void* entity, const float* turn, int global)) /* about own (0) or world (1) axes */ \
  X(int, AlignToVector, (void* entity, const float* vector, int axis, float rate, float roll)) /* axis 1 x, 2 y, 3 z */ \
  X(int, PointEntity, (void* entity, void* target, int axis, float rate, float roll)) /* align towards target */ \
  X(int, EntityPosition, (void* entity, float* position, int global)) /* writes 3 floats */ \
  X(int, EntityRotation, (void* entity, float* rotation, int global)) /* writes 3 floats */ \
  X(int, EntityScale, (void* entity, float* scale)) /* writes the local scale */       \
  X(int, EntityQuat, (void* entity, float* quat)) /* writes x, y, z, w (local) */      \
  X(int, Slerp, (const float* q0, const float* q1, float t, float* out)) /* quaternions x, y, z, w */ \
  X(int, SetEntityMatrix, (void* entity, const float* matrix)) /* 16 floats, rows i, j, k, t */ \
  X(int, GetEntityMatrix, (void* entity, float* matrix)) /* writes the global matrix */ \
  X(int, EntityParent, (void* entity, void* parent, int keepGlobal)) /* parent 0 detaches; no cycles */ \
  X(void*, GetParent, (void* entity))            /* 0 for a root entity */             \
  X(int, CountChildren, (void* entity))                                                 \
  X(void*, GetChild, (void* entity, int index))  /* 1-based */                         \
  X(void*, FindChild, (void* entity, const char* name)) /* by "name" key, depth first */ \
  X(float, EntityDistance, (void* a, void* b))   /* between global positions */        \
  X(int, GetEntityAABB, (void* entity, float* box)) /* writes x0, y0, z0, x1, y1, z1 */ \
  X(int, SetEntityUserData, (void* entity, void* data)) /* the host's pointer; 0 clears */ \
  X(void*, GetEntityUserData, (void* entity))    /* 0 when none */

/* Entity keys, targets, messages and host callbacks. Keys are matched without
   regard to case (Windows-1252); callbacks are plain C functions taking the
   entity first. */
#define ENGINE_EXPORTS_ENTITY_LINKS(X)                                                  \
  X(int, SetEntityKey, (void* entity, const char* key, const char* value)) /* "" removes the key */ \
  X(const char*, GetEntityKey, (void* entity, const char* key, const char* defaultValue)) /* default when missing */ \
  X(int, CopyEntityKeys, (void* source, void* destination)) /* destination keeps its "class" */ \
  X(int, SetEntityTarget, (void* entity, void* target, int index)) /* index 0 to 15; target 0 clears */ \
  X(void*, GetEntityTarget, (void* entity, int index)) /* 0 when none */              \
  X(int, SendEntityMessage, (void* entity, const char* message, void* extra, int delay)) /* delay in ms; 0 now */ \
  X(int, SetEntityCallback, (void* entity, void* function, int id)) /* 1 free, 2 matrix, 3 collision, 8 update, 9 message, 10 physics, 11 draw, 12 draw each */

/* Entity appearance, visibility and sound. Colours are 4 floats r, g, b, a;
   "recursive" repeats a setting on every descendant. */
#define ENGINE_EXPORTS_ENTITY_LOOK(X)                                                   \
  X(int, EntityColor, (void* entity, const float* color, int recursive))               \
  X(int, GetEntityColor, (void* entity, float* color)) /* writes 4 floats */           \
  X(int, EntityOrder, (void* entity, int order, int recursive)) /* draw order */       \
  X(int, PaintEntity, (void* entity, void* material, int recursive)) /* 0 removes */  \
  X(void*, GetEntityMaterial, (void* entity))    /* the painted material, or 0 */      \
  X(int, EntityType, (void* entity, int type, int recursive)) /* collision type */     \
  X(int, GetEntityType, (void* entity))                                                 \
  X(int, EntityOcclusionMode, (void* entity, int mode, int recursive)) /* 1 occlusion queries on */ \
  X(int, EntityShadowMode, (void* entity, int mode, int recursive)) /* 0 casts no shadow */ \
  X(int, EntityShadowRange, (void* entity, float range, int recursive)) /* 0 no limit */ \
  X(int, EntityViewRange, (void* entity, int viewRangeClass, int recursive)) /* 0 near, 1 medium, 2 far, 3 camera range */ \
  X(int, HideEntity, (void* entity))             /* hides its children with it */     \
  X(int, ShowEntity, (void* entity))             /* children hidden themselves stay hidden */ \
  X(int, EntityHidden, (void* entity))           /* 1 when it or an ancestor is hidden */ \
  X(int, EmitSound, (void* entity, void* sound, float range, float volume, int loop)) /* plays at the entity and follows it */

/* Space transforms between entities; 0 is world space. Arrays are written
   back in place. */
#define ENGINE_EXPORTS_TFORM(X)                                                         \
  X(int, TFormPoint, (float* point, void* source, void* destination))   /* 3 floats */ \
  X(int, TFormVector, (float* vector, void* source, void* destination)) /* 3 floats, no translation */ \
  X(int, TFormNormal, (float* normal, void* source, void* destination)) /* 3 floats, normalised */ \
  X(int, TFormQuat, (float* quat, void* source, void* destination))     /* x, y, z, w */ \
  X(int, TFormPlane, (float* plane, void* source, void* destination))   /* nx, ny, nz, d */

/* Textures. Loaded and created textures are pinned; FreeTexture unpins. */
#define ENGINE_EXPORTS_TEXTURE(X)                                                       \
  X(void*, LoadTexture, (const char* path))      /* "dds", "raw", "r16", "r32"; shared by path */ \
  X(void*, CreateTexture, (int width, int height, int format)) /* format 1 to 11; 0 when too large */ \
  X(int, ClampTexture, (void* texture, int s, int t, int r)) /* non-zero clamps an axis */ \
  X(int, SetTextureQuality, (int quality))       /* 1 full; n drops n - 1 DDS levels */ \
  X(int, TFilter, (int mode))                    /* trilinear mipmapping when non-zero */ \
  X(int, AFilter, (float level))                 /* anisotropy, 1 to MaxAFilter */      \
  X(int, MaxAFilter, (void))                     /* 1 without anisotropic filtering */ \
  X(int, TextureWidth, (void* texture))                                                 \
  X(int, TextureHeight, (void* texture))                                                \
  X(int, TextureFilter, (void* texture, int mode)) /* 1 mipmapped, 2 linear, 3 nearest */ \
  X(const char*, TextureName, (void* texture))   /* resolved path; "" when created */  \
  X(int, BindTexture, (void* texture, int unit)) /* texture 0 unbinds the unit */      \
  X(int, MaxTextureUnits, (void))                /* at most 32 */

/* Shaders. Counts are numbers of elements (vectors, matrices). LoadShader
   pins its result; FreeShader unpins. */
#define ENGINE_EXPORTS_SHADER(X)                                                        \
  X(void*, LoadShader, (const char* vertex, const char* fragment, const char* defines)) /* GLSL 1.20; shared; "" for no file */ \
  X(int, SetShader, (void* shader))              /* program in use; 0 for none */      \
  X(int, SetShaderInt, (void* shader, const char* name, int value))                     \
  X(int, SetShaderFloat, (void* shader, const char* name, float value))                 \
  X(int, SetShaderIntArray, (void* shader, const char* name, const int* values, int count)) \
  X(int, SetShaderFloatArray, (void* shader, const char* name, const float* values, int count)) \
  X(int, SetShaderVec2, (void* shader, const char* name, const float* values, int count)) \
  X(int, SetShaderVec3, (void* shader, const char* name, const float* values, int count)) \
  X(int, SetShaderVec4, (void* shader, const char* name, const float* values, int count)) \
  X(int, SetShaderMat3, (void* shader, const char* name, const float* values, int count)) /* column-major */ \
  X(int, SetShaderMat4, (void* shader, const char* name, const float* values, int count)) /* column-major */

/* Materials. Created and loaded materials are pinned; FreeMaterial unpins.
   Texture slots are 0 to 31. */
#define ENGINE_EXPORTS_MATERIAL(X)                                                      \
  X(void*, CreateMaterial, (void))               /* default state, unnamed */           \
  X(int, SetMaterialCallback, (void* material, void* callback, int id)) /* 1 enable, 2 draw, 3 disable */ \
  X(int, SetMaterialColor, (void* material, const float* color)) /* r, g, b, a */       \
  X(void*, LoadMaterial, (const char* path))     /* "mat" file; shared by path */       \
  X(const char*, MaterialName, (void* material)) /* resolved path; "" when created */   \
  X(int, SetMaterialTexture, (void* material, void* texture, int slot)) /* texture 0 empties; keeps the tag */ \
  X(void*, GetMaterialTexture, (void* material, int slot))                              \
  X(int, SetMaterialKey, (void* material, const char* key, const char* value))          \
  X(const char*, GetMaterialKey, (void* material, const char* key)) /* "" when missing */ \
  X(int, SetMaterialShader, (void* material, void* shader, int which)) /* 0 normal, else shadow */ \
  X(void*, GetMaterialShader, (void* material, int which))

/* Groups: nestable sets of one world's entities, each world with one root
   group. The visitors of the two walks are called with (entity, extra) and
   may free entities; freed ones are skipped. */
#define ENGINE_EXPORTS_GROUP(X)                                                         \
  X(void*, CreateGroup, (void* parent))          /* parent 0: under the current world's root */ \
  X(int, SetEntityGroup, (void* entity, void* group)) /* the entity alone, not its children */ \
  X(void*, GetEntityGroup, (void* entity))       /* 0 when none */                     \
  X(int, SetGroupParent, (void* group, void* parent)) /* parent must not be 0 or below group */ \
  X(void*, GetGroupParent, (void* group))        /* 0 for a root */                    \
  X(int, HideGroup, (void* group))                                                      \
  X(int, ShowGroup, (void* group))                                                      \
  X(int, GroupHidden, (void* group))             /* 1 when it or a group above is hidden */ \
  X(int, ForEachEntityInAABBDo, (const float* box, int (*visitor)(void* entity, void* extra), void* extra, int mask)) /* box x0, y0, z0, x1, y1, z1; members of the kinds in mask, not bodies */ \
  X(int, ForEachEntityDo, (int (*visitor)(void* entity, void* extra), void* extra, int mask)) /* every entity of the current world whose class is in mask (0: all); a 0 result stops */

/* The world update and the collision response table. */
#define ENGINE_EXPORTS_UPDATE(X)                                                        \
  X(int, UpdateWorld, (float speed))             /* collects, then updates the current world; speed 1 is one 1/60 s step */ \
  X(int, Collisions, (int typeA, int typeB, int response)) /* types 1 to 999, either order; 0 none, 1 collide, 2 report only */ \
  X(int, ClearCollisions, (void))                /* every pair back to 0 */

/* Surfaces: vertices and triangles of a mesh's surface. Vertex and triangle
   numbers count from 0; a NaN in a vector repeats the component before it. */
#define ENGINE_EXPORTS_SURFACE(X)                                                       \
  X(int, PaintSurface, (void* surface, void* material)) /* material 0 clears it */     \
  X(void*, GetSurfaceMaterial, (void* surface))  /* 0 when none */                     \
  X(int, CountVertices, (void* surface))                                                \
  X(int, CountTriangles, (void* surface))                                               \
  X(int, AddVertex, (void* surface, const float* position, const float* normal, const float* texcoords)) /* 3, 3 or 0, 2 or 0 floats; the new vertex */ \
  X(int, AddTriangle, (void* surface, int a, int b, int c)) /* the new triangle */     \
  X(int, SetVertexPosition, (void* surface, int vertex, const float* position)) /* 3 floats */ \
  X(int, SetVertexNormal, (void* surface, int vertex, const float* normal)) /* 3 floats */ \
  X(int, SetVertexTexCoords, (void* surface, int vertex, const float* texcoords, int set)) /* 2 floats; set 0 or 1 */ \
  X(int, SetVertexColor, (void* surface, int vertex, const float* color)) /* r, g, b, a from 0 to 1 */ \
  X(int, GetVertexPosition, (void* surface, int vertex, float* position)) /* writes 3 floats */ \
  X(int, GetVertexNormal, (void* surface, int vertex, float* normal)) /* writes 3 floats; 0s without normals */ \
  X(int, GetVertexTexCoords, (void* surface, int vertex, float* texcoords, int set)) /* writes 2 floats */ \
  X(int, GetVertexColor, (void* surface, int vertex, float* color)) /* writes r, g, b, a from 0 to 1 */ \
  X(int, TriangleVertex, (void* surface, int triangle, int corner)) /* corner 0 to 2 */

/* Rigid bodies: velocities and forces (3 floats, world space when global is
 * 1), mass and contact settings. Angular values are in degrees. */
#define ENGINE_EXPORTS_BODY(X)                                                          \
  X(int, SetBodyFriction, (void* body, float staticFriction, float kineticFriction)) /* contact friction */ \
  X(int, SetBodySoftness, (void* body, float softness))   /* contact softness */       \
  X(int, SetBodyBuoyancyMode, (void* body, int mode))     /* 0: no buoyancy */         \
  X(int, SetBodyVelocity, (void* body, const float* velocity, int global)) /* wakes it */ \
  X(int, SetBodyElasticity, (void* body, float elasticity)) /* contact elasticity */   \
  X(int, SetBodyStepMode, (void* body, int mode))         /* 0: controllers ignore it */ \
  X(int, SetBodyOmega, (void* body, const float* omega, int global)) /* degrees/s; wakes it */ \
  X(int, GetBodyVelocity, (void* body, float* velocity, int global)) /* writes 3 floats */ \
  X(int, GetBodyOmega, (void* body, float* omega, int global)) /* degrees/s, 3 floats */ \
  X(int, SetBodyForce, (void* body, const float* force, int global)) /* for the next step */ \
  X(int, SetBodyTorque, (void* body, const float* torque, int global)) /* for the next step */ \
  X(int, AddBodyForce, (void* body, const float* force, int global)) /* adds for the next step */ \
  X(int, AddBodyTorque, (void* body, const float* torque, int global)) /* adds for the next step */ \
  X(int, AddBodyForceAtPoint, (void* body, const float* force, const float* point)) /* world space */ \
  X(int, SetBodyMass, (void* body, float mass))           /* 0: static */              \
  X(int, SetBodyMassCenter, (void* body, const float* center)) /* body space */        \
  X(float, GetBodyMass, (void* body))                     /* the mass last set */      \
  X(int, SweptCollision, (void* body, int mode))          /* 1: against tunnelling */  \
  X(void*, LoadBody, (const char* path, void* parent))    /* shape file; 0 on failure */ \
  X(void*, CreateBodyBox, (float width, float height, float depth, void* parent)) /* static box */ \
  X(void*, CreateBodyCylinder, (float radius, float height, void* parent)) /* upright */ \
  X(void*, CreateBodyCone, (float radius, float height, void* parent)) /* upright */   \
  X(void*, CreateBodySphere, (float radius, void* parent)) /* static sphere */         \
  X(void*, CreateBodyPivot, (void* parent))               /* body that touches nothing */ \
  X(int, SetBodyGravityMode, (void* body, int mode))      /* 0: no gravity */          \
  X(void*, CreateBodyTree, (void* surface, void* parent)) /* on its triangles; 0 when none */ \
  X(void*, CreateBodyHull, (void* surface, void* parent)) /* on its convex hull; 0 when none */ \
  X(int, SetBodyDamping, (void* body, float linear, float angular)) /* damping */      \
  X(void, CalcBodyOmega, (void* body, const float* rotation, float rate, float* omega)) /* to reach Euler angles */ \
  X(void, CalcBodyVelocity, (void* body, const float* position, float rate, float* velocity)) /* to reach a point */

/* Skeletal animation of entity trees: sequence numbers are shared by the
 * whole tree; sequence 0 is the model file's own. */
#define ENGINE_EXPORTS_ANIMATION(X)                                                     \
  X(int, Animate, (void* entity, float frame, float blend, int sequence, int recursive)) /* blend 1 replaces the pose */ \
  X(int, LoadAnimation, (void* entity, const char* path)) /* the new sequence's number, -1 on failure */ \
  X(int, CountAnimations, (void* entity))                 /* sequences, 1 at least */  \
  X(int, AnimationLength, (void* entity, int sequence))   /* frames; 0 for none */     \
  X(int, ClearAnimation, (void* entity))                  /* drops every sequence of the tree */

/* Models: a model file set loaded once and placed as instances; levels of
 * detail are 0-based. */
#define ENGINE_EXPORTS_MODEL(X)                                                         \
  X(void*, LoadModel, (const char* path, void* parent)) /* new instance; 0 on failure */ \
  X(int, SetModelLODDistance, (void* model, float distance, int level)) /* level 0 to 7, all instances */ \
  X(const char*, ModelName, (void* model))                /* the model file's path */  \
  X(int, CountModelLODEntities, (void* model))            /* levels of its file set */ \
  X(void*, GetModelLODEntity, (void* model, int level))   /* the shared level mesh; 0 outside */ \
  X(int, ModelDetail, (int detail))                       /* added to every level choice */ \
  X(int, GetModelDetail, (void))                          /* the global model detail */

/* Joints between a parent and a child body; pivots and pins are 3 floats in
 * world space. Ball, hinge and slider joints need the joint library and are
 * 0 without it. Limits given to a joint of another kind are an error. */
#define ENGINE_EXPORTS_JOINT(X)                                                         \
  X(void*, CreateJointBall, (void* parent, void* child, const float* pivot, const float* pin)) /* cone and twist limits */ \
  X(void*, CreateJointHinge, (void* parent, void* child, const float* pivot, const float* pin)) /* turns about the pin */ \
  X(void*, CreateJointSlider, (void* parent, void* child, const float* pivot, const float* pin)) /* slides along the pin */ \
  X(void*, CreateJointFixed, (void* parent, void* child, const float* pivot)) /* holds the pose; pivot unused */ \
  X(int, SetBallJointLimits, (void* joint, float cone, float twist1, float twist2)) /* cone in degrees, twist as given */ \
  X(int, SetHingeJointLimits, (void* joint, float minimum, float maximum)) /* degrees; 0, 0 frees it */ \
  X(int, SetSliderJointLimits, (void* joint, float minimum, float maximum)) /* distances; max < min frees it */ \
  X(int, SetJointStiffness, (void* joint, float stiffness)) /* rows of the fixed joint, 0 to 1 */ \
  X(int, SetJointCollisionMode, (void* joint, int mode))  /* 1: the two bodies still collide */ \
  X(int, FreeJoint, (void* joint))                        /* destroys the joint */

/* Vehicles: a chassis body whose tires cast for ground each physics step.
 * Tire indices count from 0; an index outside the tires is an error. */
#define ENGINE_EXPORTS_VEHICLE(X)                                                       \
  X(void*, CreateVehicle, (void* chassis))                /* vehicle on a body */      \
  X(int, AddVehicleTire, (void* vehicle, const float* position, float radius, float suspensionLength, float springConstant, float springDamping)) /* new tire's index */ \
  X(int, SetSteerAngle, (void* vehicle, float angle, int tire)) /* degrees about the chassis's y */ \
  X(int, AddTireTorque, (void* vehicle, float value, int tire)) /* sets the drive; tire -1: all */ \
  X(int, GetTireMatrix, (void* vehicle, int tire, float* matrix)) /* writes 16 floats */ \
  X(int, TireIsAirborne, (void* vehicle, int tire))       /* 1 without usable ground */

/* Meshes and the primitive meshes. Vectors are 3 floats; surface indices
 * are 1-based. Copies of a loaded mesh share their surfaces. */
#define ENGINE_EXPORTS_MESH(X)                                                          \
  X(void*, CreateMesh, (void* parent))                    /* an empty mesh */          \
  X(void*, CreatePlane, (void* parent))                   /* 2 x 2, facing +y */       \
  X(void*, CreateCube, (void* parent))                    /* edge 1 */                 \
  X(void*, CreateSphere, (int segments, void* parent))    /* 2 to 90; 0 otherwise */   \
  X(void*, CreateCylinder, (int segments, int capped, void* parent)) /* from 3; cap flag 1 adds caps; 0 when refused */ \
  X(void*, CreateCone, (int segments, int capped, void* parent)) /* 3 to 100; 0 otherwise */ \
  X(void*, CreateDecal, (void* surface, const float* position, float radius, int flags)) /* triangles near the point; 0 for none */ \
  X(int, TranslateMesh, (void* mesh, const float* offset)) /* moves every vertex */    \
  X(int, RotateMesh, (void* mesh, const float* rotation)) /* degrees */                \
  X(int, ScaleMesh, (void* mesh, const float* scale))     /* per axis */               \
  X(int, AddMesh, (void* source, void* destination))      /* into the source material's surface */ \
  X(int, FlipMesh, (void* mesh))                          /* reverses every winding */ \
  X(void*, CreateSurface, (void* mesh, void* material))   /* material may be 0 */      \
  X(int, CountSurfaces, (void* mesh))                     /* surfaces of the mesh */   \
  X(void*, GetSurface, (void* mesh, int index))           /* 1 to CountSurfaces */     \
  X(void*, FindSurface, (void* mesh, void* material))     /* 0 when none */            \
  X(int, UpdateMesh, (void* mesh))                        /* boxes, collision, upload */ \
  X(const char*, MeshName, (void* mesh))                  /* the loaded file; 0 for none */

/* Mesh loading: a file is read once and shared; each load is a copy of it. */
#define ENGINE_EXPORTS_MESH_LOADING(X)                                                  \
  X(void*, LoadMesh, (const char* path, void* parent))  /* "gmf", or "fbx" and "dae" through the converters; 0 on failure */

/* Picking: the nearest mesh or terrain that a segment meets in the current
 * world. Collision type 0 tests everything; any other type only what
 * responds to it. The radius changes no result. A filter (0 for none) is
 * called with each mesh and terrain the segment reaches; 0 leaves that one
 * out (its children are still tested). A filter must not pick.
 * On a hit the record below is filled and 1 returned; on a miss it is left
 * as it was and 0 returned; a null record only reports the hit.
 * Record layout on 64-bit (48 bytes): entity at 0 and surface at 8 (object
 * pointers, surface 0 for a terrain hit), position x, y, z at 16, 20, 24,
 * normal x, y, z at 28, 32, 36 (world space), triangle (int32, -1 for a
 * terrain hit) at 40, 4 bytes of padding. */
typedef struct EnginePickResult {
  void* entity;
  void* surface;
  float x, y, z;
  float nx, ny, nz;
  int triangle;
} EnginePickResult;
typedef int (*EnginePickFilter)(void* entity);
#define ENGINE_EXPORTS_PICK(X)                                                          \
  X(int, PointVisible, (const float* start, const float* end, float radius, int collisionType, EnginePickFilter filter)) /* 1 when nothing lies between */ \
  X(int, EntityVisible, (void* entity1, void* entity2, float radius, int collisionType, EnginePickFilter filter)) /* between their global positions */ \
  X(int, LinePick, (EnginePickResult* result, const float* start, const float* end, float radius, int collisionType, EnginePickFilter filter)) /* 1 on a hit */ \
  X(int, CameraPick, (EnginePickResult* result, void* camera, const float* point, float radius, int collisionType, EnginePickFilter filter)) /* point: x, y in pixels, distance */ \
  X(int, EntityPick, (EnginePickResult* result, void* entity, float range, float radius, int collisionType, EnginePickFilter filter)) /* along the entity's +Z */

/* Character controllers: upright cylinders that walk, stepped by the world
 * update. Angles in degrees; speeds in units per second. */
#define ENGINE_EXPORTS_CONTROLLER(X)                                                    \
  X(void*, CreateController, (float height, float radius, float stepHeight, float maxSlope, float crouchHeight)) /* crouch height 0: half the height */ \
  X(int, UpdateController, (void* controller, float angle, float move, float strafe, float jump, float maxAcceleration, int iterations, int crouch)) /* input for the coming steps */ \
  X(int, ControllerAirborne, (void* controller))          /* 1 while unsupported */    \
  X(int, ControllerCrouched, (void* controller))          /* 1 while crouched */

#define ENGINE_EXPORTS(X)     \
  ENGINE_EXPORTS_PICK(X)      \
  ENGINE_EXPORTS_CONTROLLER(X) \
  ENGINE_EXPORTS_MESH_LOADING(X) \
  ENGINE_EXPORTS_MESH(X)      \
  ENGINE_EXPORTS_JOINT(X)     \
  ENGINE_EXPORTS_VEHICLE(X)   \
  ENGINE_EXPORTS_MODEL(X)     \
  ENGINE_EXPORTS_ANIMATION(X) \
  ENGINE_EXPORTS_BODY(X)      \
  ENGINE_EXPORTS_SURFACE(X)   \
  ENGINE_EXPORTS_GROUP(X)     \
  ENGINE_EXPORTS_UPDATE(X)    \
  ENGINE_EXPORTS_SHADER(X)    \
  ENGINE_EXPORTS_MATERIAL(X)  \
  ENGINE_EXPORTS_TEXTURE(X)   \
  ENGINE_EXPORTS_WORLD(X)     \
  ENGINE_EXPORTS_ENTITY(X)    \
  ENGINE_EXPORTS_ENTITY_LINKS(X) \
  ENGINE_EXPORTS_ENTITY_LOOK(X) \
  ENGINE_EXPORTS_TFORM(X)     \
  ENGINE_EXPORTS_SCRIPT(X)    \
  ENGINE_EXPORTS_AUDIO(X)     \
  ENGINE_EXPORTS_GRAPHICS(X)  \
  ENGINE_EXPORTS_INPUT(X)     \
  ENGINE_EXPORTS_LIBRARY(X)   \
  ENGINE_EXPORTS_LOG(X)       \
  ENGINE_EXPORTS_TIME(X)      \
  ENGINE_EXPORTS_GLOBALS(X)   \
  ENGINE_EXPORTS_PATHS(X)

#define ENGINE_DECLARE_EXPORT(ret, name, params) ENGINE_EXTERN_C ENGINE_API ret name params;
ENGINE_EXPORTS(ENGINE_DECLARE_EXPORT)
#undef ENGINE_DECLARE_EXPORT

#endif /* THORNBEAM_ENGINE_H */
