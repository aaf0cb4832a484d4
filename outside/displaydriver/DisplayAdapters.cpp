/*
 * Answers questions about displays and their modes from a list that is read from SDL once and then
 * kept. Each query runs Enumerate first, so callers need no set-up call, and checks its indices
 * against the list. Release empties the list and gives back the video subsystem, after which the
 * next query reads everything again.
 */
#include "DisplayAdapters.h"

#include <SDL.h>
#include <strings.h>

#include <algorithm>

namespace {

// SDL names no driver when video is not running, hence the null test before the comparisons.
bool headlessDriver(const char* driver) {
  return !driver || strcasecmp(driver, "offscreen") == 0 || strcasecmp(driver, "dummy") == 0;
}

constexpr KeshDisplayMode kWindowSizes[] = {{32, 640, 480}, {32, 800, 600}, {32, 1024, 768}};

bool sameMode(const KeshDisplayMode& a, const KeshDisplayMode& b) {
  return a.colourDepth == b.colourDepth && a.width == b.width && a.height == b.height;
}

}  // namespace

// An empty list stays empty, as there is no largest mode to measure against. If the largest is 800
// x 600, then 640 x 480 and 800 x 600 are added where missing and 1024 x 768 is left out.
void DisplayAdaptersClass::AddWindowSizes(std::vector<KeshDisplayMode>* modes) {
  if (!modes || modes->empty()) return;
  const KeshDisplayMode largest = *std::max_element(modes->begin(), modes->end(), [](const auto& a, const auto& b) {
    return int64_t(a.width) * a.height < int64_t(b.width) * b.height;
  });
  for (KeshDisplayMode size : kWindowSizes) {
    // The depth is set before the duplicate test, which compares it too.
    size.colourDepth = largest.colourDepth;
    if (size.width > largest.width || size.height > largest.height) continue;
    if (std::none_of(modes->begin(), modes->end(), [&](const KeshDisplayMode& m) { return sameMode(m, size); }))
      modes->push_back(size);
  }
  // Stable, so modes of one size that differ in depth keep their order.
  std::stable_sort(modes->begin(), modes->end(), [](const KeshDisplayMode& a, const KeshDisplayMode& b) {
    return a.width != b.width ? a.width > b.width : a.height > b.height;
  });
}

void DisplayAdaptersClass::Enumerate() {
  if (m_Enumerated) return;
  // Set before the reading, so a failed start of SDL is not tried again until Release.
  m_Enumerated = true;
  m_Adapters.clear();
  // Counted by SDL, so the host's window layer keeps its own start.
  m_VideoTaken = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (m_VideoTaken && !headlessDriver(SDL_GetCurrentVideoDriver())) {
    int displays = SDL_GetNumVideoDisplays();
    for (int d = 0; d < displays; ++d) {
      Adapter adapter;
      const char* name = SDL_GetDisplayName(d);
      adapter.name = name && *name ? name : "Display " + std::to_string(d + 1);
      int count = SDL_GetNumDisplayModes(d);
      for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(d, i, &mode) != 0) continue;
        // 24-bit formats are the 32-bit frame buffers the graphics engine asks for.
        int depth = int(SDL_BITSPERPIXEL(mode.format));
        if (depth == 24) depth = 32;
        if (depth != 16 && depth != 32) continue;
        KeshDisplayMode m{depth, mode.w, mode.h};
        // SDL lists a size once per refresh rate; those collapse into one mode here.
        bool seen = std::any_of(adapter.modes.begin(), adapter.modes.end(),
                                [&](const KeshDisplayMode& o) { return sameMode(o, m); });
        if (!seen) adapter.modes.push_back(m);
      }
      AddWindowSizes(&adapter.modes);
      m_Adapters.push_back(std::move(adapter));
    }
  }
  // Also reached when SDL's video fails to start or reports no displays, so there is at least one
  // adapter.
  if (m_Adapters.empty())
    m_Adapters.push_back({"Offscreen", std::vector<KeshDisplayMode>(std::begin(kWindowSizes), std::end(kWindowSizes))});
}

int DisplayAdaptersClass::d3dGetAdapterCount() {
  Enumerate();
  return int(m_Adapters.size());
}

const char* DisplayAdaptersClass::d3dGetAdapterName(int adapter) {
  Enumerate();
  if (adapter < 0 || adapter >= int(m_Adapters.size())) return nullptr;
  // The pointer is good until Release drops the list.
  return m_Adapters[size_t(adapter)].name.c_str();
}

int DisplayAdaptersClass::d3dGetModeCount(int adapter) {
  Enumerate();
  if (adapter < 0 || adapter >= int(m_Adapters.size())) return 0;
  return int(m_Adapters[size_t(adapter)].modes.size());
}

void DisplayAdaptersClass::d3dGetMode(int adapter, int index, KeshDisplayMode* out) {
  if (!out) return;
  Enumerate();
  if (adapter < 0 || adapter >= int(m_Adapters.size())) return;
  const auto& modes = m_Adapters[size_t(adapter)].modes;
  // A bad index leaves the caller's mode untouched.
  if (index < 0 || index >= int(modes.size())) return;
  *out = modes[size_t(index)];
}

void DisplayAdaptersClass::Release() {
  std::vector<Adapter>().swap(m_Adapters);
  // Balances the one successful start; a failed one must not be given back.
  if (m_VideoTaken) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  m_VideoTaken = false;
  m_Enumerated = false;
}
