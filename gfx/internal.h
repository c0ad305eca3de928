// Shared between the graphics layer's own files; not for other layers.
#pragma once

#include <cstddef>

struct Sprite;

namespace gfx_internal {
// Adds a freshly initialised sprite to the registry (first empty slot, else appended).
void Register(Sprite* sprite);
// Frees pixels, alpha plane and surface; clears the colour-key bit.
void FreeStorage(Sprite* sprite);
// Gives the sprite a blank display surface of width x rows; false (no storage) if refused.
bool CreateSurfaceStorage(Sprite* sprite, int width, int rows);
// Gives the sprite memory pixels of width x rows (pitch 2 x width).
bool CreateMemoryStorage(Sprite* sprite, int width, int rows);
// Bounded copy into one of the 64-character name fields.
void CopyName(char* field, const char* value);
// Loads (or reloads) a sprite from its fileName and alphaFileName.
void LoadSpriteFiles(Sprite* sprite);
}  // namespace gfx_internal
