// The airfield data file of an airfield area: runways with their touch-down, take-off, taxi and
// parking points, the runway model chosen by the heading, and the light sets. Every position of
// the file is in the frame of the area's reference runway and is turned into terrain axes here.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "IniValues.h"
#include "MissionIni.h"
#include "MissionWorld.h"
#include "Shell.h"
#include "Text.h"

namespace {

// Angles in the data file are degrees and are multiplied by this on reading; h and the stored
// headings are radians.
constexpr float kDegrees = 0.017453292f;

// Into terrain axes: turned by -h.
Point2f turned(const std::array<float, 2>& p, float h) {
  // With h at 90 degrees c is 0 and s is -1, so the point (0, 100) becomes (100, 0). The y axis of
  // the reference frame thus lands on (sin h, cos h), the same direction convention GetExtent uses
  // for a heading.
  float c = std::cos(-h), s = std::sin(-h);
  return Point2f{p[0] * c - p[1] * s, p[1] * c + p[0] * s};
}

// Turns the vector but does not shift it, so the result is still relative to the origin of the
// reference frame.
Point2f readPoint(IniFileClass* ini, const char* section, const char* key, float h) {
  return turned(msnIniVector2(ini, section, key), h);
}

// The points of one numbered path (TaxiHead[%02d]., Parking[%02d]. ...): heading + h and offset.
int readPathPoints(IniFileClass* ini, const char* s, const char* pattern, float h, RunwayPointClass* points) {
  char prefix[32], key[64];
  int n = 0;
  for (; n < RUNWAY_POINTS; ++n) {
    snprintf(prefix, sizeof prefix, pattern, n + 1);
    snprintf(key, sizeof key, "%sHeading", prefix);
    // Numbering starts at 01 and the first missing Heading key ends the path: with points 01, 02
    // and 04 in the file, 04 is not read and the answer is 2. The array passed in must have room
    // for RUNWAY_POINTS entries.
    if (!ini->KeyExists(s, key)) break;
    points[n].heading = msnIniFloat(ini, s, key, 0) * kDegrees + h;
    snprintf(key, sizeof key, "%sOffset", prefix);
    Point2f p = readPoint(ini, s, key, h);
    points[n].x = p.x;
    points[n].y = p.y;
  }
  return n;
}

void readRunway(IniFileClass* ini, const char* s, float h, RunwayClass& r) {
  // Clears what an earlier read left, because the branches below fill different members and skip
  // the parking lists when their chance is not positive.
  r = RunwayClass{};
  r.m_Heading = msnIniFloat(ini, s, "Heading", 0) * kDegrees + h;
  r.m_Length = msnIniFloat(ini, s, "Length", 0);
  r.m_Width = msnIniFloat(ini, s, "Width", 0);
  r.m_Offset = readPoint(ini, s, "Offset", h);
  r.m_LaunchAll = ini->GetBool(s, "LaunchAll", 0);
  if (!r.m_LaunchAll) {
    r.m_TouchDownHead = readPoint(ini, s, "TouchDownHead", h);
    r.m_TouchDownTail = readPoint(ini, s, "TouchDownTail", h);
    r.m_TakeOffHead = readPoint(ini, s, "TakeOffHead", h);
    r.m_TakeOffTail = readPoint(ini, s, "TakeOffTail", h);
    r.m_TaxiHeadCount = static_cast<int16_t>(readPathPoints(ini, s, "TaxiHead[%02d].", h, r.m_TaxiHead));
    r.m_TaxiTailCount = static_cast<int16_t>(readPathPoints(ini, s, "TaxiTail[%02d].", h, r.m_TaxiTail));
  } else {
    // Such a runway has a single touch-down key, so both ends get the same point.
    r.m_TouchDownHead = r.m_TouchDownTail = readPoint(ini, s, "TouchDown", h);
    // Launch point 01 is the take-off point; every later one is a taxi point of its number.
    char key[32];
    int n = 0;
    for (; n < RUNWAY_POINTS; ++n) {
      snprintf(key, sizeof key, "TakeOff[%02d]", n + 1);
      if (!ini->KeyExists(s, key)) break;
      Point2f p = readPoint(ini, s, key, h);
      if (n == 0) {
        r.m_TakeOffHead = r.m_TakeOffTail = p;
      } else {
        // These points have no heading key of their own and take the reference heading. Index 0 is
        // not written here, since point 01 went to the take-off members.
        r.m_TaxiHead[n] = r.m_TaxiTail[n] = RunwayPointClass{h, p.x, p.y};
      }
    }
    // The count includes point 01: with three launch points it is 3, while the taxi entries filled
    // are those at index 1 and 2.
    r.m_TaxiHeadCount = r.m_TaxiTailCount = static_cast<int16_t>(n);
  }
  r.m_ParkingChance = static_cast<int16_t>(ini->GetInt(s, "ParkingChance", 0));
  // With a chance of 0 or less the Parking keys are not looked at, and the span and count stay as
  // the reset left them. The large parking below follows the same rule.
  if (r.m_ParkingChance > 0) {
    r.m_ParkingMaxSpan = msnIniFloat(ini, s, "ParkingMaxSpan", 18.0f);
    r.m_ParkingCount = static_cast<int16_t>(readPathPoints(ini, s, "Parking[%02d].", h, r.m_Parking));
  }
  r.m_LargeParkingChance = static_cast<int16_t>(ini->GetInt(s, "LargeParkingChance", 0));
  if (r.m_LargeParkingChance > 0) {
    r.m_LargeParkingMaxSpan = msnIniFloat(ini, s, "LargeParkingMaxSpan", 38.0f);
    r.m_LargeParkingCount = static_cast<int16_t>(readPathPoints(ini, s, "LargeParking[%02d].", h, r.m_LargeParking));
  }
}

// The keys of a light set itself, never lights even when they begin with its prefix.
bool isLightSetKey(const char* name) {
  // These are the keys ReadLightSet reads as settings. With the prefix "Light", for instance,
  // LightOn would otherwise be taken for a light position, so a new setting read there belongs in
  // this list too.
  for (const char* own : {"LightOn", "Color", "Material", "Height", "Size", "Directional", "Direction", "Prefix"})
    if (strEqual(name, own, 0)) return true;
  return false;
}

}  // namespace

