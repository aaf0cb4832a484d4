/*
 * Holds one screen handler per slot, remembers which visits are open, and stores the next screen's
 * name. A handler given to Set belongs to its slot from then on and is destroyed when replaced or
 * cleared, after any open visit is closed. Open and Close expect a slot from 0 to SCREEN_COUNT -
 * 1.
 */
#include "MissionScreens.h"
#include "Text.h"
#include "interfaces/mnu.h"

// An open while the screen's last visit is still open closes that visit first, so the
// handler never fills its items twice over.
int MissionScreenSlotsClass::Open(int slot, ScreenHandlerClass** out) {
  ScreenHandlerClass* handler = m_Handlers[slot];
  if (out) *out = handler;
  if (!handler) return 0;
  if (m_Open[slot]) Close(slot);
  m_Open[slot] = true;
  return handler->InitMenuCode();
}

int MissionScreenSlotsClass::Close(int slot) {
  ScreenHandlerClass* handler = m_Handlers[slot];
  if (!handler) return 0;
  m_Open[slot] = false;
  return handler->ExitMenuCode();
}

void MissionScreenSlotsClass::Set(int slot, ScreenHandlerClass* handler) {
  // Setting the same handler again must change nothing, or it would be destroyed and then kept.
  if (slot < 0 || slot >= SCREEN_COUNT || m_Handlers[slot] == handler) return;
  if (m_Handlers[slot]) {
    if (m_Open[slot]) Close(slot);
    m_Handlers[slot]->Destroy(1);
  }
  m_Handlers[slot] = handler;
  m_Open[slot] = false;
}

ScreenHandlerClass* MissionScreenSlotsClass::Get(int slot) const {
  return slot >= 0 && slot < SCREEN_COUNT ? m_Handlers[slot] : nullptr;
}

void MissionScreenSlotsClass::Clear() {
  for (int slot = 0; slot < SCREEN_COUNT; ++slot) Set(slot, nullptr);
}

void MissionScreenSlotsClass::SetNext(const char* name) { strCopy(m_Next, name ? name : "", sizeof m_Next); }

void MissionScreenSlotsClass::GetNext(char* buffer, int size) const {
  if (buffer && size > 0) strCopy(buffer, m_Next, size);
}
