/*
 * Loads a control map into the control manager, shows the bindings of ten named controls, captures
 * new inputs for them and writes the map back. LoadAll brings the state in through EnsureMap,
 * LoadMap and FillMapList; HandleCommand starts a capture, a change of map or the move to the
 * remap popup. Edits go straight to the control manager and set m_Dirty, and SaveMap writes the
 * file when that flag is set, then empties the manager. Slider values must pass through
 * ReadSliders and ApplySliders before a save, or the file keeps the old ones.
 */
#include "ControlsPage.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ControlMapKit.h"
#include "Dir.h"
#include "IniFile.h"
#include "Os.h"
#include "Path.h"
#include "Shell.h"
#include "StringBuffer.h"
#include "Text.h"
#include "interfaces/ctl.h"
#include "interfaces/inp.h"
#include "interfaces/menuitems.h"
#include "interfaces/mnu.h"
#include "interfaces/txt.h"

namespace {

constexpr const char* kSection = "ControlOptions";
// Must keep the order of the Which values: m_Names and m_Ids are filled by position here and read
// as m_Ids[PITCH] and so on.
constexpr const char* kNameKeys[ControlsPageClass::kCount] = {
    "PitchControl",     "RollControl",     "YawControl",        "ThrottleControl", "ThrustVectorControl",
    "CameraPitchControl", "CameraYawControl", "CameraZoomControl", "FireGun",        "FireWeapon"};

// Finds a key's partner from either side of the table: 200 gives 208 and 208 gives 200. A key
// without a partner gives -1, which makes Judge pass it over.
int oppositeKey(int code) {
  static const int pairs[][2] = {{12, 13},  {26, 27},  {39, 40},  {51, 52},   {72, 80},
                                 {74, 78},  {75, 77},  {200, 208}, {201, 209}, {203, 205}};
  for (const auto& p : pairs) {
    if (code == p[0]) return p[1];
    if (code == p[1]) return p[0];
  }
  return -1;
}

// Gives the key of a pair that goes to the increase control, whichever of the two was pressed: 12
// and 13 both give 13. A pair added to the table above needs one of its keys in this list, or the
// two keys would just swap.
int leadingKey(int code) {
  for (int lead : {13, 27, 40, 52, 72, 77, 78, 200, 201, 205})
    if (code == lead) return code;
  return oppositeKey(code);
}

// Two groups of four arrow codes; CapturePair tells them apart by whether the code is below 128.
bool isArrow(int code) {
  for (int a : {72, 75, 77, 80, 200, 203, 205, 208})
    if (code == a) return true;
  return false;
}

// Hat directions run from 1 to 8, so the opposite is four steps away: 2 gives 6 and 7 gives 3. The
// centre, 0, has no opposite and would give 4, so callers pass a held direction.
int oppositeDirection(int d) { return d > 4 ? d - 4 : d + 4; }

// Axis partners: 0 and 1, 2 and 5, 3 and 4; the first of each is the horizontal one.
int axisPartner(int code) {
  switch (code) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 5;
    case 5: return 2;
    case 3: return 4;
    case 4: return 3;
    default: return -1;
  }
}
// Either axis of a pair gives the horizontal one: 4 gives 3, and 3 stays 3. A code without a
// partner comes back unchanged.
int horizontalAxis(int code) { return code == 1 || code == 5 || code == 4 ? axisPartner(code) : code; }

// The options page's capture: keys that have an opposite (Escape cancels), the mouse's motion,
// a joystick axis beyond 3000, mouse buttons 0 and 1 let go after their press, a hat held over
// 0.1 s. A pair takes only arrow keys, axes whose partner exists and hats.
class OptionsCapture final : public InputCaptureClass {
 public:
  OptionsCapture(INPInterface* inp, CLKInterface* clk, APPInterface* app, bool pair)
      : InputCaptureClass(inp, clk, app, true), m_Pair(pair) {}

 protected:
  Verdict Judge(DeviceEventClass* e) override {
    const DeviceEventClass& c = Current();
    // The low four bits hold the state: 0 for released or centred, otherwise pressed or, for a
    // hat, the direction.
    int state = c.flags & 0xF;
    // Must come before the pair test, which would drop Escape as a key that is no arrow. Its
    // release is passed over, so only the press cancels.
    if (c.type == 1 && c.code == 1) return state ? CANCEL : WAIT;
    if (m_Pair && !PassesPairTest(c)) return WAIT;
    switch (c.type) {
      case 1:
        if (!state || oppositeKey(c.code) < 0) return WAIT;
        // Sets the state to 1 for a press and keeps the bits above it, from which the modifier
        // prefix is later read.
        e->flags = (c.flags & ~0xF) | 1;
        return ACCEPT;
      case 2:
        return state == 0 ? ACCEPT : WAIT;
      case 4:
        // The input manager is asked for the axis position, and a value of 3000 or less to either
        // side is passed over, so a slight movement does not end the capture.
        return state == 0 && std::abs(Input()->inpIsInputDown(&c)) > 3000 ? ACCEPT : WAIT;
      case 3:
        if (c.code != 0 && c.code != 1) return WAIT;
        if (state) {
          // Remembered so that a release counts only after its own press was seen in this capture.
          // The release of the click that started the capture finds no match here.
          m_Pressed = c;
          return WAIT;
        }
        if (m_Pressed.type != 3 || m_Pressed.code != c.code) return WAIT;
        // The event at hand is the release, so its state is turned back into a press for the
        // binding.
        e->flags = (c.flags & ~0xF) | 1;
        return ACCEPT;
      case 6:
        if (state) {
          StartTracking();
          return WAIT;
        }
        // The hat is back at the centre, so the direction must come from the event before. That
        // event has to be a hat event with a direction, held for more than 0.1 s; a shorter flick
        // is dropped and the wait goes on.
        if (Tracking() && Previous().type == 6 && (Previous().flags & 0xF) && Hold() > 0.1f) {
          e->flags = Previous().flags;
          return ACCEPT;
        }
        StopTracking();
        return WAIT;
      default:
        return WAIT;
    }
  }

