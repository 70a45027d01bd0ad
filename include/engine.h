/*
 * Thornbeam Engine 2.5: the host's contract.
 *
 * Every function that libengine.so exports is listed once below, in
 * ENGINE_EXPORTS(X), as X(result, name, (parameters)), one family of
 * functions to a macro. The engine declares and defines its exports from this
 * list, and tools/exportlist writes the library's export map from it. A host
 * expands the same list into function pointers and binds them by name:
 * tools/demohost/host_binding.h does so for the demo host and the host tests.
 *
 * The numbers that callers pass or receive as codes (formats, ids, flags,
 * classes) have ENGINE_ constants, defined just before the family that uses
 * them.
 *
 * Families, in the order of this file:
 *   LIBRARY         library shut-down, pinned objects and collection
 *   LOG             the log                                ENGINE_LOG_*
 *   TIME            application time
 *   GLOBALS         named global variables
 *   PATHS           abstract paths and archive passwords
 *   GRAPHICS        the graphics window                    ENGINE_GRAPHICS_*, ENGINE_FLIP_*,
 *                                                          ENGINE_TRIS_*, ENGINE_VENDOR_*
 *   INPUT           application state and input            ENGINE_MOUSE_*
 *   AUDIO           sounds, sources and reverb             ENGINE_SOURCE_*
 *   SCRIPT          the engine's Lua state
 *   WORLD           worlds
 *   ENTITY          entities: transforms, hierarchy        ENGINE_CLASS_*, ENGINE_AXIS_*
 *   ENTITY_LINKS    keys, targets, messages, callbacks     ENGINE_CALLBACK_*
 *   ENTITY_LOOK     appearance, visibility and sound       ENGINE_VIEW_RANGE_*
 *   TFORM           space transforms
 *   TEXTURE         textures                               ENGINE_TEXTURE_*, ENGINE_FILTER_*
 *   SHADER          shader programs
 *   MATERIAL        materials                              ENGINE_MATERIAL_*
 *   GROUP           groups and entity walks
 *   UPDATE          the world update, collision responses  ENGINE_RESPONSE_*
 *   SURFACE         surfaces: vertices and triangles
 *   BODY            rigid bodies
 *   ANIMATION       skeletal animation
 *   MODEL           models and levels of detail
 *   JOINT           joints
 *   VEHICLE         vehicles and tires
 *   MESH            meshes and primitives
 *   MESH_LOADING    mesh files
 *   PICK            picking                                EnginePickResult, EnginePickFilter
 *   CONTROLLER      character controllers
 *   BUFFER          render-target buffers                  ENGINE_BUFFER_*, EngineBufferGetSize,
 *                                                          EngineBufferRestore
 *   CAMERA          cameras                                ENGINE_CAMERA_*
 *   LIGHT           lights and shadows                     ENGINE_LIGHT_*
 *   DRAW            2D drawing and bitmap fonts            ENGINE_BLEND_*
 *   EMITTER         particle emitters                      ENGINE_EMITTER_*
 *   CORONA          coronas (glow sprites)
 *   TERRAIN         height-field terrain
 *   SCENE           scene files
 *   FRAMEWORK       the framework: layers, renderer settings
 *
 * Conventions:
 *  - strings are zero-terminated 8-bit text; a null string argument is "";
 *  - a returned string stays valid until the next export that returns one;
 *  - objects are opaque pointers, 0 for none;
 *  - vectors and matrices are arrays of 3, 4, 6 or 16 floats, read at the
 *    call; results are written into an array the caller supplies;
 *  - a null array where an export needs one is an engine error naming the
 *    argument; an engine error inside an export ends the process with
 *    status -1.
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
#define ENGINE_EXPORTS_LIBRARY(X)                                                                  \
  X(int, EndRender, (void))                      /* orderly shut-down; call once */                \
  X(int, ObjectValid, (void* object))            /* 1 when object is pinned */                     \
  X(int, GCCollect, (void))                      /* reclaim unreferenced objects */                \
  X(int, FreeTexture, (void* texture))           /* unpin; reclaimed when unused */                \
  X(int, FreeShader, (void* shader))             /* unpin */                                       \
  X(int, FreeFont, (void* font))                 /* unpin */                                       \
  X(int, FreeBuffer, (void* buffer))             /* unpin */                                       \
  X(int, FreeMaterial, (void* material))         /* unpin */

/* AppLog flags; with both bits the line reads "Error: Warning: ...". */
#define ENGINE_LOG_WARNING 1 /* prefixes "Warning: " */
#define ENGINE_LOG_ERROR   2 /* prefixes "Error: ", then fails as an engine error */

/* Log. */
#define ENGINE_EXPORTS_LOG(X)                                                                      \
  X(int, AppLogMode, (int mode))                 /* 0 silences console and file */                 \
  X(int, AppLog, (const char* text, int flags))  /* flags ENGINE_LOG_*; 0 plain */                 \
  X(int, Print, (const char* text))              /* one line to console and log */

/* Application time. */
#define ENGINE_EXPORTS_TIME(X)                                                                     \
  X(int, UpdateAppTime, (void))                  /* take a new time sample */                      \
  X(float, AppTime, (void))                      /* ms at the last sample */                       \
  X(float, AppSpeed, (void))                     /* smoothed frame time / 60 Hz */                 \
  X(float, UPS, (void))                          /* updates per second */                          \
  X(int, PauseApp, (void))                       /* stop the clock */                              \
  X(int, ResumeApp, (void))                      /* go on without a jump */

/* Named global variables (shared with scripts). */
#define ENGINE_EXPORTS_GLOBALS(X)                                                                  \
  X(int, SetGlobalNumber, (const char* name, float value))                                         \
  X(float, GetGlobalNumber, (const char* name))                                                    \
  X(int, SetGlobalString, (const char* name, const char* value))                                   \
  X(const char*, GetGlobalString, (const char* name)) /* 0 when empty */                           \
  X(int, SetGlobalObject, (const char* name, void* object))                                        \
  X(void*, GetGlobalObject, (const char* name))

/* Abstract paths and archive passwords. */
#define ENGINE_EXPORTS_PATHS(X)                                                                    \
  X(int, RegisterAbstractPath, (const char* path)) /* scan a folder tree into the table */         \
  X(const char*, AbstractPath, (const char* path)) /* resolve a path; "" when not found */         \
  X(int, SetZipStreamPassword, (const char* archive, const char* password)) /* for its entries */

/* Graphics flags; 0 gives a back buffer alone. */
#define ENGINE_GRAPHICS_BACK_BUFFER    2
#define ENGINE_GRAPHICS_ALPHA_BUFFER   4
#define ENGINE_GRAPHICS_DEPTH_BUFFER   8
#define ENGINE_GRAPHICS_STENCIL_BUFFER 16

/* Flip sync. */
#define ENGINE_FLIP_NOW   0
#define ENGINE_FLIP_VSYNC 1    /* at the vertical blank */
#define ENGINE_FLIP_PACED (-1) /* paced to the hz given to Graphics */

/* TrisRendered modes. */
#define ENGINE_TRIS_VIEW   0
#define ENGINE_TRIS_SHADOW 1

/* GetGraphicsVendor classes. */
#define ENGINE_VENDOR_NVIDIA 1
#define ENGINE_VENDOR_ATI    2
#define ENGINE_VENDOR_OTHER  3

/* Graphics window. */
#define ENGINE_EXPORTS_GRAPHICS(X)                                                                 \
  /* flags ENGINE_GRAPHICS_*; 1 opened, 0 no display */                                            \
  X(int, Graphics, (int width, int height, int depth, int hz, int flags))                          \
  /* flip hooks, then swap; sync ENGINE_FLIP_* */                                                  \
  X(int, Flip, (int sync))                                                                         \
  /* size of the open window */                                                                    \
  X(int, GraphicsWidth, (void))                                                                    \
  X(int, GraphicsHeight, (void))                                                                   \
  /* 0 matches any */                                                                              \
  X(int, GraphicsModeExists, (int width, int height, int depth, int hz))                           \
  /* triangles of ENGINE_TRIS_*; clears */                                                         \
  X(int, TrisRendered, (int mode))                                                                 \
  /* ENGINE_VENDOR_* */                                                                            \
  X(int, GetGraphicsVendor, (void))                                                                \
  /* 4 with "GL_EXT_gpu_shader4", else 3 */                                                        \
  X(int, GetShaderModel, (void))                                                                   \
  /* debug drawings of the cameras, off at start; 0 off, else on */                                \
  X(int, DebugPhysics, (int on))                 /* physics shapes */                              \
  X(int, DebugLights, (int on))                  /* light outlines */                              \
  X(int, DebugSceneGraph, (int on))              /* octree nodes */                                \
  X(int, DebugEntities, (int on))                /* entity boxes */                                \
  /* on at start; a change clears the current world's occlusion queries */                         \
  X(int, OcclusionCulling, (int on))                                                               \
  X(int, Wireframe, (int on))                    /* mesh drawing in lines */

