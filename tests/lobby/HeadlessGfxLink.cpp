// The game tests of this folder draw on the headless graphics fixture of the drawing
// layer's tests; its two sources are built into this test program as they stand.
#include "tests/gfx/GfxTestSetup.cpp"
#include "tests/gfx/HeadlessGfx.cpp"
