/*
 * Loads up to nine orders from an ini file, shows them as a numbered list and passes the chosen
 * one to the player's object. comLoad must run before comOpenMenu, which hooks the keys; Close
 * unhooks the same ones. A key press arrives in the static keyCallback, which reaches the menu
 * only through g_Radiomenu and ends in Close or Choose.
 */
#include "Radiomenu.h"

#include <cmath>
#include <cstdio>

#include "IniFile.h"
#include "Shell.h"
#include "interfaces/ctl.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"

RadiomenuClass g_Radiomenu;

namespace {

constexpr int kScanEscape = 1;
constexpr int kScanDigit1 = 2;  // 1..9 are scan codes 2..10
constexpr int kMaxItems = 9;
constexpr float kOpenSeconds = 10.0f;

}  // namespace

void RadiomenuClass::SetServices(OBJInterface* obj, CTLInterface* ctl, GFXInterface* gfx) {
  m_Gfx = gfx;
  m_Obj = obj;
  m_Ctl = ctl;
  // Services handed in stay the caller's: with this flag false, comUnload neither releases nor
  // clears them.
  m_Fetched = false;
}

void RadiomenuClass::comLoad(const char* dataFile) {
  if (m_Loaded) comUnload();
  // Fetched only if none was handed in, so a partial set is used as it is.
  if (!m_Obj && !m_Ctl && !m_Gfx) {
    shellGetInterface("OBJ", &m_Obj);
    shellGetInterface("CTL", &m_Ctl);
    shellGetInterface("GFX", &m_Gfx);
    m_Fetched = true;
  }
  m_Items.clear();
  if (dataFile && *dataFile) {
    IniFileClass ini(dataFile, 0, 0, 0);
    if (ini.IsNew()) shellPrintf("Radiomenu: %s not found\n", dataFile);
    char buf[128];
    for (int i = 1; i <= kMaxItems; ++i) {
      char section[16];
      std::snprintf(section, sizeof section, "Item%02d", i);
      // The first gap ends the list: with Item01 and Item03 only Item01 is read.
      if (!ini.SectionExists(section)) break;
      RadioItem item;
      item.text = ini.GetString(section, "Text", section, buf, sizeof buf);
      item.order = ini.GetInt(section, "Order", 0);
      m_Items.push_back(item);
    }
    if (ini.SectionExists("Item10")) shellPrintf("Radiomenu: only %d items fit the digit keys\n", kMaxItems);
  }
  m_Loaded = true;
}

void RadiomenuClass::comUnload() {
  Close();
  m_Items.clear();
  m_Loaded = false;
  if (m_Fetched) {
    if (m_Obj) shellReleaseInterface("OBJ", &m_Obj);
    if (m_Ctl) shellReleaseInterface("CTL", &m_Ctl);
    if (m_Gfx) shellReleaseInterface("GFX", &m_Gfx);
    m_Obj = nullptr;
    m_Ctl = nullptr;
    m_Gfx = nullptr;
    m_Fetched = false;
  }
}

void RadiomenuClass::comOpenMenu() {
  if (!m_Loaded || m_Items.empty()) return;
  // Restarted even if the menu is already open; the return below then keeps the keys from being
  // hooked twice.
  m_OpenTime = 0.0f;
  if (m_Open) return;
  m_Open = 1;
  if (m_Ctl) {
    for (size_t i = 0; i < m_Items.size(); ++i)
      m_Ctl->ctlAddKeyCallback(kScanDigit1 + static_cast<int>(i), keyCallback);
    m_Ctl->ctlAddKeyCallback(kScanEscape, keyCallback);
  }
}

// Picks the keys to unhook by the item count, so it must run before m_Items changes, as in
// comUnload.
void RadiomenuClass::Close() {
  if (!m_Open) return;
  m_Open = 0;
  if (m_Ctl) {
    for (size_t i = 0; i < m_Items.size(); ++i)
      m_Ctl->ctlRemoveKeyCallback(kScanDigit1 + static_cast<int>(i), keyCallback);
    m_Ctl->ctlRemoveKeyCallback(kScanEscape, keyCallback);
  }
  m_Lines.clear();
}

void RadiomenuClass::keyCallback(int scanCode, int, int) {
  if (!g_Radiomenu.m_Open) return;
  if (scanCode == kScanEscape)
    g_Radiomenu.Close();
  else
    g_Radiomenu.Choose(scanCode - kScanDigit1);
}

void RadiomenuClass::Choose(int index) {
  if (index < 0 || index >= GetItemCount()) return;
  int order = m_Items[index].order;
  // Closing comes before the player lookup, so a choice without a player still closes the menu.
  Close();
  int id = m_Obj ? m_Obj->objGetPlayerObjectID() : -1;
  void* p = nullptr;
  if (id >= 0 && m_Obj->objGetObjectInterface(id, OBJECT_KIND_ORDERS, &p) && p)
    static_cast<ObjectOrdersClass*>(p)->GiveOrder(order, -1, 0);
}

void RadiomenuClass::comUpdate(float seconds) {
  if (!m_Open) return;
  if (seconds > 0.0f && std::isfinite(seconds)) m_OpenTime += seconds;
  if (m_OpenTime >= kOpenSeconds) Close();
}

void RadiomenuClass::comDraw() {
  m_Lines.clear();
  if (!m_Open) return;
  char line[160];
  for (size_t i = 0; i < m_Items.size(); ++i) {
    std::snprintf(line, sizeof line, "%d. %s", static_cast<int>(i) + 1, m_Items[i].text.c_str());
    m_Lines.emplace_back(line);
  }
  // Without graphics the lines are still built, and GetLines returns them.
  if (!m_Gfx) return;
  m_Gfx->gfxBeginText();
  float y = 0.3f;
  for (const std::string& l : m_Lines) {
    m_Gfx->gfxDrawText(l.c_str(), 0.05f, y, 0, 0);
    y += 0.03f;
  }
  m_Gfx->gfxEndText();
}
