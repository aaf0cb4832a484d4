// The base of every screen handler the mission core (and the campaign and the mission modes)
// lends to the menu framework: it holds MNU and the screen's two corner texts while the screen
// is open, and turns a pressed control into a menu message.
#pragma once

#include "interfaces/mnu.h"

#include <vector>

class DSPInterface;
class DspSurfaceClass;
class DspTextClass;
class IniFileClass;
struct DeviceEventClass;

// The two corner texts of a screen: the module's build stamp at the bottom right and the notice
// text at the bottom left, both made hidden (a screen that wants them shows them).
class ScreenFontPair {
 public:
  ScreenFontPair();
  ~ScreenFontPair();
  ScreenFontPair(const ScreenFontPair&) = delete;
  ScreenFontPair& operator=(const ScreenFontPair&) = delete;
  DspTextClass* Stamp() const { return m_Texts[0]; }
  DspTextClass* Notice() const { return m_Texts[1]; }

 private:
  DSPInterface* m_Dsp = nullptr;
  DspTextClass* m_Texts[2] = {};
  char m_StampText[260] = {};
};

// A handler's own pictures while another screen covers its screen: hidden (flag 0) with what
// was shown noted in `shown`, and shown again as they were (flag 1). The display keeps them on
// screen otherwise, above the covering screen's background.
void screenCoverSurfaces(const std::vector<DspSurfaceClass*>& surfaces, std::vector<int>* shown, int flag);

class ScreenHandlerBaseClass : public ScreenHandlerClass {
 public:
  ScreenHandlerBaseClass() = default;
  virtual ~ScreenHandlerBaseClass();
  ScreenHandlerBaseClass(const ScreenHandlerBaseClass&) = delete;
  ScreenHandlerBaseClass& operator=(const ScreenHandlerBaseClass&) = delete;

  void Update() override {}
  void Activate(int) override {}
  void HandleCommand(int) override {}
  // Control 1 posts (2, 1), any other pressed control n posts (3, n); 1 after a post, else the id.
  int InputEvent(const DeviceEventClass* event) override;
  void Destroy(int flags) override;
  // Fetches MNU and makes the corner texts; a second call without ExitMenuCode starts afresh.
  int InitMenuCode() override;
  int ExitMenuCode() override;

  // The control a menu input presses: the activated item for a release of mouse button 0, 1 for
  // Escape pressed; 0 for anything else or when the screen has no pressable item of that id.
  int GetPressedButton(const DeviceEventClass* event) const;

  MNUInterface* Mnu() const { return m_Mnu; }
  ScreenFontPair* Fonts() const { return m_Fonts; }

 protected:
  // Posts a menu message; 1 when MNU was there to take it.
  int Post(int type, int value) const;
  // The item's interface of that kind, null when the screen has none (or without MNU).
  template <class T>
  T* Item(int id, int kind) const {
    void* out = nullptr;
    if (!m_Mnu || !m_Mnu->mnuGetItemInterface(id, kind, &out)) return nullptr;
    return static_cast<T*>(out);
  }
  // The current screen's definition INI (flag as mnuGetScreenIniFile's); null without MNU.
  IniFileClass* ScreenIni(int flag) const;

 private:
  MNUInterface* m_Mnu = nullptr;
  ScreenFontPair* m_Fonts = nullptr;
};
