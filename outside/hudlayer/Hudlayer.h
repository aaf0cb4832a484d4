// Hudlayer: the optional flight overlay (HUD). Composes the player's speed, altitude and
// heading in the options' display unit, in the outside views (and the cockpit's when InCockpit
// is set); the text goes to the graphics engine once there is one.
#pragma once
#include <string>
#include <vector>

#include "MatrixClass.h"
#include "PositionClass.h"
#include "interfaces/hud.h"

class OBJInterface;
class GFXInterface;
class CLKInterface;
class VMGInterface;

class HudlayerClass final : public HUDInterface {
 public:
  void hudLoad(const char* dataFile) override;
  void hudUnload() override;
  void hudToggleDebug(int flag) override;
  int hudIsVisible() override;
  void hudSetViewPosition(const PositionClass* position) override;
  void hudSetViewOrientation(const MatrixClass* orientation) override;
  void hudUpdate() override;
  void hudDraw() override;

  // Tests hand in their own services; otherwise they are fetched at hudLoad and released at hudUnload.
  void SetServices(OBJInterface* obj, GFXInterface* gfx = nullptr, CLKInterface* clock = nullptr,
                   VMGInterface* views = nullptr);
  void Release() { hudUnload(); }
  // What the last hudUpdate or hudDraw wrote.
  const std::vector<std::string>& GetLines() const { return m_Lines; }
  int IsDebugShown() const { return m_Debug; }
  const float* GetColor() const { return m_Color; }
  int GetTextSize() const { return m_TextSize; }
  int GetFont() const { return m_Font; }

 private:
  void DrawLines();

  OBJInterface* m_Obj = nullptr;
  GFXInterface* m_Gfx = nullptr;  // null until the graphics engine registers
  CLKInterface* m_Clock = nullptr;  // the flight's frame time, so scripted runs repeat
  VMGInterface* m_Views = nullptr;  // whether the eye sits in the cockpit
  bool m_Fetched = false;
  bool m_Loaded = false;
  int m_Visible = 0;
  int m_InCockpit = 0;  // the lines in the cockpit view too, over its own instruments
  float m_Color[3] = {0.0f, 1.0f, 0.0f};
  int m_TextSize = 12;
  int m_Font = -1;  // made at load, of TextSize
  int m_Debug = 0;
  int m_Unit = 0;  // the options' DisplayUnit, read at hudLoad
  std::vector<std::string> m_Lines;
};

extern HudlayerClass g_Hudlayer;