 private:
  // One captured input has to serve two controls, so it passes only if the input for the second
  // one exists too. For the mouse, 1 - c.code turns axis 0 into 1 and 1 into 0.
  bool PassesPairTest(const DeviceEventClass& c) const {
    switch (c.type) {
      case 1:
        return isArrow(c.code);
      case 2: {
        if (c.code != 0 && c.code != 1) return false;
        DeviceEventClass other{2, c.device, 1 - c.code, 0};
        return Input()->inpIsInputValid(&other) != 0;
      }
      case 4: {
        int partner = axisPartner(c.code);
        DeviceEventClass other{4, c.device, partner, 0};
        // The sign is tested first, so the input manager is not asked about axis -1.
        return partner >= 0 && Input()->inpIsInputValid(&other) != 0;
      }
      case 6:
        return true;
      default:
        return false;
    }
  }
  bool m_Pair;
  DeviceEventClass m_Pressed{};
};

// The map's file: its name and ".INI".
void mapFile(const char* name, char* out, int size) {
  strCopy(out, name, size);
  strAppend(out, ".INI", size);
}

}  // namespace

// ---- map file -----------------------------------------------------------------------------

void ControlsPageClass::Init(MNUInterface* mnu, int subMenuId) {
  SettingsPageBase::Init(mnu, subMenuId);
  IniFileClass* screen = mnu ? mnu->mnuGetScreenIniFile(0) : nullptr;
  // A name the screen file lacks stays empty; LoadMap then gives that control the id -1, which the
  // page's other methods skip.
  for (int i = 0; i < kCount; ++i) {
    m_Names[i][0] = 0;
    if (screen) screen->GetString("ControlNames", kNameKeys[i], "", m_Names[i], sizeof m_Names[i], 0);
  }
  LoadAll();
}

// Starts the page's state over from the options file and the map. The order matters: EnsureMap may
// change m_Map to Default, and LoadMap replaces both slider values with the map's own when the
// pitch control is known.
void ControlsPageClass::LoadAll() {
  m_Dirty = false;
  // Keeps ReadSliders away from the sliders until Activate has given them the new values.
  m_Shown = false;
  IniFileClass* o = Options();
  // The values as read are kept apart from the working ones, so WriteSection can tell a change
  // from an untouched value.
  m_ReadSensitivity = o ? o->GetInt(kSection, "Sensitivity", 0) : 0;
  m_ReadDeadZone = o ? o->GetInt(kSection, "DeadZone", 0) : 0;
  sensitivity = m_ReadSensitivity;
  deadZone = m_ReadDeadZone;
  m_Option[0] = 0;
  if (o) o->GetString(kSection, "Inputbinds", "", m_Option, sizeof m_Option, 0);
  mapNameFromOption(m_Option, m_Map, sizeof m_Map);
  // Without a usable map the list and the items are disabled, the player is told and the map is
  // not loaded. The other methods check m_Disabled or m_Loaded for this case.
  m_Disabled = !EnsureMap();
  if (auto* l = List(9)) l->SetEnabled(!m_Disabled);
  for (int id : {1, 2, 3, 4, 5, 6, 7, 8})
    if (auto* item = Item<MenuItemClass>(id, MENU_KIND_ITEM)) item->SetEnabled(!m_Disabled);
  if (m_Disabled) {
    if (Mnu() && S().txt) Mnu()->mnuMessageBox(S().txt->txtGetText(kSettingsTable, "TXT_MENU_NO_CONTROL_MAP"), 1);
    return;
  }
  LoadMap();
  FillMapList();
  ShowTexts();
}

namespace {

// The whole of `from` copied to `to` in the current folder, through the platform's replace.
bool copyMapFile(const char* from, const char* to) {
  FMGInterface* fmg = g_Shell.fmg;
  // A missing or empty file counts as a failure, and so does a read that comes up short, so part
  // of a map does not reach the target.
  int size = fmg ? fmg->fmgGetFileSize(from) : 0;
  int in = size > 0 ? fmg->fmgOpenFile(from, 0) : -1;
  if (in < 0) return false;
  std::string data(size_t(size), '\0');
  int got = fmg->fmgReadFile(in, data.data(), size);
  fmg->fmgCloseFile(in);
  if (got != size) return false;
  // The replace call gets a full path built from the current folder, so the caller must have
  // changed to the map folder first.
  char here[260], target[260];
  dirGetCurrent(here, sizeof here);
  pathCombine(here, to, target, sizeof target);
  return os::osReplaceFileContents(target, data.data(), data.size());
}

}  // namespace

