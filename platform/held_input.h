// Which keys and mouse buttons are held, so that auto-repeat never becomes another key
// down and losing the focus releases everything still held.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace plat {

class HeldInput {
 public:
  // True when the key was up: a key-down message is due.
  bool KeyDown(int vk);
  // True when the key was held: a key-up message is due.
  bool KeyUp(int vk);
  // Mouse buttons 0 left, 1 right, 2 middle.
  void ButtonDown(int button);
  bool ButtonUp(int button);
  // The MK_ flags of the held buttons, as mouse messages carry them.
  uint32_t ButtonFlags() const { return buttons_; }
  // The up messages for everything held (keys, then buttons at `pos`); all is up after.
  std::vector<Message> ReleaseAll(uint32_t pos);

 private:
  std::array<bool, 256> keys_{};
  uint32_t buttons_ = 0;
};

}  // namespace plat
