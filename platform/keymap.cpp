/*
 * Translates what SDL reports into the codes the game reads, through two independent functions
 * that keep no state. Keys pass an optional keypad step, then runs of consecutive codes, then a
 * table of single keys. Text is decoded one UTF-8 sequence at a time, and only characters that fit
 * one byte are kept.
 */
#include "platform/keymap.h"

#include <SDL.h>

#include "base/codes.h"

namespace plat {

int VirtualKeyFromSdl(int32_t k, bool numLock) {
  // Has to come first, since the code below gives the same keys their keypad digit codes. Keypad
  // keys not listed here, such as Enter and the operators, fall through and are the same in both
  // states.
  if (!numLock) {
    switch (k) {
      case SDLK_KP_0:
        return kKeyInsert;
      case SDLK_KP_1:
        return kKeyEnd;
      case SDLK_KP_2:
        return kKeyDown;
      case SDLK_KP_3:
        return kKeyPageDown;
      case SDLK_KP_4:
        return kKeyLeft;
      case SDLK_KP_5:
        return kKeyClear;
      case SDLK_KP_6:
        return kKeyRight;
      case SDLK_KP_7:
        return kKeyHome;
      case SDLK_KP_8:
        return kKeyUp;
      case SDLK_KP_9:
        return kKeyPageUp;
      case SDLK_KP_PERIOD:
        return kKeyDelete;
      default:
        break;
    }
  }
  // Letters give the upper-case code whatever Shift does: SDLK_c gives 'A' + 2, which is 'C'.
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return kKeyF1 + (k - SDLK_F1);
  // A run of its own, because SDL's codes for F13 to F24 do not follow on from F12.
  if (k >= SDLK_F13 && k <= SDLK_F24) return kKeyF13 + (k - SDLK_F13);
  // SDL puts keypad 0 after keypad 9, so 0 has its own case below; keypad 3 gives kKeyPad0 + 1 +
  // 2.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return kKeyPad0 + 1 + (k - SDLK_KP_1);
  switch (k) {
    case SDLK_BACKSPACE:
      return kKeyBack;
    case SDLK_TAB:
      return kKeyTab;
    case SDLK_CLEAR:
      return kKeyClear;
    case SDLK_RETURN:
      return kKeyEnter;
    case SDLK_KP_ENTER:
      return kKeyEnter;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return kKeyShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return kKeyControl;
    case SDLK_LALT:
    case SDLK_RALT:
      return kKeyAlt;
    case SDLK_PAUSE:
      return kKeyPause;
    case SDLK_CAPSLOCK:
      return kKeyCapsLock;
    case SDLK_ESCAPE:
      return kKeyEscape;
    case SDLK_SPACE:
      return kKeySpace;
    case SDLK_PAGEUP:
      return kKeyPageUp;
    case SDLK_PAGEDOWN:
      return kKeyPageDown;
    case SDLK_END:
      return kKeyEnd;
    case SDLK_HOME:
      return kKeyHome;
    case SDLK_LEFT:
      return kKeyLeft;
    case SDLK_UP:
      return kKeyUp;
    case SDLK_RIGHT:
      return kKeyRight;
    case SDLK_DOWN:
      return kKeyDown;
    case SDLK_PRINTSCREEN:
      return kKeyPrintScreen;
    case SDLK_INSERT:
      return kKeyInsert;
    case SDLK_DELETE:
      return kKeyDelete;
    case SDLK_LGUI:
      return kKeyLeftMeta;
    case SDLK_RGUI:
      return kKeyRightMeta;
    case SDLK_APPLICATION:
      return kKeyMenu;
    case SDLK_KP_0:
      return kKeyPad0;
    case SDLK_KP_MULTIPLY:
      return kKeyPadMultiply;
    case SDLK_KP_PLUS:
      return kKeyPadPlus;
    case SDLK_KP_MINUS:
      return kKeyPadMinus;
    case SDLK_KP_PERIOD:
      return kKeyPadPoint;
    case SDLK_KP_DIVIDE:
      return kKeyPadDivide;
    case SDLK_NUMLOCKCLEAR:
      return kKeyNumLock;
    case SDLK_SCROLLLOCK:
      return kKeyScrollLock;
    case SDLK_SEMICOLON:
      return kKeySemicolon;
    case SDLK_EQUALS:
      return kKeyEquals;
    case SDLK_COMMA:
      return kKeyComma;
    case SDLK_MINUS:
      return kKeyMinus;
    case SDLK_PERIOD:
      return kKeyPeriod;
    case SDLK_SLASH:
      return kKeySlash;
    case SDLK_BACKQUOTE:
      return kKeyBackquote;
    case SDLK_LEFTBRACKET:
      return kKeyLeftBracket;
    case SDLK_BACKSLASH:
      return kKeyBackslash;
    case SDLK_RIGHTBRACKET:
      return kKeyRightBracket;
    case SDLK_QUOTE:
      return kKeyQuote;
    default:
      return 0;
  }
}

std::string Latin1FromUtf8(const char* utf8) {
  std::string out;
  if (!utf8) return out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    uint32_t code;
    int extra;
    if (*p < 0x80) {
      code = *p, extra = 0;
    } else if ((*p & 0xE0) == 0xC0) {
      // The lead byte gives its low bits and each later byte adds six: C3 A9 starts as 3 and
      // becomes (3 << 6) | 0x29 = 0xE9.
      code = *p & 0x1F, extra = 1;
    } else if ((*p & 0xF0) == 0xE0) {
      code = *p & 0x0F, extra = 2;
    } else if ((*p & 0xF8) == 0xF0) {
      code = *p & 0x07, extra = 3;
    } else {
      ++p;  // a stray continuation byte
      continue;
    }
    ++p;
    bool ok = true;
    for (int i = 0; i < extra; ++i) {
      if ((*p & 0xC0) != 0x80) {  // also stops at the terminator
        // The byte that broke the sequence is not consumed, so it starts the next one: C3 41 loses
        // only the C3 and keeps 'A'.
        ok = false;
        break;
      }
      code = (code << 6) | (*p++ & 0x3F);
    }
    // E2 82 AC decodes to 0x20AC and is dropped whole. Zero is dropped too, as C0 80 would
    // otherwise put a terminator inside the text.
    if (ok && code <= 0xFF && code != 0) out += static_cast<char>(code);
  }
  return out;
}

}  // namespace plat
