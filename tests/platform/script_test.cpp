#include "platform/script.h"

#include <gtest/gtest.h>

#include <vector>

namespace plat {
namespace {

using K = ScriptCommand::Kind;

struct GoodLine {
  const char* line;
  K kind;
  int a, b, button;
  const char* text;
};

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
      {"  wait 5   # trailing comment", K::Wait, 5, 0, 0, ""},
  };
  for (const GoodLine& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptParse p = ParseScript(c.line);
    ASSERT_TRUE(p.errors.empty()) << p.errors[0];
    ASSERT_EQ(p.commands.size(), 1u);
    const ScriptCommand& cmd = p.commands[0];
    EXPECT_EQ(cmd.kind, c.kind);
    EXPECT_EQ(cmd.a, c.a);
    EXPECT_EQ(cmd.b, c.b);
    EXPECT_EQ(cmd.button, c.button);
    EXPECT_EQ(cmd.text, c.text);
    EXPECT_EQ(cmd.line, 1);
  }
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
    ASSERT_EQ(p.errors.size(), 1u);
    EXPECT_EQ(p.errors[0].rfind("line 2: ", 0), 0u) << p.errors[0];
  }
}

// Runs a player against a clock that moves by the script's frame length per frame.
struct ScriptRun {
  std::vector<Message> messages;
  std::vector<uint64_t> messageTimes;
  std::vector<std::string> shots;
  int frames = 0;
  uint64_t now = 0;
};

ScriptRun Play(const char* text, int maxFrames = 10000) {
  ScriptParse p = ParseScript(text);
  EXPECT_TRUE(p.errors.empty());
  ScriptPlayer player(p.commands);
  ScriptRun run;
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
  EXPECT_EQ(Play("wait 10\nkey tap 65\nwait 6\n").frames, 1);
}

TEST(ScriptPlayer, InputIsDueAfterTheWaitsBeforeIt) {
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
  ScriptRun r = Play("key down 18\nkey tap 115\nkey up 18\nkey tap 13\n");
  std::vector<std::pair<uint32_t, uint32_t>> got;
  for (const Message& m : r.messages) got.push_back({m.msg, m.wparam});
  std::vector<std::pair<uint32_t, uint32_t>> want = {
      {MSG_SYSKEYDOWN, 18}, {MSG_SYSKEYDOWN, 115}, {MSG_SYSKEYUP, 115}, {MSG_SYSKEYUP, 18},
      {MSG_KEYDOWN, 13},    {MSG_CHAR, 13},        {MSG_KEYUP, 13}};
  EXPECT_EQ(got, want);
}

TEST(ScriptPlayer, HeldKeysAreNotPressedTwiceAndFocusLossReleasesThem) {
  ScriptRun r = Play("key down 37\nkey down 37\nkey up 65\ndown 10 20\nfocus out\nfocus in\n");
  std::vector<std::pair<uint32_t, uint32_t>> got;
  for (const Message& m : r.messages) {
    if (m.msg != MSG_NCHITTEST && m.msg != MSG_MOUSEMOVE) got.push_back({m.msg, m.wparam});
  }
  std::vector<std::pair<uint32_t, uint32_t>> want = {
      {MSG_KEYDOWN, 37},  {MSG_LBUTTONDOWN, MK_LBUTTON}, {MSG_KEYUP, 37},
      {MSG_LBUTTONUP, 0}, {MSG_ACTIVATEAPP, 0},          {MSG_ACTIVATEAPP, 1}};
  EXPECT_EQ(got, want);
}

TEST(ScriptPlayer, TypeSendsOneCharacterPerByte) {
  ScriptRun r = Play("type a \xE9\n");
  ASSERT_EQ(r.messages.size(), 3u);
  EXPECT_EQ(r.messages[0].wparam, uint32_t('a'));
  EXPECT_EQ(r.messages[1].wparam, uint32_t(' '));
  EXPECT_EQ(r.messages[2].wparam, 0xE9u);
  for (const Message& m : r.messages) EXPECT_EQ(m.msg, uint32_t(MSG_CHAR));
}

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
  const uint32_t pos = 100u | (200u << 16);
  EXPECT_EQ(m[0].msg, uint32_t(MSG_MOUSEMOVE));
  EXPECT_EQ(m[0].lparam, pos);
  EXPECT_EQ(m[1].msg, uint32_t(MSG_RBUTTONDOWN));
  EXPECT_EQ(m[1].wparam, uint32_t(MK_RBUTTON));
  EXPECT_EQ(m[1].lparam, pos);
  EXPECT_EQ(m[2].msg, uint32_t(MSG_RBUTTONUP));
  EXPECT_EQ(m[2].wparam, 0u);
}

TEST(ScriptPlayer, PositionsAreClippedToThePicture) {
  ScriptRun r = Play("move -5 900\nmove 700 10\n");
  std::vector<Message> m = Only(r.messages, NotHitTest);
  ASSERT_EQ(m.size(), 2u);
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
  EXPECT_EQ(downs("click 10 10\nclick 10 10\nclick 10 10\n"), (std::vector<uint32_t>{D, DD, D}));
  EXPECT_EQ(downs("click 10 10\nwait 600\nclick 10 10\n"), (std::vector<uint32_t>{D, D}));
  EXPECT_EQ(downs("click 10 10\nclick 40 10\n"), (std::vector<uint32_t>{D, D}));
}

TEST(ScriptPlayer, ShotAndQuitHappenInScriptOrder) {
  ScriptRun r = Play("wait 32\nshot a.png\nwait 16\nshot b.png\nquit\nwait 1000\nshot c.png\n");
  EXPECT_EQ(r.shots, (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_EQ(r.frames, 3);
}

}  // namespace
}  // namespace plat
