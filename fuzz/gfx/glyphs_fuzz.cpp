// Any bytes as a glyph file: the reader must stay inside the data, and text measured and
// drawn with the resulting table must stay inside the font's picture and the target.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/internal.h"
#include "gfx/sprite.h"
#include "gfx/state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  grReset();
  // A 48 x 40 font picture in memory and a small target.
  Font* font = gfx_internal::Register(std::make_unique<Font>());
  font->width = 48;
  font->height = 40;
  font->clipRight = 48;
  font->clipBottom = 40;
  gfx_internal::CreateMemoryStorage(font, 48, 40);
  for (int i = 0; i < 48 * 40; ++i) font->pixels[i] = uint16_t(i * 7919);
  Sprite* target = grCreateSprite(32, 24, "");
  grSetTarget(target);

  grReadGlyphFile(*font, data, size);

  uint16_t text[258];
  for (int i = 0; i < 257; ++i) text[i] = uint16_t(i + 1);
  text[257] = 0;
  (void)grTextWidthW(font, text, 0x0FFFFFFF);
  // Scaled text refuses a glyph reaching below the picture with a logged warning: it gets
  // the glyphs of the first variant row that fit, so that the run writes no log. Plain
  // text draws every glyph, cut at the picture's edge, silently.
  uint16_t fitting[258];
  int n = 0;
  for (int i = 0; i < 257; ++i) {
    const int c = text[i];
    if (c > 255 || int(font->glyphY[c]) + font->glyphHeight <= font->height) fitting[n++] = text[i];
  }
  fitting[n] = 0;
  for (int state = 0; state <= 3; ++state) {
    grTextW(font, 3, 5, text, state, state - 1, 1 - state);
    if (state == 0)
      grTextScaled(DRAW_ADD, font, 10, 4, 1.5f, -2.0f, fitting, 0xFFFFFFFF, state, 0, 0);
  }
  grReset();
  return 0;
}
