/*
 * Turns mouse clicks in the popup into a new pilot or a closed popup. InputEvent asks the menu
 * which item was activated and passes item 1 to Create, which reads the edit fields afresh, has
 * the names checked and then saves. Refused names leave the popup open for another try, while the
 * save closes it whether or not it works.
 */
#include "RecruitDialog.h"

#include "PilotRoster.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/menuitems.h"
#include "interfaces/types.h"

namespace {

// Empties the buffer first, so a missing menu or field reads as an empty name and not as leftover
// stack bytes.
void editText(MNUInterface* mnu, int id, char* out, int size) {
  out[0] = 0;
  void* p = nullptr;
  if (mnu && mnu->mnuGetItemInterface(id, MENU_KIND_EDIT_FIELD, &p) && p)
    static_cast<EditFieldItemClass*>(p)->GetText(out, size);
}

}  // namespace

int RecruitDialogClass::InputEvent(const DeviceEventClass* event) {
  // Only mouse button 0 let go.
  if (!event || !Mnu() || event->type != 3 || event->code != 0 || (event->flags & 0xF) != 0) return 0;
  int item = Mnu()->mnuGetActivatedItem();
  if (item == 1) return Create();
  if (item == 2) Post(1, 0);
  return item == 2;
}

int RecruitDialogClass::Create() {
  char last[260], first[260], callsign[260];
  editText(Mnu(), 3, last, sizeof last);
  editText(Mnu(), 4, first, sizeof first);
  editText(Mnu(), 5, callsign, sizeof callsign);
  if (const char* rule = pltCheckNames(last, first, callsign, sizeof last)) {
    char text[512];
    pltNameRuleText(rule, text, sizeof text);
    shellPrintf("Recruitdialog: names refused (%s)", rule);
    Mnu()->mnuMessageBox(text, 2);
    return 0;
  }
  if (!pltCreatePilot(last, first, callsign)) {
    // Starts empty so that a text the menu does not supply is noticed and the built-in sentence is
    // used.
    char text[512] = "";
    Mnu()->mnuCopyText("TXT_MENU_PILOT_NOT_SAVED", text, sizeof text);
    if (!text[0]) strCopy(text, "The new pilot could not be saved: the pilot folder cannot be written.", sizeof text);
    shellPrintf("Recruitdialog: %s", text);
    Post(1, 0);
    Mnu()->mnuMessageBox(text, 1);
    return 1;
  }
  Post(1, 0);
  return 1;
}
