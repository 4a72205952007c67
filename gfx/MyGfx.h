#pragma once
// The software 2D graphics layer: pictures with 33-level alpha planes, the registry of
// named pictures, the back-buffer bitmap, bitmap fonts, and the drawn-element tree.
// Everything here runs on the main thread.
#include "gfx/MyGfxBitmap.h"
#include "gfx/MyGfxElement.h"
#include "gfx/MyGfxFont.h"
#include "gfx/MyGfxHost.h"
#include "gfx/MyGfxImage.h"
#include "gfx/MyGfxPainter.h"
