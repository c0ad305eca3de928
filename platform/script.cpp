/*
 * Reads an input script and plays it back as window messages. ParseScript turns the text into
 * commands and collects an error for each bad line. ScriptPlayer::Next then walks the commands
 * against the caller's clock, telling it to run a frame, sleep, take a screenshot, handle a
 * message or stop. Input commands are expanded into a pending list that is handed out one message
 * per call. Keyboard and controller input share one path, so both obey the same record of held
 * keys.
 */
#include "platform/script.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace plat {
namespace {

constexpr int kPictureW = 640, kPictureH = 480;
// A second press counts as a double click within this time and within kDoubleClickSlop pixels on
// both axes.
constexpr uint64_t kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 2;

// Strips spaces and tabs at both ends. A string of nothing else comes back empty.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool ParseInt(const std::string& token, long lo, long hi, int& out) {
  if (token.empty()) return false;
  // strtol reports overflow only through errno and never clears it, so an old value would make a
  // good number look bad.
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(token.c_str(), &end, 10);
  // The whole token must be used up: "12x" stops at the x and is refused, and so is a word, where
  // no digit is read. The output is written only on success.
  if (errno || *end != '\0' || v < lo || v > hi) return false;
  out = static_cast<int>(v);
  return true;
}

// The numbers index the message tables in ScriptPlayer::Button, so both must keep the order left,
// right, middle.
bool ParseButton(const std::string& token, int& out) {
  if (token == "left")
    out = 0;
  else if (token == "right")
    out = 1;
  else if (token == "middle")
    out = 2;
  else
    return false;
  return true;
}

// The script's names of the controller's buttons.
struct PadName {
  const char* name;
  PadButton button;
};
// Guide and the two stick clicks have no name here, so a script cannot press them.
constexpr PadName kPadNames[] = {
    {"a", PadButton::A},
    {"b", PadButton::B},
    {"x", PadButton::X},
    {"y", PadButton::Y},
    {"back", PadButton::Back},
    {"start", PadButton::Start},
    {"lb", PadButton::LeftShoulder},
    {"rb", PadButton::RightShoulder},
    {"up", PadButton::Up},
    {"down", PadButton::Down},
    {"left", PadButton::Left},
    {"right", PadButton::Right},
};

std::string PadNameList() {
  std::string list;
  for (const PadName& n : kPadNames) list += (list.empty() ? "" : ", ") + std::string(n.name);
  return list;
}

