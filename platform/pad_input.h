// Game controllers turned into the game's keys. A controller plays as a keyboard would: the
// cross and the left stick are the arrow keys, A is Enter, B and Start are Escape (back in
// the menus, the pause menu in a level), the shoulder buttons are the broom key. A held
// direction is one key down until it is let go, exactly like a held key: the game repeats
// held arrows itself. This is plain code, fed by the backends from their own events.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace plat {

enum class PadButton : uint8_t {
  A,
  B,
  X,
  Y,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  Up,  // the cross
  Down,
  Left,
  Right,
  Count
};

enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

struct PadKey {
  int vk = 0;
  bool down = false;
  bool operator==(const PadKey&) const = default;
};

// The key a button stands for; 0 for a button the game leaves alone.
int PadButtonKey(PadButton button);

class PadInput {
 public:
  // The left stick: still until it is pushed past kStickPress, held until it falls back
  // under kStickRelease (so a stick resting near a threshold never flickers), and pointing
  // the way of its stronger axis; it turns to another direction only when that one leads
  // by kStickTurn (so a push along a diagonal does not jump between the two).
  static constexpr int kStickPress = 16000;    // about half the travel
  static constexpr int kStickRelease = 10000;  // under a third of it
  static constexpr int kStickTurn = 4000;

  // A controller came. Its stick is taken as at rest. Nothing if it is already known.
  void Plug(int pad);
  // A controller went: whatever it held is let go (key ups for keys nothing else holds).
  std::vector<PadKey> Unplug(int pad);
  bool Plugged(int pad) const;

  // A button went down or up; a button already in that state, or a controller that is not
  // plugged, gives nothing.
  std::vector<PadKey> Button(int pad, PadButton button, bool down);
  // An axis moved, -32768..32767 (down and right positive). Only the left stick acts.
  std::vector<PadKey> Axis(int pad, PadAxis axis, int value);

 private:
  struct Pad {
    int id = 0;
    uint32_t buttons = 0;  // bit per PadButton
    int x = 0, y = 0;      // the left stick
    int stick = -1;        // the direction it holds: 0 left, 1 right, 2 up, 3 down; -1 none
  };
  Pad* Find(int pad);
  void Press(int vk, std::vector<PadKey>& out);
  void Release(int vk, std::vector<PadKey>& out);
  void StickMoved(Pad& pad, std::vector<PadKey>& out);

  std::vector<Pad> pads_;
  // How many buttons and sticks, over all controllers, hold each key: a key goes down with
  // the first and up with the last, so the cross and the stick held the same way, or two
  // controllers, make one key press.
  std::array<int, 256> holds_{};
};

}  // namespace plat
