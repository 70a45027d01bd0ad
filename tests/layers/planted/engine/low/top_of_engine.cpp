#include "engine/top.h"
