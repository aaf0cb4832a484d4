/*
 * Maps input events to named controls and turns them into callbacks, key states, typed text and
 * axis values. ctlUpdate pumps INP, whose events come back through Dispatcher to ctlDispatchEvent;
 * there a key event goes to the text entry while that is on, and other events go to the control
 * bound to them. A control's id is its index in m_Controls, so deleting one shifts the ids above
 * it. Initialize comes first, controls and bindings before the ranged controls that refer to them,
 * and ctlActivate before events count. Locked methods call one another and run callbacks with
 * m_Lock held, so the lock must be re-entrant.
 */
#include "ControlManager.h"

#include <algorithm>
#include <cstring>

#include "Shell.h"
#include "Text.h"
#include "interfaces/inp.h"
#include "interfaces/txt.h"

namespace inputbinds {

namespace {

constexpr int kKeyEvent = 1;
constexpr int kScanEscape = 1, kScanBackspace = 14, kScanEnter = 28, kScanPadEnter = 156, kScanLeft = 203,
              kScanDelete = 211;
constexpr int kGrowFrom = 8;  // the control array's first block

// The manager whose dispatcher INP calls; one per module.
ControlManagerClass* g_Dispatching = nullptr;

// Flags take part as well, so two events that differ only there are separate bindings.
bool Equal(const DeviceEventClass& a, const DeviceEventClass& b) {
  return a.type == b.type && a.device == b.device && a.code == b.code && a.flags == b.flags;
}

}  // namespace

// The manager owns the controls and ranged controls through raw pointers. The INP and TXT
// interfaces are not given back here but in Shutdown.
ControlManagerClass::~ControlManagerClass() {
  for (ControlClass* c : m_Controls) delete c;
  for (RangedControlClass* r : m_Ranged) delete r;
  strFree(&m_Directory);
  if (g_Dispatching == this) g_Dispatching = nullptr;
}

void ControlManagerClass::Initialize() {
  os::CriticalLock lock(m_Lock);
  m_Flags = 0;
  m_Input = nullptr;
  m_Text = nullptr;
  shellGetInterface("INP", &m_Input);
  shellGetInterface("TXT", &m_Text);
  m_EntryText[0] = 0;
  m_HeadTracking = 0;
  m_ControlCallback = nullptr;
  strFree(&m_Directory);
  m_Directory = strDuplicate(".\\");
  // The last manager initialized receives the events.
  g_Dispatching = this;
}

void ControlManagerClass::Shutdown() {
  // INP would otherwise keep calling a dispatcher that is about to be unmapped.
  if (m_Flags & kActive) ctlActivate(0);
  os::CriticalLock lock(m_Lock);
  ctlClearControls();
  if (m_Text) shellReleaseInterface("TXT", &m_Text);
  if (m_Input) shellReleaseInterface("INP", &m_Input);
  m_Text = nullptr;
  m_Input = nullptr;
  strFree(&m_Directory);
  if (g_Dispatching == this) g_Dispatching = nullptr;
}

// INP takes a plain function pointer, so this static method finds the object through
// g_Dispatching. Once Shutdown has cleared that, a late event is dropped.
void ControlManagerClass::Dispatcher(const DeviceEventClass* event) {
  if (g_Dispatching) g_Dispatching->ctlDispatchEvent(event);
}

// ---- directory --------------------------------------------------------------------

void ControlManagerClass::ctlSetDirectory(const char* directory) {
  strFree(&m_Directory);
  m_Directory = strDuplicate(strIsEmpty(directory) ? ".\\" : directory);
}

void ControlManagerClass::ctlGetDirectory(char* buffer, int length) {
  // Copies the text out instead of handing over the pointer, which ctlSetDirectory frees.
  if (buffer && length > 0) strCopy(buffer, m_Directory ? m_Directory : ".\\", length);
}

// ---- controls ---------------------------------------------------------------------

ControlClass* ControlManagerClass::GetControl(int id) const {
  // Turns the -1 of a failed lookup into null, so callers can pass the result of FindControlId
  // straight in.
  if (id < 0 || id >= static_cast<int>(m_Controls.size())) return nullptr;
  return m_Controls[static_cast<size_t>(id)];
}

int ControlManagerClass::FindControlId(const char* name) {
  int count = static_cast<int>(m_Controls.size());
  if (strIsEmpty(name) || !count) return -1;
  // Starts at the last hit and wraps round, which makes repeated lookups of one name cheap. With 5
  // controls and a last hit of 3 the order is 3, 4, 0, 1, 2. A remembered index outside the array
  // falls back to 0.
  int start = m_LastControl >= 0 && m_LastControl < count ? m_LastControl : 0;
  for (int n = 0; n < count; ++n) {
    int i = (start + n) % count;
    if (strCompareNoCase(m_Controls[static_cast<size_t>(i)]->GetName(), name) == 0) {
      m_LastControl = i;
      return i;
    }
  }
  return -1;
}

// Searches by the id of the axis control, not by position in m_Ranged, and starts from the last
// hit in the same way as FindControlId.
RangedControlClass* ControlManagerClass::FindRanged(int axisId) {
  int count = static_cast<int>(m_Ranged.size());
  if (!count) return nullptr;
  int start = m_LastRanged >= 0 && m_LastRanged < count ? m_LastRanged : 0;
  for (int n = 0; n < count; ++n) {
    int i = (start + n) % count;
    if (m_Ranged[static_cast<size_t>(i)]->m_Settings.axisControlId == axisId) {
      m_LastRanged = i;
      return m_Ranged[static_cast<size_t>(i)];
    }
  }
  return nullptr;
}

int ControlManagerClass::ctlGetControlId(const char* name) {
  os::CriticalLock lock(m_Lock);
  return FindControlId(name);
}

int ControlManagerClass::ctlGetControlCount() { return static_cast<int>(m_Controls.size()); }

int ControlManagerClass::ctlAddControl(const char* name) {
  os::CriticalLock lock(m_Lock);
  if (strIsEmpty(name)) return -1;
  int id = FindControlId(name);
  // Adding a known name, in whatever case, answers the existing id, so names stay unique and
  // callers need not check first.
  if (id >= 0) return id;
  // The array grows as the shell's pointer array does, unless a load fixed its size.
  int count = static_cast<int>(m_Controls.size());
  if (count >= m_Capacity) {
    if (m_FixedSize && m_Capacity) {
      shellPrintf("Unable to append new control %s to the list!", name);
      return -1;
    }
    // m_Capacity is a limit kept beside the vector's own: 0 becomes 8, and the ninth control
    // raises it to 16. With a fixed size the add fails above instead.
    m_Capacity = m_Capacity ? m_Capacity * 2 : kGrowFrom;
    m_FixedSize = 0;
  }
  auto* control = new ControlClass(name);
  if (!control || !control->m_Name) {
    shellPrintf("Unable to allocate memory for new control %s!", name);
    delete control;
    return -1;
  }
  m_Controls.push_back(control);
  // The new control's id is the old count; remembering it lets a lookup of the same name hit at
  // the first comparison.
  m_LastControl = count;
  return count;
}

// Ids held by callers go stale here: after deleting 2, the control that was 3 answers to 2. Ranged
// controls are adjusted below, so a stored 2 becomes -1 and a stored 3 becomes 2. A ranged control
// that loses its axis stays in the list with the axis id -1.
void ControlManagerClass::ctlDeleteControl(int id) {
  os::CriticalLock lock(m_Lock);
  ControlClass* control = GetControl(id);
  if (!control) return;
  m_Controls.erase(m_Controls.begin() + id);
  // The ids kept in the ranged controls follow the array, so none names the
  // control that moved into the gap.
  auto follow = [id](int32_t& stored) {
    if (stored == id)
      stored = -1;
    else if (stored > id)
      --stored;
  };
  for (RangedControlClass* r : m_Ranged) {
    follow(r->m_Settings.axisControlId);
    follow(r->m_Settings.increaseControlId);
    follow(r->m_Settings.decreaseControlId);
    follow(r->m_Settings.centerControlId);
    // These are direct pointers, so they must be cleared before the control is deleted.
    if (r->m_Increase == control) r->m_Increase = nullptr;
    if (r->m_Decrease == control) r->m_Decrease = nullptr;
  }
  delete control;
  // The remembered index may now name another control, so the search starts over.
  m_LastControl = 0;
}

const char* ControlManagerClass::ctlGetControlName(int id) {
  os::CriticalLock lock(m_Lock);
  ControlClass* control = GetControl(id);
  return control ? control->GetName() : nullptr;
}

void ControlManagerClass::ctlClearControls() {
  os::CriticalLock lock(m_Lock);
  DestroyControls();
  // Key callbacks belong to scan codes and not to controls, so DestroyControls leaves them and
  // they are dropped here.
  m_KeyCallbacks.clear();
}

void ControlManagerClass::DestroyControls() {
  // The ranged controls go first, because DestroyRanged still walks the controls to clear their
  // centre targets.
  DestroyRanged();
  for (ControlClass* c : m_Controls) delete c;
  m_Controls.clear();
  m_Controls.shrink_to_fit();
  m_Capacity = 0;
  m_FixedSize = 0;
  m_LastControl = 0;
}

void ControlManagerClass::DestroyRanged() {
  // The controls outlive the ranged ones here; a target left set would make the next event on that
  // control centre a deleted object.
  for (ControlClass* c : m_Controls) c->m_CenterTarget = nullptr;
  for (RangedControlClass* r : m_Ranged) delete r;
  m_Ranged.clear();
  m_LastRanged = 0;
}

void ControlManagerClass::ctlSetCallbackById(int id, ControlCallback callback, int userValue) {
  os::CriticalLock lock(m_Lock);
  ControlClass* control = GetControl(id);
  if (!control) {
    shellPrintf("Invalid control id %d...", id);
    return;
  }
  // A null callback switches the control's own callback off, since ctlDispatchEvent tests it
  // before calling.
  control->m_Callback = callback;
  control->m_UserValue = userValue;
}

void ControlManagerClass::ctlSetCallback(const char* name, ControlCallback callback, int userValue) {
  os::CriticalLock lock(m_Lock);
  ControlClass* control = GetControl(FindControlId(name));
  if (!control) {
    shellPrintf("Control %s not found...", name ? name : "");
    return;
  }
  control->m_Callback = callback;
  control->m_UserValue = userValue;
}

// This one callback hears of every event that matches a control, after the control's own callback,
// and gets 0 as its user value.
void ControlManagerClass::ctlSetControlCallback(ControlCallback callback) { m_ControlCallback = callback; }

// ---- bindings ---------------------------------------------------------------------

void ControlManagerClass::UpdateBindingFlags(ControlClass& control) {
  // Rebuilt from zero, because a removed binding may have been the only reason for a flag. Absent
  // bindings do not count: a control with nothing else is unbound and is passed over when events
  // are matched. Every change to m_Bindings needs this call after it.
  control.m_Flags = 0;
  for (const BindingClass& b : control.m_Bindings) {
    if (b.absent) continue;
    control.m_Flags |= ControlClass::kBound;
    if (m_Text && m_Text->txtIsCharacterKey(&b.event)) control.m_Flags |= ControlClass::kCharacterKey;
  }
}

// Never stores the same event twice. Adding it again as absent leaves a live binding live.
void ControlManagerClass::AddBindingTo(ControlClass& control, const DeviceEventClass& event, int absent) {
  for (BindingClass& b : control.m_Bindings) {
    if (!Equal(b.event, event)) continue;
    // A binding kept from an absent device comes back in its old place.
    if (!absent) b.absent = 0;
    UpdateBindingFlags(control);
    return;
  }
  control.m_Bindings.push_back({event, absent});
  UpdateBindingFlags(control);
}

int ControlManagerClass::ctlAddBinding(int id, const DeviceEventClass* event) {
  os::CriticalLock lock(m_Lock);
  ControlClass* control = GetControl(id);
  if (!control || !event) return 0;
  AddBindingTo(*control, *event, 0);
  return 1;
}

void ControlManagerClass::ctlRemoveBinding(int id, const DeviceEventClass* event) {
  os::CriticalLock lock(m_Lock);
  ControlClass* control = GetControl(id);
  if (!control) return;
  auto& list = control->m_Bindings;
  // A null event removes all bindings of the control.
  if (!event)
    list.clear();
  else
    list.erase(std::remove_if(list.begin(), list.end(), [&](const BindingClass& b) { return Equal(b.event, *event); }),
               list.end());
  UpdateBindingFlags(*control);
}

const DeviceEventClass* ControlManagerClass::ctlGetFirstBinding(int id) {
  os::CriticalLock lock(m_Lock);
  ControlClass* control = GetControl(id);
  return control ? control->GetFirstBinding() : nullptr;
}

int ControlManagerClass::ctlGetControlForEvent(const DeviceEventClass* event) {
  os::CriticalLock lock(m_Lock);
  if (!event) return -1;
  // The same event may be bound to several controls; the one with the lowest id gets it.
  for (size_t i = 0; i < m_Controls.size(); ++i) {
    const ControlClass* c = m_Controls[i];
    if ((c->m_Flags & ControlClass::kBound) && c->HasBinding(*event)) return static_cast<int>(i);
  }
  return -1;
}

int ControlManagerClass::ctlIsBoundEvent(const DeviceEventClass* event) {
  return ctlGetControlForEvent(event) >= 0 ? 1 : 0;
}

// ---- activation and events ----------------------------------------------------------

void ControlManagerClass::ctlActivate(int on) {
  os::CriticalLock lock(m_Lock);
  if (!on) {
    // Clears the whole flag word, so a running text entry ends too.
    m_Flags = 0;
    if (m_Input) {
      m_Input->inpSetSecondEventCallback(nullptr);
      m_Input->inpSetEventCallback(nullptr);
    }
    return;
  }
  // Assigned, not or-ed, so activating also leaves text entry; ctlSetTextEntry has to come after
  // this call. The flag is set even without INP, and ctlDispatchEvent then still accepts events
  // handed to it directly.
  m_Flags = kActive;
  if (!m_Input) return;
  m_Input->inpActivate(1);
  m_Input->inpSetSecondEventCallback(nullptr);
  m_Input->inpSetEventCallback(&Dispatcher);
  KeshRect range = {0, 0, 10000, 10000};
  m_Input->inpSetMouseRange(&range);
  for (RangedControlClass* r : m_Ranged)
    r->m_InputMissing = r->m_Primary.type == 0 || !m_Input->inpIsInputValid(&r->m_Primary);
  m_Input->inpFlush();
}

void ControlManagerClass::ctlDispatchEvent(const DeviceEventClass* event) {
  os::CriticalLock lock(m_Lock);
  if (!(m_Flags & kActive) || !event) return;
  // A copy: a callback may change what the pointer shows.
  const DeviceEventClass e = *event;
  // Text entry swallows key events whole: neither controls nor key callbacks see them. Events of
  // other types carry on to their controls.
  if ((m_Flags & kTextEntry) && e.type == kKeyEvent) {
    TextEntryKey(e);
    return;
  }
  // The low four bits hold the state; for keys, 0 is the release.
  int state = e.flags & 0xF;
  int id = ctlGetControlForEvent(&e);
  if (ControlClass* control = GetControl(id)) {
    // Runs with the lock held, so a slow callback keeps other threads out of the manager. Below,
    // the pointer is compared and not just the id, because after a deletion another control may
    // have moved into this id.
    if (control->m_Callback) control->m_Callback(id, state, control->m_UserValue);
    // The callback may have deleted controls; centre only what still exists.
    if (GetControl(id) == control && control->m_CenterTarget) control->m_CenterTarget->Center();
    // Gets only numbers, so it is still called when the control's own callback has deleted the
    // control.
    if (m_ControlCallback) m_ControlCallback(id, state, 0);
  }
  // Key callbacks fire on release, whether or not the key is bound to a control.
  if (e.type == kKeyEvent && state == 0) {
    // A copy, so a callback may add or remove key callbacks.
    std::vector<KeyCallbackRecord> callbacks = m_KeyCallbacks;
    // Because the loop runs over the copy, an entry removed by an earlier callback is still called
    // for this event.
    for (const KeyCallbackRecord& k : callbacks)
      if (k.scanCode == e.code && k.callback) k.callback(k.scanCode, 0, 0);
  }
}

int ControlManagerClass::ctlIsControlDown(int id) {
  os::CriticalLock lock(m_Lock);
  ControlClass* control = GetControl(id);
  if (!(m_Flags & kActive) || !control) return 0;
  // The flag covers the whole control: one character key among its bindings makes it read as up
  // during text entry, even if another of its inputs is held.
  if ((m_Flags & kTextEntry) && (control->m_Flags & ControlClass::kCharacterKey)) return 0;
  return control->AskInputDown(m_Input);
}

void ControlManagerClass::ctlAddKeyCallback(int scanCode, KeyCallback callback) {
  os::CriticalLock lock(m_Lock);
  // Duplicates are kept and called once each; ctlRemoveKeyCallback takes away one per call.
  m_KeyCallbacks.push_back({scanCode, callback});
}

void ControlManagerClass::ctlRemoveKeyCallback(int scanCode, KeyCallback callback) {
  os::CriticalLock lock(m_Lock);
  for (auto it = m_KeyCallbacks.begin(); it != m_KeyCallbacks.end(); ++it) {
    if (it->scanCode == scanCode && it->callback == callback) {
      m_KeyCallbacks.erase(it);
      return;
    }
  }
}

// ---- text entry ---------------------------------------------------------------------

void ControlManagerClass::TextEntryKey(const DeviceEventClass& e) {
  // Entry ends on the release of Enter or Escape, not on the press. The release is therefore still
  // swallowed and cannot trigger a control or key callback bound to that key. Enter keeps the
  // text, Escape empties it. The release of any key stops the repeat.
  if ((e.flags & 0xF) == 0) {
    m_KeyHeld = 0;
    if (e.code == kScanEnter || e.code == kScanPadEnter) {
      m_Flags &= ~kTextEntry;
    } else if (e.code == kScanEscape) {
      m_Flags &= ~kTextEntry;
      m_EntryText[0] = 0;
    }
    return;
  }
  size_t length = std::strlen(m_EntryText);
  // There is no cursor, so all three keys take the last character off. On empty text they change
  // nothing.
  if (e.code == kScanBackspace || e.code == kScanLeft || e.code == kScanDelete) {
    if (length) m_EntryText[length - 1] = 0;
  } else {
    char typed[16] = "";
    if (m_Text) m_Text->txtGetKeyCharacter(&e, typed, sizeof typed);
    // A key without a character leaves here, before it could become the repeating key.
    if (!typed[0]) return;
    strAppend(m_EntryText, typed, kEntrySize);
  }
  // Only the first key pressed becomes the held one; another pressed meanwhile is typed once.
  // RepeatKey comes through here with m_KeyHeld already set, which keeps its m_RepeatTime from
  // being reset.
  if (!m_KeyHeld) {
    m_KeyHeld = 1;
    m_RepeatTime = 0;
    m_HeldKey = e;
  }
}

void ControlManagerClass::RepeatKey(float seconds) {
  // A rate of 0 or less has to stop here, since the loop below would never bring the time down.
  if (!(m_Flags & kTextEntry) || !m_KeyHeld || !(m_RepeatRate > 0)) return;
  m_RepeatTime += seconds;
  // With a delay of 0.5 and a rate of 0.1, a time of 0.62 types at 0.62 and 0.52 and stops at
  // 0.42. Only the rate is taken off, so after the first wait the key repeats every 0.1 seconds,
  // and a long frame catches up with several characters.
  while (m_RepeatTime > m_RepeatDelay && (m_Flags & kTextEntry) && m_KeyHeld) {
    TextEntryKey(m_HeldKey);
    m_RepeatTime -= m_RepeatRate;
  }
}

// The rate is the number of seconds between repeats, so a smaller value repeats faster; 0 turns
// repeating off.
void ControlManagerClass::ctlSetKeyRepeat(float rate, float delay) {
  m_RepeatRate = rate;
  m_RepeatDelay = delay;
}

void ControlManagerClass::ctlSetTextEntry(int on) {
  os::CriticalLock lock(m_Lock);
  // Without TXT no key could be turned into a character, so the request is ignored.
  if (!m_Text) return;
  if (on)
    m_Flags |= kTextEntry;
  else
    m_Flags &= ~kTextEntry;
  // A key held across the switch must not go on repeating. The text itself stays;
  // ctlClearEntryText empties it.
  m_KeyHeld = 0;
  m_RepeatTime = 0;
}

int ControlManagerClass::ctlIsTextEntry() {
  os::CriticalLock lock(m_Lock);
  return (m_Flags & kTextEntry) ? 1 : 0;
}

void ControlManagerClass::ctlClearEntryText() {
  os::CriticalLock lock(m_Lock);
  m_EntryText[0] = 0;
}

void ControlManagerClass::ctlSetEntryText(const char* text) {
  os::CriticalLock lock(m_Lock);
  strCopy(m_EntryText, text ? text : "", kEntrySize);
}

void ControlManagerClass::ctlGetEntryText(char* buffer, int length) {
  os::CriticalLock lock(m_Lock);
  if (buffer && length > 0) strCopy(buffer, m_EntryText, length);
}

// ---- update and ranged controls -------------------------------------------------------

void ControlManagerClass::ctlUpdate(float seconds) {
  // Outside the lock: the events it delivers take the lock themselves.
  if (m_Input) m_Input->inpUpdate();
  os::CriticalLock lock(m_Lock);
  // INP is pumped even while inactive, but nothing below runs then, including inpEndUpdate.
  if (!(m_Flags & kActive)) return;
  bool keysSuspended = (m_Flags & kTextEntry) != 0;
  // Runs after the frame's events have been delivered and before inpEndUpdate closes the frame.
  for (RangedControlClass* r : m_Ranged) r->Update(seconds, keysSuspended, m_Input);
  RepeatKey(seconds);
  if (m_Input) m_Input->inpEndUpdate();
}

float ControlManagerClass::ctlGetAxisValue(int id) {
  os::CriticalLock lock(m_Lock);
  if (!(m_Flags & kActive)) return 0;
  RangedControlClass* r = FindRanged(id);
  // The value is the stored output, not a fresh reading. An inactive manager and an id without a
  // ranged control both answer 0 as well.
  return r ? r->m_Output : 0;
}

// The axis's first binding and the key controls are looked up once, here, so they must exist
// beforehand. An id that names no control leaves its pointer null.
void ControlManagerClass::ctlAddRangedControl(const RangedControlSettings* settings) {
  os::CriticalLock lock(m_Lock);
  if (!settings) return;
  ControlClass* axis = GetControl(settings->axisControlId);
  auto* r = new RangedControlClass(*settings, axis ? axis->GetFirstBinding() : nullptr);
  if (!r) {
    shellPrintf("Unable to allocate memory for new ranged control!");
    return;
  }
  r->m_Increase = GetControl(settings->increaseControlId);
  r->m_Decrease = GetControl(settings->decreaseControlId);
  // A control has a single centre target, so a second ranged control with the same centre control
  // replaces the first.
  if (ControlClass* center = GetControl(settings->centerControlId)) center->m_CenterTarget = r;
  m_Ranged.push_back(r);
}

int ControlManagerClass::ctlGetRangedControl(int id, RangedControlSettings* out) {
  os::CriticalLock lock(m_Lock);
  RangedControlClass* r = out ? FindRanged(id) : nullptr;
  if (!r) return 0;
  *out = r->m_Settings;
  return 1;
}

int ControlManagerClass::ctlSetRangedControl(int id, const RangedControlSettings* settings) {
  os::CriticalLock lock(m_Lock);
  RangedControlClass* r = settings ? FindRanged(id) : nullptr;
  if (!r) return 0;
  // Only the settings are copied; the control pointers and centre target remain those found in
  // ctlAddRangedControl.
  r->m_Settings = *settings;
  return 1;
}

void ControlManagerClass::ctlSetSaturation(int id, int percent) {
  os::CriticalLock lock(m_Lock);
  // Here -1 means all ranged controls, yet ctlGetControlId also answers -1 for an unknown name, so
  // callers should check an id before passing it on. The percentage is stored as given, without
  // limits.
  if (id == -1) {
    for (RangedControlClass* r : m_Ranged) r->m_Settings.saturation = static_cast<float>(percent);
  } else if (RangedControlClass* r = FindRanged(id)) {
    r->m_Settings.saturation = static_cast<float>(percent);
  }
}

void ControlManagerClass::ctlSetDeadZone(int id, int percent) {
  os::CriticalLock lock(m_Lock);
  if (id == -1) {
    for (RangedControlClass* r : m_Ranged) r->m_Settings.deadZone = static_cast<float>(percent);
  } else if (RangedControlClass* r = FindRanged(id)) {
    r->m_Settings.deadZone = static_cast<float>(percent);
  }
}

int ControlManagerClass::ctlGetSaturation(int id) {
  os::CriticalLock lock(m_Lock);
  RangedControlClass* r = FindRanged(id);
  // The fraction is cut off, and 0 may also mean that the id has no ranged control.
  return r ? static_cast<int>(r->m_Settings.saturation) : 0;
}

int ControlManagerClass::ctlGetDeadZone(int id) {
  os::CriticalLock lock(m_Lock);
  RangedControlClass* r = FindRanged(id);
  return r ? static_cast<int>(r->m_Settings.deadZone) : 0;
}

// Turning on needs INP to report the device as available; otherwise the switch keeps its present
// state.
void ControlManagerClass::ctlEnableTrackIR(int on) {
  os::CriticalLock lock(m_Lock);
  if (!on)
    m_HeadTracking = 0;
  else if (m_Input && m_Input->inpIsTrackIRAvailable())
    m_HeadTracking = 1;
}

int ControlManagerClass::ctlUsesTrackIR(int id) {
  os::CriticalLock lock(m_Lock);
  // A stored axis id of -1 marks a ranged control whose axis was deleted, and FindRanged would
  // match it, so -1 is turned away first. Beyond that, both the global switch and the control's
  // own setting must be on.
  if (id == -1 || !m_HeadTracking) return 0;
  RangedControlClass* r = FindRanged(id);
  return r ? r->m_Settings.useTrackIR : 0;
}

void ControlManagerClass::ctlResetRangedControl(int id) {
  os::CriticalLock lock(m_Lock);
  // Does by call what an event on a centre control does for its target, with -1 again reaching all
  // of them.
  if (id == -1) {
    for (RangedControlClass* r : m_Ranged) r->Center();
  } else if (RangedControlClass* r = FindRanged(id)) {
    r->Center();
  }
}

}  // namespace inputbinds
