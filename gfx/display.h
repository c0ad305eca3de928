// The display: the 640 x 480 screen sprite (registry slot 0, the first render target),
// windowed and desktop full-screen modes, presentation once per frame, shutdown.
#pragma once

struct Sprite;

// The game calls grInit(640, 480, 16, flag, nullptr). `window` other than null is an
// alternative target with no window of its own: nothing is resized and presenting shows it
// in the main window all the same. bpp is accepted for the record; the picture is RGB565.
void grInit(int width, int height, int bpp, int fullScreen, void* window = nullptr);
void grSetWindowMode(int width, int height, int fullScreen);
void grPresent();
void grDone();
void grDBGOut();

// The requested full-screen flag (written back to game.ini, toggled by the options menu).
int grGetFullScreen();
// The screen sprite (null before grInit and after grDone).
Sprite* grGetScreen();

// The graphics debug flag: off at start; enables grDBGOut and grDone's per-sprite lines.
// Nothing in the game turns it on; the shell may offer a switch for it.
void grSetDebug(bool on);
bool grGetDebug();
