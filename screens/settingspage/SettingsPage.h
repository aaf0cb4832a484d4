// The options screen: six pages behind tabs 2..7 (sub-menus 9..14): gameplay, graphics, sound,
// controls and two plain pages. Each page reads its options section when the screen opens,
// keeps the edits across tab switches and writes the section when the screen closes.
#pragma once

#include <string>
#include <vector>

#include "PagedScreen.h"
#include "interfaces/types.h"

class CLKInterface;
class CTLInterface;
class D3DInterface;
class INPInterface;
class IniFileClass;
class SNDInterface;
class TXTInterface;
class ListFieldItemClass;

struct SettingsServices {
  TXTInterface* txt = nullptr;
  D3DInterface* d3d = nullptr;
  SNDInterface* snd = nullptr;
  CTLInterface* ctl = nullptr;
  INPInterface* inp = nullptr;
  CLKInterface* clk = nullptr;
  IniFileClass* options = nullptr;
};

// "AspectRatio" as the list shows it, and back.
int settingsAspectIndex(float ratio);
float settingsAspectRatio(int index);
// The aspect index a display mode suggests; `current` when the mode has no height.
int settingsModeAspectIndex(int width, int height, int current);

class SettingsScreenClass;

// A page that reaches the screen's services.
class SettingsPageBase : public ScreenPageClass {
 public:
  explicit SettingsPageBase(SettingsScreenClass& screen) : m_Screen(screen) {}

 protected:
  const SettingsServices& S() const;
  IniFileClass* Options() const;
  ListFieldItemClass* List(int id) const;
  // Fills a list with the texts of defines in `file` (and the screen's kept ON/OFF/CUSTOMIZE
  // texts for "#ON", "#OFF", "#CUSTOM").
  void Fill(int id, const char* file, std::initializer_list<const char*> defines) const;
  void Select(int id, int index) const;
  // The selection, or `keep` when the list has none.
  int Selected(int id, int keep) const;
  // Shows or hides an item of the page (any kind).
  void Show(int id, int flag) const;
  SettingsScreenClass& m_Screen;
};

class GameplayPageClass final : public SettingsPageBase {
 public:
  using SettingsPageBase::SettingsPageBase;
  static constexpr const char* kRealism[10] = {"FlightModel", "WeaponEffectiveness", "Avionics", "Targeting",
                                               "HUDDisplay",  "Landing",             "Collision", "Blackout",
                                               "AmmoUsage",   "FuelUsage"};
  void Init(MNUInterface* mnu, int subMenuId) override;
  void Exit() override;
  void Activate() override;
  void Deactivate() override;
  void HandleCommand(int value) override;
  int values[15] = {};  // lists 1..15: MissionStart, CockpitView, DisplayUnit, EnemySkill, Simulation, realism

 private:
  void ShowCustom() const;
};

class GraphicsPageClass final : public SettingsPageBase {
 public:
  using SettingsPageBase::SettingsPageBase;
  // Lists 5..16 in order.
  static constexpr const char* kDetails[12] = {"ObjectDetail",      "ObjectTexture",  "CockpitTexture", "CockpitMirrors",
                                               "CockpitReflection", "EffectsDetail",  "TerrainDetail",  "TerrainTexture",
                                               "HorizonDistance",   "LandunitDensity", "Shadow",        "WaterDetail"};
  void Init(MNUInterface* mnu, int subMenuId) override;
  void Exit() override;
  void Activate() override;
  void Deactivate() override;
  void HandleCommand(int value) override;

  int device = 0, width = 0, height = 0, depth = 0, aspect = 1, lensFlare = 0, detail = 0;
  int details[12] = {};
  std::vector<int> adapters;
  std::vector<KeshDisplayMode> modes;
  // The entries Activate selected: a list the player left there keeps the stored values (a
  // stored mode the adapter lacks stays as it was).
  int shownAdapter = -1, shownMode = -1;

 private:
  void BuildModes();
  void ShowCustom() const;
  void Derive(int level);
};

class SoundPageClass final : public SettingsPageBase {
 public:
  using SettingsPageBase::SettingsPageBase;
  void Init(MNUInterface* mnu, int subMenuId) override;
  void Exit() override;
  void Activate() override;
  void Deactivate() override;
  void HandleCommand(int value) override;
  int sound = 0, speech = 0, music = 0, channels = 0, reverse = 0, subtitles = 0;
};

class ControlsPageClass;

class SettingsScreenClass final : public PagedScreenClass {
 public:
  SettingsScreenClass();
  ~SettingsScreenClass() override;
  void SetServices(const SettingsServices& s) { m_S = s; }
  const SettingsServices& Services() const { return m_S; }

  int InitMenuCode() override;
  int ExitMenuCode() override;
  // The current page's Reserved7: the controls page reloads its map when the screen is on top
  // again.
  void Activate(int flag) override;
  int InputEvent(const DeviceEventClass* event) override;

  // Texts kept by index in Settingspage.str.
  const char* OnText() const;
  const char* OffText() const;
  const char* CustomText() const;

  GameplayPageClass& Gameplay() { return m_Gameplay; }
  GraphicsPageClass& Graphics() { return m_Graphics; }
  SoundPageClass& Sound() { return m_Sound; }
  ControlsPageClass& Controls() { return *m_Controls; }

 private:
  SettingsServices m_S;
  int m_On = -1, m_Off = -1, m_Custom = -1;
  GameplayPageClass m_Gameplay{*this};
  GraphicsPageClass m_Graphics{*this};
  SoundPageClass m_Sound{*this};
  ControlsPageClass* m_Controls;
  ScreenPageClass m_Plain[2];
  bool m_Open = false;
};

constexpr const char* kSettingsTable = "Settingspage.str";
