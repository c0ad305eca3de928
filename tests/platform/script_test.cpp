/*
 * Tests the input script from both ends: the parser that turns text into commands, and the player
 * that turns commands into window messages, frames and screenshots. Parser tests feed ParseScript
 * one line or a short script and check the command fields or the line number that starts the
 * error. Player tests go through Play, which parses a script, steps a ScriptPlayer to its end and
 * records what came out and when. Its clock is simulated and moves only when a frame runs, so the
 * expected times are exact.
 */
#include "platform/script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace plat {
namespace {

using K = ScriptCommand::Kind;

// One script line and the command it must become. Fields the command does not use are expected as
// 0 or empty text, so a stray value fails too. button holds 0, 1 or 2 for left, right and middle
// on mouse lines, and a PadButton value on controller lines.
struct GoodLine {
  const char* line;
  K kind;
  int a, b, button;
  const char* text;
};

// Parses `before` (one command a line) and then the case's line, which must be read as
// the case says, as the last command, with its line number.
void ExpectReads(const std::string& before, const GoodLine& c) {
  SCOPED_TRACE(c.line);
  // Serves both as the expected number of commands and as the last line's number, which works only
  // while each line of `before` gives exactly one command: "pad plug\n" makes it 2.
  const size_t lines = static_cast<size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
  // The case's line has no newline after it, so this also covers a script that ends without one.
  ScriptParse p = ParseScript(before + c.line);
  ASSERT_TRUE(p.errors.empty()) << p.errors[0];
  ASSERT_EQ(p.commands.size(), lines);
  const ScriptCommand& cmd = p.commands.back();
  EXPECT_EQ(cmd.kind, c.kind);
  EXPECT_EQ(cmd.a, c.a);
  EXPECT_EQ(cmd.b, c.b);
  EXPECT_EQ(cmd.button, c.button);
  EXPECT_EQ(cmd.text, c.text);
  EXPECT_EQ(cmd.line, static_cast<int>(lines));
}

// Two limits show here: a # starts a comment after "wait 5" but belongs to the text after "type",
// and "wait 0" is accepted while "frame 0" is refused in the bad-line test.
TEST(ScriptParse, ReadsEveryCommand) {
  const GoodLine cases[] = {
      {"frame 10", K::Frame, 10, 0, 0, ""},
      {"wait 250", K::Wait, 250, 0, 0, ""},
      {"wait 0", K::Wait, 0, 0, 0, ""},
      {"key down 37", K::KeyDown, 37, 0, 0, ""},
      {"key up 37", K::KeyUp, 37, 0, 0, ""},
      {"key tap 13", K::KeyTap, 13, 0, 0, ""},
      {"type hello world", K::Type, 0, 0, 0, "hello world"},
      {"type #1 # not a comment", K::Type, 0, 0, 0, "#1 # not a comment"},
      {"move 10 20", K::Move, 10, 20, 0, ""},
      {"down 1 2", K::Down, 1, 2, 0, ""},
      {"down 1 2 right", K::Down, 1, 2, 1, ""},
      {"up 3 4 middle", K::Up, 3, 4, 2, ""},
      {"click 5 6 left", K::Click, 5, 6, 0, ""},
      {"shot out/frame.png", K::Shot, 0, 0, 0, "out/frame.png"},
      {"quit", K::Quit, 0, 0, 0, ""},
      {"sleep 100", K::Sleep, 100, 0, 0, ""},
      {"focus out", K::Focus, 0, 0, 0, ""},
      {"focus in", K::Focus, 1, 0, 0, ""},
      {"pad plug", K::PadPlug, 0, 0, 0, ""},
      {"  wait 5   # trailing comment", K::Wait, 5, 0, 0, ""},
  };
  for (const GoodLine& c : cases) ExpectReads("", c);
}

TEST(ScriptParse, SkipsCommentsAndBlankLinesAndCountsLines) {
  ScriptParse p = ParseScript("# a script\n\n   \nwait 10\r\n# more\nquit\n");
  ASSERT_TRUE(p.errors.empty());
  ASSERT_EQ(p.commands.size(), 2u);
  EXPECT_EQ(p.commands[0].line, 4);
  EXPECT_EQ(p.commands[1].line, 6);
}

TEST(ScriptParse, ReportsEveryBadLineWithItsNumber) {
  const char* bad[] = {
      "jump 3",
      "frame",
      "frame 0",
      "frame 1001",
      "wait -1",
      "wait ten",
      "wait 10 20",
      "key 13",
      "key press 13",
      "key down 0",
      "key down 256",
      "key down 13x",
      "type",
      "move 10",
      "move a b",
      "down 1 2 centre",
      "click 1 2 left x",
      "shot",
      "quit now",
      "sleep",
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    ScriptParse p = ParseScript(std::string("wait 1\n") + line + "\nquit\n");
    // The bad line stands between two good ones, so exactly one error means that parsing went on
    // and blamed neither neighbour.
    ASSERT_EQ(p.errors.size(), 1u);
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(p.errors[0].rfind("line 2: ", 0), 0u) << p.errors[0];
  }
}

// Controller lines, each after the script's controller is plugged in.
TEST(ScriptParse, ReadsTheControllersLines) {
  const GoodLine cases[] = {
      {"pad unplug", K::PadUnplug, 0, 0, 0, ""},
      {"pad down a", K::PadDown, 0, 0, int(PadButton::A), ""},
      {"pad up b", K::PadUp, 0, 0, int(PadButton::B), ""},
      {"pad tap start", K::PadTap, 0, 0, int(PadButton::Start), ""},
      {"pad tap lb", K::PadTap, 0, 0, int(PadButton::LeftShoulder), ""},
      {"pad tap rb", K::PadTap, 0, 0, int(PadButton::RightShoulder), ""},
      {"pad down left", K::PadDown, 0, 0, int(PadButton::Left), ""},
      {"pad down right", K::PadDown, 0, 0, int(PadButton::Right), ""},
      {"pad down up", K::PadDown, 0, 0, int(PadButton::Up), ""},
      {"pad up down", K::PadUp, 0, 0, int(PadButton::Down), ""},
      {"pad tap x", K::PadTap, 0, 0, int(PadButton::X), ""},
      {"pad tap y", K::PadTap, 0, 0, int(PadButton::Y), ""},
      {"pad tap back", K::PadTap, 0, 0, int(PadButton::Back), ""},
      {"pad stick -32768 32767", K::PadStick, -32768, 32767, 0, ""},
      {"pad stick 0 0 # at rest", K::PadStick, 0, 0, 0, ""},
  };
  for (const GoodLine& c : cases) ExpectReads("pad plug\n", c);
}

// A controller line that could press nothing is a mistake in the script, as is a bad
// button or stick value: the script is refused, naming the line.
TEST(ScriptParse, RefusesControllerLinesThatCannotAct) {
  struct Case {
    const char* script;
    int badLine;
  };
  const Case cases[] = {
      {"pad tap a\n", 1},
      {"pad stick 0 0\n", 1},
      {"pad unplug\n", 1},
      {"pad plug\npad plug\n", 2},
      {"pad plug\npad unplug\npad down left\n", 3},
      {"pad plug\npad\n", 2},
      {"pad plug\npad press a\n", 2},
      {"pad plug\npad tap\n", 2},
      {"pad plug\npad tap z\n", 2},
      {"pad plug\npad tap a b\n", 2},
      {"pad plug\npad stick 1\n", 2},
      {"pad plug\npad stick 40000 0\n", 2},
      {"pad plug\npad stick 0 -32769\n", 2},
      {"pad plug\npad plug now\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ScriptParse p = ParseScript(c.script);
    ASSERT_EQ(p.errors.size(), 1u);
    EXPECT_EQ(p.errors[0].rfind("line " + std::to_string(c.badLine) + ": ", 0), 0u) << p.errors[0];
  }
  // The message says what to add.
  EXPECT_NE(ParseScript("pad tap a\n").errors.at(0).find("pad plug"), std::string::npos);
}

// Runs a player against a clock that moves by the script's frame length per frame.
struct ScriptRun {
  std::vector<Message> messages;
  // Runs parallel to messages: entry i is the clock, in milliseconds, when message i was handed
  // out.
  std::vector<uint64_t> messageTimes;
  std::vector<std::string> shots;
  int frames = 0;
  uint64_t now = 0;
};

// Calls Next until it reports Finished, sorting each step into the run. Messages and screenshots
// take no time; only a RunFrame step advances the clock, by the player's current frame length. A
// script with parse errors fails the test here.
ScriptRun Play(const char* text, int maxFrames = 10000) {
  ScriptParse p = ParseScript(text);
  EXPECT_TRUE(p.errors.empty());
  ScriptPlayer player(p.commands);
  ScriptRun run;
  // Bounds the number of steps, so a player that never finishes cannot hang the tests.
  for (int guard = 0; guard < 100000; ++guard) {
    Message m;
    ScriptPlayer::Step s = player.Next(run.now, m);
    if (s == ScriptPlayer::Step::Finished) break;
    if (s == ScriptPlayer::Step::Message) {
      run.messages.push_back(m);
      run.messageTimes.push_back(run.now);
    } else if (s == ScriptPlayer::Step::Screenshot) {
      run.shots.push_back(player.shotPath());
    } else if (s == ScriptPlayer::Step::RunFrame) {
      // Counts before comparing, so a run that is cut off ends with frames at maxFrames + 1.
      if (++run.frames > maxFrames) break;
      run.now += player.frameMs();
    }
  }
  return run;
}

TEST(ScriptPlayer, WaitsRunWholeFramesAndCarryTheOvershoot) {
  EXPECT_EQ(Play("frame 10\nwait 1000\n").frames, 100);
  EXPECT_EQ(Play("wait 100\n").frames, 7);  // 16 ms frames: 112 ms covers 100
  // Two waits of 10 with 16 ms frames: 20 ms in all, so two frames, not one per wait.
  EXPECT_EQ(Play("wait 10\nwait 10\n").frames, 2);
  // 10 ms and 6 ms add up to exactly one 16 ms frame, even with a key between them; rounding each
  // wait up by itself would run two.
  EXPECT_EQ(Play("wait 10\nkey tap 65\nwait 6\n").frames, 1);
}

TEST(ScriptPlayer, InputIsDueAfterTheWaitsBeforeIt) {
  // With 10 ms frames the 30 ms wait ends exactly on the third frame; the default 16 ms frames
  // would put the last key at 32.
  ScriptRun r = Play("frame 10\nkey tap 65\nwait 30\nkey down 66\n");
  ASSERT_EQ(r.messages.size(), 3u);
  EXPECT_EQ(r.messageTimes[0], 0u);
  EXPECT_EQ(r.messageTimes[1], 0u);
  EXPECT_EQ(r.messageTimes[2], 30u);
  EXPECT_EQ(r.messages[0].msg, uint32_t(MSG_KEYDOWN));
  EXPECT_EQ(r.messages[1].msg, uint32_t(MSG_KEYUP));
  EXPECT_EQ(r.messages[2].wparam, 66u);
}

TEST(ScriptPlayer, KeysGiveSystemMessagesWhileAltIsHeldAndCharactersForEnter) {
  // 18 is Alt and 115 is F4. Alt's own release is still a system message, and Enter afterwards is
  // back to plain key messages with its character between down and up.
  ScriptRun r = Play("key down 18\nkey tap 115\nkey up 18\nkey tap 13\n");
  std::vector<std::pair<uint32_t, uint32_t>> got;
  for (const Message& m : r.messages) got.push_back({m.msg, m.wparam});
  std::vector<std::pair<uint32_t, uint32_t>> want = {
      {MSG_SYSKEYDOWN, 18}, {MSG_SYSKEYDOWN, 115}, {MSG_SYSKEYUP, 115}, {MSG_SYSKEYUP, 18},
      {MSG_KEYDOWN, 13},    {MSG_CHAR, 13},        {MSG_KEYUP, 13}};
  EXPECT_EQ(got, want);
}

TEST(ScriptPlayer, HeldKeysAreNotPressedTwiceAndFocusLossReleasesThem) {
  // The second press of 37 and the release of 65, which was never down, must send nothing. On
  // focus loss the key goes up first, then the mouse button, and only then comes the deactivation.
  ScriptRun r = Play("key down 37\nkey down 37\nkey up 65\ndown 10 20\nfocus out\nfocus in\n");
  std::vector<std::pair<uint32_t, uint32_t>> got;
  for (const Message& m : r.messages) {
    // The mouse press also brings pointer messages, which are left out because this test is about
    // keys, buttons and activation.
    if (m.msg != MSG_NCHITTEST && m.msg != MSG_MOUSEMOVE) got.push_back({m.msg, m.wparam});
  }
  std::vector<std::pair<uint32_t, uint32_t>> want = {
      {MSG_KEYDOWN, 37},  {MSG_LBUTTONDOWN, MK_LBUTTON}, {MSG_KEYUP, 37},
      {MSG_LBUTTONUP, 0}, {MSG_ACTIVATEAPP, 0},          {MSG_ACTIVATEAPP, 1}};
  EXPECT_EQ(got, want);
}

// Drops nothing, so an unexpected extra message makes a comparison fail.
std::vector<std::pair<uint32_t, uint32_t>> KeysOf(const ScriptRun& r) {
  std::vector<std::pair<uint32_t, uint32_t>> got;
  for (const Message& m : r.messages) got.push_back({m.msg, m.wparam});
  return got;
}

// The controller's keys are the keyboard's messages, characters of Enter and Escape
// included; a held direction is one key down at once and one key up when let go, with no
// repeats in between (the game repeats held arrows itself).
TEST(ScriptPlayer, ControllerButtonsAreTheirKeysHeldAsLongAsTheButton) {
  // A gives Enter (13), B and Start both give Escape (27), the right shoulder gives 65 without a
  // character, and X gives no message at all.
  ScriptRun r = Play(
      "frame 25\npad plug\npad tap a\npad tap b\npad tap start\npad tap rb\npad tap x\n"
      "pad down left\nwait 1000\npad up left\n");
  const std::vector<std::pair<uint32_t, uint32_t>> want = {
      {MSG_KEYDOWN, 13}, {MSG_CHAR, 13},    {MSG_KEYUP, 13}, {MSG_KEYDOWN, 27}, {MSG_CHAR, 27},
      {MSG_KEYUP, 27},   {MSG_KEYDOWN, 27}, {MSG_CHAR, 27},  {MSG_KEYUP, 27},   {MSG_KEYDOWN, 65},
      {MSG_KEYUP, 65},   {MSG_KEYDOWN, 37}, {MSG_KEYUP, 37}};
  EXPECT_EQ(KeysOf(r), want);
  ASSERT_EQ(r.messageTimes.size(), want.size());
  // The last two entries are the left arrow's down and up: 1000 ms at 25 ms a frame is 40 frames,
  // so the release falls exactly on 1000.
  EXPECT_EQ(r.messageTimes[want.size() - 2], 0u);
  EXPECT_EQ(r.messageTimes.back(), 1000u);
}

// A key held on the keyboard and on the controller is one press; unplugging lets go of the
// stick's direction; losing the focus lets go of the controller's keys as of the keyboard's.
TEST(ScriptPlayer, ControllerAndKeyboardHoldOneKeyOnceAndUnplugReleases) {
  EXPECT_EQ(KeysOf(Play("pad plug\nkey down 37\npad down left\nkey up 37\npad up left\n")),
            (std::vector<std::pair<uint32_t, uint32_t>>{{MSG_KEYDOWN, 37}, {MSG_KEYUP, 37}}));
  // Moving the stick from 0 to 100 sideways keeps it pointing down, so there is no second press;
  // positive y is the down arrow (40).
  EXPECT_EQ(KeysOf(Play("pad plug\npad stick 0 30000\npad stick 100 30000\npad unplug\n")),
            (std::vector<std::pair<uint32_t, uint32_t>>{{MSG_KEYDOWN, 40}, {MSG_KEYUP, 40}}));
  // The focus loss has already released the key, so the later "pad up up" adds nothing.
  EXPECT_EQ(KeysOf(Play("pad plug\npad down up\nfocus out\npad up up\n")),
            (std::vector<std::pair<uint32_t, uint32_t>>{
                {MSG_KEYDOWN, 38}, {MSG_KEYUP, 38}, {MSG_ACTIVATEAPP, 0}}));
}

TEST(ScriptPlayer, TypeSendsOneCharacterPerByte) {
  ScriptRun r = Play("type a \xE9\n");
  ASSERT_EQ(r.messages.size(), 3u);
  EXPECT_EQ(r.messages[0].wparam, uint32_t('a'));
  EXPECT_EQ(r.messages[1].wparam, uint32_t(' '));
  // The byte must be widened as unsigned; a sign-extended char would arrive as 0xFFFFFFE9.
  EXPECT_EQ(r.messages[2].wparam, 0xE9u);
  for (const Message& m : r.messages) EXPECT_EQ(m.msg, uint32_t(MSG_CHAR));
}

// Keeps the order of the messages it lets through, so callers can check them by index.
std::vector<Message> Only(const std::vector<Message>& all, bool (*keep)(uint32_t)) {
  std::vector<Message> out;
  for (const Message& m : all) {
    if (keep(m.msg)) out.push_back(m);
  }
  return out;
}
bool NotHitTest(uint32_t msg) {
  return msg != MSG_NCHITTEST;
}

TEST(ScriptPlayer, ClickMovesThereThenPressesAndReleasesWithPackedPosition) {
  ScriptRun r = Play("click 100 200 right\n");
  std::vector<Message> m = Only(r.messages, NotHitTest);
  ASSERT_EQ(m.size(), 3u);
  // x goes in the low 16 bits and y in the high 16: 200 * 65536 + 100 = 13107300.
  const uint32_t pos = 100u | (200u << 16);
  EXPECT_EQ(m[0].msg, uint32_t(MSG_MOUSEMOVE));
  EXPECT_EQ(m[0].lparam, pos);
  EXPECT_EQ(m[1].msg, uint32_t(MSG_RBUTTONDOWN));
  EXPECT_EQ(m[1].wparam, uint32_t(MK_RBUTTON));
  EXPECT_EQ(m[1].lparam, pos);
  EXPECT_EQ(m[2].msg, uint32_t(MSG_RBUTTONUP));
  // wparam lists the buttons held after the event, so the press includes its own button and the
  // release leaves 0.
  EXPECT_EQ(m[2].wparam, 0u);
}

TEST(ScriptPlayer, PositionsAreClippedToThePicture) {
  ScriptRun r = Play("move -5 900\nmove 700 10\n");
  std::vector<Message> m = Only(r.messages, NotHitTest);
  ASSERT_EQ(m.size(), 2u);
  // The picture is 640 x 480, so coordinates stop at 639 and 479: -5 becomes 0 and 900 becomes
  // 479.
  EXPECT_EQ(m[0].lparam, 0u | (479u << 16));
  EXPECT_EQ(m[1].lparam, 639u | (10u << 16));
}

TEST(ScriptPlayer, SecondQuickClickAtTheSamePlaceIsADoubleClick) {
  auto downs = [](const char* text) {
    std::vector<uint32_t> out;
    for (const Message& m : Play(text).messages) {
      if (m.msg == MSG_LBUTTONDOWN || m.msg == MSG_LBUTTONDBLCLK) out.push_back(m.msg);
    }
    return out;
  };
  const uint32_t D = MSG_LBUTTONDOWN, DD = MSG_LBUTTONDBLCLK;
  // A double click uses up the pair: the third click starts a new one and is a plain press.
  EXPECT_EQ(downs("click 10 10\nclick 10 10\nclick 10 10\n"), (std::vector<uint32_t>{D, DD, D}));
  // 600 ms rounds up to 38 frames of 16 ms, so the clicks are 608 ms apart, too long for a pair.
  // In the next case 30 pixels are too far.
  EXPECT_EQ(downs("click 10 10\nwait 600\nclick 10 10\n"), (std::vector<uint32_t>{D, D}));
  EXPECT_EQ(downs("click 10 10\nclick 40 10\n"), (std::vector<uint32_t>{D, D}));
}

TEST(ScriptPlayer, ShotAndQuitHappenInScriptOrder) {
  ScriptRun r = Play("wait 32\nshot a.png\nwait 16\nshot b.png\nquit\nwait 1000\nshot c.png\n");
  EXPECT_EQ(r.shots, (std::vector<std::string>{"a.png", "b.png"}));
  // 32 ms is two frames and 16 ms one more; the wait and the shot after "quit" are never reached.
  EXPECT_EQ(r.frames, 3);
}

}  // namespace
}  // namespace plat