/* Mouse buttons. */
#define ENGINE_MOUSE_LEFT   1
#define ENGINE_MOUSE_RIGHT  2
#define ENGINE_MOUSE_MIDDLE 3

/* Application and input; each query handles waiting window events first. */
#define ENGINE_EXPORTS_INPUT(X)                                                                    \
  X(int, SetAppTitle, (const char* title))       /* caption of the window */                       \
  X(int, AppTerminate, (void))                   /* 1 once per close request */                    \
  X(int, AppSuspended, (void))                   /* 1 while the window is inactive */              \
  X(int, MakeFPSGame, (void))                    /* opens a web page in the browser */             \
  X(int, GetChar, (void))                        /* next typed character, 0 none */                \
  X(int, FlushKeys, (void))                      /* clear keys and typed characters */             \
  X(int, KeyDown, (int key))                     /* virtual-key code 0 to 255 */                   \
  X(int, KeyHit, (int key))                      /* presses since the last KeyHit */               \
  X(int, MouseX, (void))                         /* pointer in window pixels */                    \
  X(int, MouseY, (void))                                                                           \
  X(int, MouseZ, (void))                         /* sum of wheel steps */                          \
  X(int, MouseDown, (int button))                /* ENGINE_MOUSE_* */                              \
  X(int, MouseHit, (int button))                 /* presses since the last MouseHit */             \
  X(int, FlushMouse, (void))                     /* clear buttons and the wheel */                 \
  X(int, ShowMouse, (void))                                                                        \
  X(int, HideMouse, (void))                                                                        \
  X(int, MoveMouse, (int x, int y))              /* pointer to window pixel (x, y) */

/* CreateSource flags. */
#define ENGINE_SOURCE_LOOP 1

/* GetSourceState answers. */
#define ENGINE_SOURCE_STOPPED 0
#define ENGINE_SOURCE_PLAYING 1
#define ENGINE_SOURCE_PAUSED  2

/* Sounds, sources and reverb. Audio fails soft: with no device every call
   does nothing and a source reports 0; a null sound or source is ignored. */
#define ENGINE_EXPORTS_AUDIO(X)                                                                    \
  X(void*, LoadSound, (const char* path))        /* WAV or Ogg, once per path; pinned */           \
  X(int, PlaySound, (void* sound))               /* plays once, then reclaimed */                  \
  X(int, EAXSupported, (void))                   /* 1 when the device has EFX */                   \
  X(int, EAXEffect, (int effect, float gain))    /* 1..26 preset, 0 off; gain 0..1 */              \
  X(int, FreeSound, (void* sound))               /* unpin */                                       \
  X(void*, CreateSource, (void* sound, int flags)) /* flags ENGINE_SOURCE_LOOP; pinned */          \
  X(int, ActiveSources, (void* sound))           /* of a sound; 0: all sources */                  \
  X(int, PlaySource, (void* source))             /* from the beginning */                          \
  X(int, PauseSource, (void* source))                                                              \
  X(int, ResumeSource, (void* source))           /* unless playing */                              \
  X(int, StopSource, (void* source))                                                               \
  X(int, GetSourceState, (void* source))         /* ENGINE_SOURCE_STOPPED, _PLAYING or _PAUSED */  \
  X(int, SetSourceRange, (void* source, float range)) /* silent from this distance */              \
  X(int, SetSourcePitch, (void* source, float pitch))                                              \
  X(int, SetSourceVolume, (void* source, float volume))                                            \
  X(int, SetSourcePosition, (void* source, const float* position)) /* 0 follows listener */        \
  X(int, FreeSource, (void* source))             /* unpin */                                       \
  X(void*, CreateListener, (void* parent))       /* hears from parent's origin */

/* The engine's Lua state, for publishing objects to scripts. These are the
   engine's own functions, not the Lua library's: a state handle is the value
   GetLuaState returned. */
#define ENGINE_EXPORTS_SCRIPT(X)                                                                   \
  X(void*, GetLuaState, (void))                  /* 0 until the state exists */                    \
  X(int, lua_gettop, (void* state))              /* values on the stack */                         \
  X(int, lua_pushobject, (void* state, void* object)) /* 0 pushes nil */                           \
  X(int, lua_pop, (void* state, int count))      /* removes count values */                        \
  X(int, lua_setglobal, (void* state, const char* name)) /* pops into a global */

/* Worlds. Exactly one world is current; new entities join it. The setters
   act on the current world and need one. */
#define ENGINE_EXPORTS_WORLD(X)                                                                    \
  /* new current world, pinned; 0 without physics or audio library */                              \
  X(void*, CreateWorld, (void))                                                                    \
  /* make current */                                                                               \
  X(int, SetWorld, (void* world))                                                                  \
  /* 0 when none */                                                                                \
  X(void*, CurrentWorld, (void))                                                                   \
  /* free its entities and groups; unpin */                                                        \
  X(int, FreeWorld, (void* world))                                                                 \
  /* free the current world's entities and groups */                                               \
  X(int, ClearWorld, (void))                                                                       \
  /* 3 floats; rebuilds the octree */                                                              \
  X(int, SetWorldSize, (const float* size))                                                        \
  /* default 50, 125, 500 */                                                                       \
  X(int, SetWorldCullRange, (float nearRange, float mediumRange, float farRange))                  \
  /* 3 floats */                                                                                   \
  X(int, SetWorldGravity, (const float* gravity))                                                  \
  X(int, SceneGraphMode, (int mode))                                                               \
  X(int, SetFluidDensity, (float density))                                                         \
  /* angular -1: as linear */                                                                      \
  X(int, SetFluidViscosity, (float linear, float angular))                                         \
  /* nx, ny, nz, d; 0 removes */                                                                   \
  X(int, SetFluidPlane, (const float* plane, float amplitude))                                     \
  /* solver of later updates and worlds */                                                         \
  X(int, SetPhysicsQuality, (int quality))                                                         \
  /* draw the current world through its cameras; mode 0: everything */                             \
  X(int, RenderWorld, (int mode))

/* Entity class ids, one bit per kind: the masks of ForEachEntityDo and
   ForEachEntityInAABBDo. */
#define ENGINE_CLASS_MESH              0x1
#define ENGINE_CLASS_EMITTER           0x2
#define ENGINE_CLASS_MODEL             0x4
#define ENGINE_CLASS_BODY              0x8
#define ENGINE_CLASS_TERRAIN           0x10
#define ENGINE_CLASS_BONE              0x40
#define ENGINE_CLASS_CAMERA            0x80
#define ENGINE_CLASS_CORONA            0x100
#define ENGINE_CLASS_SPOT_LIGHT        0x200
#define ENGINE_CLASS_LISTENER          0x400
#define ENGINE_CLASS_PIVOT             0x800
#define ENGINE_CLASS_POINT_LIGHT       0x2000
#define ENGINE_CLASS_DIRECTIONAL_LIGHT 0x4000
#define ENGINE_CLASS_CONTROLLER        0x10000

/* Axes of AlignToVector and PointEntity. */
#define ENGINE_AXIS_X 1
#define ENGINE_AXIS_Y 2
#define ENGINE_AXIS_Z 3

/* Entities: creation, transforms, hierarchy and user data. Arrays of 3
   floats are vectors; "global" gives them in world space. */
