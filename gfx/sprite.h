// Sprites: RGB565 pictures with an optional 8-bit alpha plane, several images stacked
// vertically for animation, shared by name through one registry with reference counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

class DisplaySurface;  // gfx/surface.h: an off-screen surface of the display device

struct Sprite {
  Sprite();
  virtual ~Sprite();
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  int16_t width = 0;   // of one image
  int16_t height = 0;  // of one image; the pixel area holds length x height rows
  char key[64] = {};   // registry name, compared without regard to case
  char fileName[64] = {};
  char alphaFileName[64] = {};
  uint16_t time = 1;  // animation period in frame units
  int16_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;  // right/bottom exclusive
  uint16_t pitch = 0;   // bytes from one pixel row to the next
  uint16_t length = 1;  // images stacked vertically
  int32_t flags = 3;    // bit 0: colour key (pixel 0 is transparent); bits 1 up: references x 2
  uint16_t* pixels = nullptr;               // memory pixels, or the surface's while it is locked
  std::unique_ptr<uint8_t[]> alpha;         // width bytes a row, length x height rows; null = none
  std::unique_ptr<DisplaySurface> surface;  // null = pixels live in ordinary memory

  // What the storage really holds, so that no draw reads outside it whatever the size
  // fields say (an alpha image of another size, a failed load, a later grSetAnimation).
  std::unique_ptr<uint16_t[]> memoryPixels;
  int pixelCols = 0, pixelRows = 0;  // of the pixel storage (memory or surface)
  int alphaCols = 0, alphaRows = 0;  // of the alpha plane

  int refCount() const { return flags >> 1; }
  bool colorKey() const { return (flags & 1) != 0; }
  bool hasPixels() const { return pixelCols > 0 && pixelRows > 0; }
  virtual bool isFont() const { return false; }
};

// ---- Registry and references ------------------------------------------------------------
// Loads (or shares) the sprite `name` with its alpha image (empty: "_" + name, see
// grAlphaNameFor). Null or empty name: null. Returns the sprite even when loading failed.
Sprite* grLoadSprite(const char* name, const char* alphaName = nullptr, int reload = 0);
// A blank sprite with a display surface (an off-screen render target), one reference.
Sprite* grCreateSprite(int width, int height, const char* name = "");
Sprite* grFindSprite(const char* key);
void grAddRef(Sprite* sprite);
void grRelease(Sprite* sprite);
void grSetAnimation(Sprite* sprite, int time, int length);

// Sprite-list INI files: one section per sprite (keys name, alpha, font, length, time).
void grLoadSpriteList(const char* iniFile);
void grReleaseSpriteList(const char* iniFile);

// ---- Render target and locks ------------------------------------------------------------
void grSetTarget(Sprite* sprite);
Sprite* grGetTarget();
void grLock(Sprite* sprite);
void grUnlock(Sprite* sprite);

// ---- Helpers ----------------------------------------------------------------------------
// The image a frame number selects: ((frame rem time) x length) / time. A negative result
// (large negative frame numbers) shows image 0, like the small negative ones do.
int grFrameIndex(const Sprite* sprite, int frame);
// "data/menu/gates.jpg" -> "data/menu/_gates.tga"; "combo.tga" -> "/_combo.tga".
std::string grAlphaNameFor(const char* imageName);
// Compares like strcmp (-1, 0, 1) with only 'a'-'z' folded to upper case.
int grCompareNames(const char* a, const char* b);

// Registry inspection (debug dumps, tests, the artwork checker).
int grRegistrySize();           // slots in use or empty
int grRegistryCapacity();       // room before the next growth
Sprite* grRegistrySlot(int i);  // null for an empty or out-of-range slot

// ---- Owned references ---------------------------------------------------------------------
// A counted reference to a sprite (or a font) that gives itself back: copying takes another
// reference, moving hands it over, destruction and reset() release it. The loaders above
// return a reference the caller holds: Adopt takes it over; Share takes a new one to a
// sprite someone else holds.
template <class T>
class GfxRef {
 public:
  GfxRef() = default;
  GfxRef(std::nullptr_t) {}
  static GfxRef Adopt(T* sprite) {
    GfxRef r;
    r.p_ = sprite;
    return r;
  }
  static GfxRef Share(T* sprite) {
    grAddRef(sprite);
    return Adopt(sprite);
  }

  GfxRef(const GfxRef& other) : p_(other.p_) { grAddRef(p_); }
  GfxRef(GfxRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  // A font reference is also a sprite reference.
  template <class U>
  requires std::is_convertible_v<U*, T*> GfxRef(const GfxRef<U>& other) : p_(other.get()) {
    grAddRef(p_);
  }
  GfxRef& operator=(GfxRef other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~GfxRef() { grRelease(p_); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Releases the reference held (if any).
  void reset() { GfxRef().swap(*this); }
  // Gives up the reference without releasing it: the caller now holds it.
  [[nodiscard]] T* release() { return std::exchange(p_, nullptr); }
  void swap(GfxRef& other) noexcept { std::swap(p_, other.p_); }

  friend bool operator==(const GfxRef& a, const GfxRef& b) { return a.p_ == b.p_; }
  friend bool operator==(const GfxRef& a, const T* b) { return a.p_ == b; }
  friend bool operator==(const GfxRef& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

using SpriteRef = GfxRef<Sprite>;

// The loaders as owned references.
inline SpriteRef LoadSprite(const char* name, const char* alphaName = nullptr) {
  return SpriteRef::Adopt(grLoadSprite(name, alphaName));
}
inline SpriteRef CreateSprite(int width, int height, const char* name = "") {
  return SpriteRef::Adopt(grCreateSprite(width, height, name));
}
