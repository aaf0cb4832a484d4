/*
 * Composes the flight overlay's text from the player object and hands it to the graphics engine.
 * hudLoad takes the services, reads the data file, makes the font and reads the display unit;
 * after that each hudUpdate rebuilds m_Lines and DrawLines sends them out. A changed unit in the
 * options therefore shows only after another hudLoad. m_Fetched marks services taken from the
 * shell, which hudUnload releases; those handed in through SetServices are left alone.
 */
#include "Hudlayer.h"

#include <cmath>
#include <cstdio>

#include "Borrowed.h"
#include "IniFile.h"
#include "IniValues.h"
#include "Text.h"
#include "TextStyleClass.h"
#include "Shell.h"
#include "interfaces/clk.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"
#include "interfaces/opt.h"
#include "interfaces/vmg.h"

HudlayerClass g_Hudlayer;

namespace {

constexpr double kPi = 3.14159265358979323846;
// One knot is 0.514444 m/s, so 102.8888 m/s shows as 200.
constexpr double kKnotsPerMetrePerSecond = 1.0 / 0.514444;
constexpr double kFeetPerMetre = 1.0 / 0.3048;
constexpr double kKmhPerMetrePerSecond = 3.6;

// The options' display unit (the options screen's "Units" list).
enum DisplayUnit { UNIT_FEET_KNOTS = 0, UNIT_METRES_KMH = 1, UNIT_METRES_KNOTS = 2 };

int readDisplayUnit() {
  BorrowedOptionsIni options;
  const int unit = options ? options->GetInt("GameplayOptions", "DisplayUnit", UNIT_FEET_KNOTS) : UNIT_FEET_KNOTS;
  // A value outside the list, such as 7, falls back to feet and knots.
  return unit == UNIT_METRES_KMH || unit == UNIT_METRES_KNOTS ? unit : UNIT_FEET_KNOTS;
}

// The record with the count behind it, as the manager allows.
struct CountRecord {
  // Must stay the first member: countObject casts the record's address back to CountRecord, and a
  // field ahead of it would make it count in the wrong place.
  ObjectEnumerationRecord record;
  int count;
};

int countObject(BaseObjectClass*, ObjectEnumerationRecord* record) {
  ++reinterpret_cast<CountRecord*>(record)->count;
  return 0;
}

}  // namespace

void HudlayerClass::SetServices(OBJInterface* obj, GFXInterface* gfx, CLKInterface* clock, VMGInterface* views) {
  m_Obj = obj;
  m_Gfx = gfx;
  m_Clock = clock;
  m_Views = views;
  m_Fetched = false;
}

void HudlayerClass::hudLoad(const char* dataFile) {
  if (m_Loaded) hudUnload();
  // One service handed in among these three is enough to stop the fetching of all four; m_Views
  // alone does not count.
  if (!m_Obj && !m_Gfx && !m_Clock) {
    shellGetInterface("OBJ", &m_Obj);
    shellGetInterface("GFX", &m_Gfx);
    shellGetInterface("CLK", &m_Clock);
    shellGetInterface("VMG", &m_Views);
    m_Fetched = true;
  }
  // Defaults come first, so that a load without a data file does not keep what an earlier file
  // set.
  m_Visible = 1;
  m_InCockpit = 0;
  m_Color[0] = 0.0f, m_Color[1] = 1.0f, m_Color[2] = 0.0f;
  m_TextSize = 12;
  if (dataFile && *dataFile) {
    IniFileClass ini(dataFile, 0, 0, 0);
    if (ini.IsNew()) shellPrintf("Hudlayer: %s not found\n", dataFile);
    m_Visible = ini.GetBool("HUD", "Visible", 1);
    iniReadColor3(m_Color, &ini, "HUD", "Color");
    m_TextSize = ini.GetInt("HUD", "TextSize", 12);
    if (m_TextSize < 1) m_TextSize = 12;
    m_InCockpit = ini.GetBool("HUD", "InCockpit", 0);
  }
  // Made after the file is read, since the style needs m_TextSize. Without graphics it stays -1
  // and DrawLines sets no font.
  m_Font = -1;
  if (m_Gfx) {
    TextStyleClass style = {};
    strCopy(style.m_FontName, "Arial", sizeof style.m_FontName);
    style.m_Size = m_TextSize;
    m_Font = m_Gfx->gfxCreateFont(&style);
  }
  m_Unit = readDisplayUnit();
  m_Debug = 0;
  m_Lines.clear();
  m_Loaded = true;
}

