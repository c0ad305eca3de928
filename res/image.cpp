/*
 * Supplies the fallback behaviour of the image reader base class, where operations report -1 or do
 * nothing until a reader overrides them, and the factory that picks a reader by name without
 * opening the file.
 */
#include "res/image.h"

#include <cstring>
#include <string>

int cFileImage::Load(const char*) {
  return -1;
}
int cFileImage::LoadFromMemory(FileData) {
  return -1;
}
// The JPEG reader does not override this, so saving through it gives -1.
int cFileImage::Save(const char*) {
  return -1;
}
int cFileImage::Free() {
  return -1;
}
int cFileImage::ExtractChannel(std::span<uint8_t>, int, int, int, int, int, int, int) {
  return -1;
}
int cFileImage::Convert(std::span<uint8_t>, int, int, int, int, int, int, int, int, int, int, int,
                        int, int) {
  return -1;
}
void cFileImage::Dither(int, int, int) {}
// JPEG readers keep this 0 even for a one-channel picture.
int cFileImage::IsGrey() {
  return 0;
}

std::unique_ptr<cFileImage> ImageForName(const char* fileName) {
  if (!fileName) return nullptr;
  std::string lower(fileName);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::unique_ptr<cFileImage> reader;
  // The match may fall anywhere and ".tga" is tested first, so "Sky.TGA.jpg" gets the TGA reader.
  if (lower.find(".tga") != std::string::npos)
    reader = std::make_unique<cTGAImage>();
  else if (lower.find(".jpg") != std::string::npos)
    reader = std::make_unique<cJPGImage>();
  // Stores the caller's spelling, not the lowered copy.
  if (reader) reader->setName(fileName);
  return reader;
}