#define ENGINE_EXPORTS_ENTITY(X)                                                                   \
  /* parent 0: a root pivot */                                                                     \
  X(void*, CreatePivot, (void* parent))                                                            \
  /* frees its children too */                                                                     \
  X(int, FreeEntity, (void* entity))                                                               \
  /* 0 for 0 or a freed entity */                                                                  \
  X(int, EntityExists, (void* entity))                                                             \
  /* a copy in the current world */                                                                \
  X(void*, CopyEntity, (void* entity, int recursive))                                              \
  /* NaN y, z repeat x, y */                                                                       \
  X(int, PositionEntity, (void* entity, const float* position, int global))                        \
  /* pitch, yaw, roll in degrees */                                                                \
  X(int, RotateEntity, (void* entity, const float* rotation, int global))                          \
  /* NaN y, z repeat x, y */                                                                       \
  X(int, ScaleEntity, (void* entity, const float* scale))                                          \
  /* along own axes; flag 1 ignores scale */                                                       \
  X(int, MoveEntity, (void* entity, const float* move, int flag))                                  \
  /* along parent or world axes */                                                                 \
  X(int, TranslateEntity, (void* entity, const float* translation, int global))                    \
  /* about own (0) or world (1) axes */                                                            \
  X(int, TurnEntity, (void* entity, const float* turn, int global))                                \
  /* axis ENGINE_AXIS_* */                                                                         \
  X(int, AlignToVector, (void* entity, const float* vector, int axis, float rate, float roll))     \
  /* aligns the axis towards target */                                                             \
  X(int, PointEntity, (void* entity, void* target, int axis, float rate, float roll))              \
  /* writes 3 floats */                                                                            \
  X(int, EntityPosition, (void* entity, float* position, int global))                              \
  /* writes 3 floats */                                                                            \
  X(int, EntityRotation, (void* entity, float* rotation, int global))                              \
  /* writes the local scale */                                                                     \
  X(int, EntityScale, (void* entity, float* scale))                                                \
  /* writes x, y, z, w (local) */                                                                  \
  X(int, EntityQuat, (void* entity, float* quat))                                                  \
  /* quaternions x, y, z, w */                                                                     \
  X(int, Slerp, (const float* q0, const float* q1, float t, float* out))                           \
  /* 16 floats, rows i, j, k, t */                                                                 \
  X(int, SetEntityMatrix, (void* entity, const float* matrix))                                     \
  /* writes the global matrix */                                                                   \
  X(int, GetEntityMatrix, (void* entity, float* matrix))                                           \
  /* parent 0 detaches; no cycles */                                                               \
  X(int, EntityParent, (void* entity, void* parent, int keepGlobal))                               \
  /* 0 for a root entity */                                                                        \
  X(void*, GetParent, (void* entity))                                                              \
  X(int, CountChildren, (void* entity))                                                            \
  /* 1-based */                                                                                    \
  X(void*, GetChild, (void* entity, int index))                                                    \
  /* by "name" key, depth first */                                                                 \
  X(void*, FindChild, (void* entity, const char* name))                                            \
  /* between global positions */                                                                   \
  X(float, EntityDistance, (void* a, void* b))                                                     \
  /* writes x0, y0, z0, x1, y1, z1 */                                                              \
  X(int, GetEntityAABB, (void* entity, float* box))                                                \
  /* the host's pointer; 0 clears */                                                               \
  X(int, SetEntityUserData, (void* entity, void* data))                                            \
  /* 0 when none */                                                                                \
  X(void*, GetEntityUserData, (void* entity))

/* SetEntityCallback ids. */
#define ENGINE_CALLBACK_FREE             1
#define ENGINE_CALLBACK_UPDATE_MATRIX    2   /* the matrix changed */
#define ENGINE_CALLBACK_COLLISION        3
#define ENGINE_CALLBACK_UPDATE           8
#define ENGINE_CALLBACK_MESSAGE_RECEIVE  9
#define ENGINE_CALLBACK_UPDATE_PHYSICS   10
#define ENGINE_CALLBACK_DRAW             11
#define ENGINE_CALLBACK_DRAW_EACH        12
#define ENGINE_CALLBACK_COLLISION_FILTER 101 /* bodies only */
#define ENGINE_CALLBACK_INTENSITY        101 /* lights only */

/* Entity keys, targets, messages and host callbacks. Keys are matched without
   regard to case (Windows-1252); callbacks are plain C functions taking the
   entity first. */
#define ENGINE_EXPORTS_ENTITY_LINKS(X)                                                             \
  /* "" removes the key */                                                                         \
  X(int, SetEntityKey, (void* entity, const char* key, const char* value))                         \
  /* default when missing */                                                                       \
  X(const char*, GetEntityKey, (void* entity, const char* key, const char* defaultValue))          \
  /* destination keeps its "class" */                                                              \
  X(int, CopyEntityKeys, (void* source, void* destination))                                        \
  /* index 0 to 15; target 0 clears */                                                             \
  X(int, SetEntityTarget, (void* entity, void* target, int index))                                 \
  /* 0 when none */                                                                                \
  X(void*, GetEntityTarget, (void* entity, int index))                                             \
  /* delay in ms; 0 now */                                                                         \
  X(int, SendEntityMessage, (void* entity, const char* message, void* extra, int delay))           \
  /* id ENGINE_CALLBACK_* */                                                                       \
  X(int, SetEntityCallback, (void* entity, void* function, int id))

/* View-range classes of EntityViewRange: the current world's near, medium
   and far cull ranges (SetWorldCullRange), then the camera's own far range. */
#define ENGINE_VIEW_RANGE_NEAR   0
#define ENGINE_VIEW_RANGE_MEDIUM 1
#define ENGINE_VIEW_RANGE_FAR    2
#define ENGINE_VIEW_RANGE_MAX    3

/* Entity appearance, visibility and sound. Colours are 4 floats r, g, b, a;
   "recursive" repeats a setting on every descendant. */
#define ENGINE_EXPORTS_ENTITY_LOOK(X)                                                              \
  X(int, EntityColor, (void* entity, const float* color, int recursive))                           \
  /* writes 4 floats */                                                                            \
  X(int, GetEntityColor, (void* entity, float* color))                                             \
  /* draw order */                                                                                 \
  X(int, EntityOrder, (void* entity, int order, int recursive))                                    \
  /* 0 removes */                                                                                  \
  X(int, PaintEntity, (void* entity, void* material, int recursive))                               \
  /* the painted material, or 0 */                                                                 \
  X(void*, GetEntityMaterial, (void* entity))                                                      \
  /* collision type */                                                                             \
  X(int, EntityType, (void* entity, int type, int recursive))                                      \
  X(int, GetEntityType, (void* entity))                                                            \
  /* 1 occlusion queries on */                                                                     \
  X(int, EntityOcclusionMode, (void* entity, int mode, int recursive))                             \
  /* 0 casts no shadow */                                                                          \
  X(int, EntityShadowMode, (void* entity, int mode, int recursive))                                \
  /* 0 no limit */                                                                                 \
  X(int, EntityShadowRange, (void* entity, float range, int recursive))                            \
  /* ENGINE_VIEW_RANGE_* */                                                                        \
  X(int, EntityViewRange, (void* entity, int viewRangeClass, int recursive))                       \
  /* hides its children with it */                                                                 \
  X(int, HideEntity, (void* entity))                                                               \
  /* children hidden themselves stay hidden */                                                     \
  X(int, ShowEntity, (void* entity))                                                               \
  /* 1 when it or an ancestor is hidden */                                                         \
  X(int, EntityHidden, (void* entity))                                                             \
  /* plays at the entity and follows it */                                                         \
  X(int, EmitSound, (void* entity, void* sound, float range, float volume, int loop))

/* Space transforms between entities; 0 is world space. Arrays are written
   back in place. */
#define ENGINE_EXPORTS_TFORM(X)                                                                    \
  /* 3 floats */                                                                                   \
  X(int, TFormPoint, (float* point, void* source, void* destination))                              \
  /* 3 floats, no translation */                                                                   \
  X(int, TFormVector, (float* vector, void* source, void* destination))                            \
  /* 3 floats, normalised */                                                                       \
  X(int, TFormNormal, (float* normal, void* source, void* destination))                            \
  /* x, y, z, w */                                                                                 \
  X(int, TFormQuat, (float* quat, void* source, void* destination))                                \
  /* nx, ny, nz, d */                                                                              \
  X(int, TFormPlane, (float* plane, void* source, void* destination))

/* CreateTexture formats, named by their OpenGL internal format. The two
   one-channel float formats depend on the card: LUMINANCE_FLOAT is 16-bit on
   NVIDIA cards of shader model 4 and 32-bit on other vendors' cards, and on
   NVIDIA cards of shader model 3 both are RGBA32F. */
#define ENGINE_TEXTURE_LUMINANCE8      1
#define ENGINE_TEXTURE_ALPHA8          2
#define ENGINE_TEXTURE_RGB8            3
#define ENGINE_TEXTURE_RGBA8           4
#define ENGINE_TEXTURE_DEPTH24         5
#define ENGINE_TEXTURE_RGBA16F         6
#define ENGINE_TEXTURE_LUMINANCE_FLOAT 7
#define ENGINE_TEXTURE_RGBA32F         8
#define ENGINE_TEXTURE_R11G11B10F      9  /* CreateTexture gives 0 without packed floats */
#define ENGINE_TEXTURE_DEPTH32         10
#define ENGINE_TEXTURE_LUMINANCE32F    11

/* TextureFilter modes. */
#define ENGINE_FILTER_MIPMAPPED 1 /* trilinear when TFilter is on */
#define ENGINE_FILTER_LINEAR    2
#define ENGINE_FILTER_NEAREST   3

