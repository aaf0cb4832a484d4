// ControlManagerClass: the control manager (CTL). Named controls with their
// input bindings, ranged controls (axes), key callbacks and the text-entry line,
// fed by the input manager's events and polled every frame.
#pragma once
#include <string>
#include <vector>

#include "Controls.h"
#include "Os.h"
#include "interfaces/ctl.h"

class INPInterface;
class TXTInterface;
class IniFileClass;

namespace inputbinds {

class ControlManagerClass final : public CTLInterface {
 public:
  ControlManagerClass() = default;
  ~ControlManagerClass();
  ControlManagerClass(const ControlManagerClass&) = delete;
  ControlManagerClass& operator=(const ControlManagerClass&) = delete;

  // Fetches INP and TXT (either may be missing); empty state, directory ".\".
  void Initialize();
  // Deactivates (INP must not keep our dispatcher), clears, releases INP and TXT.
  void Shutdown();

  void ctlSetDirectory(const char* directory) override;
  void ctlGetDirectory(char* buffer, int length) override;
  int ctlLoadControlFile(const char* file, int fixed) override;
  void ctlClearControls() override;
  int ctlSaveControlFile(const char* file) override;
  void ctlActivate(int on) override;
  int ctlGetControlForEvent(const DeviceEventClass* event) override;
  int ctlGetControlId(const char* name) override;
  void ctlSetCallbackById(int id, ControlCallback callback, int userValue) override;
  void ctlSetCallback(const char* name, ControlCallback callback, int userValue) override;
  void ctlDispatchEvent(const DeviceEventClass* event) override;
  int ctlIsControlDown(int id) override;
  float ctlGetAxisValue(int id) override;
  void ctlUpdate(float seconds) override;
  void ctlSetKeyRepeat(float rate, float delay) override;
  void ctlSetTextEntry(int on) override;
  int ctlIsTextEntry() override;
  void ctlClearEntryText() override;
  void ctlSetEntryText(const char* text) override;
  void ctlGetEntryText(char* buffer, int length) override;
  void ctlSetControlCallback(ControlCallback callback) override;
  void ctlAddKeyCallback(int scanCode, KeyCallback callback) override;
  void ctlRemoveKeyCallback(int scanCode, KeyCallback callback) override;
  int ctlGetRangedControl(int id, RangedControlSettings* out) override;
  int ctlSetRangedControl(int id, const RangedControlSettings* settings) override;
  void ctlSetSaturation(int id, int percent) override;
  void ctlSetDeadZone(int id, int percent) override;
  int ctlGetSaturation(int id) override;
  int ctlGetDeadZone(int id) override;
  int ctlIsBoundEvent(const DeviceEventClass* event) override;
  int ctlAddBinding(int id, const DeviceEventClass* event) override;
  void ctlRemoveBinding(int id, const DeviceEventClass* event) override;
  int ctlGetControlCount() override;
  int ctlAddControl(const char* name) override;
  void ctlDeleteControl(int id) override;
  const char* ctlGetControlName(int id) override;
  const DeviceEventClass* ctlGetFirstBinding(int id) override;
  void ctlAddRangedControl(const RangedControlSettings* settings) override;
  void ctlEnableTrackIR(int on) override;
  int ctlUsesTrackIR(int id) override;
  void ctlResetRangedControl(int id) override;

 private:
  static constexpr int kActive = 1, kTextEntry = 2;
  static constexpr int kEntrySize = 256;

  struct KeyCallbackRecord {
    int scanCode;
    KeyCallback callback;
  };

  static void Dispatcher(const DeviceEventClass* event);

  ControlClass* GetControl(int id) const;
  RangedControlClass* FindRanged(int axisId);
  int FindControlId(const char* name);
  void UpdateBindingFlags(ControlClass& control);
  // Binding without the lock; absent: kept for saving only.
  void AddBindingTo(ControlClass& control, const DeviceEventClass& event, int absent);
  void DestroyRanged();
  void TextEntryKey(const DeviceEventClass& event);
  void RepeatKey(float seconds);
  // Every control and ranged control; key callbacks stay.
  void DestroyControls();
  // The control map, inside the lock. path names the file in reports; null for the built-in map.
  // extraRoom: controls the load will add after the file's own, kept room for in a fixed array.
  void ReadBindingSets(IniFileClass& ini, int fixed, const char* path, int extraRoom);
  void ReadRangedControls(IniFileClass& ini);
  // One RangedControl section's settings, names turned to ids; false when it is missing.
  bool ReadRangedSection(IniFileClass& ini, const char* section, RangedControlSettings* out);
  // The built-in map's controls a player's map lacks, with the built-in keys the map leaves free.
  void AddBuiltInControls(const std::vector<std::string>& names, const char* path);
  bool HasBoundControl() const;
  // Reports why and reads the built-in map; heldControls: the manager held controls before the load.
  void UseBuiltInMap(const char* path, const char* reason, int fixed, bool heldControls);
  int WriteControlMap(const char* path);
  // Maps already told to lack the essential controls.
  std::vector<std::string> m_ToldMaps;

  os::CriticalSection m_Lock;
  int m_Flags = 0;
  char* m_Directory = nullptr;
  char m_EntryText[kEntrySize] = {};
  float m_RepeatTime = 0;   // seconds
  float m_RepeatDelay = 0;  // seconds
  float m_RepeatRate = 0;   // seconds
  int m_KeyHeld = 0;
  DeviceEventClass m_HeldKey{};
  int m_HeadTracking = 0;

  // The control array: an id is an index. A load with the fixed flag stops it growing.
  std::vector<ControlClass*> m_Controls;
  int m_Capacity = 0;
  int m_FixedSize = 0;
  int m_LastControl = 0;
  std::vector<RangedControlClass*> m_Ranged;  // in order of addition
  int m_LastRanged = 0;
  std::vector<KeyCallbackRecord> m_KeyCallbacks;
  ControlCallback m_ControlCallback = nullptr;

  INPInterface* m_Input = nullptr;
  TXTInterface* m_Text = nullptr;
};

}  // namespace inputbinds