// One line (comment and line break already removed, not empty). Empty result = good.
// `padPlugged`: whether the script's controller is plugged in at this line; pad lines
// that press nothing (no controller) or plug twice are refused, as a run that silently
// tests nothing would be.
std::string ParseLine(const std::string& line, const std::string& raw, ScriptCommand& c,
                      bool& padPlugged) {
  std::istringstream in(line);
  std::vector<std::string> t;
  // Callers pass a line that is not blank, so the first token exists.
  for (std::string w; in >> w;) t.push_back(w);
  const std::string& cmd = t[0];
  const size_t n = t.size();
  // Reads token i into out and returns an error text, empty when good. For "frame 0" the result
  // is: bad milliseconds '0' (1..1000).
  auto number = [&](size_t i, long lo, long hi, int& out, const char* what) -> std::string {
    if (i >= n) return std::string("missing ") + what;
    if (!ParseInt(t[i], lo, hi, out)) {
      return std::string("bad ") + what + " '" + t[i] + "' (" + std::to_string(lo) + ".." +
             std::to_string(hi) + ")";
    }
    return {};
  };
  // The count includes the command word itself, so "quit" allows 1 and "wait 50" allows 2.
  auto noMore = [&](size_t count) -> std::string {
    return n > count ? "unexpected '" + t[count] + "'" : std::string();
  };
  std::string err;
  if (cmd == "frame" || cmd == "wait") {
    c.kind = cmd == "frame" ? ScriptCommand::Frame : ScriptCommand::Wait;
    // A frame must last at least 1 ms, while a wait may be 0 and reaches up to 24 hours.
    err = cmd == "frame" ? number(1, 1, 1000, c.a, "milliseconds")
                         : number(1, 0, 86400000, c.a, "milliseconds");
    if (err.empty()) err = noMore(2);
  } else if (cmd == "key") {
    if (n < 2) return "missing down, up or tap";
    if (t[1] == "down")
      c.kind = ScriptCommand::KeyDown;
    else if (t[1] == "up")
      c.kind = ScriptCommand::KeyUp;
    else if (t[1] == "tap")
      c.kind = ScriptCommand::KeyTap;
    else
      return "expected down, up or tap, not '" + t[1] + "'";
    err = number(2, 1, 255, c.a, "virtual-key code");
    if (err.empty()) err = noMore(3);
  } else if (cmd == "type") {
    // The text is everything after "type ", blanks and '#' included.
    size_t at = raw.find("type") + 4;
    // Just one blank separates the command from its text, so further blanks are typed: with two
    // blanks before "hi" the text starts with a space.
    if (at < raw.size() && (raw[at] == ' ' || raw[at] == '\t')) ++at;
    c.kind = ScriptCommand::Type;
    c.text = raw.substr(std::min(at, raw.size()));
    if (c.text.empty()) err = "missing text";
  } else if (cmd == "move" || cmd == "down" || cmd == "up" || cmd == "click") {
    c.kind = cmd == "move"   ? ScriptCommand::Move
             : cmd == "down" ? ScriptCommand::Down
             : cmd == "up"   ? ScriptCommand::Up
                             : ScriptCommand::Click;
    // Positions outside the picture are accepted here and clamped to its edge when played.
    err = number(1, -100000, 100000, c.a, "x");
    if (err.empty()) err = number(2, -100000, 100000, c.b, "y");
    // The button word is optional for down, up and click. "click 10 20 right" has four tokens and
    // gives button 1, while "move 10 20 right" falls to the other branch and is refused.
    if (err.empty() && c.kind != ScriptCommand::Move && n > 3) {
      if (!ParseButton(t[3], c.button)) err = "expected left, right or middle, not '" + t[3] + "'";
      if (err.empty()) err = noMore(4);
    } else if (err.empty()) {
      err = noMore(3);
    }
  } else if (cmd == "shot") {
    c.kind = ScriptCommand::Shot;
    if (n < 2)
      err = "missing file name";
    else
      c.text = Trim(line.substr(line.find("shot") + 4));
  } else if (cmd == "focus") {
    c.kind = ScriptCommand::Focus;
    if (n < 2) return "missing in or out";
    if (t[1] == "in")
      c.a = 1;
    else if (t[1] == "out")
      c.a = 0;
    else
      return "expected in or out, not '" + t[1] + "'";
    err = noMore(2);
  } else if (cmd == "sleep") {
    c.kind = ScriptCommand::Sleep;
    err = number(1, 0, 600000, c.a, "milliseconds");
    if (err.empty()) err = noMore(2);
  } else if (cmd == "pad") {
    if (n < 2) return "missing plug, unplug, down, up, tap or stick";
    const std::string& what = t[1];
    if (what == "plug" || what == "unplug") {
      const bool plug = what == "plug";
      c.kind = plug ? ScriptCommand::PadPlug : ScriptCommand::PadUnplug;
      // One comparison covers both mistakes: plugging while plugged and unplugging while
      // unplugged.
      if (plug == padPlugged) {
        return plug ? "the controller is plugged in already" : "no controller is plugged in";
      }
      err = noMore(2);
      // The state changes only for a good line, so a refused one does not affect how later pad
      // lines are judged.
      if (err.empty()) padPlugged = plug;
      return err;
    }
    if (what == "down" || what == "up" || what == "tap") {
      c.kind = what == "down" ? ScriptCommand::PadDown
               : what == "up" ? ScriptCommand::PadUp
                              : ScriptCommand::PadTap;
      if (n < 3) return "missing button (" + PadNameList() + ")";
      const PadName* found = nullptr;
      for (const PadName& name : kPadNames) {
        if (t[2] == name.name) found = &name;
      }
      if (!found) return "unknown button '" + t[2] + "' (" + PadNameList() + ")";
      c.button = static_cast<int>(found->button);
      err = noMore(3);
    } else if (what == "stick") {
      c.kind = ScriptCommand::PadStick;
      err = number(2, -32768, 32767, c.a, "stick x");
      if (err.empty()) err = number(3, -32768, 32767, c.b, "stick y");
      if (err.empty()) err = noMore(4);
    } else {
      return "expected plug, unplug, down, up, tap or stick, not '" + what + "'";
    }
    // Checked last, so a wrong button name or stick value is reported before the missing
    // controller.
    if (err.empty() && !padPlugged) err = "no controller is plugged in (put 'pad plug' before)";
  } else if (cmd == "quit") {
    c.kind = ScriptCommand::Quit;
    err = noMore(1);
  } else {
    err = "unknown command '" + cmd + "'";
  }
  return err;
}

}  // namespace