// Makes m_Map name a file in the map folder. A missing map falls back to Default, and a missing
// Default.INI is copied from Default.bak; false means there is no map to work with. After a
// fallback m_Map differs from the option until SaveMap writes the new name.
bool ControlsPageClass::EnsureMap() {
  if (!S().ctl) return false;
  char dir[260], file[260];
  S().ctl->ctlGetDirectory(dir, sizeof dir);
  // The file checks below use bare names, so the folder is changed for them. Failures set ok and
  // run on to dirPop, because a return in between would leave the program in the map folder.
  dirPush();
  dirChange(dir);
  bool ok = true;
  mapFile(m_Map, file, sizeof file);
  if (!fileExists(file, 1)) {
    strCopy(m_Map, "Default", sizeof m_Map);
    if (!fileExists("Default.INI", 1)) {
      if (!fileExists("Default.bak", 0)) {
        shellPrintf("Settingspage: neither the control map nor Default.bak is there; the controls page is off.");
        ok = false;
      } else if (!copyMapFile("Default.bak", "Default.INI")) {
        shellPrintf("Settingspage: Default.bak could not be copied to Default.INI.");
        ok = false;
      }
    }
  }
  dirPop();
  return ok;
}

void ControlsPageClass::LoadMap() {
  CTLInterface* ctl = S().ctl;
  if (!ctl) return;
  char file[260];
  mapFile(m_Map, file, sizeof file);
  // Emptied first, so that bindings of an earlier map do not stay beside those of the new one.
  ctl->ctlClearControls();
  ctl->ctlLoadControlFile(file, 1);
  for (int i = 0; i < kCount; ++i) m_Ids[i] = m_Names[i][0] ? ctl->ctlGetControlId(m_Names[i]) : -1;
  // Pitch stands for roll and yaw too, since ApplySliders gives the three the same values. A
  // saturation of 100 shows as sensitivity 75, so a higher slider means a lower saturation; a dead
  // zone of 5 shows as 10.
  if (m_Ids[PITCH] >= 0) {
    sensitivity = 175 - ctl->ctlGetSaturation(m_Ids[PITCH]);
    deadZone = 2 * ctl->ctlGetDeadZone(m_Ids[PITCH]);
  }
  // The baseline for ReadSliders, so that sliders left alone do not mark the map as changed.
  m_LoadedSensitivity = sensitivity;
  m_LoadedDeadZone = deadZone;
  m_Loaded = true;
}

// Does nothing until Activate has filled the sliders; values read earlier need not be the map's
// and could mark it as changed.
void ControlsPageClass::ReadSliders() {
  if (!m_Shown) return;
  if (auto* s = Item<SliderItemClass>(7, MENU_KIND_SLIDER)) sensitivity = s->GetValue();
  if (auto* s = Item<SliderItemClass>(8, MENU_KIND_SLIDER)) deadZone = s->GetValue();
  // Sets the flag but does not clear it when a slider is moved back, since a changed binding may
  // have set it.
  if (sensitivity != m_LoadedSensitivity || deadZone != m_LoadedDeadZone) m_Dirty = true;
}

// Reverses the sums of LoadMap for pitch, roll and yaw: sensitivity 75 gives saturation 100. The
// dead zone is halved in whole numbers, so 10 and 11 both give 5.
void ControlsPageClass::ApplySliders() {
  if (!S().ctl || !m_Loaded) return;
  for (Which w : {PITCH, ROLL, YAW}) {
    if (m_Ids[w] < 0) continue;
    S().ctl->ctlSetSaturation(m_Ids[w], 175 - sensitivity);
    S().ctl->ctlSetDeadZone(m_Ids[w], deadZone / 2);
  }
}

// True also covers the case with nothing to write, so false means a failed save. The flag and the
// baseline then stay as they were, and another call tries again.
bool ControlsPageClass::WriteChangedMap() {
  // Only a changed binding or slider writes the map; an unchanged one stays byte for byte.
  if (!S().ctl || !m_Loaded || !m_Dirty) return true;
  char file[260];
  mapFile(m_Map, file, sizeof file);
  if (!S().ctl->ctlSaveControlFile(file)) {
    shellPrintf("Settingspage: the control map %s could not be saved.", file);
    return false;
  }
  m_Dirty = false;
  m_LoadedSensitivity = sensitivity;
  m_LoadedDeadZone = deadZone;
  return true;
}

void ControlsPageClass::TellMapNotSaved() {
  const char* text = S().txt ? S().txt->txtGetText(kSettingsTable, "TXT_MENU_CONTROL_MAP_NOT_SAVED") : nullptr;
  if (Mnu()) Mnu()->mnuMessageBox(text && text[0] ? text : "The control map could not be saved.", 1);
}