/* Textures. Loaded and created textures are pinned; FreeTexture unpins. */
#define ENGINE_EXPORTS_TEXTURE(X)                                                                  \
  /* "dds", "raw", "r16", "r32"; shared by path */                                                 \
  X(void*, LoadTexture, (const char* path))                                                        \
  /* format ENGINE_TEXTURE_*; 0 when too large */                                                  \
  X(void*, CreateTexture, (int width, int height, int format))                                     \
  /* non-zero clamps an axis */                                                                    \
  X(int, ClampTexture, (void* texture, int s, int t, int r))                                       \
  /* 1 full; n drops n - 1 DDS levels */                                                           \
  X(int, SetTextureQuality, (int quality))                                                         \
  /* trilinear mipmapping when non-zero */                                                         \
  X(int, TFilter, (int mode))                                                                      \
  /* anisotropy, 1 to MaxAFilter */                                                                \
  X(int, AFilter, (float level))                                                                   \
  /* 1 without anisotropic filtering */                                                            \
  X(int, MaxAFilter, (void))                                                                       \
  X(int, TextureWidth, (void* texture))                                                            \
  X(int, TextureHeight, (void* texture))                                                           \
  /* ENGINE_FILTER_* */                                                                            \
  X(int, TextureFilter, (void* texture, int mode))                                                 \
  /* resolved path; "" when created */                                                             \
  X(const char*, TextureName, (void* texture))                                                     \
  /* texture 0 unbinds the unit */                                                                 \
  X(int, BindTexture, (void* texture, int unit))                                                   \
  /* at most 32 */                                                                                 \
  X(int, MaxTextureUnits, (void))

/* Shaders. Counts are numbers of elements (vectors, matrices). LoadShader
   pins its result; FreeShader unpins. */
#define ENGINE_EXPORTS_SHADER(X)                                                                   \
  /* GLSL 1.20; shared; "" for no file */                                                          \
  X(void*, LoadShader, (const char* vertex, const char* fragment, const char* defines))            \
  /* program in use; 0 for none */                                                                 \
  X(int, SetShader, (void* shader))                                                                \
  X(int, SetShaderInt, (void* shader, const char* name, int value))                                \
  X(int, SetShaderFloat, (void* shader, const char* name, float value))                            \
  X(int, SetShaderIntArray, (void* shader, const char* name, const int* values, int count))        \
  X(int, SetShaderFloatArray, (void* shader, const char* name, const float* values, int count))    \
  X(int, SetShaderVec2, (void* shader, const char* name, const float* values, int count))          \
  X(int, SetShaderVec3, (void* shader, const char* name, const float* values, int count))          \
  X(int, SetShaderVec4, (void* shader, const char* name, const float* values, int count))          \
  /* column-major */                                                                               \
  X(int, SetShaderMat3, (void* shader, const char* name, const float* values, int count))          \
  /* column-major */                                                                               \
  X(int, SetShaderMat4, (void* shader, const char* name, const float* values, int count))

/* SetMaterialCallback ids. */
#define ENGINE_MATERIAL_CALLBACK_ENABLE  1
#define ENGINE_MATERIAL_CALLBACK_DRAW    2
#define ENGINE_MATERIAL_CALLBACK_DISABLE 3

/* The programs of SetMaterialShader and GetMaterialShader: any value other
   than ENGINE_MATERIAL_SHADER_NORMAL is the shadow program. */
#define ENGINE_MATERIAL_SHADER_NORMAL 0
#define ENGINE_MATERIAL_SHADER_SHADOW 1

/* Materials. Created and loaded materials are pinned; FreeMaterial unpins.
   Texture slots are 0 to 31. */
#define ENGINE_EXPORTS_MATERIAL(X)                                                                 \
  /* default state, unnamed */                                                                     \
  X(void*, CreateMaterial, (void))                                                                 \
  /* id ENGINE_MATERIAL_CALLBACK_* */                                                              \
  X(int, SetMaterialCallback, (void* material, void* callback, int id))                            \
  /* r, g, b, a */                                                                                 \
  X(int, SetMaterialColor, (void* material, const float* color))                                   \
  /* "mat" file; shared by path */                                                                 \
  X(void*, LoadMaterial, (const char* path))                                                       \
  /* resolved path; "" when created */                                                             \
  X(const char*, MaterialName, (void* material))                                                   \
  /* texture 0 empties; keeps the tag */                                                           \
  X(int, SetMaterialTexture, (void* material, void* texture, int slot))                            \
  X(void*, GetMaterialTexture, (void* material, int slot))                                         \
  X(int, SetMaterialKey, (void* material, const char* key, const char* value))                     \
  /* "" when missing */                                                                            \
  X(const char*, GetMaterialKey, (void* material, const char* key))                                \
  /* which ENGINE_MATERIAL_SHADER_* */                                                             \
  X(int, SetMaterialShader, (void* material, void* shader, int which))                             \
  X(void*, GetMaterialShader, (void* material, int which))

/* Groups: nestable sets of one world's entities, each world with one root
   group. The visitors of the two walks are called with (entity, extra) and
   may free entities; freed ones are skipped. */
#define ENGINE_EXPORTS_GROUP(X)                                                                    \
  /* parent 0: under the current world's root */                                                   \
  X(void*, CreateGroup, (void* parent))                                                            \
  /* the entity alone, not its children */                                                         \
  X(int, SetEntityGroup, (void* entity, void* group))                                              \
  /* 0 when none */                                                                                \
  X(void*, GetEntityGroup, (void* entity))                                                         \
  /* parent must not be 0 or below group */                                                        \
  X(int, SetGroupParent, (void* group, void* parent))                                              \
  /* 0 for a root */                                                                               \
  X(void*, GetGroupParent, (void* group))                                                          \
  X(int, HideGroup, (void* group))                                                                 \
  X(int, ShowGroup, (void* group))                                                                 \
  /* 1 when it or a group above is hidden */                                                       \
  X(int, GroupHidden, (void* group))                                                               \
  /* box x0, y0, z0, x1, y1, z1; members of the ENGINE_CLASS_* kinds in mask, not bodies */        \
  X(int, ForEachEntityInAABBDo, (const float* box, int (*visitor)(void* entity, void* extra),      \
                                 void* extra, int mask))                                           \
  /* every entity of the current world whose ENGINE_CLASS_* is in mask (0: all); a 0 result        \
     stops */                                                                                      \
  X(int, ForEachEntityDo, (int (*visitor)(void* entity, void* extra), void* extra, int mask))

/* Collisions responses. */
#define ENGINE_RESPONSE_NONE    0
#define ENGINE_RESPONSE_COLLIDE 1
#define ENGINE_RESPONSE_REPORT  2 /* reported to collision callbacks, not collided */

/* The world update and the collision response table. */
#define ENGINE_EXPORTS_UPDATE(X)                                                                   \
  /* collects, then updates the current world; speed 1 is one 1/60 s step */                       \
  X(int, UpdateWorld, (float speed))                                                               \
  /* types 1 to 999, either order; response ENGINE_RESPONSE_* */                                   \
  X(int, Collisions, (int typeA, int typeB, int response))                                         \
  /* every pair back to 0 */                                                                       \
  X(int, ClearCollisions, (void))

/* Surfaces: vertices and triangles of a mesh's surface. Vertex and triangle
   numbers count from 0; a NaN in a vector repeats the component before it. */
#define ENGINE_EXPORTS_SURFACE(X)                                                                  \
  /* material 0 clears it */                                                                       \
  X(int, PaintSurface, (void* surface, void* material))                                            \
  /* 0 when none */                                                                                \
  X(void*, GetSurfaceMaterial, (void* surface))                                                    \
  X(int, CountVertices, (void* surface))                                                           \
  X(int, CountTriangles, (void* surface))                                                          \
  /* 3, 3 or 0, 2 or 0 floats; the new vertex */                                                   \
  X(int, AddVertex, (void* surface, const float* position, const float* normal,                    \
                     const float* texcoords))                                                      \
  /* the new triangle */                                                                           \
  X(int, AddTriangle, (void* surface, int a, int b, int c))                                        \
  /* 3 floats */                                                                                   \
  X(int, SetVertexPosition, (void* surface, int vertex, const float* position))                    \
  /* 3 floats */                                                                                   \
  X(int, SetVertexNormal, (void* surface, int vertex, const float* normal))                        \
  /* 2 floats; set 0 or 1 */                                                                       \
  X(int, SetVertexTexCoords, (void* surface, int vertex, const float* texcoords, int set))         \
  /* r, g, b, a from 0 to 1 */                                                                     \
  X(int, SetVertexColor, (void* surface, int vertex, const float* color))                          \
  /* writes 3 floats */                                                                            \
  X(int, GetVertexPosition, (void* surface, int vertex, float* position))                          \
  /* writes 3 floats; 0s without normals */                                                        \
  X(int, GetVertexNormal, (void* surface, int vertex, float* normal))                              \
  /* writes 2 floats */                                                                            \
  X(int, GetVertexTexCoords, (void* surface, int vertex, float* texcoords, int set))               \
  /* writes r, g, b, a from 0 to 1 */                                                              \
  X(int, GetVertexColor, (void* surface, int vertex, float* color))                                \
  /* corner 0 to 2 */                                                                              \
  X(int, TriangleVertex, (void* surface, int triangle, int corner))

