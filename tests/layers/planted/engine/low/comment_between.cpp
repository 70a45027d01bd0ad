#/* between */include "engine/high/high.h"
