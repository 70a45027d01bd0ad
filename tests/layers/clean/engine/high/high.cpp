#include "../low/sub/inner.h"
#include "high.h"