/* Rigid bodies: velocities and forces (3 floats, world space when global is
 * 1), mass and contact settings. Angular values are in degrees. */
#define ENGINE_EXPORTS_BODY(X)                                                                     \
  /* contact friction */                                                                           \
  X(int, SetBodyFriction, (void* body, float staticFriction, float kineticFriction))               \
  /* contact softness */                                                                           \
  X(int, SetBodySoftness, (void* body, float softness))                                            \
  /* 0: no buoyancy */                                                                             \
  X(int, SetBodyBuoyancyMode, (void* body, int mode))                                              \
  /* wakes it */                                                                                   \
  X(int, SetBodyVelocity, (void* body, const float* velocity, int global))                         \
  /* contact elasticity */                                                                         \
  X(int, SetBodyElasticity, (void* body, float elasticity))                                        \
  /* 0: controllers ignore it */                                                                   \
  X(int, SetBodyStepMode, (void* body, int mode))                                                  \
  /* degrees/s; wakes it */                                                                        \
  X(int, SetBodyOmega, (void* body, const float* omega, int global))                               \
  /* writes 3 floats */                                                                            \
  X(int, GetBodyVelocity, (void* body, float* velocity, int global))                               \
  /* degrees/s, 3 floats */                                                                        \
  X(int, GetBodyOmega, (void* body, float* omega, int global))                                     \
  /* for the next step */                                                                          \
  X(int, SetBodyForce, (void* body, const float* force, int global))                               \
  /* for the next step */                                                                          \
  X(int, SetBodyTorque, (void* body, const float* torque, int global))                             \
  /* adds for the next step */                                                                     \
  X(int, AddBodyForce, (void* body, const float* force, int global))                               \
  /* adds for the next step */                                                                     \
  X(int, AddBodyTorque, (void* body, const float* torque, int global))                             \
  /* world space */                                                                                \
  X(int, AddBodyForceAtPoint, (void* body, const float* force, const float* point))                \
  /* 0: static */                                                                                  \
  X(int, SetBodyMass, (void* body, float mass))                                                    \
  /* body space */                                                                                 \
  X(int, SetBodyMassCenter, (void* body, const float* center))                                     \
  /* the mass last set */                                                                          \
  X(float, GetBodyMass, (void* body))                                                              \
  /* 1: against tunnelling */                                                                      \
  X(int, SweptCollision, (void* body, int mode))                                                   \
  /* shape file; 0 on failure */                                                                   \
  X(void*, LoadBody, (const char* path, void* parent))                                             \
  /* static box */                                                                                 \
  X(void*, CreateBodyBox, (float width, float height, float depth, void* parent))                  \
  /* upright */                                                                                    \
  X(void*, CreateBodyCylinder, (float radius, float height, void* parent))                         \
  /* upright */                                                                                    \
  X(void*, CreateBodyCone, (float radius, float height, void* parent))                             \
  /* static sphere */                                                                              \
  X(void*, CreateBodySphere, (float radius, void* parent))                                         \
  /* body that touches nothing */                                                                  \
  X(void*, CreateBodyPivot, (void* parent))                                                        \
  /* 0: no gravity */                                                                              \
  X(int, SetBodyGravityMode, (void* body, int mode))                                               \
  /* on its triangles; 0 when none */                                                              \
  X(void*, CreateBodyTree, (void* surface, void* parent))                                          \
  /* on its convex hull; 0 when none */                                                            \
  X(void*, CreateBodyHull, (void* surface, void* parent))                                          \
  /* damping */                                                                                    \
  X(int, SetBodyDamping, (void* body, float linear, float angular))                                \
  /* to reach Euler angles */                                                                      \
  X(void, CalcBodyOmega, (void* body, const float* rotation, float rate, float* omega))            \
  /* to reach a point */                                                                           \
  X(void, CalcBodyVelocity, (void* body, const float* position, float rate, float* velocity))

/* Skeletal animation of entity trees: sequence numbers are shared by the
 * whole tree; sequence 0 is the model file's own. */
#define ENGINE_EXPORTS_ANIMATION(X)                                                                \
  /* blend 1 replaces the pose */                                                                  \
  X(int, Animate, (void* entity, float frame, float blend, int sequence, int recursive))           \
  /* the new sequence's number, -1 on failure */                                                   \
  X(int, LoadAnimation, (void* entity, const char* path))                                          \
  /* sequences, 1 at least */                                                                      \
  X(int, CountAnimations, (void* entity))                                                          \
  /* frames; 0 for none */                                                                         \
  X(int, AnimationLength, (void* entity, int sequence))                                            \
  /* drops every sequence of the tree */                                                           \
  X(int, ClearAnimation, (void* entity))

/* Models: a model file set loaded once and placed as instances; levels of
 * detail are 0-based. */
#define ENGINE_EXPORTS_MODEL(X)                                                                    \
  /* new instance; 0 on failure */                                                                 \
  X(void*, LoadModel, (const char* path, void* parent))                                            \
  /* level 0 to 7, all instances */                                                                \
  X(int, SetModelLODDistance, (void* model, float distance, int level))                            \
  /* the model file's path */                                                                      \
  X(const char*, ModelName, (void* model))                                                         \
  /* levels of its file set */                                                                     \
  X(int, CountModelLODEntities, (void* model))                                                     \
  /* the shared level mesh; 0 outside */                                                           \
  X(void*, GetModelLODEntity, (void* model, int level))                                            \
  /* added to every level choice */                                                                \
  X(int, ModelDetail, (int detail))                                                                \
  /* the global model detail */                                                                    \
  X(int, GetModelDetail, (void))

/* Joints between a parent and a child body; pivots and pins are 3 floats in
 * world space. Ball, hinge and slider joints need the joint library and are
 * 0 without it. Limits given to a joint of another kind are an error. */
#define ENGINE_EXPORTS_JOINT(X)                                                                    \
  /* cone and twist limits */                                                                      \
  X(void*, CreateJointBall, (void* parent, void* child, const float* pivot, const float* pin))     \
  /* turns about the pin */                                                                        \
  X(void*, CreateJointHinge, (void* parent, void* child, const float* pivot, const float* pin))    \
  /* slides along the pin */                                                                       \
  X(void*, CreateJointSlider, (void* parent, void* child, const float* pivot, const float* pin))   \
  /* holds the pose; pivot unused */                                                               \
  X(void*, CreateJointFixed, (void* parent, void* child, const float* pivot))                      \
  /* cone in degrees, twist as given */                                                            \
  X(int, SetBallJointLimits, (void* joint, float cone, float twist1, float twist2))                \
  /* degrees; 0, 0 frees it */                                                                     \
  X(int, SetHingeJointLimits, (void* joint, float minimum, float maximum))                         \
  /* distances; max < min frees it */                                                              \
  X(int, SetSliderJointLimits, (void* joint, float minimum, float maximum))                        \
  /* rows of the fixed joint, 0 to 1 */                                                            \
  X(int, SetJointStiffness, (void* joint, float stiffness))                                        \
  /* 1: the two bodies still collide */                                                            \
  X(int, SetJointCollisionMode, (void* joint, int mode))                                           \
  /* destroys the joint */                                                                         \
  X(int, FreeJoint, (void* joint))

/* Vehicles: a chassis body whose tires cast for ground each physics step.
 * Tire indices count from 0; an index outside the tires is an error. */
#define ENGINE_EXPORTS_VEHICLE(X)                                                                  \
  /* vehicle on a body */                                                                          \
  X(void*, CreateVehicle, (void* chassis))                                                         \
  /* new tire's index */                                                                           \
  X(int, AddVehicleTire, (void* vehicle, const float* position, float radius,                      \
                          float suspensionLength, float springConstant, float springDamping))      \
  /* degrees about the chassis's y */                                                              \
  X(int, SetSteerAngle, (void* vehicle, float angle, int tire))                                    \
  /* sets the drive; tire -1: all */                                                               \
  X(int, AddTireTorque, (void* vehicle, float value, int tire))                                    \
  /* writes 16 floats */                                                                           \
  X(int, GetTireMatrix, (void* vehicle, int tire, float* matrix))                                  \
  /* 1 without usable ground */                                                                    \
  X(int, TireIsAirborne, (void* vehicle, int tire))

/* Meshes and the primitive meshes. Vectors are 3 floats; surface indices
 * are 1-based. Copies of a loaded mesh share their surfaces. */
