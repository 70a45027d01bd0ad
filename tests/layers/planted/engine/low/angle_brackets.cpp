#include <engine/high/high.h>