// False comes once, together with the message about the failed save. The failure is remembered, so
// the next call returns true and a folder that cannot be written does not hold the player on the
// page.
bool ControlsPageClass::SavedBeforeLeaving() {
  if (m_Disabled || !m_Loaded || m_SaveFailureShown) return true;
  ReadSliders();
  ApplySliders();
  if (WriteChangedMap()) return true;
  m_SaveFailureShown = true;
  TellMapNotSaved();
  return false;
}

// Ends the work on the loaded map: writes it if it changed, then empties the control manager and
// marks the map as not loaded, even after a failed write. A caller that goes on with the page must
// call LoadMap again. The result tells only about the map file, not about the option.
bool ControlsPageClass::SaveMap() {
  if (!S().ctl || !m_Loaded) return true;
  const bool saved = WriteChangedMap();
  S().ctl->ctlClearControls();
  m_Loaded = false;
  m_Dirty = false;
  // The option names the map file; a name that names it already (in any case) is kept.
  char wanted[260];
  mapFile(m_Map, wanted, sizeof wanted);
  // With m_Map "Default" the option becomes "Default.INI", while an option that reads
  // "default.ini" is left alone.
  if (Options() && !strEqual(m_Option, wanted, 0)) {
    Options()->SetString(kSection, "Inputbinds", wanted);
    strCopy(m_Option, wanted, sizeof m_Option);
  }
  return saved;
}

void ControlsPageClass::FillMapList() {
  ListFieldItemClass* list = List(9);
  if (!list || !S().ctl) return;
  list->Clear();
  char dir[260];
  S().ctl->ctlGetDirectory(dir, sizeof dir);
  dirPush();
  dirChange(dir);
  int count = fileCount("*.INI");
  StringBufferClass names;
  // Reserves 260 bytes a name and 16 more: three maps make 796 bytes.
  if (count > 0 && names.Allocate(count * 260 + 16)) {
    fileList(&names, "*.INI", 1);
    for (names.Rewind(); names.HasMore(); names.Next()) list->AddString(names.GetCurrent());
  }
  dirPop();
  int at = list->FindString(m_Map, 0, 0);
  if (at < 0 && list->GetCount() > 0) {
    at = 0;
    char first[260];
    list->SetSelection(0);
    if (list->GetSelectedText(first, sizeof first)) strCopy(m_Map, first, sizeof m_Map);
  }
  if (at >= 0) list->SetSelection(at);
}

// The sliders follow the map after a load, so the section is also rewritten when the map's values
// differ from those the options file held. A missing key is written in either case.
void ControlsPageClass::WriteSection() {
  IniFileClass* o = Options();
  if (!o) return;
  // Values as they were read are not written again, so an untouched file keeps its bytes.
  if (sensitivity != m_ReadSensitivity || !o->KeyExists(kSection, "Sensitivity")) o->SetInt(kSection, "Sensitivity", sensitivity);
  if (deadZone != m_ReadDeadZone || !o->KeyExists(kSection, "DeadZone")) o->SetInt(kSection, "DeadZone", deadZone);
}

// ---- page ---------------------------------------------------------------------------------

void ControlsPageClass::Activate() {
  if (auto* s = Item<SliderItemClass>(7, MENU_KIND_SLIDER)) s->SetValue(sensitivity);
  if (auto* s = Item<SliderItemClass>(8, MENU_KIND_SLIDER)) s->SetValue(deadZone);
  // Set after the sliders have the page's values, so from here on ReadSliders may take them back.
  m_Shown = true;
  SettingsPageBase::Activate();
}

void ControlsPageClass::Deactivate() {
  if (!m_Disabled) {
    // The values go to the control manager only; the map file is left for a later save.
    ReadSliders();
    ApplySliders();
  }
  SettingsPageBase::Deactivate();
}

void ControlsPageClass::Reserved7(int flag) {
  // Command 10 leaves the map unloaded through SaveMap, so the options and the map are read again
  // before the page is filled. A map that is still loaded is kept, along with its unsaved changes.
  if (flag == 1 && !m_Loaded) LoadAll();
  if (flag == 1 && !m_Disabled) Activate();
}

void ControlsPageClass::Exit() {
  if (!m_Disabled && m_Loaded) {
    ReadSliders();
    ApplySliders();
    SaveMap();
    WriteSection();
  }
}

