// The one key table: SDL's scan codes to set-1 codes, the key messages, the layout in force.
#include <SDL.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "Window.h"
#include "WindowKeys.h"

namespace {

struct ScanCase {
  SDL_Scancode sdl;
  int scanCode;
};

// Linux's input codes (linux/input-event-codes.h) are the PC set-1 codes for
// every key without the E0 prefix: an outside reference for that half of the table.
const ScanCase kPlainKeys[] = {
    {SDL_SCANCODE_ESCAPE, KEY_ESC},       {SDL_SCANCODE_1, KEY_1},
    {SDL_SCANCODE_0, KEY_0},              {SDL_SCANCODE_MINUS, KEY_MINUS},
    {SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE}, {SDL_SCANCODE_TAB, KEY_TAB},
    {SDL_SCANCODE_Q, KEY_Q},              {SDL_SCANCODE_P, KEY_P},
    {SDL_SCANCODE_RETURN, KEY_ENTER},     {SDL_SCANCODE_LCTRL, KEY_LEFTCTRL},
    {SDL_SCANCODE_A, KEY_A},              {SDL_SCANCODE_L, KEY_L},
    {SDL_SCANCODE_APOSTROPHE, KEY_APOSTROPHE}, {SDL_SCANCODE_GRAVE, KEY_GRAVE},
    {SDL_SCANCODE_LSHIFT, KEY_LEFTSHIFT}, {SDL_SCANCODE_BACKSLASH, KEY_BACKSLASH},
    {SDL_SCANCODE_Z, KEY_Z},              {SDL_SCANCODE_M, KEY_M},
    {SDL_SCANCODE_SLASH, KEY_SLASH},      {SDL_SCANCODE_RSHIFT, KEY_RIGHTSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, KEY_KPASTERISK}, {SDL_SCANCODE_LALT, KEY_LEFTALT},
    {SDL_SCANCODE_SPACE, KEY_SPACE},      {SDL_SCANCODE_CAPSLOCK, KEY_CAPSLOCK},
    {SDL_SCANCODE_F1, KEY_F1},            {SDL_SCANCODE_F10, KEY_F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUMLOCK}, {SDL_SCANCODE_SCROLLLOCK, KEY_SCROLLLOCK},
    {SDL_SCANCODE_KP_7, KEY_KP7},         {SDL_SCANCODE_KP_MINUS, KEY_KPMINUS},
    {SDL_SCANCODE_KP_PLUS, KEY_KPPLUS},   {SDL_SCANCODE_KP_0, KEY_KP0},
    {SDL_SCANCODE_KP_PERIOD, KEY_KPDOT},  {SDL_SCANCODE_NONUSBACKSLASH, KEY_102ND},
    {SDL_SCANCODE_F11, KEY_F11},          {SDL_SCANCODE_F12, KEY_F12},
};

// The E0 keys: set-1 code + 128, as the control map files and the callers number them.
const ScanCase kExtendedKeys[] = {
    {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},     {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183}, {SDL_SCANCODE_RALT, 184},   {SDL_SCANCODE_PAUSE, 197},
    {SDL_SCANCODE_HOME, 199},     {SDL_SCANCODE_UP, 200},        {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},     {SDL_SCANCODE_RIGHT, 205},     {SDL_SCANCODE_END, 207},
    {SDL_SCANCODE_DOWN, 208},     {SDL_SCANCODE_PAGEDOWN, 209},  {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},   {SDL_SCANCODE_LGUI, 219},      {SDL_SCANCODE_RGUI, 220},
    {SDL_SCANCODE_APPLICATION, 221},
};

TEST(WindowKeys, PlainKeysSendLinuxInputCodes) {
  for (const ScanCase& c : kPlainKeys)
    EXPECT_EQ(c.scanCode, win::winScanCodeFromSdl(c.sdl)) << SDL_GetScancodeName(c.sdl);
}

TEST(WindowKeys, ExtendedKeysSendCodePlus128) {
  for (const ScanCase& c : kExtendedKeys)
    EXPECT_EQ(c.scanCode, win::winScanCodeFromSdl(c.sdl)) << SDL_GetScancodeName(c.sdl);
}

TEST(WindowKeys, KeysWithoutAPcCodeSendNothing) {
  for (SDL_Scancode sdl : {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_F13, SDL_SCANCODE_AUDIOPLAY}) {
    EXPECT_EQ(0, win::winScanCodeFromSdl(sdl)) << SDL_GetScancodeName(sdl);
    win::KeyInfo key;
    EXPECT_FALSE(win::winKeyFromScancode(sdl, &key)) << "no key message either";
  }
}

TEST(WindowKeys, NamesFindTheirKeysInAnyCase) {
  for (const char* name : {"PAD_ENTER", "pad_enter", "Pad_Enter"}) {
    const win::KeyEntry* key = win::winFindKeyByName(name);
    ASSERT_NE(nullptr, key) << name;
    EXPECT_EQ(156, key->scanCode);
    EXPECT_STREQ("Pad Enter", key->display);
  }
  EXPECT_EQ(nullptr, win::winFindKeyByName("NOPE"));
  EXPECT_EQ(nullptr, win::winFindKeyByName(nullptr));
  // The non-US hash key shares backslash's code; the code finds backslash's own entry.
  EXPECT_EQ(43, win::winScanCodeFromSdl(SDL_SCANCODE_NONUSHASH));
  EXPECT_EQ(SDL_SCANCODE_BACKSLASH, win::winFindKeyByScanCode(43)->sdlScancode);
}

// The key messages carry the code without its prefix and mark the prefix apart; Num Lock and
// Pause swap the mark against the input codes, as the messages have them.
TEST(WindowKeys, KeyMessagesCarryTheCodeAndTheExtendedMark) {
  struct Case {
    SDL_Scancode sdl;
    uint8_t virtualKey, scanCode;
    bool extended;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, 'A', 0x1E, false},          {SDL_SCANCODE_RETURN, 0x0D, 0x1C, false},
      {SDL_SCANCODE_KP_ENTER, 0x0D, 0x1C, true},   {SDL_SCANCODE_RCTRL, 0x11, 0x1D, true},
      {SDL_SCANCODE_DELETE, 0x2E, 0x53, true},     {SDL_SCANCODE_KP_PERIOD, 0x6E, 0x53, false},
      {SDL_SCANCODE_NUMLOCKCLEAR, 0x90, 0x45, true}, {SDL_SCANCODE_PAUSE, 0x13, 0x45, false},
      {SDL_SCANCODE_F10, win::WIN_VK_F10, 0x44, false},
  };
  for (const Case& c : cases) {
    win::KeyInfo key{};
    ASSERT_TRUE(win::winKeyFromScancode(c.sdl, &key)) << SDL_GetScancodeName(c.sdl);
    EXPECT_EQ(c.virtualKey, key.virtualKey) << SDL_GetScancodeName(c.sdl);
    EXPECT_EQ(c.scanCode, key.scanCode) << SDL_GetScancodeName(c.sdl);
    EXPECT_EQ(c.extended, key.extended) << SDL_GetScancodeName(c.sdl);
  }
}

TEST(WindowKeys, TheLayoutIsReadOnlyWhileTheVideoIsUp) {
  ASSERT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
  EXPECT_EQ(-1, win::winGetLayoutKeyCode(16));
  ASSERT_TRUE(win::winInitVideo()) << win::winGetLastError();
  // The offscreen driver keeps SDL's default map, a US one.
  EXPECT_EQ('q', win::winGetLayoutKeyCode(16));
  EXPECT_EQ(';', win::winGetLayoutKeyCode(39));
  EXPECT_EQ(SDLK_ESCAPE, win::winGetLayoutKeyCode(1));
  EXPECT_EQ(0, win::winGetLayoutKeyCode(84)) << "no key has code 84";
  win::winQuitVideo();
}

}  // namespace