#define ENGINE_EXPORTS_MESH(X)                                                                     \
  /* an empty mesh */                                                                              \
  X(void*, CreateMesh, (void* parent))                                                             \
  /* 2 x 2, facing +y */                                                                           \
  X(void*, CreatePlane, (void* parent))                                                            \
  /* edge 1 */                                                                                     \
  X(void*, CreateCube, (void* parent))                                                             \
  /* 2 to 90; 0 otherwise */                                                                       \
  X(void*, CreateSphere, (int segments, void* parent))                                             \
  /* from 3; cap flag 1 adds caps; 0 when refused */                                               \
  X(void*, CreateCylinder, (int segments, int capped, void* parent))                               \
  /* 3 to 100; 0 otherwise */                                                                      \
  X(void*, CreateCone, (int segments, int capped, void* parent))                                   \
  /* triangles near the point; 0 for none */                                                       \
  X(void*, CreateDecal, (void* surface, const float* position, float radius, int flags))           \
  /* moves every vertex */                                                                         \
  X(int, TranslateMesh, (void* mesh, const float* offset))                                         \
  /* degrees */                                                                                    \
  X(int, RotateMesh, (void* mesh, const float* rotation))                                          \
  /* per axis */                                                                                   \
  X(int, ScaleMesh, (void* mesh, const float* scale))                                              \
  /* into the source material's surface */                                                         \
  X(int, AddMesh, (void* source, void* destination))                                               \
  /* reverses every winding */                                                                     \
  X(int, FlipMesh, (void* mesh))                                                                   \
  /* material may be 0 */                                                                          \
  X(void*, CreateSurface, (void* mesh, void* material))                                            \
  /* surfaces of the mesh */                                                                       \
  X(int, CountSurfaces, (void* mesh))                                                              \
  /* 1 to CountSurfaces */                                                                         \
  X(void*, GetSurface, (void* mesh, int index))                                                    \
  /* 0 when none */                                                                                \
  X(void*, FindSurface, (void* mesh, void* material))                                              \
  /* boxes, collision, upload */                                                                   \
  X(int, UpdateMesh, (void* mesh))                                                                 \
  /* the loaded file; 0 for none */                                                                \
  X(const char*, MeshName, (void* mesh))

/* Mesh loading: a file is read once and shared; each load is a copy of it. */
#define ENGINE_EXPORTS_MESH_LOADING(X)                                                             \
  /* "gmf", or "fbx" and "dae" through the converters; 0 on failure */                             \
  X(void*, LoadMesh, (const char* path, void* parent))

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
#define ENGINE_EXPORTS_PICK(X)                                                                     \
  /* 1 when nothing lies between */                                                                \
  X(int, PointVisible, (const float* start, const float* end, float radius, int collisionType,     \
                        EnginePickFilter filter))                                                  \
  /* between their global positions */                                                             \
  X(int, EntityVisible, (void* entity1, void* entity2, float radius, int collisionType,            \
                         EnginePickFilter filter))                                                 \
  /* 1 on a hit */                                                                                 \
  X(int, LinePick, (EnginePickResult* result, const float* start, const float* end, float radius,  \
                    int collisionType, EnginePickFilter filter))                                   \
  /* point: x, y in pixels, distance */                                                            \
  X(int, CameraPick, (EnginePickResult* result, void* camera, const float* point, float radius,    \
                      int collisionType, EnginePickFilter filter))                                 \
  /* along the entity's +Z */                                                                      \
  X(int, EntityPick, (EnginePickResult* result, void* entity, float range, float radius,           \
                      int collisionType, EnginePickFilter filter))

/* Character controllers: upright cylinders that walk, stepped by the world
 * update. Angles in degrees; speeds in units per second. */
#define ENGINE_EXPORTS_CONTROLLER(X)                                                               \
  /* crouch height 0: half the height */                                                           \
  X(void*, CreateController, (float height, float radius, float stepHeight, float maxSlope,        \
                              float crouchHeight))                                                 \
  /* input for the coming steps */                                                                 \
  X(int, UpdateController, (void* controller, float angle, float move, float strafe, float jump,   \
                            float maxAcceleration, int iterations, int crouch))                    \
  /* 1 while unsupported */                                                                        \
  X(int, ControllerAirborne, (void* controller))                                                   \
  /* 1 while crouched */                                                                           \
  X(int, ControllerCrouched, (void* controller))

/* Every family, in the order of this file. */
/* CreateBuffer flags; colours are made in order up to the first one not
   asked for. CopyBuffer takes the same bits for what it copies, ClearBuffer
   DEPTH and COLOR. */
#define ENGINE_BUFFER_DEPTH         1
#define ENGINE_BUFFER_COLOR         2
#define ENGINE_BUFFER_COLOR0        2
#define ENGINE_BUFFER_COLOR1        4
#define ENGINE_BUFFER_COLOR2        8
#define ENGINE_BUFFER_COLOR3        16
#define ENGINE_BUFFER_DEPTH_COMPARE 256 /* a shadow-map depth texture; implies DEPTH */

/* The host's own render target: its size, and its binding (the engine has
   bound framebuffer 0 first). */
typedef void (*EngineBufferGetSize)(int* width, int* height);
typedef void (*EngineBufferRestore)(void);

/* Render-target buffers. Exactly one is current: 2D drawing and rendering
   go to it, in pixels from its top left. Created buffers are pinned;
   FreeBuffer unpins. */
#define ENGINE_EXPORTS_BUFFER(X)                                                                   \
  /* flags ENGINE_BUFFER_*; 0 when it cannot be made */                                            \
  X(void*, CreateBuffer, (int width, int height, int flags))                                       \
  /* 0 for a function that does nothing */                                                         \
  X(void*, CreateCustomBuffer, (EngineBufferGetSize getSize, EngineBufferRestore restore))         \
  X(int, SetBuffer, (void* buffer))              /* make current */                                \
  X(void*, GetBuffer, (void))                    /* the current buffer, 0 for none */              \
  X(void*, CurrentBuffer, (void))                /* the current buffer */                          \
  X(void*, BackBuffer, (void))                   /* the window's buffer */                         \
  /* the window's size for the back buffer */                                                      \
  X(int, BufferWidth, (void* buffer))                                                              \
  X(int, BufferHeight, (void* buffer))                                                             \
  /* colour texture 0 to 3, 0 for none (not pinned) */                                             \
  X(void*, GetColorBuffer, (void* buffer, int index))                                              \
  X(void*, GetDepthBuffer, (void* buffer))       /* 0 for none (not pinned) */                     \
  /* texture 0 detaches; face of a cube map 0 to 5; 1 complete, 0 kept as it was */                \
  X(int, SetColorBuffer, (void* buffer, void* texture, int index, int face))                       \
  /* 1 complete, 0 kept as it was */                                                               \
  X(int, SetDepthBuffer, (void* buffer, void* texture))                                            \
  /* components ENGINE_BUFFER_DEPTH, _COLOR0 to _COLOR3; scaled when sizes differ */               \
  X(int, CopyBuffer, (void* source, void* destination, int components))                            \
  /* flags ENGINE_BUFFER_DEPTH, _COLOR; with the drawing colour */                                 \
  X(int, ClearBuffer, (int flags))                                                                 \
  /* "png", "jpg" (quality 1 to 100), "tga" or "bmp"; 1 saved */                                   \
  X(int, SaveBuffer, (void* buffer, const char* path, int quality))                                \
  X(int, MaxColorBuffers, (void))                /* the card's colour attachments */               \
  /* the current world's light pass from a geometry buffer into the current buffer */              \
  X(int, RenderLights, (void* buffer))

/* CameraProjMode modes. */
#define ENGINE_CAMERA_PERSPECTIVE  1 /* zoom 1: a 90 degree horizontal field */
#define ENGINE_CAMERA_ORTHOGRAPHIC 2 /* zoom: pixels per world unit */

/* CameraClearMode bits; 0 clears nothing. */
#define ENGINE_CAMERA_CLEAR_DEPTH 1
#define ENGINE_CAMERA_CLEAR_COLOR 2

/* Cameras: entities through which a world is drawn, freed with FreeEntity.
   Screen points are x, y in pixels from the top left of the camera's
   viewport (the current buffer unless set) and z the depth in front of the
   camera; they are converted in place. */
#define ENGINE_EXPORTS_CAMERA(X)                                                                   \
  /* in the current world; parent 0 for none */                                                    \
  X(void*, CreateCamera, (void* parent))                                                           \
  /* near and far clip distances; 0.1 and 1000 at first */                                         \
  X(int, CameraRange, (void* camera, float nearRange, float farRange))                             \
  X(int, GetCameraRange, (void* camera, float* range)) /* writes near, far */                      \
  X(int, CameraProjMode, (void* camera, int mode)) /* ENGINE_CAMERA_PERSPECTIVE, _ORTHOGRAPHIC */  \
  X(int, CameraClearColor, (void* camera, const float* color)) /* r, g, b, a */                    \
  X(int, CameraClearMode, (void* camera, int mode)) /* ENGINE_CAMERA_CLEAR_* bits */               \
  /* 2 halves the field's tangent */                                                               \
  X(int, CameraZoom, (void* camera, float zoom))                                                   \
  X(int, CameraProject, (void* camera, float* point))   /* screen point to world point */          \
  X(int, CameraUnproject, (void* camera, float* point)) /* world point to screen point */          \
  /* slot 0 to 11 (others ignored); plane nx, ny, nz, d, or 0 to clear the slot */                 \
  X(int, SetCameraClipPlane, (void* camera, int index, const float* plane))                        \
  /* 1 when out of its view range or the frustum, or occluded */                                   \
  X(int, EntityCulled, (void* entity, void* camera))

