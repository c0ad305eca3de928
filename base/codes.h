// The numbers every layer shares: window messages and what they carry, and the key codes.
// The platform's backends turn their own events into these at their boundary; the shell,
// the window tree, the widgets and the rules test them by name. This header depends on
// nothing, so the platform layer below may include it too.
#pragma once

#include <cstdint>

// ---- Window messages ------------------------------------------------------------------
// Message numbers delivered to the registered window procedure (the classic desktop ones).
enum Msg : uint32_t {
  MSG_DESTROY = 0x0002,
  MSG_SIZE = 0x0005,
  MSG_CLOSE = 0x0010,
  MSG_QUIT = 0x0012,
  MSG_ERASEBKGND = 0x0014,
  MSG_ACTIVATEAPP = 0x001C,
  MSG_NCHITTEST = 0x0084,
  MSG_NCMOUSEMOVE = 0x00A0,
  MSG_KEYDOWN = 0x0100,
  MSG_KEYUP = 0x0101,
  MSG_CHAR = 0x0102,
  MSG_SYSKEYDOWN = 0x0104,
  MSG_SYSKEYUP = 0x0105,
  MSG_MOUSEMOVE = 0x0200,
  MSG_LBUTTONDOWN = 0x0201,
  MSG_LBUTTONUP = 0x0202,
  MSG_LBUTTONDBLCLK = 0x0203,
  MSG_RBUTTONDOWN = 0x0204,
  MSG_RBUTTONUP = 0x0205,
  MSG_RBUTTONDBLCLK = 0x0206,
  MSG_MBUTTONDOWN = 0x0207,
  MSG_MBUTTONUP = 0x0208,
  MSG_MBUTTONDBLCLK = 0x0209,
  MSG_MOUSEWHEEL = 0x020A,
};

// wparam of MSG_SIZE.
enum SizeKind : uint32_t {
  SIZE_RESTORED = 0,
  SIZE_MINIMIZED = 1,
  SIZE_MAXIMIZED = 2,
  SIZE_MAXSHOW = 3,
  SIZE_MAXHIDE = 4,
};

// Mouse-button flags carried in wparam of MSG_MOUSEMOVE.
enum MouseFlags : uint32_t { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_MBUTTON = 0x10 };

// ---- Key codes ------------------------------------------------------------------------
// Virtual-key codes, as key messages carry them in wparam. Letters and digits are their own
// upper-case characters ('A'..'Z', '0'..'9'). The window tree's events carry the mouse
// buttons as keys too (1, 2 and 4), and the joystick sends its own codes.
inline constexpr int kKeyLeftButton = 0x01, kKeyRightButton = 0x02, kKeyMiddleButton = 0x04;
inline constexpr int kKeyBack = 0x08, kKeyTab = 0x09, kKeyClear = 0x0C, kKeyEnter = 0x0D;
inline constexpr int kKeyShift = 0x10, kKeyControl = 0x11, kKeyAlt = 0x12, kKeyPause = 0x13,
                     kKeyCapsLock = 0x14, kKeyEscape = 0x1B, kKeySpace = 0x20;
inline constexpr int kKeyPageUp = 0x21, kKeyPageDown = 0x22, kKeyEnd = 0x23, kKeyHome = 0x24;
inline constexpr int kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;
inline constexpr int kKeyPrintScreen = 0x2C, kKeyInsert = 0x2D, kKeyDelete = 0x2E;
inline constexpr int kKeyLeftMeta = 0x5B, kKeyRightMeta = 0x5C, kKeyMenu = 0x5D;
// The keypad with Num Lock on: digits kKeyPad0 + n, then its operators and point.
inline constexpr int kKeyPad0 = 0x60, kKeyPadMultiply = 0x6A, kKeyPadPlus = 0x6B,
                     kKeyPadMinus = 0x6D, kKeyPadPoint = 0x6E, kKeyPadDivide = 0x6F;
// F1..F12 are kKeyF1 + n, F13..F24 kKeyF13 + n.
inline constexpr int kKeyF1 = 0x70, kKeyF4 = 0x73, kKeyF10 = 0x79, kKeyF13 = 0x7C;
inline constexpr int kKeyNumLock = 0x90, kKeyScrollLock = 0x91;
// Punctuation of the main block (US layout).
inline constexpr int kKeySemicolon = 0xBA, kKeyEquals = 0xBB, kKeyComma = 0xBC, kKeyMinus = 0xBD,
                     kKeyPeriod = 0xBE, kKeySlash = 0xBF, kKeyBackquote = 0xC0,
                     kKeyLeftBracket = 0xDB, kKeyBackslash = 0xDC, kKeyRightBracket = 0xDD,
                     kKeyQuote = 0xDE;
// The joystick: buttons 1-4, then the stick's directions.
inline constexpr int kKeyJoyButton1 = 10, kKeyJoyButton2 = 11, kKeyJoyButton3 = 14,
                     kKeyJoyButton4 = 15;
inline constexpr int kKeyJoyRight = 58, kKeyJoyLeft = 59, kKeyJoyUp = 60, kKeyJoyDown = 61;
