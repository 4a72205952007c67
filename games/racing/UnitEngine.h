#pragma once
// The racing game's engine and everything it is made of, one header per family: the engine
// with its tables and cars (UnitEngineCore), the race sound (UnitEngineSound) and the track
// with its file (UnitEngineTrack, UnitEngineTrackFile).
// Main thread only.
#include "games/racing/UnitEngineCore.h"
#include "games/racing/UnitEngineSound.h"
#include "games/racing/UnitEngineTrack.h"
