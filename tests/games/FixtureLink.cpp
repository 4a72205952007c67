// The game tests draw on the headless graphics fixture and the game fixture of the lobby's
// tests; their sources are built into this test program as they stand.
#include "tests/gfx/GfxTestSetup.cpp"
#include "tests/gfx/HeadlessGfx.cpp"
#include "tests/lobby/hall/GameFixture.cpp"
