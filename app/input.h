// Low input services of the shell: the typed-word buffer that recognises debug and game
// command words, the system cursor's shown/hidden state, and the joystick turned into key
// messages.
#pragma once

#include <cstdint>

// ---- Typed words --------------------------------------------------------------------
// The last 31 typed characters, oldest first.
void TypedCharPush(int character);
// True when word is not empty and the last strlen(word) typed characters equal it, 'a'-'z'
// compared as upper case. Words longer than 31 characters never match.
bool TypedWordMatches(const char* word);
void TypedWordsReset();

// ---- System cursor ------------------------------------------------------------------
// Calls the platform only when the state changes; it starts as shown.
void ShowSystemCursor(int show);
bool SystemCursorShown();
void SystemCursorReset();

// ---- Joystick -----------------------------------------------------------------------
// The joystick sends the kKeyJoy codes of base/codes.h.
// Opens joystick 1, else joystick 2; false (no joystick input) when neither can be read.
bool JoystickInit();
// Compares the joystick with its last state and sends key down/up messages to the window
// (synchronously, through the window procedure).
void JoystickPoll();
// Stops polling (the device id becomes "none").
void JoystickStop();
int JoystickDeviceId();
