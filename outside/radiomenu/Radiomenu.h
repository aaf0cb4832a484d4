// Radiomenu: the optional radio menu of the flight (COM). The player picks an order with a
// digit key; it goes to the player's flight.
#pragma once
#include <string>
#include <vector>

#include "interfaces/com.h"

class OBJInterface;
class CTLInterface;
class GFXInterface;

struct RadioItem {
  std::string text;
  int order = 0;
};

class RadiomenuClass final : public COMInterface {
 public:
  void comLoad(const char* dataFile) override;
  void comUnload() override;
  void comUpdate(float seconds) override;
  void comDraw() override;
  void comOpenMenu() override;

  // Tests hand in their own services; otherwise they are fetched at comLoad, released at comUnload.
  void SetServices(OBJInterface* obj, CTLInterface* ctl, GFXInterface* gfx = nullptr);
  void Release() { comUnload(); }
  int IsOpen() const { return m_Open; }
  int GetItemCount() const { return static_cast<int>(m_Items.size()); }
  const std::vector<std::string>& GetLines() const { return m_Lines; }

 private:
  static void keyCallback(int scanCode, int unused1, int unused2);
  void Close();
  void Choose(int index);

  OBJInterface* m_Obj = nullptr;
  CTLInterface* m_Ctl = nullptr;
  GFXInterface* m_Gfx = nullptr;  // null until the graphics engine registers
  bool m_Fetched = false;
  bool m_Loaded = false;
  std::vector<RadioItem> m_Items;
  int m_Open = 0;
  float m_OpenTime = 0.0f;
  std::vector<std::string> m_Lines;
};

extern RadiomenuClass g_Radiomenu;