void ControlsPageClass::HandleCommand(int value) {
  if (m_Disabled || !m_Loaded) return;
  switch (value) {
    case 1:
      // Roll is the horizontal control and pitch the vertical one; the mode decides which hat
      // direction the vertical one gets.
      CapturePair(ROLL, PITCH, 0);
      // Runs after a cancelled capture as well, going by whatever binding pitch has at that point.
      BindFireButtons();
      break;
    case 2: Capture(2, YAW); break;
    case 3: Capture(3, THROTTLE); break;
    case 4: Capture(4, THRUST_VECTOR); break;
    case 6: Capture(6, CAMERA_ZOOM); break;
    case 5: CapturePair(CAMERA_YAW, CAMERA_PITCH, 1); break;
    case 9: {
      // The old map is saved before m_Map takes the selected name; the other way round its
      // bindings would be written into the new map's file. A failed save is told, and the selected
      // map is loaded all the same.
      ReadSliders();
      ApplySliders();
      if (!SaveMap()) TellMapNotSaved();
      char name[260] = "";
      if (auto* l = List(9)) l->GetSelectedText(name, sizeof name);
      if (name[0]) strCopy(m_Map, name, sizeof m_Map);
      // The option read back names the new map, so the next save knows what it holds.
      LoadMap();
      if (auto* s = Item<SliderItemClass>(7, MENU_KIND_SLIDER)) s->SetValue(sensitivity);
      if (auto* s = Item<SliderItemClass>(8, MENU_KIND_SLIDER)) s->SetValue(deadZone);
      ShowTexts();
      break;
    }
    case 10:
      ReadSliders();
      ApplySliders();
      // The popup works on the saved map: one that could not be saved is read back here.
      if (!SaveMap()) {
        TellMapNotSaved();
        LoadMap();
        break;
      }
      WriteSection();
      if (Mnu()) {
        Mnu()->mnuSetDefaultDestination("Rebinddialog");
        Mnu()->mnuPostMessage(2, -1);
      }
      break;
    default:
      break;
  }
}

// ---- texts --------------------------------------------------------------------------------

void ControlsPageClass::SetText(int list, const char* text) {
  auto* t = Item<TextListItemClass>(list, MENU_KIND_TEXT_LIST);
  if (!t) return;
  t->Clear();
  t->SetCell(0, 0, text, 4, 1);
}

namespace {

// A direction and its opposite lie on one line and share a suffix: 3 and 7 both give ":90/270".
const char* hatSuffix(int direction) {
  switch (direction) {
    case 1: case 5: return ":0/180";
    case 2: case 6: return ":45/225";
    case 3: case 7: return ":90/270";
    case 4: case 8: return ":135/315";
    default: return "";
  }
}

// Device name, modifier prefix and input name of a binding; false when the input manager
// names none of it.
bool partsOf(INPInterface* inp, const DeviceEventClass* e, std::string* device, std::string* prefix, std::string* name) {
  if (!inp || !e) return false;
  // The direction is cleared in a copy so that the lookup names the hat itself; hatSuffix adds the
  // angles afterwards.
  DeviceEventClass named = *e;
  if (e->type == 6) named.flags &= ~0xF;
  char d[260], n[260], p[260];
  if (!inp->inpGetDeviceName(&named, d, sizeof d) || !inp->inpCopyInputName(&named, n, sizeof n)) return false;
  modifierPrefix(inp, e->flags, p, sizeof p);
  *device = d;
  *prefix = p;
  *name = n;
  if (e->type == 6) *name += hatSuffix(e->flags & 0xF);
  return true;
}

}  // namespace

// Tries the control's own first binding, then the bindings of its increase and decrease controls,
// and last the unassigned text. The decrease input is named first: with key 200 on increase and
// 208 on decrease, the name of 208 stands before the slash.
void ControlsPageClass::ShowSingle(int list, int control) {
  CTLInterface* ctl = S().ctl;
  std::string device, prefix, name;
  const DeviceEventClass* b = control >= 0 ? ctl->ctlGetFirstBinding(control) : nullptr;
  if (partsOf(S().inp, b, &device, &prefix, &name)) {
    SetText(list, (device + ": " + prefix + name).c_str());
    return;
  }
  RangedControlSettings r{};
  if (control >= 0 && ctl->ctlGetRangedControl(control, &r)) {
    std::string d1, p1, up, d2, p2, down;
    bool hasUp = partsOf(S().inp, ctl->ctlGetFirstBinding(r.increaseControlId), &d1, &p1, &up);
    bool hasDown = partsOf(S().inp, ctl->ctlGetFirstBinding(r.decreaseControlId), &d2, &p2, &down);
    // Both halves must be bound and named, otherwise the control counts as unassigned.
    if (hasUp && hasDown) {
      SetText(list, (d1 + ": " + p1 + down + "/" + up).c_str());
      return;
    }
  }
  SetText(list, S().txt ? S().txt->txtGetText(kSettingsTable, "TXT_MENU_CONTROL_UNASSIGNED") : "");
}

