// What the roll-out panels ask of the layers above them: the player record and profile
// store, the screen switch and the game screen. Those layers fill the entries (from
// RegisterLayerHooks in app/main.cpp); an empty entry does nothing, except where a comment
// gives the plain behaviour the panels fall back on.
#pragma once

#include <functional>

class UIWnd;

struct PanelHooks {
  // The win panel's "playnextlev" once its statistics are final: advance the running game
  // to the next level with this level score (the time bonus included), store the record in
  // the player's profile, and build the next game screen or the score table after the last
  // level. May destroy the panel and its game screen before it returns.
  std::function<void(int levelScore)> playNextLevel;
  // The defeat panel's "play_again" and "yes" in the abort confirmation: leave the game for
  // a new main menu (every screen removed). May destroy the panel before it returns.
  std::function<void()> toMainMenu;
  // "yes" in the quit confirmation: replace every screen by the closing screen. May
  // destroy the panel before it returns.
  std::function<void()> quitGame;
  // Closes a confirmation, name or error panel that was added to the root: remove (and
  // destroy) it, and tell the root that the screen below is on top again. Empty: the panel
  // is removed from its parent. Destroys the panel before it returns.
  std::function<void(UIWnd* panel)> closePanel;
  // Whether a player of that name exists (names compare ignoring case). Empty: none does.
  std::function<bool(const char* name)> playerExists;
  // Makes a new player of that name the current one with fresh settings, saves the
  // profile, applies the settings and updates the greeting. The name has been checked.
  std::function<void(const char* name)> createPlayer;
  // The last level was won with this total: raise the player's best total to it when it
  // is higher.
  std::function<void(int totalScore)> offerBestTotal;
};

PanelHooks& GetPanelHooks();
// Empties every entry (for tests and for the end of a run).
void ResetPanelHooks();
