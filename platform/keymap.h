// SDL key codes to the virtual-key codes the game's input events carry.
#pragma once

#include <cstdint>

namespace plat {

// 0 for keys that have no virtual-key code.
int VirtualKeyFromSdl(int32_t sdlKeycode);

}  // namespace plat
