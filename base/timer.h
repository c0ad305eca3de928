// Millisecond timer on the platform's high-resolution counter.
#pragma once

void TimerInit();
// Milliseconds since TimerInit.
float TimerTotalMs();
// Milliseconds since the previous call (or TimerInit); every call consumes the interval.
float TimerElapsedMs();
