// The colours the probe screen module gives the lines it writes into a text area, so that a
// test can tell from a screen dump which line is where.
#pragma once
#include <cstdint>

constexpr int kProbeLineColours = 12;
// 0x00RRGGBB; far apart, so a line's colour is not taken for another's.
constexpr uint32_t kProbeLineColour[kProbeLineColours] = {
    0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF8000,
    0x8000FF, 0x008000, 0x8080FF, 0xFF0080, 0x80FF80, 0x0080FF,
};
