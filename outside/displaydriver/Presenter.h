// Shows the composed frame in the host's window through an SDL renderer, scaled with
// the aspect kept. Without a window (headless runs) nothing is shown.
#pragma once
#include <cstdint>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

class PresenterClass {
 public:
  ~PresenterClass() { Detach(); }
  // False (with a debug message) when no renderer can be made; composing goes on.
  bool Attach(SDL_Window* window, int width, int height);
  // Gives the window's drawing up entirely: the graphics engine takes the window next.
  void Detach();
  bool IsAttached() const { return m_Renderer != nullptr; }
  void Present(const uint32_t* pixels);
  // Lets the system deliver what it has for the window, taking nothing off the queue.
  void PumpEvents();

 private:
  SDL_Window* m_Window = nullptr;
  SDL_Renderer* m_Renderer = nullptr;
  SDL_Texture* m_Texture = nullptr;
  int m_Width = 0, m_Height = 0;
};
