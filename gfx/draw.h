// Drawing into the render target: the grDraw entries, the scaling blitters behind them
// (nearest neighbour in 16.16 fixed point, mirrored for negative sizes) and rectangle fills.
#pragma once

#include <cstdint>

struct Sprite;

// Mode word: byte 3 family (0x1E blend, 0x1F additive), byte 2 (1 general, 3 surface only),
// byte 1 colour operation (0 none, 2 opacity, 4 tint), byte 0 coverage (1 none, 2 alpha
// plane, 3 constant opacity, 4 alpha plane x opacity).
constexpr uint32_t DRAW_NORMAL = 0x1E010001;
constexpr uint32_t DRAW_ADD = 0x1F010201;
constexpr uint32_t DRAW_OPACITY = 0x1E010203;
constexpr uint32_t DRAW_ALPHA_OPACITY = 0x1E010204;
constexpr uint32_t DRAW_TINT = 0x1E010401;
constexpr uint32_t DRAW_TINT_ALPHA = 0x1E010402;
constexpr uint32_t DRAW_SURFACE_OPACITY = 0x1E030203;
constexpr uint32_t DRAW_SURFACE_ALPHA_OPACITY = 0x1E030204;

// Colour word 0xAARRGGBB: AA opacity, RR GG BB tint multipliers (255 = unchanged).
constexpr uint32_t COLOR_NONE = 0xFFFFFFFF;

// Whole image at (x, y).
void grDraw(int x, int y, Sprite* sprite, int frame);
void grDraw(uint32_t mode, int x, int y, Sprite* sprite, int frame);
// Region |w| x |h| from (sx, sy), unscaled; negative w or h mirrors. Refused (with a log
// warning) only for a negative sx or sy; of a region running past the picture, the part that
// lies in it is drawn.
void grDraw(int x, int y, int w, int h, Sprite* sprite, int sx, int sy, int frame);
// Region sw x sh from (sx, sy) scaled to |w| x |h|; negative w or h mirrors.
void grDraw(int x, int y, int w, int h, Sprite* sprite, int sx, int sy, int sw, int sh, int frame);
void grDraw(uint32_t mode, int x, int y, int w, int h, Sprite* sprite, int sx, int sy, int sw,
            int sh, int frame);
void grDraw(uint32_t mode, int x, int y, int w, int h, Sprite* sprite, int sx, int sy, int sw,
            int sh, uint32_t color, int frame);

// The blitters themselves (w, h > 0 for grBlit; either negative for grBlitMirrored). They
// trust the region; the grDraw entries check it.
void grBlit(int x, int y, int w, int h, Sprite* sprite, int sx, int sy, int sw, int sh, int frame,
            uint32_t mode, uint32_t color);
void grBlitMirrored(int x, int y, int w, int h, Sprite* sprite, int sx, int sy, int sw, int sh,
                    int frame, uint32_t mode, uint32_t color);

// Fills x0 <= x < x1, y0 <= y < y1 of the render target, clipped; opacity 0 or >= 240 is
// an opaque fill, 1..239 blends.
void grFillRect(int x0, int y0, int x1, int y1, uint32_t color);
