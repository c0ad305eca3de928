#include "gfx/sprite.h"

#include <algorithm>
#include <cstring>

#include "gfx/internal.h"
#include "gfx/state.h"
#include "gfx/surface.h"
#include "res/name.h"

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

namespace gfx_internal {

Sprite* Register(std::unique_ptr<Sprite> sprite) {
  GfxState& st = grState();
  Sprite* const registered = sprite.get();
  if (st.capacity == 0) st.capacity = 500;
  auto empty = std::find(st.registry.begin(), st.registry.end(), nullptr);
  if (empty != st.registry.end()) {
    *empty = std::move(sprite);
    return registered;
  }
  if (st.registry.size() >= st.capacity) st.capacity += st.capacity / 2;
  st.registry.reserve(st.capacity);
  st.registry.push_back(std::move(sprite));
  return registered;
}

void FreeStorage(Sprite* sprite) {
  sprite->pixels = nullptr;
  sprite->memoryPixels.reset();
  sprite->alpha.reset();
  sprite->surface.reset();
  sprite->pixelCols = sprite->pixelRows = 0;
  sprite->alphaCols = sprite->alphaRows = 0;
  sprite->flags &= ~1;
}

bool CreateSurfaceStorage(Sprite* sprite, int width, int rows) {
  sprite->surface = DisplaySurface::Create(width, rows);
  if (!sprite->surface) return false;
  sprite->pixelCols = width;
  sprite->pixelRows = rows;
  sprite->pitch = uint16_t(sprite->surface->pitch());
  return true;
}

bool CreateMemoryStorage(Sprite* sprite, int width, int rows) {
  if (width <= 0 || rows <= 0 || width > 16384 || rows > 16384 * 64) return false;
  sprite->memoryPixels = std::make_unique<uint16_t[]>(size_t(width) * rows);
  sprite->pixels = sprite->memoryPixels.get();
  sprite->pitch = uint16_t(2 * width);
  sprite->pixelCols = width;
  sprite->pixelRows = rows;
  return true;
}

void CopyName(char* field, const char* value) {
  // Names of 64 characters or more keep their first 63.
  size_t n = value ? strnlen(value, 63) : 0;
  if (n) std::memcpy(field, value, n);
  field[n] = 0;
}

}  // namespace gfx_internal

using namespace gfx_internal;

int grCompareNames(const char* a, const char* b) {
  return NameCompare(a, b);
}
Sprite* grCreateSprite(int width, int height, const char* name) {
  Sprite* sprite = Register(std::make_unique<Sprite>());
  CopyName(sprite->fileName, name);
  CopyName(sprite->key, name);
  // The requested size survives the common creation steps, so the surface has it.
  sprite->width = int16_t(std::clamp(width, 0, 32767));
  sprite->height = int16_t(std::clamp(height, 0, 32767));
  sprite->clipRight = sprite->width;
  sprite->clipBottom = sprite->height;
  sprite->flags &= ~1;  // a blank picture has no colour key
  CreateSurfaceStorage(sprite, sprite->width, sprite->length * sprite->height);
  return sprite;
}

Sprite* grFindSprite(const char* key) {
  if (!key) return nullptr;
  // Keys hold at most 63 characters: a longer name is looked up as it was stored, so it
  // is shared and released like any other.
  char bounded[64];
  CopyName(bounded, key);
  for (const auto& s : grState().registry)
    if (s && grCompareNames(s->key, bounded) == 0) return s.get();
  return nullptr;
}

void grAddRef(Sprite* sprite) {
  if (sprite) sprite->flags += 2;
}

void grRelease(Sprite* sprite) {
  if (!sprite) return;
  int before = sprite->flags;
  sprite->flags -= 2;
  if (before != 2 && before != 3) return;
  GfxState& st = grState();
  std::unique_ptr<Sprite> gone;
  for (auto& slot : st.registry)
    if (slot.get() == sprite) gone = std::move(slot);
  // Nothing may keep drawing into or presenting a freed sprite.
  if (st.target == sprite) st.target = nullptr;
  if (st.screen == sprite) st.screen = nullptr;
}

void grSetAnimation(Sprite* sprite, int time, int length) {
  // A period or count below 1 would divide by zero when drawing: such calls are ignored.
  if (!sprite || time < 1 || length < 1) return;
  sprite->time = uint16_t(std::min(time, 65535));
  sprite->length = uint16_t(std::min(length, 65535));
  sprite->height = int16_t(sprite->clipBottom / sprite->length);
}

void grSetTarget(Sprite* sprite) {
  grState().target = sprite;
}
Sprite* grGetTarget() {
  return grState().target;
}

void grLock(Sprite* sprite) {
  if (!sprite || sprite->pixels || !sprite->surface) return;
  sprite->pixels = sprite->surface->Lock();
  sprite->pitch = uint16_t(sprite->surface->pitch());
}

void grUnlock(Sprite* sprite) {
  if (!sprite || !sprite->pixels || !sprite->surface) return;
  sprite->surface->Unlock();
  sprite->pixels = nullptr;
}

int grFrameIndex(const Sprite* sprite, int frame) {
  // A still picture (one image, or one time step) is image 0 whatever the frame: the
  // remainder below is then smaller than the time, so the quotient is 0. Most draws are of
  // still pictures, and this spares them two divisions.
  if (sprite->length == 1 || sprite->time == 1) return 0;
  int time = sprite->time ? sprite->time : 1;
  int index = int((int64_t(frame % time) * sprite->length) / time);
  return index < 0 ? 0 : index;
}

std::string grAlphaNameFor(const char* imageName) {
  std::string name = imageName ? imageName : "";
  size_t slash = name.find_last_of("/\\");
  std::string dir = slash == std::string::npos ? "" : name.substr(0, slash);
  std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  size_t dot = file.find_last_of('.');
  if (dot == std::string::npos) {
    file += ".tga";
  } else {
    file = file.substr(0, dot + 1) + "tga";
  }
  return dir + "/_" + file;
}

int grRegistrySize() {
  return int(grState().registry.size());
}
int grRegistryCapacity() {
  return int(grState().capacity);
}
Sprite* grRegistrySlot(int i) {
  const auto& r = grState().registry;
  return (i >= 0 && size_t(i) < r.size()) ? r[size_t(i)].get() : nullptr;
}
