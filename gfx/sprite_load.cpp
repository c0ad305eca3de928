// Loading sprites and fonts from their image, alpha and glyph files.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "base/log.h"
#include "gfx/font.h"
#include "gfx/internal.h"
#include "gfx/sprite.h"
#include "gfx/state.h"
#include "gfx/surface.h"
#include "res/file.h"
#include "res/image.h"
#include "res/ini.h"

using namespace gfx_internal;

namespace {

bool ContainsJpg(const char* name) {
  // Case is ignored, as the reader choice ignores it.
  std::string lower = name;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return lower.find(".jpg") != std::string::npos;
}

// Far beyond any picture of the game; a corrupt header must not allocate gigabytes.
constexpr int kMaxSide = 8192;

void ClipToImage(Sprite* s) {
  s->clipLeft = s->clipTop = 0;
  s->clipRight = s->width;
  s->clipBottom = s->height;
}

void ScanColorKey(Sprite* s) {
  const int pitchPx = s->pitch / 2;
  for (int y = 0; y < s->height; ++y) {
    const uint16_t* row = s->pixels + size_t(y) * pitchPx;
    for (int x = 0; x < s->width; ++x)
      if (row[x] == 0) {
        s->flags |= 1;
        return;
      }
  }
}

void GreyToRgb565(cFileImage& reader, uint16_t* dst, int pitchPx, int frame, int w, int h) {
  std::vector<uint8_t> grey(size_t(w) * h);
  if (reader.ExtractChannel(std::span<uint8_t>(grey), frame, 1, w, 8, 0, w, h) != 0) return;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned g = grey[size_t(y) * w + x];
      dst[size_t(y) * pitchPx + x] = uint16_t(((g >> 3) << 11) | ((g >> 2) << 5) | (g >> 3));
    }
}

// The size of a decoded picture, or false when the reader refused it or it has no pixels a
// sprite could hold; the reader has logged why.
bool DecodedSize(cFileImage& reader, FileData data, int& w, int& h) {
  const int result = reader.LoadFromMemory(std::move(data));
  w = std::abs(reader.width);
  h = std::abs(reader.height);
  return result == 0 && w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
}

// A picture file that is there but cannot be shown (no reader for its name, or one that
// refuses its bytes and logs why).
void ReportUnreadable(const char* fileName) {
  grMessageBox(fileName, "unknown file format");
}

void LoadAlphaImage(Sprite* s) {
  std::unique_ptr<cFileImage> reader = ImageForName(s->alphaFileName);
  if (!reader) return;
  FileData data;
  if (FileLoad(s->alphaFileName, data) == 0) return;  // no alpha image: none is needed
  int w = 0, h = 0;
  if (!DecodedSize(*reader, std::move(data), w, h)) {
    ReportUnreadable(s->alphaFileName);
    return;
  }
  if (!reader->IsGrey()) grMessageBox(s->alphaFileName, "Error : alpha format must be gray scale");
  const int length = std::max(reader->imageCount, 1);
  int outW = w, outH = h;
  if (s->hasPixels() && (w != s->width || h != s->height)) {
    // An alpha image of another size is stretched over the picture, so the picture keeps
    // its own size and every pixel gets a coverage.
    LogPrint("WARNING: alpha image %s is %dx%d, its picture %s is %dx%d: alpha scaled\n",
             s->alphaFileName, w, h, s->fileName, s->width, s->height);
    outW = s->width;
    outH = s->height;
  } else {
    s->time = uint16_t(reader->frameCount > 0 ? std::min(reader->frameCount, 65535) : 1);
    s->width = int16_t(w);
    s->height = int16_t(h);
    s->length = uint16_t(length);
  }
  const int imageCount = s->hasPixels() ? s->length : length;
  s->alpha = std::make_unique<uint8_t[]>(size_t(imageCount) * outH * outW);
  s->alphaCols = outW;
  s->alphaRows = imageCount * outH;
  for (int i = 0; i < imageCount && i < length; ++i)
    reader->ExtractChannel(
        std::span<uint8_t>(s->alpha.get() + size_t(i) * outH * outW, size_t(outH) * outW), i, 1,
        outW, 8, 0, outW, outH);
}

}  // namespace

