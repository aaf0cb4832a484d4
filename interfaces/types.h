// Records and handle types shared by every interface header.
#pragma once
#include <cstddef>
#include <cstdint>

// A loaded module (the dynamic loader's handle); null for the host itself.
using ModuleHandle = void*;
// The main window (our window layer's object); null before creation.
using WindowHandle = void*;

struct KeshGuid {
  uint8_t bytes[16];
};

struct KeshRect {
  int32_t left, top, right, bottom;
};

// Longest path text the system's own routines handle, terminator included.
constexpr int KESH_MAX_PATH = 260;

// One input: what the input manager delivers, the control map binds and the menu routes.
// Equal when all four words are equal, so a binding carries its modifiers and state.
struct DeviceEventClass {
  int32_t type;    // 0 none, 1 key, 2 mouse axis, 3 mouse button, 4 joystick axis,
                   // 5 joystick button, 6 directional (hat or axis half)
  int32_t device;  // 0 keyboard, 1 mouse, 2 and up the joysticks in the order found
  int32_t code;    // key scan code (set 1, extended keys + 128), button or axis number
  int32_t flags;   // low four bits: state (1 pressed) or direction 1..8; 0x10 Shift,
                   // 0x20 Ctrl, 0x40 Alt
};
static_assert(sizeof(DeviceEventClass) == 16);

// A display mode, as the menu display starts in and the adapter list offers.
struct KeshDisplayMode {
  int32_t colourDepth;  // bits per pixel
  int32_t width, height;
};
