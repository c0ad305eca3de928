// Compiled with the rules library's usage requirements only: SDL must not be found.
#include <SDL.h>

int LayersSdlProbe() {
  return SDL_Init(0);
}