// Read calls this first, so an object can be read again without leaking its former light sets and
// model name.
void AirfieldClass::Free() {
  for (int i = 0; i < m_LightSets.GetCount(); ++i) {
    auto* set = static_cast<LightSetClass*>(m_LightSets.GetAt(i));
    // The positions come from shellAllocBlock and the set itself from new, so each is released by
    // its own counterpart, the positions first while the set still exists.
    shellFree(set->m_Positions);
    delete set;
  }
  m_LightSets.Free();
  strFree(&m_RunwayModel);
}

// The distance from the reference origin to the farthest runway end, leaving the width aside; 0
// without runways. A runway of length 3000 with heading 0 and offset (400, 0) has its ends at
// (400, 1500) and (400, -1500), which gives about 1552.
float AirfieldClass::GetExtent() const {
  float extent = 0;
  for (int i = 0; i < m_RunwayCount; ++i) {
    const RunwayClass& r = m_Runways[i];
    float dx = 0.5f * r.m_Length * std::sin(r.m_Heading), dy = 0.5f * r.m_Length * std::cos(r.m_Heading);
    for (float sign : {1.0f, -1.0f})
      extent = std::fmax(extent, std::hypot(r.m_Offset.x + sign * dx, r.m_Offset.y + sign * dy));
  }
  return extent;
}

