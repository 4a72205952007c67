#pragma once
// The drawn controls of the client and the services every one of them uses, one header
// per family. Main thread only.
#include "gfx/ComponentsChat.h"
#include "gfx/ComponentsControls.h"
#include "gfx/ComponentsEdit.h"
#include "gfx/ComponentsGlide.h"
#include "gfx/ComponentsKeyRepeat.h"
#include "gfx/ComponentsList.h"
#include "gfx/ComponentsMarkup.h"
#include "gfx/ComponentsSymbols.h"
#include "gfx/ComponentsTabs.h"
#include "gfx/ComponentsTexts.h"
