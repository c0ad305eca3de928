/*
 * Tracks which keys and buttons are held, so that a repeated down or an unmatched up yields
 * nothing, and turns whatever is still held into up messages in one pass.
 */
#include "platform/held_input.h"

#include "platform/script.h"

namespace plat {
namespace {
constexpr uint32_t kFlag[3] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
constexpr uint32_t kUp[3] = {MSG_LBUTTONUP, MSG_RBUTTONUP, MSG_MBUTTONUP};
}  // namespace

bool HeldInput::KeyDown(int vk) {
  if (vk <= 0 || vk > 255 || keys_[vk]) return false;
  keys_[vk] = true;
  return true;
}

bool HeldInput::KeyUp(int vk) {
  if (vk <= 0 || vk > 255 || !keys_[vk]) return false;
  keys_[vk] = false;
  return true;
}

void HeldInput::ButtonDown(int button) {
  if (button >= 0 && button < 3) buttons_ |= kFlag[button];
}

bool HeldInput::ButtonUp(int button) {
  if (button < 0 || button >= 3 || !(buttons_ & kFlag[button])) return false;
  buttons_ &= ~kFlag[button];
  return true;
}

std::vector<Message> HeldInput::ReleaseAll(uint32_t pos) {
  std::vector<Message> out;
  for (int vk = 1; vk < 256; ++vk) {
    if (!keys_[vk]) continue;
    keys_[vk] = false;
    out.push_back({vk == kKeyAlt ? uint32_t(MSG_SYSKEYUP) : uint32_t(MSG_KEYUP),
                   static_cast<uint32_t>(vk), KeyLParam(false)});
  }
  for (int i = 0; i < 3; ++i) {
    if (!(buttons_ & kFlag[i])) continue;
    // Cleared before the message is built, so each up carries only the buttons still down: with
    // left and right held, the left's up carries MK_RBUTTON and the right's carries 0.
    buttons_ &= ~kFlag[i];
    out.push_back({kUp[i], buttons_, pos});
  }
  return out;
}

}  // namespace plat
