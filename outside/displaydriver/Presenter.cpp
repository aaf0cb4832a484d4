/*
 * Shows finished frames by copying them into one streaming texture and drawing that through an SDL
 * renderer. Attach stores its members only once renderer and texture both exist, so Present need
 * test the renderer alone.
 */
#include "Presenter.h"

#include <SDL.h>

#include "Shell.h"

bool PresenterClass::Attach(SDL_Window* window, int width, int height) {
  Detach();
  if (!window) return false;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) {
    shellPrintf("Displaydriver: no renderer for the window: %s", SDL_GetError());
    return false;
  }
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!texture) {
    shellPrintf("Displaydriver: no %d x %d texture: %s", width, height, SDL_GetError());
    SDL_DestroyRenderer(renderer);
    return false;
  }
  // From here SDL fits the frame size into the window, whatever the window's own size.
  SDL_RenderSetLogicalSize(renderer, width, height);
  m_Window = window;
  m_Renderer = renderer;
  m_Texture = texture;
  m_Width = width;
  m_Height = height;
  return true;
}

void PresenterClass::Detach() {
  // The texture goes first, because destroying a renderer also frees the textures made with it.
  if (m_Texture) SDL_DestroyTexture(m_Texture);
  if (m_Renderer) SDL_DestroyRenderer(m_Renderer);
  m_Texture = nullptr;
  m_Renderer = nullptr;
  m_Window = nullptr;
}

void PresenterClass::Present(const uint32_t* pixels) {
  if (!m_Renderer || !pixels) return;
  // The pitch is in bytes, four to a pixel, with no gap between rows.
  SDL_UpdateTexture(m_Texture, nullptr, pixels, m_Width * 4);
  SDL_SetRenderDrawColor(m_Renderer, 0, 0, 0, 255);
  SDL_RenderClear(m_Renderer);
  SDL_RenderCopy(m_Renderer, m_Texture, nullptr, nullptr);
  SDL_RenderPresent(m_Renderer);
}

void PresenterClass::PumpEvents() {
  // The application shell's pump takes the events; this only moves them into the queue.
  if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_PumpEvents();
}