// Puts two controls on one line under the device and modifiers of the first. A hat is named once,
// because CapturePair puts both controls on the same hat.
void ControlsPageClass::ShowPair(int list, int first, int second) {
  CTLInterface* ctl = S().ctl;
  std::string device, prefix, name, d2, p2, name2;
  const DeviceEventClass* b1 = first >= 0 ? ctl->ctlGetFirstBinding(first) : nullptr;
  const DeviceEventClass* b2 = second >= 0 ? ctl->ctlGetFirstBinding(second) : nullptr;
  if (partsOf(S().inp, b1, &device, &prefix, &name)) {
    if (b1->type == 6 || !partsOf(S().inp, b2, &d2, &p2, &name2))
      SetText(list, (device + ": " + prefix + name).c_str());
    else
      SetText(list, (device + ": " + prefix + name + "/" + name2).c_str());
    return;
  }
  // With no direct binding on either control, four keys may do the work. They are listed as
  // decrease and increase of the first control, then of the second, which after CapturePair reads
  // left/right/down/up. If one of the four has no name, the unassigned text is shown.
  if (!b1 && !b2) {
    RangedControlSettings r1{}, r2{};
    if (first >= 0 && second >= 0 && ctl->ctlGetRangedControl(first, &r1) && ctl->ctlGetRangedControl(second, &r2)) {
      std::string n[4], d, p, ignored1, ignored2;
      const int ids[4] = {r1.decreaseControlId, r1.increaseControlId, r2.decreaseControlId, r2.increaseControlId};
      // The device and modifiers of this one binding stand for the whole line.
      bool all = partsOf(S().inp, ctl->ctlGetFirstBinding(r2.increaseControlId), &d, &p, &ignored1);
      for (int i = 0; i < 4 && all; ++i) all = partsOf(S().inp, ctl->ctlGetFirstBinding(ids[i]), &ignored1, &ignored2, &n[i]);
      if (all) {
        SetText(list, (d + ": " + p + n[0] + "/" + n[1] + "/" + n[2] + "/" + n[3]).c_str());
        return;
      }
    }
  } else if (partsOf(S().inp, b2, &device, &prefix, &name)) {
    SetText(list, (device + ": " + prefix + name).c_str());
    return;
  }
  SetText(list, S().txt ? S().txt->txtGetText(kSettingsTable, "TXT_MENU_CONTROL_UNASSIGNED") : "");
}

void ControlsPageClass::ShowTexts() {
  if (!S().ctl) return;
  ShowPair(1, m_Ids[ROLL], m_Ids[PITCH]);
  ShowSingle(2, m_Ids[YAW]);
  ShowSingle(3, m_Ids[THROTTLE]);
  ShowSingle(4, m_Ids[THRUST_VECTOR]);
  ShowPair(5, m_Ids[CAMERA_YAW], m_Ids[CAMERA_PITCH]);
  ShowSingle(6, m_Ids[CAMERA_ZOOM]);
}

// ---- captures -----------------------------------------------------------------------------

bool ControlsPageClass::IsPairControl(int id) const {
  // A negative id is refused first, because page controls that were not found hold -1 in m_Ids and
  // would match it.
  return id >= 0 && (id == m_Ids[PITCH] || id == m_Ids[ROLL] || id == m_Ids[CAMERA_PITCH] || id == m_Ids[CAMERA_YAW]);
}

bool ControlsPageClass::IsSingleAxis(int id) const {
  return id >= 0 && (id == m_Ids[YAW] || id == m_Ids[THROTTLE] || id == m_Ids[THRUST_VECTOR] || id == m_Ids[CAMERA_ZOOM]);
}

// An input taken from a control the page does not show: the player is told which.
void ControlsPageClass::NameTaken(const DeviceEventClass& e, int target) {
  // Must run before the input is taken away, since the control manager is asked who holds it now.
  // No box appears for the target, for controls on the page or for the increase and decrease
  // controls behind them, because ShowTexts redraws those lines.
  CTLInterface* ctl = S().ctl;
  int holder = ctl->ctlGetControlForEvent(&e);
  if (holder < 0 || holder == target) return;
  for (int id : m_Ids)
    if (id == holder) return;
  RangedControlSettings r{};
  for (int id : m_Ids)
    if (id >= 0 && ctl->ctlGetRangedControl(id, &r) && (r.increaseControlId == holder || r.decreaseControlId == holder))
      return;
  const char* name = ctl->ctlGetControlName(holder);
  std::string text = S().txt ? S().txt->txtGetText(kSettingsTable, "TXT_MENU_CONTROL_TAKEN") : "";
  text += " ";
  text += name ? name : "";
  if (Mnu()) Mnu()->mnuMessageBox(text.c_str(), 1);
}