namespace gfx_internal {

void LoadSpriteFiles(Sprite* s) {
  FreeStorage(s);
  if (!s->fileName[0]) {
    ClipToImage(s);
    CreateSurfaceStorage(s, s->width, s->length * s->height);
    return;
  }
  FileData data;
  bool pictureMissing = false;
  if (FileLoad(s->fileName, data) == 0) {
    // A reload of a sprite that had a size keeps a blank picture of that size.
    if (s->width > 0 && s->height > 0) {
      CreateSurfaceStorage(s, s->width, s->length * s->height);
    } else {
      pictureMissing = true;
    }
  } else {
    std::unique_ptr<cFileImage> reader = ImageForName(s->fileName);
    if (!reader) {
      // Without a reader there is nothing to show: the sprite stays without pixels.
      ReportUnreadable(s->fileName);
      ClipToImage(s);
      return;
    }
    int w = 0, h = 0;
    if (!DecodedSize(*reader, std::move(data), w, h)) {
      // A picture the reader does not decode (run-length, cut short, no pixels, a broken
      // JPEG) is refused rather than shown as noise, and the load stops there as after an
      // unknown format: an alpha image alone would give an invisible sprite.
      ReportUnreadable(s->fileName);
      ClipToImage(s);
      return;
    }
    s->time = uint16_t(reader->frameCount > 0 ? std::min(reader->frameCount, 65535) : 1);
    s->width = int16_t(w);
    s->height = int16_t(h);
    s->length = uint16_t(std::clamp(reader->imageCount, 1, 64));
    const int rows = s->length * h;
    bool stored = false;
    if (reader->bpp == 32) {
      s->alpha = std::make_unique<uint8_t[]>(size_t(w) * rows);
      s->alphaCols = w;
      s->alphaRows = rows;
      stored = CreateMemoryStorage(s, w, rows);
    } else {
      stored = CreateSurfaceStorage(s, w, rows) || CreateMemoryStorage(s, w, rows);
      grLock(s);
    }
    if (stored) {
      const int pitch = s->pitch;
      for (int i = 0; i < s->length; ++i) {
        auto* px = reinterpret_cast<uint8_t*>(s->pixels + size_t(i) * h * (pitch / 2));
        if (reader->bpp == 8 && dynamic_cast<cJPGImage*>(reader.get())) {
          // The reader converts no grey-scale JPEG to colour; a player expects the grey
          // picture rather than a black one.
          GreyToRgb565(*reader, s->pixels + size_t(i) * h * (pitch / 2), pitch / 2, i, w, h);
          continue;
        }
        reader->Convert(std::span<uint8_t>(px, size_t(h) * pitch), i, 2, pitch, 5, 6, 5, 0, 11, 5,
                        0, 0, w, h);
        if (s->alpha) {
          reader->ExtractChannel(
              std::span<uint8_t>(s->alpha.get() + size_t(i) * h * w, size_t(h) * w), i, 1, w, 8, 0,
              w, h);
        }
      }
      if (!s->alpha && !ContainsJpg(s->fileName)) ScanColorKey(s);
    }
  }
  if (s->alphaFileName[0]) LoadAlphaImage(s);
  // A missing picture is reported even when an alpha image gave the sprite a size.
  if (s->width == 0 || pictureMissing) grMessageBox(s->fileName, "file not found");
  ClipToImage(s);
}

}  // namespace gfx_internal

namespace {

template <typename T>
T* Create(const char* key, const char* fileName, const char* alphaName) {
  T* s = Register(std::make_unique<T>());
  CopyName(s->fileName, fileName);
  CopyName(s->key, key);
  if (alphaName && alphaName[0]) {
    CopyName(s->alphaFileName, alphaName);
  } else {
    CopyName(s->alphaFileName, grAlphaNameFor(fileName).c_str());
  }
  LoadSpriteFiles(s);
  return s;
}

}  // namespace

Sprite* grLoadSprite(const char* name, const char* alphaName, int reload) {
  if (!name || !name[0]) return nullptr;
  if (Sprite* s = grFindSprite(name)) {
    grAddRef(s);
    if (reload) LoadSpriteFiles(s);
    return s;
  }
  return Create<Sprite>(name, name, alphaName);
}

void grLoadGlyphFile(Font& font) {
  char name[80];
  grGlyphFileName(font.fileName, name, sizeof name);
  FileData data;
  FileLoad(name, data);
  grReadGlyphFile(font, data.data(), data.size());
}

Font* grLoadFont(const char* imageName, const char* alphaName) {
  if (!imageName || !imageName[0]) return nullptr;
  if (Sprite* s = grFindSprite(imageName)) {
    if (!s->isFont()) {
      // A picture loaded as a plain sprite has no glyph table to draw with.
      LogPrint("WARNING: grLoadFont() %s is already loaded as a sprite\n", imageName);
      return nullptr;
    }
    grAddRef(s);
    return static_cast<Font*>(s);
  }
  Font* font = Create<Font>(imageName, imageName, alphaName);
  grLoadGlyphFile(*font);
  return font;
}

void grLoadSpriteList(const char* iniFile) {
  if (!iniFile) return;
  std::vector<std::string> sections = IniListSections(iniFile);
  size_t used = 1;  // the list's final NUL
  for (const std::string& section : sections) {
    // The list of names holds at most 32 KB, terminators included.
    used += section.size() + 1;
    if (used > 32768) break;
    std::string name = IniGetStdString(iniFile, section.c_str(), "name");
    std::string alpha = IniGetStdString(iniFile, section.c_str(), "alpha");
    const bool font = IniGetInt(iniFile, section.c_str(), "font") != 0;
    Sprite* s = nullptr;
    if (font) {
      Font* f = Create<Font>(section.c_str(), name.c_str(), alpha.c_str());
      grLoadGlyphFile(*f);
      s = f;
    } else {
      s = Create<Sprite>(section.c_str(), name.c_str(), alpha.c_str());
    }
    const int length = IniGetInt(iniFile, section.c_str(), "length");
    const int time = IniGetInt(iniFile, section.c_str(), "time");
    if (length != 0 && time != 0) grSetAnimation(s, time, length);
  }
}

void grReleaseSpriteList(const char* iniFile) {
  if (!iniFile) return;
  for (const std::string& section : IniListSections(iniFile))
    grRelease(grFindSprite(section.c_str()));
}
