// The controls page: the control map the player flies with, loaded into CTL while the page is
// open: which input drives the stick, rudder, throttle, thrust vector and camera (captured from
// the next input), sensitivity and dead zone, and the choice of map file.
#pragma once

#include "SettingsPage.h"

class ControlsPageClass final : public SettingsPageBase {
 public:
  enum Which { PITCH, ROLL, YAW, THROTTLE, THRUST_VECTOR, CAMERA_PITCH, CAMERA_YAW, CAMERA_ZOOM, FIRE_GUN, FIRE_WEAPON,
               kCount };
  using SettingsPageBase::SettingsPageBase;
  void Init(MNUInterface* mnu, int subMenuId) override;
  void Exit() override;
  void Activate() override;
  void Deactivate() override;
  void HandleCommand(int value) override;
  // Flag 1 (the screen is on top again) with no map loaded: everything is read again.
  void Reserved7(int flag);
  // Before the screen is left: a changed map is saved while the page still stands, so that a
  // failure can be shown. False the first time a save fails (the player is told and stays);
  // the next leave goes.
  bool SavedBeforeLeaving();

  int Id(Which w) const { return m_Ids[w]; }
  const char* MapName() const { return m_Map; }
  bool Loaded() const { return m_Loaded; }
  bool Disabled() const { return m_Disabled; }
  int sensitivity = 0, deadZone = 0;

 private:
  void LoadAll();
  bool EnsureMap();
  void LoadMap();
  // False when a changed map could not be saved; the map is let go in any case.
  bool SaveMap();
  // The map written when a binding or slider changed; false when that save failed.
  bool WriteChangedMap();
  void TellMapNotSaved();
  void ReadSliders();
  void ApplySliders();
  void FillMapList();
  void ShowTexts();
  void ShowSingle(int list, int control);
  void ShowPair(int list, int first, int second);
  void SetText(int list, const char* text);
  void Capture(int list, Which target);
  void CapturePair(Which horizontal, Which vertical, int mode);
  void BindFireButtons();
  void WriteSection();
  bool IsPairControl(int id) const;
  bool IsSingleAxis(int id) const;
  void NameTaken(const DeviceEventClass& e, int target);

  char m_Names[kCount][260] = {};
  int m_Ids[kCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  char m_Map[260] = "Default";
  char m_Option[260] = "";  // "Inputbinds" as read
  bool m_Loaded = false, m_Dirty = false, m_Disabled = false;
  bool m_Shown = false;  // the sliders hold the page's values only once it was shown
  bool m_SaveFailureShown = false;
  int m_LoadedSensitivity = 0, m_LoadedDeadZone = 0;
  int m_ReadSensitivity = 0, m_ReadDeadZone = 0;
};
