// D3D: the display adapters and their modes, from SDL's video displays. A headless run
// (no video driver, or the offscreen and dummy drivers) has one adapter, "Offscreen",
// with 640 x 480, 800 x 600 and 1024 x 768 at 32 bits. A display's list also holds those
// three sizes where they fit on it: the flight draws at any size and stretches its picture
// over the window, and the options' default (640 x 480) must be a mode the page can show.
#pragma once
#include <string>
#include <vector>

#include "interfaces/d3d.h"

class DisplayAdaptersClass final : public D3DInterface {
 public:
  int d3dGetAdapterCount() override;
  const char* d3dGetAdapterName(int adapter) override;
  int d3dGetModeCount(int adapter) override;
  void d3dGetMode(int adapter, int index, KeshDisplayMode* out) override;

  // Gives back the video subsystem the list was read with; the next call reads again.
  void Release();
  // The window sizes added to a display's modes, at the depth of its largest mode, where they
  // are missing and not larger than it; largest first.
  static void AddWindowSizes(std::vector<KeshDisplayMode>* modes);

 private:
  struct Adapter {
    std::string name;
    std::vector<KeshDisplayMode> modes;
  };
  void Enumerate();

  bool m_Enumerated = false;
  bool m_VideoTaken = false;
  std::vector<Adapter> m_Adapters;
};
