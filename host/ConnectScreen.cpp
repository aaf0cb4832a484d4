/*
 * Draws one line of text on a black window through an SDL renderer and can hand back the finished
 * frame. The constructor finds or makes the renderer and opens the font, and Draw depends on both:
 * without a renderer it does nothing, without a font it shows plain black.
 */
#include "ConnectScreen.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "Shell.h"

HostConnectScreen::HostConnectScreen(SDL_Window* window) : m_Window(window) {
  if (!m_Window) return;
  // A window can have only one renderer, so an existing one is borrowed, and m_OwnRenderer keeps
  // the destructor from destroying it.
  m_Renderer = SDL_GetRenderer(m_Window);
  if (!m_Renderer) {
    m_Renderer = SDL_CreateRenderer(m_Window, -1, SDL_RENDERER_ACCELERATED);
    if (!m_Renderer) m_Renderer = SDL_CreateRenderer(m_Window, -1, SDL_RENDERER_SOFTWARE);
    m_OwnRenderer = m_Renderer != nullptr;
  }
  std::string error;
  if (!m_Font.Open("Arial", 20, 0, &error)) shellPrintf("Connect screen: no font (%s); the texts are not drawn", error.c_str());
}

HostConnectScreen::~HostConnectScreen() {
  // The window is the flight's and the menus' OpenGL window: it is left without a renderer.
  if (m_OwnRenderer) SDL_DestroyRenderer(m_Renderer);
  m_Font.Close();
  fonts::fontsShutdown();
}

void HostConnectScreen::Draw(const char* text, std::vector<uint32_t>* picture) {
  if (!m_Renderer) return;
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(m_Renderer, &width, &height);
  SDL_SetRenderDrawColor(m_Renderer, 0, 0, 0, 255);
  SDL_RenderClear(m_Renderer);
  if (text && *text && m_Font.IsOpen()) {
    fonts::CoverageBitmap line;
    m_Font.RenderText(text, int(std::strlen(text)), &line);
    if (line.width > 0 && line.height > 0) {
      std::vector<uint32_t> pixels(size_t(line.width) * size_t(line.height));
      // The glyph coverage becomes the alpha of a white pixel: coverage 0x80 gives 0x80FFFFFF,
      // which blends into a smooth edge.
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(line.pixels[i]) << 24 | 0xFFFFFFu;
      if (SDL_Texture* t = SDL_CreateTexture(m_Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, line.width,
                                             line.height)) {
        SDL_UpdateTexture(t, nullptr, pixels.data(), line.width * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_Rect to{(width - line.width) / 2, height * 95 / 100, line.width, line.height};
        SDL_RenderCopy(m_Renderer, t, nullptr, &to);
        SDL_DestroyTexture(t);
      }
    }
  }
  if (picture) {
    // The pixels are read before SDL_RenderPresent, since the back buffer's content is not defined
    // after it.
    picture->assign(size_t(width) * size_t(height), 0);
    SDL_RenderReadPixels(m_Renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, picture->data(), width * 4);
  }
  SDL_RenderPresent(m_Renderer);
}
