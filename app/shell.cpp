#include "app/shell.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "app/cursor.h"
#include "app/file_locations.h"
#include "app/input.h"
#include "app/placeholder.h"
#include "app/shell_hooks.h"
#include "base/file_roots.h"
#include "base/log.h"
#include "base/timer.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "platform/user_folders.h"
#include "res/image.h"
#include "res/ini.h"
#include "res/pack.h"
#include "ui/wnd.h"

namespace {

constexpr const char* kGameIni = "game.ini";
constexpr size_t kNameMax = 255;
constexpr int kKeyF11 = kKeyF1 + 10;

// What a playable data tree holds at least: the resource lists and the pictures the asset
// build makes (the hand-authored data/ alone has the lists but no pictures).
constexpr const char* kEssentialData[] = {
    "data/elem.ini",        "data/cursors/cursor.ini", "data/game_font_n.tga",
    "data/menu_font_n.tga", "data/font_digits.tga",    "data/welcome_font.tga",
    "data/combo.tga",       "data/icon.tga",
};

// Content names ("data/...") as the file layers find them.
bool IsFile(const char* name) {
  struct stat st;
  return stat(ResolveFileName(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool IsDirectory(const char* name) {
  struct stat st;
  return stat(ResolveFileName(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

ShellState g_shell;
ShellHooks g_hooks;

void LogSink(const char* text) {
  LogPrint("%s", text);
}

void Activate() {
  g_shell.active = 1;
  if (g_shell.minimize < 0) g_shell.minimize = 1;
}

void Deactivate() {
  g_shell.active = 0;
  if (g_shell.minimize > 0) {
    // Marked first: minimising sends a size message of its own, which must not minimise
    // again.
    g_shell.minimize = -1;
    plat::MinimizeWindow();
  }
}

void TellSound() {
  if (g_hooks.soundActivity) g_hooks.soundActivity(g_shell.active != 0);
}

std::string CurrentFolder() {
  char buffer[4096];
  if (!getcwd(buffer, sizeof buffer)) return ".";
  return buffer;
}

// game.ini's keys of the window's own size and state, which a window that was never resized
// or maximised does not need.
void ReadPlacementKeys() {
  g_shell.windowWidth = IniGetInt(kGameIni, "main", "WindowWidth");
  g_shell.windowHeight = IniGetInt(kGameIni, "main", "WindowHeight");
  g_shell.maximized = IniGetInt(kGameIni, "main", "Maximized") != 0;
  g_shell.placementKeysRead = !IniGetStdString(kGameIni, "main", "WindowWidth").empty() ||
                              !IniGetStdString(kGameIni, "main", "WindowHeight").empty() ||
                              !IniGetStdString(kGameIni, "main", "Maximized").empty();
}

void WritePlacementKeys() {
  const bool matter = g_shell.windowWidth > 0 || g_shell.windowHeight > 0 || g_shell.maximized;
  if (!matter && !g_shell.placementKeysRead) return;
  IniSetInt(kGameIni, "main", "WindowWidth", g_shell.windowWidth);
  IniSetInt(kGameIni, "main", "WindowHeight", g_shell.windowHeight);
  IniSetInt(kGameIni, "main", "Maximized", g_shell.maximized ? 1 : 0);
}

void DrawFpsOverlay() {
  if (!g_shell.fpsOverlay) return;
  if (g_shell.fpsCounter > 25) {
    const int now = static_cast<int>(TimerTotalMs());
    const int span = now - g_shell.fpsLastMs;
    if (span > 0) g_shell.fpsRate = g_shell.fpsCounter * 1000 / span;
    g_shell.fpsLastMs = now;
    g_shell.fpsCounter = 0;
  } else {
    ++g_shell.fpsCounter;
  }
  grFillRect(50, 40, 120, 60, 0x00FFFFFF);
  char text[32];
  std::snprintf(text, sizeof text, "fps=%d", g_shell.fpsRate);
  // Variant row 0: a state of -1 would ask for a row above the image, which the font
  // refuses with a warning every frame, so the rate would never show.
  grText(g_shell.gameFont.get(), 80, 50, text, 0, 0, 0);
}

}  // namespace

ShellState& Shell() {
  return g_shell;
}
void ShellReset() {
  g_shell.root.reset();
  g_shell = ShellState{};
}

ShellHooks& GetShellHooks() {
  return g_hooks;
}
void ResetShellHooks() {
  g_hooks = ShellHooks{};
}

std::string MissingDataMessage(const std::string& folder) {
  std::string missing;
  if (!IsDirectory("data/")) {
    missing = "there is no data folder";
    // `--data build/release/data` is an easy slip: the tree itself instead of its folder.
    struct stat st;
    if (stat((folder + "/elem.ini").c_str(), &st) == 0) {
      missing += " (this folder looks like the data folder itself: name the one that holds it)";
    }
  } else {
    for (const char* file : kEssentialData) {
      if (IsFile(file)) continue;
      missing = std::string("the data folder has no ") + (file + 5);
      break;
    }
  }
  if (missing.empty()) return "";
  return "The game's data was not found: " + missing + " in " + folder +
         ".\nBuild it with: scripts/build release teahouse_data\n"
         "and start the game from build/release (or with ./play), or from a folder that holds "
         "game.ini and that data folder, or name the folder that holds it with --data DIR.";
}

std::string SetUpFileLocations(const ShellOptions& options) {
  LocationInputs in;
  in.dataOption = options.dataFolder;
  in.workingFolder = CurrentFolder();
  in.installedTree = InstalledTreeOfThisProgram();
  in.perUserFolder = [] { return plat::UserDataFolder(AppId()); };
  const FileLocations where = ChooseFileLocations(in);
  if (!where.note.empty()) std::fprintf(stderr, "teahouse: %s\n", where.note.c_str());
  std::string error;
  if (!PrepareUserFolder(where, error)) std::fprintf(stderr, "teahouse: %s\n", error.c_str());
  // A folder that is the working one stays implicit: such a run opens its files exactly as
  // it always did.
  const std::string here = in.workingFolder;
  SetFileRoots(where.contentRoot == here ? "" : where.contentRoot,
               where.userFolder == here ? "" : where.userFolder);
  return where.contentRoot;
}

void ToggleFullScreen() {
  const int flag = (~grGetFullScreen()) & 1;
  grInit(640, 480, 16, flag, nullptr);
  if (g_hooks.screenModeChanged) g_hooks.screenModeChanged(grGetFullScreen());
}

// ---- Start-up -------------------------------------------------------------------------

void ShellLoadingProgress(float fraction) {
  if (g_hooks.setLoadingProgress) {
    g_hooks.setLoadingProgress(fraction);
    return;
  }
  g_shell.loadingProgress = fraction > 1.0f ? 1.0f : fraction;
  if (!g_shell.root) return;
  g_shell.root->Update(static_cast<int>(std::lround(TimerElapsedMs())));
  g_shell.root->Draw();
  grPresent();
}

// The window's icon is a picture of the content like any other (the red lantern); without
// it the window system's default stays.
static void SetIconFromContent() {
  cTGAImage picture, alpha;
  if (picture.Load("data/icon.tga") != 0 || alpha.Load("data/_icon.tga") != 0) return;
  const int w = picture.width, h = picture.height;
  if (w <= 0 || h <= 0 || alpha.width != w || alpha.height != h) return;
  std::vector<uint16_t> pixels(static_cast<size_t>(w) * h);
  std::vector<uint8_t> coverage(static_cast<size_t>(w) * h);
  const std::span<uint8_t> pixelBytes(reinterpret_cast<uint8_t*>(pixels.data()),
                                      pixels.size() * sizeof(uint16_t));
  if (picture.Convert(pixelBytes, 0, 2, w * 2, 5, 6, 5, 0, 11, 5, 0, 0, w, h) < 0) return;
  if (alpha.ExtractChannel(coverage, 0, 1, w, 8, 0, w, h) < 0) return;
  plat::SetWindowIcon(pixels.data(), coverage.data(), w, h);
}

void StartUp() {
  // Until the first frame of the main loop: shown as fast as they come, never more often
  // than the display could show them.
  plat::SetLoadingFrames(true);
  g_shell.loadingFrames = true;
  ShellLoadingProgress(0.0f);
  SetIconFromContent();
  if (g_hooks.loadUserInfo) g_hooks.loadUserInfo();
  if (g_hooks.readGameConfig) g_hooks.readGameConfig();
  if (g_hooks.applyUserInfo) {
    g_hooks.applyUserInfo(g_shell.fullScreen);
  } else {
    grInit(640, 480, 16, g_shell.fullScreen, nullptr);
  }
  if (g_hooks.soundInit) g_hooks.soundInit();
  g_shell.root = std::make_unique<UIWnd>();
  g_shell.root->AddChild(g_hooks.createFirstScreen ? g_hooks.createFirstScreen()
                                                   : MakePlaceholderScreen());
  ShellLoadingProgress(0.3f);
  if (g_hooks.initGameData) g_hooks.initGameData();
  ShellLoadingProgress(0.5f);
  g_shell.gameFont = LoadFont("data/game_font_n.tga");
  g_shell.menuFont = LoadFont("data/menu_font_n.tga");
  g_shell.digitsFont = LoadFont("data/font_digits.tga", "data/_font_digits.tga");
  g_shell.welcomeFont = LoadFont("data/welcome_font.tga", "data/_welcome_font.tga");
  g_shell.comboFont = LoadFont("data/combo.tga", "data/_combo.tga");
  UISetMenuFont(g_shell.menuFont.get());
  ShellLoadingProgress(0.9f);
  Sprite* cursor = g_hooks.cursorSprite ? g_hooks.cursorSprite() : nullptr;
  if (cursor) {
    CursorCreate(cursor);
    CursorSet(cursor, 0, 0);
    // Until the pointer comes over the picture the game's cursor is not drawn: the system
    // cursor stays, so there is always one.
    if (!g_shell.pointerOnPicture) ShowSystemCursor(1);
  }
  ShellLoadingProgress(1.0f);
}

// ---- Frame and loop ---------------------------------------------------------------------

int FrameTick() {
  float dt = TimerElapsedMs();
  if (dt > FrameAccumulator::kMaxFrameMs) dt = FrameAccumulator::kMaxFrameMs;
  const int steps = g_shell.frame.Advance(dt);
  for (int i = 0; i < steps; ++i) {
    if (g_shell.root) g_shell.root->Update(25);
  }
  if (!g_shell.root || g_shell.root->ChildCount() == 0 || !g_shell.root->Child(0)) return 1;
  g_shell.root->Draw();
  if (g_shell.pointerOnPicture) CursorDraw(static_cast<int>(dt));
  DrawFpsOverlay();
  grPresent();
  return 0;
}

void MessageLoop() {
  for (;;) {
    plat::Message m;
    if (plat::PeekMessage(m)) {
      if (m.msg == plat::MSG_QUIT) break;
      plat::DispatchMessage(m);
      continue;
    }
    if (!g_shell.active && !g_shell.alwaysActive) {
      // Frames resume only once the game is active again; the message that woke us is
      // taken on the next turn.
      plat::WaitMessage();
      continue;
    }
    if (!g_shell.active) plat::SleepMs(100);
    JoystickPoll();
    const int closing = FrameTick();
    if (g_shell.loadingFrames) {
      // The first frame with everything loaded is shown, whenever it came.
      plat::SetLoadingFrames(false);
      g_shell.loadingFrames = false;
    }
    if (closing) {
      plat::SendMessage(plat::MSG_CLOSE, 0, 0);
    } else if (g_shell.firstFrameMark) {
      g_shell.firstFrameMark = false;
      std::printf("first frame after %.1f ms\n", TimerTotalMs());
      std::fflush(stdout);
      plat::SendMessage(plat::MSG_CLOSE, 0, 0);
    }
  }
}

// ---- Shutdown ---------------------------------------------------------------------------

void ShutDown() {
  if (!g_shell.root) return;
  // The music and effects end softly, before anything that plays them goes.
  plat::AudioFadeOut(kQuitFadeMs);
  // The window is usually gone by now; the notice is drawn all the same.
  grFillRect(0, 0, 640, 480, 0xFFFFFFFF);
  grText(g_shell.menuFont.get(), 320, 240, "EXITING, PLEASE WAIT...", 0, 0, 0);
  grPresent();
  if (g_hooks.removeAllScreens) {
    g_hooks.removeAllScreens();
  } else {
    while (g_shell.root->ChildCount() > 0) g_shell.root->RemoveChild(g_shell.root->Child(0));
  }
  g_shell.root.reset();
  if (g_hooks.releaseGameData) g_hooks.releaseGameData();
  CursorDestroy();
  UISetMenuFont(nullptr);
  g_shell.menuFont.reset();
  g_shell.gameFont.reset();
  g_shell.digitsFont.reset();
  g_shell.welcomeFont.reset();
  g_shell.comboFont.reset();
  IniFlushCache();
  if (g_hooks.soundShutdown) g_hooks.soundShutdown();
  grDone();
  PackClose("data/base.pk");
}

// ---- Window procedure -----------------------------------------------------------------

void DispatchEvent(int code, int key, int32_t param) {
  UIWnd* root = g_shell.root.get();
  if (!root) return;
  switch (code) {
    case MSG_KEYDOWN:
      root->OnKeyDown(key, param);
      break;
    case MSG_KEYUP:
      root->OnKeyUp(key, param);
      break;
    case MSG_CHAR: {
      root->OnChar(key, param);
      static constexpr struct {
        const char* word;
        int command;
      } kCommands[] = {
          {"qzskip", 0}, {"qzclear", 1}, {"qzgem", 3}, {"qzlosing", 2}, {"qzsweep", 4}};
      for (const auto& c : kCommands) {
        if (TypedWordMatches(c.word)) {
          if (g_hooks.levelCommand) g_hooks.levelCommand(c.command);
          break;
        }
      }
      break;
    }
    case MSG_MOUSEMOVE:
      root->OnMouseMove(key, param);
      CursorMove(param);
      break;
    default:
      break;
  }
}

int32_t WndProc(uint32_t msg, uint32_t wparam, uint32_t lparam) {
  const int key = static_cast<int>(wparam);
  const int32_t param = static_cast<int32_t>(lparam);
  switch (msg) {
    case plat::MSG_DESTROY: {
      // The restored window's place in desktop pixels, also when it ends maximised; a
      // full-screen window's corner is not the window's, so game.ini keeps the one read.
      const plat::WindowPlacement place = plat::GetWindowPlacement();
      if (!plat::IsFullScreen()) {
        g_shell.x = place.x;
        g_shell.y = place.y;
      }
      g_shell.windowWidth = place.width;
      g_shell.windowHeight = place.height;
      g_shell.maximized = place.maximized;
    }
      plat::PostQuitMessage();
      return 0;
    case plat::MSG_SIZE:
      if (wparam == plat::SIZE_MINIMIZED || wparam == plat::SIZE_MAXHIDE) {
        Deactivate();
      } else {
        Activate();
      }
      TellSound();
      break;
    case plat::MSG_ACTIVATEAPP:
      if (wparam) {
        Activate();
      } else {
        Deactivate();
      }
      TellSound();
      return 0;
    case plat::MSG_ERASEBKGND:
      return 0;
    case plat::MSG_NCHITTEST:
      ShowSystemCursor(0);
      g_shell.pointerOnPicture = true;
      break;
    case plat::MSG_NCMOUSEMOVE:
      if (!SystemCursorShown()) ShowSystemCursor(1);
      g_shell.pointerOnPicture = false;
      break;
    case plat::MSG_KEYDOWN:
    case plat::MSG_SYSKEYDOWN:
      // F11 and Alt+Enter switch between window and full screen, whatever screen shows.
      if ((msg == plat::MSG_KEYDOWN && key == kKeyF11) ||
          (msg == plat::MSG_SYSKEYDOWN && key == kKeyEnter)) {
        ToggleFullScreen();
        return 0;
      }
      DispatchEvent(MSG_KEYDOWN, key, param);
      // Alt alone does not open the system menu; Alt+F4 still reaches the default.
      if (msg == plat::MSG_SYSKEYDOWN && key == kKeyAlt) return 0;
      break;
    case plat::MSG_KEYUP:
    case plat::MSG_SYSKEYUP:
      DispatchEvent(MSG_KEYUP, key, param);
      break;
    case plat::MSG_CHAR:
      TypedCharPush(key);
      // A debug word is recognised at its last character; only that one is withheld.
      if (TypedWordMatches("gfxtrace")) {
        grDBGOut();
      } else if (TypedWordMatches("wavtracer")) {
        if (g_hooks.soundDebugDump) g_hooks.soundDebugDump();
      } else {
        DispatchEvent(MSG_CHAR, key, param);
      }
      break;
    case plat::MSG_MOUSEMOVE:
      DispatchEvent(MSG_MOUSEMOVE, key, param);
      break;
    case plat::MSG_LBUTTONDOWN:
    case plat::MSG_LBUTTONDBLCLK:
      DispatchEvent(MSG_KEYDOWN, kKeyLeftButton, param);
      break;
    case plat::MSG_LBUTTONUP:
      DispatchEvent(MSG_KEYUP, kKeyLeftButton, param);
      break;
    case plat::MSG_RBUTTONDOWN:
    case plat::MSG_RBUTTONDBLCLK:
      DispatchEvent(MSG_KEYDOWN, kKeyRightButton, param);
      break;
    case plat::MSG_RBUTTONUP:
      DispatchEvent(MSG_KEYUP, kKeyRightButton, param);
      break;
    case plat::MSG_MBUTTONDOWN:
    case plat::MSG_MBUTTONDBLCLK:
      DispatchEvent(MSG_KEYDOWN, kKeyMiddleButton, param);
      break;
    case plat::MSG_MBUTTONUP:
      DispatchEvent(MSG_KEYUP, kKeyMiddleButton, param);
      break;
    default:
      break;
  }
  return plat::DefWindowProc(msg, wparam, lparam);
}

// ---- Entry ------------------------------------------------------------------------------

int RunGame(const ShellOptions& options) {
  plat::UseSdlBackend();
  if (!plat::Init(options.platform)) {
    std::fputs(plat::InitError().c_str(), stderr);
    const bool noDisplay = plat::InitFailureKind() == plat::InitFailure::NoDisplay;
    plat::Shutdown();
    return noDisplay ? 1 : 2;
  }
  // Before anything opens a file, the log included (a run refused above wrote nothing).
  const std::string contentFolder = SetUpFileLocations(options);
  plat::SetLogSink(&LogSink);
  plat::SetWndProc(&WndProc);
  g_shell.fpsOverlay = options.fps;
  const char* mark = std::getenv(kFirstFrameMarkVariable);
  g_shell.firstFrameMark = mark && !std::strcmp(mark, "1");
  TimerInit();

  // Without its data the game could only show a box per missing picture: one clear message
  // instead, before any window.
  const std::string missing = MissingDataMessage(contentFolder);
  if (!missing.empty()) {
    std::fprintf(stderr, "teahouse: %s\n", missing.c_str());
    plat::MessageBox(missing.c_str(), "Teahouse: no game data");  // the log keeps it too
    IniFlushCache();
    plat::SetWndProc(nullptr);
    plat::SetLogSink(nullptr);
    plat::Shutdown();
    return 1;
  }

  std::string name = IniGetStdString(kGameIni, "main", "name");
  if (name.size() > kNameMax) name.resize(kNameMax);
  g_shell.name = name;
  int fullScreenRead = 0;
  if (!name.empty()) {
    g_shell.x = IniGetInt(kGameIni, "main", "x");
    g_shell.y = IniGetInt(kGameIni, "main", "y");
    g_shell.xs = IniGetInt(kGameIni, "main", "xs");
    g_shell.ys = IniGetInt(kGameIni, "main", "ys");
    g_shell.alwaysActive = IniGetInt(kGameIni, "main", "AlwaysActive");
    g_shell.minimize = IniGetInt(kGameIni, "main", "Minimize");
    ReadPlacementKeys();
    // game.ini's place is in desktop pixels, whatever the scale; the window's size there
    // is the picture's size magnified (or the player's own).
    int screenW = 0, screenH = 0;
    plat::ScreenSize(screenW, screenH);
    const int64_t scale = plat::WindowScale();
    const int64_t outerW = g_shell.windowWidth > 0 ? g_shell.windowWidth : g_shell.xs * scale;
    const int64_t outerH = g_shell.windowHeight > 0 ? g_shell.windowHeight : g_shell.ys * scale;
    g_shell.x = CentreCoordinate(g_shell.x, screenW * scale, outerW);
    g_shell.y = CentreCoordinate(g_shell.y, screenH * scale, outerH);
    if (plat::RaiseExistingInstance(name)) {
      // The running game comes forward; this one starts nothing and writes nothing, and
      // says so, so that a start that seems to do nothing is explained.
      std::fprintf(stderr, "teahouse: \"%s\" is already running; it was brought forward\n",
                   name.c_str());
      plat::Shutdown();
      return 0;
    }
    plat::WindowPlacement place;
    place.x = g_shell.x;
    place.y = g_shell.y;
    place.width = g_shell.windowWidth;
    place.height = g_shell.windowHeight;
    place.maximized = g_shell.maximized;
    if (!plat::CreateMainWindow(name, place, g_shell.xs, g_shell.ys)) {
      LogPrint("the window could not be created\n");
    }
    JoystickInit();
    fullScreenRead = IniGetInt(kGameIni, "main", "FullScreen");
    g_shell.fullScreen = fullScreenRead;
    // The command line overrides game.ini for this run only.
    if (options.fullScreen >= 0) {
      g_shell.fullScreen = (fullScreenRead & ~1) | options.fullScreen;
    }
  }

  StartUp();
  if (!name.empty()) MessageLoop();
  ShutDown();

  if (!name.empty()) {
    JoystickStop();
    int flag = grGetFullScreen();
    // An override on the command line is not remembered, unless the player changed the
    // mode during the run.
    if (options.fullScreen >= 0 && flag == g_shell.fullScreen) flag = fullScreenRead;
    IniSetInt(kGameIni, "main", "FullScreen", flag);
    IniSetInt(kGameIni, "main", "x", g_shell.x);
    IniSetInt(kGameIni, "main", "y", g_shell.y);
    IniSetInt(kGameIni, "main", "xs", g_shell.xs);
    IniSetInt(kGameIni, "main", "ys", g_shell.ys);
    WritePlacementKeys();
    plat::DestroyMainWindow();  // usually gone already; nothing happens then
  }
  IniFlushCache();
  plat::SetWndProc(nullptr);
  plat::SetLogSink(nullptr);
  plat::Shutdown();
  return 0;
}
