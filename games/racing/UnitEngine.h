#pragma once
// The racing game's engine and everything it is made of, one header per family: the engine
// with its tables, track and cars (UnitEngineCore) and the race sound (UnitEngineSound).
// Main thread only.
#include "games/racing/UnitEngineCore.h"
#include "games/racing/UnitEngineSound.h"
