#pragma once
#include "engine/high/high.h"
