#include "RebindDialog.h"

#include <algorithm>
#include <cstdlib>

#include "ControlMapKit.h"
#include "Dir.h"
#include "IniFile.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/clk.h"
#include "interfaces/ctl.h"
#include "interfaces/inp.h"
#include "interfaces/menuitems.h"
#include "interfaces/txt.h"

namespace {

constexpr const char* kOwnTable = "Rebinddialog.str";
constexpr const char* kRowTable = "Controls.str";
constexpr const char* kPristineMap = "Default.bak";

// Waits for a key, button, hat, joystick axis or the mouse wheel. A key counts when pressed, a
// modifier key when it is let go alone, a button when it is let go after being pressed during
// the wait (so the release of whatever chose the row binds nothing), a hat when it was held in
// one direction for more than 0.1 s.
class RemapCapture final : public InputCaptureClass {
 public:
  using InputCaptureClass::InputCaptureClass;

 protected:
  Verdict Judge(DeviceEventClass* e) override {
    const DeviceEventClass& c = Current();
    const DeviceEventClass& p = Previous();
    int state = c.flags & 0xF;
    switch (c.type) {
      case 6:
        if (!Tracking()) {
          StartTracking();
        } else if (state != (p.flags & 0xF)) {
          // The direction held before the change; a centred hat starts over.
          if (p.type == 6 && (p.flags & 0xF) && Hold() > 0.1f) {
            e->flags = (c.flags & ~0xF) | (p.flags & 0xF);
            return ACCEPT;
          }
          if (state)
            StartTracking();
          else
            StopTracking();
        }
        return WAIT;
      case 4:
        return state == 0 && std::abs(Input()->inpIsInputDown(&c)) > 3000 ? ACCEPT : WAIT;
      case 2:
        // The wheel, never the mouse's motion.
        if (c.code != 2) return WAIT;
        e->flags = (c.flags & ~0xF) | 1;
        return ACCEPT;
      case 1:
        if (isModifierKey(c.code)) {
          if (state || p.type != 1 || p.code != c.code || !(p.flags & 0xF)) return WAIT;
        } else if (!state) {
          return WAIT;
        }
        e->flags |= 1;
        return ACCEPT;
      case 3:
      case 5:
        if (state) {
          m_Pressed = c;
          return WAIT;
        }
        if (m_Pressed.type != c.type || m_Pressed.device != c.device || m_Pressed.code != c.code) return WAIT;
        e->flags |= 1;
        return ACCEPT;
      default:
        return WAIT;
    }
  }

 private:
  DeviceEventClass m_Pressed{};
};

}  // namespace

int rebindControlOfRow(int row) {
  static const struct {
    int first, last, offset;
  } kBlocks[] = {{1, 19, -1}, {21, 59, -2}, {61, 80, 0}, {82, 102, 4}, {104, 113, 3}, {115, 129, 2}, {131, 140, 1}};
  for (const auto& b : kBlocks)
    if (row >= b.first && row <= b.last) return row + b.offset;
  return -1;
}

namespace {

// 1 when the file is in the control map folder.
int mapExists(CTLInterface* ctl, const char* file) {
  char dir[260], path[260];
  ctl->ctlGetDirectory(dir, sizeof dir);
  pathCombine(dir, file, path, sizeof path);
  return fileExists(path, 0);
}

}  // namespace

int RebindDialogClass::InitMenuCode() {
  int result = ScreenHandlerBaseClass::InitMenuCode();
  if (m_S.txt) {
    m_S.txt->txtLoadTextFile(kOwnTable);
    m_S.txt->txtLoadTextFile(kRowTable);
  }
  char option[260] = "";
  if (m_S.options) m_S.options->GetString("ControlOptions", "Inputbinds", "", option, sizeof option, 0);
  mapNameFromOption(option, m_MapName, sizeof m_MapName);
  if (auto* edit = Item<EditFieldItemClass>(4, MENU_KIND_EDIT_FIELD)) edit->SetText(m_MapName);
  m_Table = Item<TextListItemClass>(3, MENU_KIND_TEXT_LIST);
  BuildTable();
  m_Changed = 0;
  ShowBindings();
  return result;
}