// Waits for one input and binds it to a single control; on cancel no binding changes. What else is
// freed depends on the input: a key takes its opposite along, and a hat or an axis that served a
// pair control frees the pair's other half. The cleanup at the end runs in both cases, so a new
// branch must not return early.
void ControlsPageClass::Capture(int list, Which target) {
  CTLInterface* ctl = S().ctl;
  INPInterface* inp = S().inp;
  int t = m_Ids[target];
  if (!ctl || !inp || !Mnu() || t < 0) return;
  MNUInterface* mnu = Mnu();
  mnu->mnuShowCursor();
  mnu->mnuMessageBox(S().txt ? S().txt->txtGetText(kSettingsTable, "TXT_MENU_MOVE_CONTROLLER") : "", 0);
  int mx = 0, my = 0;
  inp->inpGetMousePosition(&mx, &my);
  OptionsCapture capture(inp, S().clk, g_Shell.app, false);
  DeviceEventClass e{};
  int got = capture.Run(&e);
  mnu->mnuAttachInput();
  std::vector<int> taken;  // controls outside the page that gave up an input, named afterwards
  if (got) {
    // Returns the former holder, or -1, so that the branches below can free what belonged with the
    // input.
    auto strip = [&](const DeviceEventClass& ev) {
      int h = ctl->ctlGetControlForEvent(&ev);
      if (h >= 0) ctl->ctlRemoveBinding(h, nullptr);
      return h;
    };
    RangedControlSettings r{};
    bool ranged = ctl->ctlGetRangedControl(t, &r) != 0;
    if (e.type == 6) {
      int d = e.flags & 0xF;
      // Opposite directions are brought down to one of 1, 2, 3 and 8, so both ends of a line give
      // the same binding: 5 becomes 1, 6 becomes 2, 7 becomes 3 and 4 becomes 8.
      if (d != 1 && d != 2 && d != 3 && d != 8) e.flags = (e.flags & ~0xF) | oppositeDirection(d);
      NameTaken(e, t);
      int holder = strip(e);
      // A pair control shares its hat with its partner, so directions 0 to 8 are freed and neither
      // half keeps a part of the hat.
      if (IsPairControl(holder)) {
        for (int dir = 0; dir <= 8; ++dir) {
          DeviceEventClass h = e;
          h.flags = (e.flags & ~0xF) | dir;
          strip(h);
        }
      } else if (IsSingleAxis(holder)) {
        // A single control needs one line of the hat, so just the opposite end is freed as well.
        DeviceEventClass o = e;
        o.flags = (e.flags & ~0xF) | oppositeDirection(e.flags & 0xF);
        strip(o);
      }
      ctl->ctlRemoveBinding(t, nullptr);
      ctl->ctlAddBinding(t, &e);
    } else if (e.type == 1 || e.type == 3) {
      // A key and its opposite, or mouse buttons 0 and 1: the ranged control's increase and
      // decrease controls take them.
      DeviceEventClass first = e, second = e;
      // The leading key goes first, whichever was pressed: key 208 gives first 200 and second 208.
      // For the mouse the two are buttons 0 and 1.
      first.code = e.type == 1 ? leadingKey(e.code) : 0;
      second.code = e.type == 1 ? oppositeKey(first.code) : 1;
      NameTaken(first, t);
      NameTaken(second, t);
      strip(first);
      strip(second);
      ctl->ctlRemoveBinding(t, nullptr);
      if (ranged && r.increaseControlId >= 0 && r.decreaseControlId >= 0) {
        ctl->ctlRemoveBinding(r.increaseControlId, nullptr);
        ctl->ctlRemoveBinding(r.decreaseControlId, nullptr);
        ctl->ctlAddBinding(r.increaseControlId, &first);
        ctl->ctlAddBinding(r.decreaseControlId, &second);
      } else {
        // Without increase and decrease controls the target takes only the captured input, though
        // both inputs have already been taken from their holders.
        ctl->ctlAddBinding(t, &e);
      }
    } else {
      NameTaken(e, t);
      int holder = strip(e);
      // An axis taken from one half of a pair frees the other half too, so that pitch is not left
      // without roll, nor camera pitch without camera yaw.
      if (holder >= 0 && holder == m_Ids[PITCH] && m_Ids[ROLL] >= 0) ctl->ctlRemoveBinding(m_Ids[ROLL], nullptr);
      if (holder >= 0 && holder == m_Ids[ROLL] && m_Ids[PITCH] >= 0) ctl->ctlRemoveBinding(m_Ids[PITCH], nullptr);
      if (holder >= 0 && holder == m_Ids[CAMERA_PITCH] && m_Ids[CAMERA_YAW] >= 0)
        ctl->ctlRemoveBinding(m_Ids[CAMERA_YAW], nullptr);
      if (holder >= 0 && holder == m_Ids[CAMERA_YAW] && m_Ids[CAMERA_PITCH] >= 0)
        ctl->ctlRemoveBinding(m_Ids[CAMERA_PITCH], nullptr);
      ctl->ctlRemoveBinding(t, nullptr);
      ctl->ctlAddBinding(t, &e);
    }
    m_Dirty = true;
    ShowTexts();
  }
  (void)list;
  // Input left over from the capture is dropped before the menu goes on, and the pointer returns
  // to where it was, as a captured mouse motion may have moved it.
  inp->inpFlush();
  inp->inpSetMousePosition(mx, my);
  mnu->mnuCloseMessageBox();
  mnu->mnuHideWaitCursor();
}

