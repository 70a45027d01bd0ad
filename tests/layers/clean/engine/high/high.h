#pragma once
#include <engine/low/low.h>
