// The whole graphics layer in one include, for callers that use most of it.
#pragma once

#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
