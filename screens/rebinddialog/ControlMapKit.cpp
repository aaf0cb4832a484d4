/*
 * Turns control map names and input events into text, and runs the loop that waits for one input
 * to bind. The name helpers work in a local buffer and copy the result to the caller's at the end.
 * Run publishes its object in g_Capture, since the static Deliver gets no object. Each inpUpdate
 * may then leave one event in m_Current, which Run hands to Judge until the verdict is no longer
 * WAIT.
 */
#include "ControlMapKit.h"

#include <cstdio>
#include <cstring>

#include "Os.h"
#include "Path.h"
#include "Text.h"
#include "interfaces/app.h"
#include "interfaces/clk.h"
#include "interfaces/inp.h"

namespace {

constexpr int kNameSize = 260;

bool endsWithIni(const char* name) {
  size_t n = strlen(name);
  return n >= 4 && strEqual(name + n - 4, ".INI", 0);
}

bool onlyDots(const char* name) {
  for (const char* p = name; *p; ++p)
    if (*p != '.') return false;
  // An empty name ends here too, so mapSaveFileName covers "" and "..." with one test.
  return true;
}

InputCaptureClass* g_Capture = nullptr;  // the capture under way; one at a time

}  // namespace

void mapNameFromOption(const char* option, char* out, int size) {
  if (!out || size <= 0) return;
  const char* name = option ? option : "";
  bool outside = strIsEmpty(name) || strstr(name, "..") || strchr(name, '/') || strchr(name, '\\') ||
                 strchr(name, ':');
  char title[kNameSize];
  pathStripExtension(name, title, sizeof title);
  // ".ini" passes the checks above but leaves an empty title, so it also becomes "Default".
  if (outside || strIsEmpty(title)) {
    strCopy(out, "Default", size);
    return;
  }
  strCopy(out, title, size);
}

char* mapSaveFileName(const char* typed, const char* current, char* out, int size) {
  if (!out || size <= 0) return out;
  char name[kNameSize];
  strCopy(name, typed ? typed : "", sizeof name);
  if (onlyDots(name)) strCopy(name, current ? current : "", sizeof name);
  for (char* p = name; *p; ++p)
    if (strchr("\\/:*?\"<>|", *p)) *p = '_';
  if (strIsEmpty(name)) strCopy(name, "Default", sizeof name);
  // The extension must fit, so a long name gives way at its end.
  if (!endsWithIni(name)) {
    // 255 characters, the 4 of ".INI" and the closing zero fill the 260 bytes: 300 letters typed
    // give a name of 259. In a shorter name this zero falls behind the end and changes nothing.
    name[kNameSize - 5] = 0;
    strAppend(name, ".INI", sizeof name);
  }
  return strCopy(out, name, size);
}

void modifierPrefix(INPInterface* inp, int flags, char* out, int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (!inp) return;
  const struct {
    int bit, code;
  } modifiers[] = {{0x10, 42}, {0x20, 29}, {0x40, 56}};
  for (const auto& m : modifiers) {
    // Flags 0x30 give the names of codes 42 and 29 in that order, each followed by "+".
    if (!(flags & m.bit)) continue;
    DeviceEventClass key{1, 0, m.code, 0};
    char name[64];
    if (!inp->inpCopyInputName(&key, name, sizeof name)) continue;
    strAppend(out, name, size);
    strAppend(out, "+", size);
  }
}

int bindingText(INPInterface* inp, const DeviceEventClass& event, char* out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  char device[kNameSize], input[kNameSize], prefix[kNameSize];
  if (!inp || !inp->inpGetDeviceName(&event, device, sizeof device) ||
      !inp->inpCopyInputName(&event, input, sizeof input))
    return 0;
  modifierPrefix(inp, event.flags, prefix, sizeof prefix);
  snprintf(out, size_t(size), "%s: %s%s", device, prefix, input);
  return 1;
}

bool isModifierKey(int code) {
  return code == 29 || code == 42 || code == 54 || code == 56 || code == 157 || code == 184;
}

void InputCaptureClass::Deliver(const DeviceEventClass* event) {
  InputCaptureClass* c = g_Capture;
  if (!c || !event || c->m_Pending) return;
  c->m_Previous = c->m_Current;
  c->m_Current = *event;
  c->m_Pending = true;
}

int InputCaptureClass::Run(DeviceEventClass* out) {
  m_Current = m_Previous = DeviceEventClass{};
  m_Pending = m_Tracking = false;
  m_Hold = 0;
  if (!m_Inp || !out) return 0;
  g_Capture = this;
  m_Inp->inpFlush();
  m_Inp->inpSetEventCallback(&Deliver);
  if (m_BothCallbacks) m_Inp->inpSetSecondEventCallback(&Deliver);
  if (m_Clk) m_Clk->clkReset();
  Verdict verdict = WAIT;
  while (verdict == WAIT) {
    if (m_Clk) {
      m_Clk->clkTick();
      // The round's time is added before inpUpdate, so Judge sees a hold that includes it.
      if (m_Tracking) m_Hold += m_Clk->clkGetFrameSeconds();
    }
    m_Inp->inpUpdate();
    if (m_Pending) {
      *out = m_Current;
      verdict = Judge(out);
      // Cleared only after Judge, so that no event delivered meanwhile can replace Current() under
      // it.
      m_Pending = false;
    }
    // A window closed meanwhile ends the wait as a cancel; the request stays for the menus.
    if (verdict == WAIT && m_App && !m_App->appPumpMessages()) {
      m_App->appRequestExit();
      verdict = CANCEL;
    }
    if (verdict == WAIT) os::osSleepMs(4);
  }
  // The callbacks stay set, and Deliver ignores later events because this is null.
  g_Capture = nullptr;
  // After a cancel *out may hold the last event judged, so only the result tells.
  return verdict == ACCEPT;
}
