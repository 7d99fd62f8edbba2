// The runner's script format now lives with the kit, which plays it in every host (script.h there).
#pragma once
#include "host/common/script.h"
