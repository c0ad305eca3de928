/*
 * Turns the buttons and left sticks of several pads into key downs and ups. Each pad keeps its own
 * held buttons and stick direction, while the count of holders for each key is shared by all pads.
 * Changes go through Press and Release, which report a key only when its first holder arrives or
 * its last one leaves. A pad must be plugged before its events count.
 */
#include "platform/pad_input.h"

#include <algorithm>

#include "base/codes.h"

namespace plat {
namespace {

// Indexed by direction, in the same order as the lean array in StickMoved.
constexpr int kStickKeys[4] = {kKeyLeft, kKeyRight, kKeyUp, kKeyDown};

uint32_t Bit(PadButton b) {
  return 1u << static_cast<unsigned>(b);
}

}  // namespace

int PadButtonKey(PadButton button) {
  switch (button) {
    case PadButton::A:
      return kKeyEnter;
    case PadButton::B:
    case PadButton::Start:
      return kKeyEscape;
    case PadButton::LeftShoulder:
    case PadButton::RightShoulder:
      return 'A';  // arms the broom
    case PadButton::Up:
      return kKeyUp;
    case PadButton::Down:
      return kKeyDown;
    case PadButton::Left:
      return kKeyLeft;
    case PadButton::Right:
      return kKeyRight;
    default:
      return 0;
  }
}

PadInput::Pad* PadInput::Find(int pad) {
  for (Pad& p : pads_) {
    if (p.id == pad) return &p;
  }
  return nullptr;
}

bool PadInput::Plugged(int pad) const {
  return std::any_of(pads_.begin(), pads_.end(), [pad](const Pad& p) { return p.id == pad; });
}

void PadInput::Plug(int pad) {
  if (Plugged(pad)) return;
  Pad p;
  p.id = pad;
  pads_.push_back(p);
}

std::vector<PadKey> PadInput::Unplug(int pad) {
  std::vector<PadKey> out;
  Pad* p = Find(pad);
  if (!p) return out;
  for (int b = 0; b < static_cast<int>(PadButton::Count); ++b) {
    const PadButton button = static_cast<PadButton>(b);
    if (p->buttons & Bit(button)) Release(PadButtonKey(button), out);
  }
  if (p->stick >= 0) Release(kStickKeys[p->stick], out);
  // Erased last, since p points into pads_ and its buttons and stick are still read above.
  pads_.erase(pads_.begin() + (p - pads_.data()));
  return out;
}

void PadInput::Press(int vk, std::vector<PadKey>& out) {
  if (vk <= 0 || vk >= static_cast<int>(holds_.size())) return;
  // With B and Start both down, Escape's count is 2: only the first press gives a down, and only
  // the second release gives an up.
  if (holds_[vk]++ == 0) out.push_back({vk, true});
}

void PadInput::Release(int vk, std::vector<PadKey>& out) {
  if (vk <= 0 || vk >= static_cast<int>(holds_.size()) || holds_[vk] == 0) return;
  if (--holds_[vk] == 0) out.push_back({vk, false});
}

std::vector<PadKey> PadInput::Button(int pad, PadButton button, bool down) {
  std::vector<PadKey> out;
  Pad* p = Find(pad);
  if (!p || button >= PadButton::Count) return out;
  const bool held = (p->buttons & Bit(button)) != 0;
  // A repeated report must not reach the counts, or one button would hold its key twice.
  if (held == down) return out;
  if (down) {
    p->buttons |= Bit(button);
    Press(PadButtonKey(button), out);
  } else {
    p->buttons &= ~Bit(button);
    Release(PadButtonKey(button), out);
  }
  return out;
}

std::vector<PadKey> PadInput::Axis(int pad, PadAxis axis, int value) {
  std::vector<PadKey> out;
  Pad* p = Find(pad);
  if (!p) return out;
  value = std::clamp(value, -32768, 32767);
  if (axis == PadAxis::LeftX) {
    p->x = value;
  } else if (axis == PadAxis::LeftY) {
    p->y = value;
  } else {
    return out;
  }
  StickMoved(*p, out);
  return out;
}

void PadInput::StickMoved(Pad& p, std::vector<PadKey>& out) {
  // How far the stick leans each way: left, right, up, down.
  const int lean[4] = {-p.x, p.x, -p.y, p.y};
  int next = p.stick;
  if (next >= 0 && lean[next] < kStickRelease) next = -1;
  // The strongest other way.
  int best = -1;
  for (int d = 0; d < 4; ++d) {
    if (d != next && (best < 0 || lean[d] > lean[best])) best = d;
  }
  // A held direction gives way only to one that leads it by more than kStickTurn; this margin
  // keeps a stick near a diagonal from flipping between two keys.
  if (lean[best] >= kStickPress && (next < 0 || lean[best] > lean[next] + kStickTurn)) {
    next = best;
  }
  if (next == p.stick) return;
  // The old key is let go before the new one is pressed, so one stick never holds two keys.
  if (p.stick >= 0) Release(kStickKeys[p.stick], out);
  p.stick = next;
  if (next >= 0) Press(kStickKeys[next], out);
}

}  // namespace plat