/* LightFalloff modes and the shadow-caster bits of EntityShadowMode on a
   light. */
#define ENGINE_LIGHT_FALLOFF_LINEAR         0
#define ENGINE_LIGHT_FALLOFF_INVERSE_SQUARE 1
#define ENGINE_LIGHT_SHADOW_DYNAMIC         1 /* draws meshes of shadow mode 1 */
#define ENGINE_LIGHT_SHADOW_STATIC          2 /* draws meshes of shadow mode 2 */
#define ENGINE_LIGHT_SHADOW_STATIC_CACHE    4 /* keeps the static casters' depth (point, spot) */
#define ENGINE_LIGHT_SHADOW_TRANSPARENT     8 /* depth-sorted surfaces tint the shadow */

/* Lights: entities of the current world, freed with FreeEntity; EntityColor
   sets the light's colour (alpha 0: no specular). A point light shines in
   every direction up to its range, a spot light in the cone along its +z
   axis, a directional light along its +z axis everywhere. Shadow maps are
   made at the first shadow render; a light whose maps cannot be made casts
   no shadow. */
#define ENGINE_EXPORTS_LIGHT(X)                                                                    \
  X(void*, CreatePointLight, (float range, void* parent))   /* parent 0 for none */                \
  X(void*, CreateSpotLight, (float range, void* parent))    /* parent 0 for none */                \
  X(void*, CreateDirectionalLight, (void* parent))          /* parent 0 for none */                \
  X(int, LightRange, (void* light, float range))            /* 10 at first */                      \
  X(float, GetLightRange, (void* light))                                                           \
  /* half-angles in degrees; 35 and 45 at first */                                                 \
  X(int, LightConeAngles, (void* light, float inner, float outer))                                 \
  /* map edge in pixels; 1, or 0 when too big (the light then casts no shadow) */                  \
  X(int, SetShadowmapSize, (void* light, int size))                                                \
  /* stage 0 to 3 (others ignored): eye offset and far-range multiplier */                         \
  X(int, SetShadowOffset, (void* light, float offset, float multiplier, int stage))                \
  X(int, SetShadowSoftness, (void* light, float softness)) /* blur in texels; 2 at first */        \
  /* a directional light's stage 0 to 3 far distance; 6, 20, 100, 120 at first */                  \
  X(int, SetShadowDistance, (void* light, float distance, int stage))                              \
  X(int, LightFalloff, (void* light, int mode))   /* ENGINE_LIGHT_FALLOFF_* */                     \
  X(int, SetShadowQuality, (int quality))        /* 0 (no shadows) to 3; others give 0 */          \
  X(int, GetShadowQuality, (void))                                                                 \
  X(int, AmbientLight, (const float* color))     /* r, g, b of the current world */

/* SetBlend modes. */
#define ENGINE_BLEND_NONE       0 /* the blend state is left alone */
#define ENGINE_BLEND_ALPHA      1 /* source alpha, one minus source alpha */
#define ENGINE_BLEND_ADD        2 /* one, one */
#define ENGINE_BLEND_MULTIPLY   3 /* zero, source colour */
#define ENGINE_BLEND_MODULATE2  4 /* destination colour, source colour */
#define ENGINE_BLEND_ALPHA_TEST 5 /* alpha above 0.5 passes */

/* 2D drawing and bitmap fonts, into the current buffer in whole pixels from
 * its top left. Each draw uses the blend mode and the colour set last and
 * leaves blending off and the GL colour white. Texts are 8-bit
 * (Windows-1252); with no font set, text uses the embedded default font. */
#define ENGINE_EXPORTS_DRAW(X)                                                                     \
  X(int, SetBlend, (int mode))                   /* ENGINE_BLEND_* for later draws */              \
  X(int, SetColor, (const float* color))         /* r, g, b, a; also the clear colour */           \
  X(int, Plot, (int x, int y))                   /* one pixel */                                   \
  X(int, DrawLine, (int x1, int y1, int x2, int y2)) /* both end pixels included */                \
  X(int, DrawRect, (int x, int y, int width, int height)) /* filled */                             \
  /* -1 for width or height takes the texture's */                                                 \
  X(int, DrawImage, (void* texture, int x, int y, int width, int height))                          \
  X(void*, LoadFont, (const char* path))         /* path.dds and path.ini; 0 when not loaded */    \
  X(int, SetFont, (void* font))                  /* the font of later text; 0 the default */       \
  X(int, DrawText, (const char* text, int x, int y)) /* top left at x, y */                        \
  X(int, TextWidth, (const char* text))          /* in pixels */                                   \
  X(int, FontHeight, (void))                     /* in pixels */

/* CreateEmitter cycle modes. */
#define ENGINE_EMITTER_CONTINUOUS 0 /* particles respawn until the emitter is freed */
#define ENGINE_EMITTER_FIRE_ONCE  1 /* all at once; the emitter frees itself after one lifetime */

/* Particle emitters: entities freed with FreeEntity (a fire-once emitter
 * frees itself). The particles live in world space and are simulated at 60
 * steps a second by UpdateWorld; vectors are 3 floats, velocities in units
 * per second and, with the emitter's default, in the emitter's own space.
 * EntityColor sets the particle colour of later spawns, its alpha their
 * starting opacity. On a copy (CopyEntity) pausing acts on the original. */
#define ENGINE_EXPORTS_EMITTER(X)                                                                  \
  /* intensity: the particle count (below 1 none); lifetime in ms; velocity 0: (0, 1, 0);         \
     cyclemode ENGINE_EMITTER_*; parent 0 for none */                                              \
  X(void*, CreateEmitter, (int intensity, int lifetime, const float* velocity, int cyclemode,      \
                           void* parent))                                                          \
  X(int, PauseEmitter, (void* emitter))          /* living particles finish, none respawn */       \
  X(int, ResumeEmitter, (void* emitter))         /* respawn at their next cycle */                 \
  X(int, EmitterPaused, (void* emitter))         /* 1 while paused */                              \
  /* spread: random part per axis, plus or minus; 0 keeps the spread */                            \
  X(int, SetEmitterVelocity, (void* emitter, const float* velocity, const float* spread))          \
  X(int, SetEmitterAcceleration, (void* emitter, const float* acceleration)) /* world space */     \
  X(int, SetEmitterRadius, (void* emitter, float radius1, float radius2)) /* at birth, at death */  \
  X(int, SetEmitterArea, (void* emitter, const float* area)) /* spawn box size */                  \
  X(int, SetEmitterRotationSpeed, (void* emitter, float speed)) /* turns per lifetime */           \
  X(int, SetEmitterWaver, (void* emitter, float waver)) /* random velocity change, units/s */

/* Coronas: glow sprites that face the camera, freed with FreeEntity. Each
 * fades in while its centre is visible (an occlusion query) and out while
 * hidden, separately per camera, and fades out between 75 and 100 units from
 * the camera (EntityViewRange does not change this band). */
#define ENGINE_EXPORTS_CORONA(X)                                                                   \
  X(void*, CreateCorona, (void* parent))         /* parent 0 for none */                           \
  /* half-size at the camera and at 100 units; radius2 -1 takes radius1 */                         \
  X(int, SetCoronaRadius, (void* corona, float radius1, float radius2))

/* Terrain: a height field of resolution x resolution tiles centred on the
 * origin. Sample indices x, y count tiles from the corner at (-size/2,
 * -size/2); heights are 0..1 of the terrain's vertical scale; elevations and
 * normals take world x and z. Layers are 0 to 4 (1 to 4 have blend weights),
 * texture index 0 diffuse and 1 bump; other indices warn and do nothing. */
