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

#define ENGINE_EXPORTS(X)     \
  ENGINE_EXPORTS_LIBRARY(X)   \
  ENGINE_EXPORTS_LOG(X)       \
  ENGINE_EXPORTS_TIME(X)      \
  ENGINE_EXPORTS_GLOBALS(X)

#define ENGINE_DECLARE_EXPORT(ret, name, params) ENGINE_EXTERN_C ENGINE_API ret name params;
ENGINE_EXPORTS(ENGINE_DECLARE_EXPORT)
#undef ENGINE_DECLARE_EXPORT

#endif /* THORNBEAM_ENGINE_H */
