// Shared between the graphics layer's own files; not for other layers.
#pragma once

#include <cstddef>
#include <memory>

struct Sprite;

namespace gfx_internal {
// Hands a fresh sprite to the registry (first empty slot, else appended), which owns it
// until its last reference is released; returns it.
Sprite* Register(std::unique_ptr<Sprite> sprite);
template <class T>
T* Register(std::unique_ptr<T> sprite) {
  return static_cast<T*>(Register(std::unique_ptr<Sprite>(std::move(sprite))));
}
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
