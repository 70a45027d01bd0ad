// Spellings the check must not take for an include of the higher folder.
// #include "engine/high/high.h" in a line comment
/* #include "engine/high/high.h" in a block comment */ #include "low.h"
#include <vector>
  #  include "engine/low/low.h"
#include "../low/low.h"
#include "sub/inner.h"
#include "missing/generated.h"
const char* kText = "#include \"engine/high/high.h\"";
