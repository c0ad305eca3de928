// SDL key codes to the virtual-key codes the game's input events carry.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// 0 for keys that have no virtual-key code. With Num Lock off the keypad's digits and its
// point are the cursor block (arrows, Home, End, Page Up/Down, Insert, Delete, Clear).
int VirtualKeyFromSdl(int32_t sdlKeycode, bool numLock = true);

// Typed text (UTF-8, as the window system reports it) as the game's 8-bit character codes:
// Latin-1 characters one byte each; characters beyond Latin-1 and broken sequences are
// dropped.
std::string Latin1FromUtf8(const char* utf8);

}  // namespace plat
