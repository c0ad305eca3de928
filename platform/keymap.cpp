#include "platform/keymap.h"

#include <SDL.h>

namespace plat {

int VirtualKeyFromSdl(int32_t k, bool numLock) {
  if (!numLock) {
    switch (k) {
      case SDLK_KP_0:
        return 0x2D;  // Insert
      case SDLK_KP_1:
        return 0x23;  // End
      case SDLK_KP_2:
        return 0x28;  // Down
      case SDLK_KP_3:
        return 0x22;  // Page Down
      case SDLK_KP_4:
        return 0x25;  // Left
      case SDLK_KP_5:
        return 0x0C;  // Clear
      case SDLK_KP_6:
        return 0x27;  // Right
      case SDLK_KP_7:
        return 0x24;  // Home
      case SDLK_KP_8:
        return 0x26;  // Up
      case SDLK_KP_9:
        return 0x21;  // Page Up
      case SDLK_KP_PERIOD:
        return 0x2E;  // Delete
      default:
        break;
    }
  }
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return 0x70 + (k - SDLK_F1);
  if (k >= SDLK_F13 && k <= SDLK_F24) return 0x7C + (k - SDLK_F13);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return 0x61 + (k - SDLK_KP_1);
  switch (k) {
    case SDLK_BACKSPACE:
      return 0x08;
    case SDLK_TAB:
      return 0x09;
    case SDLK_CLEAR:
      return 0x0C;
    case SDLK_RETURN:
      return 0x0D;
    case SDLK_KP_ENTER:
      return 0x0D;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return 0x11;
    case SDLK_LALT:
    case SDLK_RALT:
      return 0x12;
    case SDLK_PAUSE:
      return 0x13;
    case SDLK_CAPSLOCK:
      return 0x14;
    case SDLK_ESCAPE:
      return 0x1B;
    case SDLK_SPACE:
      return 0x20;
    case SDLK_PAGEUP:
      return 0x21;
    case SDLK_PAGEDOWN:
      return 0x22;
    case SDLK_END:
      return 0x23;
    case SDLK_HOME:
      return 0x24;
    case SDLK_LEFT:
      return 0x25;
    case SDLK_UP:
      return 0x26;
    case SDLK_RIGHT:
      return 0x27;
    case SDLK_DOWN:
      return 0x28;
    case SDLK_PRINTSCREEN:
      return 0x2C;
    case SDLK_INSERT:
      return 0x2D;
    case SDLK_DELETE:
      return 0x2E;
    case SDLK_LGUI:
      return 0x5B;
    case SDLK_RGUI:
      return 0x5C;
    case SDLK_APPLICATION:
      return 0x5D;
    case SDLK_KP_0:
      return 0x60;
    case SDLK_KP_MULTIPLY:
      return 0x6A;
    case SDLK_KP_PLUS:
      return 0x6B;
    case SDLK_KP_MINUS:
      return 0x6D;
    case SDLK_KP_PERIOD:
      return 0x6E;
    case SDLK_KP_DIVIDE:
      return 0x6F;
    case SDLK_NUMLOCKCLEAR:
      return 0x90;
    case SDLK_SCROLLLOCK:
      return 0x91;
    case SDLK_SEMICOLON:
      return 0xBA;
    case SDLK_EQUALS:
      return 0xBB;
    case SDLK_COMMA:
      return 0xBC;
    case SDLK_MINUS:
      return 0xBD;
    case SDLK_PERIOD:
      return 0xBE;
    case SDLK_SLASH:
      return 0xBF;
    case SDLK_BACKQUOTE:
      return 0xC0;
    case SDLK_LEFTBRACKET:
      return 0xDB;
    case SDLK_BACKSLASH:
      return 0xDC;
    case SDLK_RIGHTBRACKET:
      return 0xDD;
    case SDLK_QUOTE:
      return 0xDE;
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
        ok = false;
        break;
      }
      code = (code << 6) | (*p++ & 0x3F);
    }
    if (ok && code <= 0xFF && code != 0) out += static_cast<char>(code);
  }
  return out;
}

}  // namespace plat
