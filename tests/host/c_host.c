/* A host written in C: include/engine.h compiles as C99, and a C host
   expands the same export list into a table of function pointers. */
#include "include/engine.h"

#define ENGINE_NAME_OF(ret, name, params) #name,
const char* const engine_c_export_names[] = {ENGINE_EXPORTS(ENGINE_NAME_OF)};
#undef ENGINE_NAME_OF
const int engine_c_export_count = (int)(sizeof engine_c_export_names / sizeof engine_c_export_names[0]);

struct EngineFromC {
#define ENGINE_POINTER(ret, name, params) ret(*name) params;
  ENGINE_EXPORTS(ENGINE_POINTER)
#undef ENGINE_POINTER
};
const int engine_c_table_size = (int)sizeof(struct EngineFromC);

/* A code as a C host passes it: the entity class mask of two kinds. */
const int engine_c_light_mask = ENGINE_CLASS_POINT_LIGHT | ENGINE_CLASS_SPOT_LIGHT;