// A bad line does not stop the parse, so one run lists the errors of the whole script, while the
// good lines still land in commands.
ScriptParse ParseScript(const std::string& text) {
  ScriptParse result;
  std::istringstream in(text);
  std::string raw;
  bool padPlugged = false;
  for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
    // getline leaves the carriage return of a CR LF line ending, which would otherwise become part
    // of typed text.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    // Decided before comments are cut, because a '#' belongs to typed text. The character after
    // the word is checked too, so "typed" is not taken for this command.
    const bool isType =
        line.compare(0, 4, "type") == 0 && (line.size() == 4 || line[4] == ' ' || line[4] == '\t');
    if (!isType) {
      line = Trim(line.substr(0, line.find('#')));
      if (line.empty()) continue;
    } else {
      // Goes back to the raw line to keep trailing blanks, which are part of the text. Leading
      // ones are dropped.
      line = raw.substr(raw.find_first_not_of(" \t"));
    }
    ScriptCommand c;
    c.line = lineNo;
    std::string err = ParseLine(line, line, c, padPlugged);
    if (err.empty()) {
      result.commands.push_back(std::move(c));
    } else {
      result.errors.push_back("line " + std::to_string(lineNo) + ": " + err);
    }
  }
  return result;
}

// Alt turns a key into a system key. F4 with Alt held gives MSG_SYSKEYDOWN, the message
// DefWindowProc answers with a close.
uint32_t KeyMessageFor(int vk, bool down, bool altHeld) {
  const bool system = altHeld || vk == kKeyF10;  // F10 is a system key on its own
  if (down) return system ? MSG_SYSKEYDOWN : MSG_KEYDOWN;
  return system ? MSG_SYSKEYUP : MSG_KEYUP;
}