void HudlayerClass::hudUnload() {
  if (m_Fetched) {
    if (m_Obj) shellReleaseInterface("OBJ", &m_Obj);
    if (m_Gfx) shellReleaseInterface("GFX", &m_Gfx);
    if (m_Clock) shellReleaseInterface("CLK", &m_Clock);
    if (m_Views) shellReleaseInterface("VMG", &m_Views);
    m_Obj = nullptr;
    m_Gfx = nullptr;
    m_Clock = nullptr;
    m_Views = nullptr;
    m_Fetched = false;
  }
  m_Loaded = false;
  m_Visible = 0;
  m_Debug = 0;
  m_Lines.clear();
}

// The flight passes 0; every call switches the line.
void HudlayerClass::hudToggleDebug(int) {
  if (m_Loaded) m_Debug = !m_Debug;
}

int HudlayerClass::hudIsVisible() { return m_Loaded && m_Visible; }

// The overlay reads the player's object, not the eye.
void HudlayerClass::hudSetViewPosition(const PositionClass*) {}
void HudlayerClass::hudSetViewOrientation(const MatrixClass*) {}

void HudlayerClass::hudUpdate() {
  // Cleared ahead of the checks, so a hidden or unloaded overlay does not keep showing old lines.
  m_Lines.clear();
  if (!m_Loaded) return;
  if (!m_Visible) return;
  char line[128];
  // The cockpit has its own instruments and head-up display beneath these lines.
  const bool inCockpit = m_Views && m_Views->vmgIsCockpitView();
  // In the cockpit, unless InCockpit is set, the id is -1 just as with no player: the three flight
  // lines drop out but the debug line below still comes.
  int id = m_Obj && (m_InCockpit || !inCockpit) ? m_Obj->objGetPlayerObjectID() : -1;
  void* info = nullptr;
  void* motion = nullptr;
  if (id >= 0 && m_Obj->objGetObjectInterface(id, OBJECT_KIND_INFO, &info) && info &&
      m_Obj->objGetObjectInterface(id, OBJECT_KIND_MOTION, &motion) && motion) {
    PositionClass p;
    static_cast<ObjectMotionClass*>(motion)->GetPosition(&p);
    auto* i = static_cast<ObjectInfoClass*>(info);
    // fmod keeps the sign of its input, so 360 is added first: -90 degrees becomes 270, and 270
    // becomes 630 and then 270 again.
    double heading = std::fmod(i->GetHeading() * 180.0 / kPi + 360.0, 360.0);
    if (m_Unit == UNIT_METRES_KMH)
      std::snprintf(line, sizeof line, "SPD %4.0f KMH", i->GetSpeed() * kKmhPerMetrePerSecond);
    else
      std::snprintf(line, sizeof line, "SPD %4.0f KT", i->GetSpeed() * kKnotsPerMetrePerSecond);
    m_Lines.emplace_back(line);
    if (m_Unit == UNIT_FEET_KNOTS)
      std::snprintf(line, sizeof line, "ALT %6.0f FT", p.z * kFeetPerMetre);
    else
      std::snprintf(line, sizeof line, "ALT %6.0f M", p.z);
    m_Lines.emplace_back(line);
    // Rounded before the test, because 359.7 would otherwise print as 360; it shows as 000.
    std::snprintf(line, sizeof line, "HDG %03.0f",
                  std::floor(heading + 0.5) >= 360.0 ? 0.0 : std::floor(heading + 0.5));
    m_Lines.emplace_back(line);
  }
  if (m_Debug) {
    int count = 0;
    if (m_Obj) {
      CountRecord walk{};
      walk.record.mode = 0;
      walk.record.groupId = -1;
      walk.record.callback = countObject;
      m_Obj->objEnumerateObjects(-1, 1, &walk.record);
      count = walk.count;
    }
    // The frame the flight ticked the clock for, so a scripted run shows the same lines each time.
    int frameMs = m_Clock ? m_Clock->clkGetFrameMs() : 0;
    std::snprintf(line, sizeof line, "FRAME %d MS  OBJECTS %d", frameMs, count);
    m_Lines.emplace_back(line);
  }
  DrawLines();
}

// Replaces whatever the last hudUpdate left in m_Lines, so GetLines then gives this one line.
void HudlayerClass::hudDraw() {
  m_Lines.clear();
  if (!m_Loaded || !m_Visible) return;
  m_Lines.emplace_back("N");
  DrawLines();
}

void HudlayerClass::DrawLines() {
  if (!m_Gfx || m_Lines.empty()) return;
  ColorRGBA colour{m_Color[0], m_Color[1], m_Color[2], 1.0f};
  if (m_Font >= 0) m_Gfx->gfxSetFont(m_Font);
  m_Gfx->gfxSetTextColor(&colour);
  m_Gfx->gfxBeginText();
  // Each line sits 0.03 below the one before: the first at 0.05, a fourth at 0.14.
  float y = 0.05f;
  for (const std::string& line : m_Lines) {
    m_Gfx->gfxDrawText(line.c_str(), 0.02f, y, 0, 0);
    y += 0.03f;
  }
  m_Gfx->gfxEndText();
}
