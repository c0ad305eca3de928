// Scripted input: timed key, mouse and text events, screenshots and quitting, one command
// a line. Parsed once at start; a script with a bad line is refused as a whole, so a typo
// never turns into a run that silently tests something else.
#pragma once

#include <string>
#include <vector>

#include "platform/held_input.h"
#include "platform/pad_input.h"
#include "platform/platform.h"

namespace plat {

struct ScriptCommand {
  enum Kind {
    Frame,
    Wait,
    KeyDown,
    KeyUp,
    KeyTap,
    Type,
    Move,
    Down,
    Up,
    Click,
    Shot,
    Quit,
    Sleep,
    Focus,
    PadPlug,
    PadUnplug,
    PadDown,
    PadUp,
    PadTap,
    PadStick
  };
  Kind kind = Quit;
  // Frame/Wait/Sleep: milliseconds in a; Focus: 1 in, 0 out; keys: VK in a; mouse: x, y;
  // PadStick: the left stick's x, y.
  int a = 0, b = 0;
  int button = 0;    // mouse: 0 left, 1 right, 2 middle; pad: a PadButton
  std::string text;  // Type: the bytes to type; Shot: the file name
  int line = 0;
};

struct ScriptParse {
  std::vector<ScriptCommand> commands;
  std::vector<std::string> errors;  // "line N: ..." for every bad line
};

ScriptParse ParseScript(const std::string& text);

// Plays a parsed script against a clock: between frames the backend asks for the messages
// that are due; `wait` lines hold the script back until the clock has run that long.
class ScriptPlayer {
 public:
  explicit ScriptPlayer(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}

  enum class Step {
    Message,     // `out` holds a message to deliver
    RunFrame,    // nothing is due yet: run one frame
    Screenshot,  // `shotPath` should be written now
    Sleep,       // pause for `sleepMs` of real time (no frames, no clock)
    Finished,    // the script has run out (or quit); the program should close
  };
  // nowMs: the clock's milliseconds since the script started.
  Step Next(uint64_t nowMs, Message& out);

  int frameMs() const { return frameMs_; }
  const std::string& shotPath() const { return shotPath_; }
  int sleepMs() const { return sleepMs_; }

  // Packed message parameters, shared with the real window's event translation.
  static uint32_t PackPos(int x, int y) {
    return static_cast<uint32_t>(x & 0xFFFF) | (static_cast<uint32_t>(y & 0xFFFF) << 16);
  }

 private:
  void Expand(const ScriptCommand& c, uint64_t nowMs);
  void Button(int x, int y, int button, bool down, uint64_t nowMs);
  void MoveTo(int x, int y);
  void Key(int vk, bool down);
  void PadKeys(const std::vector<PadKey>& keys);

  std::vector<ScriptCommand> commands_;
  size_t next_ = 0;
  uint64_t targetMs_ = 0;
  int frameMs_ = 16;
  std::vector<Message> pending_;
  size_t pendingAt_ = 0;
  std::string shotPath_;
  int sleepMs_ = 0;
  bool quit_ = false;
  // Pointer and held buttons/keys, as the messages report them.
  int mouseX_ = 0, mouseY_ = 0;
  HeldInput held_;
  bool altHeld_ = false;
  // The script's one controller; its keys are held as the keyboard's are, so a key held on
  // both is one press.
  PadInput pad_;
  // Double clicks: a second down of the same button at the same place soon after.
  int lastDownButton_ = -1, lastDownX_ = 0, lastDownY_ = 0;
  uint64_t lastDownMs_ = 0;
};

// Key message for a virtual key: system key messages while Alt is held (and for F10), as
// the desktop reports them.
uint32_t KeyMessageFor(int vk, bool down, bool altHeld);
// lparam of key messages: repeat count 1; key ups also carry the previous-state and
// transition bits.
inline uint32_t KeyLParam(bool down) {
  return down ? 1u : 0xC0000001u;
}

}  // namespace plat