// Lets one input decide the bindings of two controls: an arrow key brings the other three of its
// group, a hat gives two of its directions and an axis brings its partner. The pair test in
// OptionsCapture has made sure that the mouse or joystick partner exists.
void ControlsPageClass::CapturePair(Which horizontal, Which vertical, int mode) {
  CTLInterface* ctl = S().ctl;
  INPInterface* inp = S().inp;
  int h = m_Ids[horizontal], v = m_Ids[vertical];
  if (!ctl || !inp || !Mnu() || h < 0 || v < 0) return;
  MNUInterface* mnu = Mnu();
  mnu->mnuShowCursor();
  mnu->mnuMessageBox(S().txt ? S().txt->txtGetText(kSettingsTable, "TXT_MENU_MOVE_CONTROLLER") : "", 0);
  int mx = 0, my = 0;
  inp->inpGetMousePosition(&mx, &my);
  OptionsCapture capture(inp, S().clk, g_Shell.app, true);
  DeviceEventClass e{};
  int got = capture.Run(&e);
  mnu->mnuAttachInput();
  if (got) {
    auto strip = [&](const DeviceEventClass& ev) {
      int holder = ctl->ctlGetControlForEvent(&ev);
      if (holder >= 0) ctl->ctlRemoveBinding(holder, nullptr);
    };
    if (e.type == 1) {
      // A code below 128 picks 72, 75, 77 and 80, a higher one 200, 203, 205 and 208, so one
      // pressed arrow binds the four of its own group.
      bool pad = e.code < 128;
      DeviceEventClass right = e, left = e, up = e, down = e;
      right.code = pad ? 77 : 205;
      left.code = pad ? 75 : 203;
      up.code = pad ? 72 : 200;
      down.code = pad ? 80 : 208;
      for (const DeviceEventClass* k : {&right, &left, &up, &down}) {
        // The -1 means that no control is the target; page controls are still passed over inside
        // NameTaken.
        NameTaken(*k, -1);
        strip(*k);
      }
      // ShowPair looks at direct bindings before the key controls, so one left here would hide the
      // new keys.
      ctl->ctlRemoveBinding(h, nullptr);
      ctl->ctlRemoveBinding(v, nullptr);
      RangedControlSettings rh{}, rv{};
      if (ctl->ctlGetRangedControl(h, &rh)) {
        ctl->ctlRemoveBinding(rh.increaseControlId, nullptr);
        ctl->ctlRemoveBinding(rh.decreaseControlId, nullptr);
        ctl->ctlAddBinding(rh.increaseControlId, &right);
        ctl->ctlAddBinding(rh.decreaseControlId, &left);
      }
      if (ctl->ctlGetRangedControl(v, &rv)) {
        ctl->ctlRemoveBinding(rv.increaseControlId, nullptr);
        ctl->ctlRemoveBinding(rv.decreaseControlId, nullptr);
        ctl->ctlAddBinding(rv.increaseControlId, &up);
        ctl->ctlAddBinding(rv.decreaseControlId, &down);
      }
    } else if (e.type == 6) {
      // Frees the centre and the eight directions, so no other control keeps a part of this hat.
      for (int dir = 0; dir <= 8; ++dir) {
        DeviceEventClass d = e;
        d.flags = (e.flags & ~0xF) | dir;
        strip(d);
      }
      ctl->ctlRemoveBinding(h, nullptr);
      ctl->ctlRemoveBinding(v, nullptr);
      DeviceEventClass right = e, top = e;
      right.flags = (e.flags & ~0xF) | 3;
      // The horizontal control takes direction 3. The vertical one takes 1 for mode 0 and 5 for
      // the camera pair, the opposite end of the same line.
      top.flags = (e.flags & ~0xF) | (mode == 0 ? 1 : 5);
      ctl->ctlAddBinding(h, &right);
      ctl->ctlAddBinding(v, &top);
    } else {
      DeviceEventClass across = e, along = e;
      // Either axis of a pair leads to the same result: a capture of axis 5 gives across 2 and
      // along 5. The mouse gives 0 and 1.
      across.code = e.type == 2 ? 0 : horizontalAxis(e.code);
      along.code = e.type == 2 ? 1 : axisPartner(across.code);
      NameTaken(across, h);
      NameTaken(along, v);
      strip(across);
      ctl->ctlRemoveBinding(h, nullptr);
      ctl->ctlAddBinding(h, &across);
      strip(along);
      ctl->ctlRemoveBinding(v, nullptr);
      ctl->ctlAddBinding(v, &along);
    }
    m_Dirty = true;
    ShowTexts();
  }
  inp->inpFlush();
  inp->inpSetMousePosition(mx, my);
  mnu->mnuCloseMessageBox();
  mnu->mnuHideWaitCursor();
}

void ControlsPageClass::BindFireButtons() {
  CTLInterface* ctl = S().ctl;
  const DeviceEventClass* b = m_Ids[PITCH] >= 0 ? ctl->ctlGetFirstBinding(m_Ids[PITCH]) : nullptr;
  // Only a pitch control on a joystick axis names a device whose buttons can be used; keys, hats
  // and the mouse end here.
  if (!b || b->type != 4) return;
  int device = b->device;
  const std::pair<Which, int> buttons[] = {{FIRE_GUN, 0}, {FIRE_WEAPON, 1}};
  for (auto [which, code] : buttons) {
    DeviceEventClass button{5, device, code, 1};
    // A button that already has a binding is left alone, so an earlier choice stays, and the map
    // is marked as changed only when a button was added.
    if (m_Ids[which] >= 0 && !ctl->ctlIsBoundEvent(&button)) {
      ctl->ctlAddBinding(m_Ids[which], &button);
      m_Dirty = true;
    }
  }
}
