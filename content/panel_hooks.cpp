/*
 * Keeps the single set of panel callbacks; a reset replaces them all with empty ones.
 */
#include "content/panel_hooks.h"

namespace {
PanelHooks g_hooks;
}

PanelHooks& GetPanelHooks() {
  return g_hooks;
}

void ResetPanelHooks() {
  g_hooks = PanelHooks();
}