ScriptPlayer::Step ScriptPlayer::Next(uint64_t nowMs, Message& out) {
  // Messages from an expanded command are handed out before the clock or the next command is
  // looked at, so no frame falls between them.
  if (pendingAt_ < pending_.size()) {
    out = pending_[pendingAt_++];
    return Step::Message;
  }
  pending_.clear();
  pendingAt_ = 0;
  for (;;) {
    if (quit_) return Step::Finished;
    // After the last command, a trailing wait still runs its frames before the script counts as
    // finished.
    if (next_ >= commands_.size()) return nowMs < targetMs_ ? Step::RunFrame : Step::Finished;
    const ScriptCommand& c = commands_[next_];
    if (c.kind == ScriptCommand::Wait) {
      // Added to the previous target and not to the current time, so late frames do not add up. If
      // the target was 100 and the clock stands at 112, a wait of 100 aims at 200, not 212.
      targetMs_ += static_cast<uint64_t>(c.a);
      ++next_;
      continue;
    }
    // The command stays where it is until its time has come, and the caller asks again after the
    // frame.
    if (nowMs < targetMs_) return Step::RunFrame;
    ++next_;
    switch (c.kind) {
      case ScriptCommand::Frame:
        frameMs_ = c.a;
        continue;
      case ScriptCommand::Shot:
        shotPath_ = c.text;
        return Step::Screenshot;
      case ScriptCommand::Sleep:
        sleepMs_ = c.a;
        return Step::Sleep;
      case ScriptCommand::Quit:
        quit_ = true;
        return Step::Finished;
      default:
        Expand(c, nowMs);
        // Some commands give no message, such as plugging the controller or pressing a key already
        // held. The loop then goes straight on to the next command.
        if (!pending_.empty()) {
          out = pending_[pendingAt_++];
          return Step::Message;
        }
        continue;
    }
  }
}

void ScriptPlayer::MoveTo(int x, int y) {
  // The last valid position is 639, 479, so a script aiming outside still lands on the edge.
  x = std::clamp(x, 0, kPictureW - 1);
  y = std::clamp(y, 0, kPictureH - 1);
  mouseX_ = x;
  mouseY_ = y;
  pending_.push_back({MSG_NCHITTEST, 0, PackPos(x, y)});
  pending_.push_back({MSG_MOUSEMOVE, held_.ButtonFlags(), PackPos(x, y)});
}

void ScriptPlayer::Button(int x, int y, int button, bool down, uint64_t nowMs) {
  const int cx = std::clamp(x, 0, kPictureW - 1), cy = std::clamp(y, 0, kPictureH - 1);
  // The press or release must happen where the mouse is, so a move is queued first if the mouse is
  // elsewhere.
  if (cx != mouseX_ || cy != mouseY_) MoveTo(cx, cy);
  static constexpr uint32_t kDown[3] = {MSG_LBUTTONDOWN, MSG_RBUTTONDOWN, MSG_MBUTTONDOWN};
  static constexpr uint32_t kDbl[3] = {MSG_LBUTTONDBLCLK, MSG_RBUTTONDBLCLK, MSG_MBUTTONDBLCLK};
  static constexpr uint32_t kUp[3] = {MSG_LBUTTONUP, MSG_RBUTTONUP, MSG_MBUTTONUP};
  uint32_t msg;
  if (down) {
    // The held state changes before the flags are read, so a press message includes its own button
    // and a release message does not.
    held_.ButtonDown(button);
    // Presses of one button on one spot at 1000, 1300 and 1600 ms give a press, a double click and
    // a press: the second resets lastDownButton_ to -1, which no button matches.
    const bool dbl = lastDownButton_ == button && nowMs - lastDownMs_ <= kDoubleClickMs &&
                     std::abs(cx - lastDownX_) <= kDoubleClickSlop &&
                     std::abs(cy - lastDownY_) <= kDoubleClickSlop;
    msg = dbl ? kDbl[button] : kDown[button];
    // A third click starts a new pair.
    lastDownButton_ = dbl ? -1 : button;
    lastDownX_ = cx;
    lastDownY_ = cy;
    lastDownMs_ = nowMs;
  } else {
    held_.ButtonUp(button);
    msg = kUp[button];
  }
  pending_.push_back({MSG_NCHITTEST, 0, PackPos(cx, cy)});
  pending_.push_back({msg, held_.ButtonFlags(), PackPos(cx, cy)});
}

