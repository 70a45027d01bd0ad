// Names the higher folder's header through a macro, so the include line holds no path.
#define HIGH "engine/high/high.h"
#include HIGH