void RebindDialogClass::BuildTable() {
  m_RowOfControl.clear();
  m_CanSave = 0;
  if (!m_S.ctl) return;
  // The pristine map gives the list of controls (the built-in map stands in when it is gone,
  // but then nothing is saved over the player's map).
  m_S.ctl->ctlClearControls();
  m_CanSave = mapExists(m_S.ctl, kPristineMap);
  if (!m_CanSave) shellPrintf("Rebinddialog: %s is missing; the control map will not be saved.", kPristineMap);
  m_S.ctl->ctlLoadControlFile(kPristineMap, 1);
  m_RowOfControl.assign(size_t(std::max(m_S.ctl->ctlGetControlCount(), 0)), -1);
  if (!m_Table) return;
  m_Table->Clear();
  for (int r = 0; r < kRebindRows; ++r) {
    const char* text = m_S.txt ? m_S.txt->txtGetTextByIndex(kRowTable, r) : nullptr;
    if (!text) text = "";
    int c = rebindControlOfRow(r);
    if (c < 0) {
      m_Table->SetCell(r, 1, text, 1, 0);
    } else if (c < int(m_RowOfControl.size())) {
      m_Table->SetCell(r, 0, text, 2, 1);
      m_RowOfControl[size_t(c)] = r;
    } else {
      m_Table->SetCell(r, 0, text, 2, 0);
    }
  }
}

void RebindDialogClass::ShowBindings() {
  if (!m_S.ctl) return;
  char file[260];
  strCopy(file, m_MapName, sizeof file);
  strAppend(file, ".INI", sizeof file);
  // Without the player's map the pristine bindings stay.
  if (mapExists(m_S.ctl, file)) {
    for (int id = 0; id < int(m_RowOfControl.size()); ++id) m_S.ctl->ctlRemoveBinding(id, nullptr);
    m_S.ctl->ctlLoadControlFile(file, 0);
  }
  for (int id = 0; id < int(m_RowOfControl.size()); ++id)
    if (m_RowOfControl[size_t(id)] >= 0) ShowBinding(m_RowOfControl[size_t(id)], id);
  m_ExitFlight = m_S.ctl->ctlGetControlId("EXIT_FLIGHT");
  m_QuitGame = m_S.ctl->ctlGetControlId("QUIT_GAME");
}

void RebindDialogClass::ShowBinding(int row, int control) {
  if (!m_Table || row < 0) return;
  char text[600] = "";
  const DeviceEventClass* e = m_S.ctl ? m_S.ctl->ctlGetFirstBinding(control) : nullptr;
  if (!e || !bindingText(m_S.inp, *e, text, sizeof text))
    strCopy(text, m_S.txt ? m_S.txt->txtGetText(kOwnTable, "TXT_MENU_UNASSIGNED") : "TXT_MENU_UNASSIGNED",
            sizeof text);
  m_Table->SetCell(row, 2, text, 4, 1);
}

void RebindDialogClass::HandleCommand(int value) {
  if (value == 3) Remap();
}

