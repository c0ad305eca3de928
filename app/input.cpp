/*
 * Holds three separate pieces of input state in one record: the characters typed last, whether the
 * system cursor shows, and the joystick's last reading. Joystick input becomes key messages by
 * comparing each new reading with the stored one, so a message goes out only on a change.
 * JoystickInit has to find a device before JoystickPoll does anything.
 */
#include "app/input.h"

#include <cstring>

#include "platform/platform.h"

namespace {

struct InputState {
  char typed[32] = {};  // 31 characters and a terminating 0
  bool cursorShown = true;
  struct {
    int8_t id = -1;
    plat::JoyState last;
    plat::JoyCaps caps;
  } joystick;
};
InputState g_input;

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// floor((position - centre) / 32), in 64 bits so that no position overflows.
int64_t Level(uint32_t position, uint32_t centre) {
  const int64_t d = static_cast<int64_t>(position) - static_cast<int64_t>(centre);
  // The shift rounds down on both sides of the centre: a distance of 31 gives level 0, while -1
  // already gives -1.
  return d >> 5;
}

void SendKey(int key, bool down, uint32_t param) {
  plat::SendMessage(down ? plat::MSG_KEYDOWN : plat::MSG_KEYUP, static_cast<uint32_t>(key), param);
}

void Axis(int64_t before, int64_t now, int negativeKey, int positiveKey) {
  // Releases go out before presses, so a jump across the centre lets go of the old key first: from
  // 3 to -2 sends positiveKey up, then negativeKey down.
  if (before > 0 && now <= 0) SendKey(positiveKey, false, 0);
  if (before < 0 && now >= 0) SendKey(negativeKey, false, 0);
  if (now < 0 && before >= 0) SendKey(negativeKey, true, 15);
  if (now > 0 && before <= 0) SendKey(positiveKey, true, 15);
}

}  // namespace

void TypedCharPush(int character) {
  // Drops the oldest character: bytes 1 to 30 move to 0 to 29, which frees index 30 for the new
  // one.
  std::memmove(g_input.typed, g_input.typed + 1, 30);
  g_input.typed[30] = static_cast<char>(character);
  g_input.typed[31] = 0;
}

bool TypedWordMatches(const char* word) {
  if (!word) return false;
  const size_t n = std::strlen(word);
  if (n == 0 || n > 31) return false;
  // The newest character sits at index 30, so a word of 6 letters is compared from index 25 on.
  const char* tail = g_input.typed + 31 - n;
  for (size_t i = 0; i < n; ++i) {
    if (Upper(tail[i]) != Upper(word[i])) return false;
  }
  return true;
}

void TypedWordsReset() {
  std::memset(g_input.typed, 0, sizeof g_input.typed);
}

void ShowSystemCursor(int show) {
  const bool want = show != 0;
  if (want == g_input.cursorShown) return;
  plat::ShowSystemCursor(want);
  g_input.cursorShown = want;
}
bool SystemCursorShown() {
  return g_input.cursorShown;
}
void SystemCursorReset() {
  g_input.cursorShown = true;
}

bool JoystickInit() {
  auto& j = g_input.joystick;
  j = {};
  if (plat::JoystickCount() <= 0) return false;
  for (int id = 0; id < 2; ++id) {
    // This first reading is the baseline for JoystickPoll: a button already held now sends no key
    // down.
    if (plat::JoystickRead(id, j.last)) {
      j.id = static_cast<int8_t>(id);
      plat::JoystickCaps(id, j.caps);
      return true;
    }
  }
  return false;
}

void JoystickPoll() {
  auto& j = g_input.joystick;
  if (j.id < 0) return;
  plat::JoyState now;
  // A failed read keeps the last state, so the next good one is compared with the reading before
  // the gap.
  if (!plat::JoystickRead(j.id, now)) return;
  const uint32_t centre = (j.caps.xMax - j.caps.xMin) / 2;
  static constexpr uint32_t kMasks[4] = {1, 2, 4, 8};
  static constexpr int kKeys[4] = {kKeyJoyButton1, kKeyJoyButton2, kKeyJoyButton3, kKeyJoyButton4};
  for (int i = 0; i < 4; ++i) {
    const bool was = (j.last.buttons & kMasks[i]) != 0, is = (now.buttons & kMasks[i]) != 0;
    if (is && !was) SendKey(kKeys[i], true, 15);
    if (!is && was) SendKey(kKeys[i], false, 15);
  }
  Axis(Level(j.last.x, centre), Level(now.x, centre), kKeyJoyLeft, kKeyJoyRight);
  Axis(Level(j.last.y, centre), Level(now.y, centre), kKeyJoyUp, kKeyJoyDown);
  j.last = now;
}

void JoystickStop() {
  g_input.joystick.id = -1;
}
int JoystickDeviceId() {
  return g_input.joystick.id;
}
