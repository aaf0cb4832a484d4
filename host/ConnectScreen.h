// The plain black screen of a command-line launch while it hosts or joins: one line of white
// text, centred, its top at 95% of the window's height.
#pragma once
#include <cstdint>
#include <vector>

#include "fonts/Fonts.h"

struct SDL_Window;
struct SDL_Renderer;

class HostConnectScreen {
 public:
  // A null window draws nothing.
  explicit HostConnectScreen(SDL_Window* window);
  ~HostConnectScreen();
  HostConnectScreen(const HostConnectScreen&) = delete;
  HostConnectScreen& operator=(const HostConnectScreen&) = delete;

  // Black, and the text when one is given; shown at once. With picture, the frame drawn is
  // copied there first (0xAARRGGBB rows of the window's width).
  void Draw(const char* text, std::vector<uint32_t>* picture = nullptr);

 private:
  SDL_Window* m_Window = nullptr;
  SDL_Renderer* m_Renderer = nullptr;
  bool m_OwnRenderer = false;
  fonts::FontClass m_Font;
};