void ScriptPlayer::Key(int vk, bool down) {
  // Alt counts as held for its own key down, and since altHeld_ is updated only after the message
  // is queued, for its own key up as well.
  const bool alt = altHeld_ || vk == kKeyAlt;
  // As in a real window: a held key pressed again is a repeat, not another key down, and
  // a key that is not held has no key up.
  if (down ? held_.KeyDown(vk) : held_.KeyUp(vk)) {
    pending_.push_back({KeyMessageFor(vk, down, alt), static_cast<uint32_t>(vk), KeyLParam(down)});
  }
  if (vk == kKeyAlt) altHeld_ = down;
  // The desktop's translation adds characters for these keys (not while Alt is held).
  if (down && !alt && (vk == kKeyBack || vk == kKeyTab || vk == kKeyEnter || vk == kKeyEscape)) {
    pending_.push_back({MSG_CHAR, static_cast<uint32_t>(vk), 1});
  }
}

void ScriptPlayer::PadKeys(const std::vector<PadKey>& keys) {
  // Going through Key means a controller press of a key the script already holds adds no second
  // key down.
  for (const PadKey& k : keys) Key(k.vk, k.down);
}

// Only fills pending_ and keeps the order in which messages will be seen. Next calls it when that
// list is empty and the command is due.
void ScriptPlayer::Expand(const ScriptCommand& c, uint64_t nowMs) {
  constexpr int kPad = 0;  // the script's controller
  // The field holds a PadButton for pad commands and a mouse button number for mouse commands, so
  // this value is used only in the pad cases.
  const PadButton button = static_cast<PadButton>(c.button);
  switch (c.kind) {
    case ScriptCommand::KeyDown:
      Key(c.a, true);
      break;
    case ScriptCommand::KeyUp:
      Key(c.a, false);
      break;
    case ScriptCommand::KeyTap:
      Key(c.a, true);
      Key(c.a, false);
      break;
    case ScriptCommand::PadPlug:
      pad_.Plug(kPad);
      break;
    case ScriptCommand::PadUnplug:
      PadKeys(pad_.Unplug(kPad));
      break;
    case ScriptCommand::PadDown:
      PadKeys(pad_.Button(kPad, button, true));
      break;
    case ScriptCommand::PadUp:
      PadKeys(pad_.Button(kPad, button, false));
      break;
    case ScriptCommand::PadTap:
      PadKeys(pad_.Button(kPad, button, true));
      PadKeys(pad_.Button(kPad, button, false));
      break;
    case ScriptCommand::PadStick:
      // The axes are applied one after the other, so PadInput briefly sees the new x with the old
      // y.
      PadKeys(pad_.Axis(kPad, PadAxis::LeftX, c.a));
      PadKeys(pad_.Axis(kPad, PadAxis::LeftY, c.b));
      break;
    case ScriptCommand::Focus:
      // Losing the focus releases whatever is still held, as the real window does.
      if (!c.a) {
        for (const Message& m : held_.ReleaseAll(PackPos(mouseX_, mouseY_))) pending_.push_back(m);
        altHeld_ = false;
      }
      // Queued after the releases, so the game sees its keys and buttons go up before it learns
      // that the focus is lost.
      pending_.push_back({MSG_ACTIVATEAPP, static_cast<uint32_t>(c.a), 0});
      break;
    case ScriptCommand::Type:
      // The unsigned type keeps bytes above 127 positive: 0xE9 is sent as 233 and not
      // sign-extended. No key down or up goes with these characters.
      for (unsigned char ch : c.text) pending_.push_back({MSG_CHAR, ch, 1});
      break;
    case ScriptCommand::Move:
      MoveTo(c.a, c.b);
      break;
    case ScriptCommand::Down:
      Button(c.a, c.b, c.button, true, nowMs);
      break;
    case ScriptCommand::Up:
      Button(c.a, c.b, c.button, false, nowMs);
      break;
    case ScriptCommand::Click:
      // Both halves carry the same time, so two click commands with no wait between them make a
      // double click.
      Button(c.a, c.b, c.button, true, nowMs);
      Button(c.a, c.b, c.button, false, nowMs);
      break;
    // Wait, Frame, Shot, Sleep and Quit are handled in Next and do not get here.
    default:
      break;
  }
}

}  // namespace plat