#define ENGINE_EXPORTS_TERRAIN(X)                                                                  \
  /* a multiple of 64 up to the largest texture; 0 when refused */                                 \
  X(void*, CreateTerrain, (int resolution))                                                        \
  /* 0..1 of the vertical scale; the height map follows */                                         \
  X(int, SetTerrainHeight, (void* terrain, int x, int y, float height))                            \
  X(float, TerrainHeight, (void* terrain, int x, int y))               /* 0..1, indices clamped */ \
  /* from the height map; x -1: all of it */                                                       \
  X(int, UpdateTerrainNormals, (void* terrain, int x, int y, int width, int height))               \
  X(float, TerrainElevation, (void* terrain, float x, float z))        /* 0 outside */             \
  X(int, TerrainNormal, (void* terrain, float x, float z, float* normal)) /* writes 3 floats */    \
  /* texture 0 empties the slot */                                                                 \
  X(int, SetTerrainTexture, (void* terrain, void* texture, int index, int layer))                  \
  X(int, SetTerrainTextureScale, (void* terrain, float scale, int layer))                          \
  X(int, SetTerrainTextureRotation, (void* terrain, float rotation, int layer)) /* degrees */      \
  X(int, SetTerrainTextureMappingMode, (void* terrain, int mode, int layer)) /* 1 vertical */      \
  /* slopes in degrees, heights in world units */                                                  \
  X(int, SetTerrainTextureConstraints, (void* terrain, float minslope, float maxslope,             \
                                        float minheight, float maxheight, int layer))              \
  /* layer weight 0..1 at sample x, y; x -1: everywhere */                                         \
  X(int, BlendTerrainTexture, (void* terrain, int x, int y, float alpha, int layer))               \
  X(int, LoadTerrainHeightmap, (void* terrain, const char* path)) /* raw, r16 or an image */       \
  X(int, SaveTerrainHeightmap, (void* terrain, const char* path)) /* raw only */                   \
  /* an image of the terrain's size */                                                             \
  X(int, LoadTerrainAlphamap, (void* terrain, const char* path))                                   \
  X(int, SaveTerrainAlphamap, (void* terrain, const char* path)) /* png, jpg, tga, dds or bmp */   \
  X(int, TerrainDetail, (int n))                  /* patch levels coarser; 0 or more */             \
  /* 0: layers with castshadows 2 cast, 1: castshadows 1 or 2, other: any */                      \
  X(int, SetVegetationShadowMode, (int mode))

/* Scene files (ZNE): models, groups and terrains read into the current world
 * below one root pivot that carries the file's top-level keys. What the file
 * names but cannot be had (a model, a texture, a side file of the wrong size)
 * is a warning in the log, and the rest of the scene is read. */
#define ENGINE_EXPORTS_SCENE(X)                                                                    \
  /* the root pivot; 0 when the file does not open or is no ZNE file */                            \
  X(void*, LoadScene, (const char* path))

/* The framework: three layers (background, transparency, main), each a world
 * with a camera, drawn by one deferred renderer, with the listener on the main
 * camera. The most recently created framework is current; the other commands
 * act on it and do nothing while none is (the getters then return 0). Colours
 * are 4 floats r, g, b, a. After CreateFramework and each update or render
 * the main world is current. */
#define ENGINE_EXPORTS_FRAMEWORK(X)                                                                \
  /* pinned; 0 without physics or audio library (the current one stays) */                         \
  X(void*, CreateFramework, (void))                                                                \
  X(int, FreeFramework, (void* framework))       /* unpin and free its worlds */                   \
  X(int, RenderFramework, (void))                /* one frame into the current buffer */           \
  X(int, UpdateFramework, (void))                /* app time, then the three worlds */             \
  /* free every entity but the cameras, listener, sky and water */                                 \
  X(int, ResetFramework, (void))                                                                   \
  X(int, SetStats, (int mode))                   /* 0 off, 1 frames per second, 2 detailed */      \
  X(int, SetZoom, (float zoom))                  /* the three layer cameras */                     \
  X(int, SetBackgroundColor, (const float* color)) /* 0, 0, 0, 0 at first */                       \
  X(int, SetBackgroundMode, (int mode))          /* 0 clears depth only; 1 also colour */          \
  X(int, SetSkybox, (void* material))            /* 0: no sky */                                   \
  X(int, SetDistanceFog, (int on))                                                                 \
  X(int, SetDistanceFogColor, (const float* color))                                                \
  X(int, SetDistanceFogAngle, (float x, float y)) /* of the sky fog */                             \
  X(int, SetDistanceFogRange, (float nearRange, float farRange))                                   \
  X(int, SetBloom, (int on))                                                                       \
  X(int, SetNearDOF, (int on))                                                                     \
  X(int, SetFarDOF, (int on))                                                                      \
  X(int, SetNearDOFStrength, (float strength))                                                     \
  X(int, SetFarDOFStrength, (float strength))                                                      \
  X(int, SetNearDOFRange, (float nearRange, float farRange))                                       \
  X(int, SetFarDOFRange, (float nearRange, float farRange))                                        \
  X(int, SetContrast, (float contrast))                                                            \
  X(int, SetBrightness, (float brightness))                                                        \
  X(int, SetSaturation, (float saturation))                                                        \
  X(int, SetHDR, (int on))                       /* needs shader model 4 */                        \
  X(int, SetGodRays, (int on))                                                                     \
  X(int, SetSSAO, (int mode))                    /* 0 off, 1 or 2 the variant */                   \
  X(int, SetAntialias, (int on))                                                                   \
  X(int, SetWater, (int on))                     /* also the current world's fluid plane */        \
  X(int, SetWaterWaveSpeed, (float speed))                                                         \
  X(int, SetWaterHeight, (float height))                                                           \
  /* submersion 0 keeps the underwater fog colour */                                               \
  X(int, SetWaterColor, (const float* water, const float* submersion))                             \
  X(int, SetWaterSoftness, (float softness))                                                       \
  X(int, SetWaterVisibility, (float nearRange, float farRange)) /* underwater fog */               \
  X(int, SetReflectionElements, (int bits))      /* render mask of the reflection */               \
  X(int, SetWaterAmplitude, (float amplitude))                                                     \
  X(int, SetWireframe, (int on))                 /* the main world in lines */                     \
  /* -1 background, 1 transparency, other main */                                                  \
  X(void*, GetFrameworkLayer, (int index))                                                         \
  X(void*, GetLayerWorld, (void* layer))                                                           \
  X(void*, GetLayerCamera, (void* layer))                                                          \
  X(void*, GetFrameworkListener, (void))

#define ENGINE_EXPORTS(X)                                                                          \
  ENGINE_EXPORTS_LIBRARY(X)                                                                        \
  ENGINE_EXPORTS_LOG(X)                                                                            \
  ENGINE_EXPORTS_TIME(X)                                                                           \
  ENGINE_EXPORTS_GLOBALS(X)                                                                        \
  ENGINE_EXPORTS_PATHS(X)                                                                          \
  ENGINE_EXPORTS_GRAPHICS(X)                                                                       \
  ENGINE_EXPORTS_INPUT(X)                                                                          \
  ENGINE_EXPORTS_AUDIO(X)                                                                          \
  ENGINE_EXPORTS_SCRIPT(X)                                                                         \
  ENGINE_EXPORTS_WORLD(X)                                                                          \
  ENGINE_EXPORTS_ENTITY(X)                                                                         \
  ENGINE_EXPORTS_ENTITY_LINKS(X)                                                                   \
  ENGINE_EXPORTS_ENTITY_LOOK(X)                                                                    \
  ENGINE_EXPORTS_TFORM(X)                                                                          \
  ENGINE_EXPORTS_TEXTURE(X)                                                                        \
  ENGINE_EXPORTS_SHADER(X)                                                                         \
  ENGINE_EXPORTS_MATERIAL(X)                                                                       \
  ENGINE_EXPORTS_GROUP(X)                                                                          \
  ENGINE_EXPORTS_UPDATE(X)                                                                         \
  ENGINE_EXPORTS_SURFACE(X)                                                                        \
  ENGINE_EXPORTS_BODY(X)                                                                           \
  ENGINE_EXPORTS_ANIMATION(X)                                                                      \
  ENGINE_EXPORTS_MODEL(X)                                                                          \
  ENGINE_EXPORTS_JOINT(X)                                                                          \
  ENGINE_EXPORTS_VEHICLE(X)                                                                        \
  ENGINE_EXPORTS_MESH(X)                                                                           \
  ENGINE_EXPORTS_MESH_LOADING(X)                                                                   \
  ENGINE_EXPORTS_PICK(X)                                                                           \
  ENGINE_EXPORTS_CONTROLLER(X)                                                                     \
  ENGINE_EXPORTS_BUFFER(X)                                                                         \
  ENGINE_EXPORTS_CAMERA(X)                                                                         \
  ENGINE_EXPORTS_LIGHT(X)                                                                          \
  ENGINE_EXPORTS_DRAW(X)                                                                           \
  ENGINE_EXPORTS_EMITTER(X)                                                                        \
  ENGINE_EXPORTS_CORONA(X)                                                                         \
  ENGINE_EXPORTS_TERRAIN(X)                                                                        \
  ENGINE_EXPORTS_SCENE(X)                                                                          \
  ENGINE_EXPORTS_FRAMEWORK(X)

#define ENGINE_DECLARE_EXPORT(ret, name, params) ENGINE_EXTERN_C ENGINE_API ret name params;
ENGINE_EXPORTS(ENGINE_DECLARE_EXPORT)
#undef ENGINE_DECLARE_EXPORT

#endif /* THORNBEAM_ENGINE_H */