// h is the reference heading in radians. All members are reset before the data file is looked up,
// so an area that names no file ends with no runways, light sets or model, but still has its
// squadron count and heading.
void AirfieldClass::Read(IniFileClass* targetFile, const char* areaSection, float h) {
  Free();
  m_AreaIndex = m_ParentArea = -1;
  m_StatusEntries[0] = m_StatusEntries[1] = -1;
  m_RunwayInUse = m_Reversed = m_RunwayCount = 0;
  m_Usable = 0;
  m_GroundHeight = 0;
  m_RunwayInstance = nullptr;
  for (RunwayClass& r : m_Runways) r = RunwayClass{};

  char file[KESH_MAX_PATH];
  msnIniFileName(targetFile, areaSection, "AirfieldDataFile", file, sizeof file);
  m_NumSquadrons = static_cast<int16_t>(targetFile->GetInt(areaSection, "NumSquadrons", 1));
  m_ReferenceHeading = h;
  if (!file[0]) return;
  IniFileClass ini(file, 0, 0, MISSION_INI_SPARE);

  int count = ini.CountSections("Runway%03d");
  // m_Runways is a fixed array, so further sections are ignored rather than written past its end.
  if (count > AIRFIELD_RUNWAYS) count = AIRFIELD_RUNWAYS;
  char section[32];
  for (int n = 1; n <= count; ++n) {
    snprintf(section, sizeof section, "Runway%03d", n);
    readRunway(&ini, section, h, m_Runways[n - 1]);
  }
  m_RunwayCount = static_cast<int16_t>(count);

  // The model section is the reference heading in tens of degrees, taken on the heading
  // within one turn: rounding a negative heading toward zero would pick the section after it.
  float turn = std::fmod(h, 6.2831855f);
  // fmod keeps the sign of h, so a negative remainder needs one turn added: -0.1 becomes about
  // 6.183, which yields section 35 below.
  if (turn < 0) turn += 6.2831855f;
  // The factor turns radians into tens of degrees, and the added half rounds to the nearest. 356
  // degrees gives 35.6, rounds to 36 and is wrapped to section Heading00.
  int tens = static_cast<int>(turn * 5.729578f + 0.5f);
  while (tens < 0) tens += 36;
  while (tens > 35) tens -= 36;
  snprintf(section, sizeof section, "Heading%02d", tens);
  // The object owns this copy until Free releases it.
  m_RunwayModel = iniGetStringDup(&ini, section, "DRMModel", 0);

  int sets = ini.CountSections("LightSet%03d");
  for (int n = 1; n <= sets; ++n) {
    snprintf(section, sizeof section, "LightSet%03d", n);
    if (LightSetClass* set = ReadLightSet(&ini, section, h)) m_LightSets.Add(set);
  }
}

// The caller takes over the returned set; Read puts it into m_LightSets, from where Free deletes
// it.
LightSetClass* AirfieldClass::ReadLightSet(IniFileClass* ini, const char* s, float h) {
  auto* set = new LightSetClass{};
  set->m_LightOn = msnIniFloat(ini, s, "LightOn", 0);
  iniReadColor3(set->m_Color, ini, s, "Color");
  char material[64], prefix[64];
  msnIniText(ini, s, "Material", material, sizeof material);
  set->m_Height = msnIniFloat(ini, s, "Height", 0);
  set->m_Size = msnIniFloat(ini, s, "Size", 0);
  set->m_Directional = ini->GetBool(s, "Directional", 0);
  if (set->m_Directional) {
    // The direction is relative to the reference runway, like the positions, and becomes a
    // horizontal unit vector with sine as x and cosine as y.
    float a = msnIniFloat(ini, s, "Direction", 0) * kDegrees + h;
    set->m_Direction[0] = std::sin(a);
    set->m_Direction[1] = std::cos(a);
    set->m_Direction[2] = 0;
  }
  msnIniText(ini, s, "Prefix", prefix, sizeof prefix);
  int length = static_cast<int>(std::strlen(prefix));

  // The count first, then the points in key order.
  char name[128];
  // Tests whatever name holds at the time of the call, so GetKeyName has to fill it first.
  auto isLight = [&]() { return strEqualN(name, prefix, length, 0) && !isLightSetKey(name); };
  int count = 0, keys = ini->GetKeyCount(s);
  if (ini->FirstKey(s) == 0) {
    for (int i = 0; i < keys; ++i, ini->NextKey(s)) {
      ini->GetKeyName(s, name, sizeof name);
      count += isLight();
    }
  }
  if (count > 0) {
    set->m_Positions = static_cast<Point2f*>(shellAllocBlock(count, sizeof(Point2f)));
    // The second pass repeats the test of the first, and the bound on m_Count keeps it within the
    // block that was sized by that count. If the allocation fails, the set is still returned,
    // without positions.
    if (set->m_Positions && ini->FirstKey(s) == 0) {
      for (int i = 0; i < keys && set->m_Count < count; ++i, ini->NextKey(s)) {
        ini->GetKeyName(s, name, sizeof name);
        if (isLight()) set->m_Positions[set->m_Count++] = readPoint(ini, s, name, h);
      }
    }
  }
  if (material[0]) iniReadMaterial(&set->m_Material, ini, material, 1);
  return set;
}