void RebindDialogClass::Remap() {
  if (!m_Table || !m_S.ctl || !m_S.inp || !Mnu()) return;
  int row = m_Table->GetSelection();
  int c = rebindControlOfRow(row);
  // Headings, and rows whose control the map lacks, cannot be chosen.
  if (c < 0 || c >= int(m_RowOfControl.size()) || m_RowOfControl[size_t(c)] != row) return;
  MNUInterface* mnu = Mnu();
  mnu->mnuShowCursor();
  mnu->mnuMessageBox(m_S.txt ? m_S.txt->txtGetText(kOwnTable, "TXT_MENU_PRESS_KEY") : "TXT_MENU_PRESS_KEY", 0);
  int mouseX = 0, mouseY = 0;
  m_S.inp->inpGetMousePosition(&mouseX, &mouseY);
  RemapCapture capture(m_S.inp, m_S.clk, g_Shell.app, false);
  DeviceEventClass e{};
  int got = capture.Run(&e);
  mnu->mnuAttachInput();
  bool refused = false;
  if (got) {
    int holder = m_S.ctl->ctlGetControlForEvent(&e);
    m_ExitFlight = m_S.ctl->ctlGetControlId("EXIT_FLIGHT");
    m_QuitGame = m_S.ctl->ctlGetControlId("QUIT_GAME");
    // The ways out of a flight keep their inputs, and so do the controls the table does not
    // show (the player could not give them another).
    bool other = holder >= 0 && holder != c;
    bool rowless = other && (holder >= int(m_RowOfControl.size()) || m_RowOfControl[size_t(holder)] < 0);
    refused = other && (holder == m_ExitFlight || holder == m_QuitGame || rowless);
    if (!refused) {
      if (other) {
        m_S.ctl->ctlRemoveBinding(holder, nullptr);
        ShowBinding(m_RowOfControl[size_t(holder)], holder);
      }
      m_S.ctl->ctlRemoveBinding(c, nullptr);
      m_S.ctl->ctlAddBinding(c, &e);
      ShowBinding(row, c);
      m_Changed = 1;
    }
  }
  m_Table->SetSelection(-1);
  m_S.inp->inpFlush();
  m_S.inp->inpSetMousePosition(mouseX, mouseY);
  mnu->mnuCloseMessageBox();
  mnu->mnuHideWaitCursor();
  if (refused)
    mnu->mnuMessageBox(m_S.txt ? m_S.txt->txtGetText(kOwnTable, "TXT_MENU_REMAP_ERR") : "TXT_MENU_REMAP_ERR", 1);
}

int RebindDialogClass::InputEvent(const DeviceEventClass* event) {
  // Only mouse button 0 let go.
  if (!event || !Mnu() || event->type != 3 || event->code != 0 || (event->flags & 0xF) != 0) return 0;
  int item = Mnu()->mnuGetActivatedItem();
  if (item != 1 && item != 2) return 0;
  // OK saves while the popup still stands: a map that cannot be saved is said and the popup
  // stays, so that the player may try another name or cancel.
  if (item == 1 && !Save()) {
    const char* define = "TXT_MENU_REMAP_NOT_SAVED";
    Mnu()->mnuMessageBox(m_S.txt ? m_S.txt->txtGetText(kOwnTable, define) : define, 1);
    return 1;
  }
  Post(1, 0);
  return 1;
}

bool RebindDialogClass::Save() {
  if (!m_S.ctl) return true;
  if (!m_CanSave) {
    shellPrintf("Rebinddialog: no %s, so the control map is not saved.", kPristineMap);
    return true;
  }
  char typed[260] = "";
  if (auto* edit = Item<EditFieldItemClass>(4, MENU_KIND_EDIT_FIELD)) edit->GetText(typed, sizeof typed);
  char file[260], current[260];
  mapSaveFileName(typed, m_MapName, file, sizeof file);
  strCopy(current, m_MapName, sizeof current);
  strAppend(current, ".INI", sizeof current);
  // The same map unchanged is left as it is, byte for byte, and so is the option.
  if (!m_Changed && strEqual(file, current, 0) && mapExists(m_S.ctl, current)) return true;
  if (!m_S.ctl->ctlSaveControlFile(file)) {
    shellPrintf("Rebinddialog: the control map %s could not be saved.", file);
    return false;
  }
  if (m_S.options) m_S.options->SetString("ControlOptions", "Inputbinds", file);
  return true;
}

int RebindDialogClass::ExitMenuCode() {
  if (m_S.ctl) m_S.ctl->ctlClearControls();
  m_RowOfControl.clear();
  m_Table = nullptr;
  if (m_S.txt) {
    m_S.txt->txtUnloadTextFile(kRowTable);
    m_S.txt->txtUnloadTextFile(kOwnTable);
  }
  return ScreenHandlerBaseClass::ExitMenuCode();
}
