/*
 * Runs a scrolling map screen with zoom levels, where the mouse picks icons, drags the map and
 * moves waypoints. InitMenuCode loads the levels, pictures and icons, and ExitMenuCode gives them
 * back. Icons keep world positions. Each level has its own scale and scroll, from which PlaceIcons
 * and PlaceRouteLine work out screen positions, so both must run after CentreOn has moved the
 * view. InputEvent starts a drag, and Update carries it on and ends it, or otherwise selects what
 * lies under the mouse. The info panel follows the selection and falls back to the player's
 * flight.
 */
#include "PlanningMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "IniFile.h"
#include "IniValues.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "Text.h"
#include "PercentChance.h"
#include "Path.h"
#include "SafePaths.h"
#include "Shell.h"
#include "Text.h"
#include "TextFormat.h"
#include "TimeClass.h"
#include "interfaces/aircraft.h"
#include "interfaces/dsp.h"
#include "interfaces/inp.h"
#include "interfaces/menuitems.h"
#include "interfaces/opt.h"
#include "interfaces/ter.h"
#include "interfaces/txt.h"

namespace {

constexpr const char* kChart = "Chartpage.str";
constexpr const char* kMissionTypes = "MissionType.str";
constexpr const char* kWaypointTypes = "WaypointType.str";
constexpr int kLine = 260;

// The index of a key is the icon kind used throughout, so the order matters. The two entries after
// 6 and after 9 are the further states of those icons, which AddIcon finds as kind + 1 and kind +
// 2.
const char* kIconKeys[15] = {"EnemyAircraftIcon",       "EnemyGroundForceIcon", "EnemyRadarIcon",   "FriendlyAircraftIcon",
                             "FriendlyGroundForceIcon", "FriendlyRadarIcon",    "WaypointIcon",     "WaypointOverIcon",
                             "WaypointDownIcon",        "IPIcon",               "IPOverIcon",       "IPDownIcon",
                             "TargetIcon",              "TargetAreaIcon",       "HighlightIcon"};

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7: 0xFF8000 gives 255, 128,
// 0. The top byte is dropped.
DspColour colourOf(uint32_t packed) {
  return {uint8_t(packed >> 16 & 255), uint8_t(packed >> 8 & 255), uint8_t(packed & 255), 0};
}

// These are the kinds AddWaypointIcons creates, so their object pointer can be cast to a waypoint.
// Kinds 13 and 14 belong to neither this group nor the units below 6, and the mouse never selects
// them.
bool isWaypointKind(int kind) { return kind == 6 || kind == 9 || kind == 12; }

// Measures the leg in the plane only; height does not count. A speed of 1 or less is treated as 1,
// which avoids dividing by zero: a leg of 3000 by 4000 is 5000 long and takes 25 seconds at speed
// 200, but 5000 seconds at speed 0.
double legSeconds(double fromX, double fromY, const MissionWaypointClass& w) {
  double d = std::hypot(w.m_Position.x - fromX, w.m_Position.y - fromY);
  return w.m_Speed > 1 ? d / w.m_Speed : d;
}

}  // namespace

// Gives a pixel of the whole map picture, before scroll and window offset are applied. World y
// grows upwards and pixel y downwards, hence the subtraction: with scaleY 0.001, a mapHeight of
// 1000 and y = 250000, the result is row 750. Adding 0.5 rounds non-negative products to the
// nearest pixel.
void mapWorldToPixel(const PlanningMapLevel& l, double x, double y, int* px, int* py) {
  *px = static_cast<int>(l.scaleX * x + 0.5);
  *py = l.mapHeight - static_cast<int>(l.scaleY * y + 0.5);
}

// The inverse of mapWorldToPixel, again in pixels of the whole picture. An axis without a positive
// scale answers 0 rather than dividing by it.
void mapPixelToWorld(const PlanningMapLevel& l, int px, int py, double* x, double* y) {
  *x = l.scaleX > 0 ? px / l.scaleX : 0;
  *y = l.scaleY > 0 ? (l.mapHeight - py) / l.scaleY : 0;
}

// Rewrites every arrival time as the running sum of leg times, starting from 0 at the flight's own
// position. Legs of 25 and 40 seconds give arrivals of 25 and 65. Loiter times are not part of the
// sum. Call it after a waypoint has moved, because all later arrivals depend on it.
void mapRetimeRoute(AircraftMissionClass* flight) {
  if (!flight) return;
  double x = flight->m_Position.x, y = flight->m_Position.y, t = 0;
  for (int i = 0; i < flight->m_WaypointCount && i < MISSION_WAYPOINTS; ++i) {
    MissionWaypointClass& w = flight->m_Waypoints[i];
    t += legSeconds(x, y, w);
    w.m_ArrivalTime = static_cast<float>(t);
    x = w.m_Position.x, y = w.m_Position.y;
  }
}

// Halves round away from zero, so 89.5 becomes 90.
int mapRoundSeconds(float seconds) { return static_cast<int>(std::lround(seconds)); }

// The call is qualified because virtual dispatch no longer reaches derived classes from a
// destructor. After an earlier ExitMenuCode the DSP pointer is null, so no surface is released a
// second time.
PlanningMapClass::~PlanningMapClass() { PlanningMapClass::ExitMenuCode(); }

// Answers null while m_Level is -1, which is the case before the first SetLevel and after
// ExitMenuCode, and whenever no level could be loaded. The pointer refers into m_Levels and must
// not be kept across a change of that vector.
const PlanningMapLevel* PlanningMapClass::GetCurrentLevel() const {
  return m_Level >= 0 && m_Level < int(m_Levels.size()) ? &m_Levels[size_t(m_Level)] : nullptr;
}

// Without the text interface the define itself is shown in place of its text.
const char* PlanningMapClass::Text(const char* define) const {
  return g_Mission.txt ? g_Mission.txt->txtGetText(kChart, define) : define;
}

// Never answers null, so the result can go straight into a %s format.
const char* PlanningMapClass::IndexText(const char* table, int index) const {
  const char* t = g_Mission.txt ? g_Mission.txt->txtGetTextByIndex(table, index) : nullptr;
  return t ? t : "";
}

// ---- life ------------------------------------------------------------------------------------

int PlanningMapClass::InitMenuCode() {
  ScreenHandlerBaseClass::InitMenuCode();
  shellGetInterface("DSP", &m_Dsp);
  shellGetInterface("INP", &m_Inp);
  shellGetInterface("OPT", &m_Opt);
  // With no options file ShowWaypointInfo falls back to feet and knots, and ExitMenuCode has
  // nothing to release.
  if (m_Opt && !m_Opt->optGetOptionIniFile(&m_Options)) m_Options = nullptr;
  m_Data = m_Owner ? &m_Owner->Data() : nullptr;
  // The player's flight number is read from the mission data, so m_Data has to be set first.
  m_Flight = m_Owner && m_Data ? m_Owner->GetAircraftMission(m_Data->m_PlayerFlight) : nullptr;
  // The flag pairs each load with one unload in ExitMenuCode.
  if (g_Mission.txt && !m_TextsLoaded) {
    for (const char* t : {kChart, kMissionTypes, kWaypointTypes}) g_Mission.txt->txtLoadTextFile(t);
    m_TextsLoaded = true;
  }
  // A screen defined in the start-up file owns no INI of its own: its keys are read there.
  m_Ini = ScreenIni(1);
  if (!m_Ini) m_Ini = ScreenIni(0);
  const char* s = "MapData";
  IniFileClass* ini = m_Ini;
  m_UseRelativeAlignment = ini ? ini->GetBool(s, "UseRelativeAlignment", 1) != 0 : true;
  m_UseNationIcon = ini ? ini->GetBool(s, "UseNationIcon", 0) != 0 : false;
  m_DisplayWidth = ini ? ini->GetInt(s, "DisplayWidth", 0) : 0;
  m_DisplayHeight = ini ? ini->GetInt(s, "DisplayHeight", 0) : 0;
  m_FrontLineColour = iniGetColor(ini, s, "FrontLineColor");
  m_WaypointLineColour = iniGetColor(ini, s, "WaypointLineColor");
  m_FrontLineThickness = ini ? ini->GetInt(s, "FrontLineThickness", 0) : 0;
  m_UnknownEnemyDist = ini ? ini->GetFloat(s, "UnknownEnemyDist", 100000.0f) : 100000.0f;
  const int initial = ini ? ini->GetInt(s, "InitialLevel", 0) : 0;
  m_Info = Item<TextAreaItemClass>(8, MENU_KIND_TEXT_AREA);
  m_LevelUp = Item<HotSpotItemClass>(9, MENU_KIND_HOTSPOT);
  m_LevelDown = Item<HotSpotItemClass>(10, MENU_KIND_HOTSPOT);

  // The levels: a level without a positive size, or a terrain without an extent, is left out.
  m_Levels.clear();
  const TerrainInfo* terrain = nullptr;
  if (g_Mission.ter && g_Mission.ter->terGetTerrainInfo(&terrain) && terrain && terrain->sizeX > 0 &&
      terrain->sizeY > 0) {
    // Keys count from 1 and picture items from 4, so i = 0 reads Level1.MapWidth and uses item 4.
    // A level left out leaves no gap in m_Levels: if the second of three is dropped, index 1 is
    // the third. m_Level therefore counts loaded levels, not terrain levels.
    for (int i = 0; i < terrain->mapLevels; ++i) {
      char key[64], name[kLine], path[KESH_MAX_PATH];
      snprintf(key, sizeof key, "Level%d.%s", i + 1, "MapWidth");
      const int w = ini ? ini->GetInt(s, key, 0) : 0;
      snprintf(key, sizeof key, "Level%d.%s", i + 1, "MapHeight");
      const int h = ini ? ini->GetInt(s, key, 0) : 0;
      auto* item = Item<ImageItemClass>(i + 4, MENU_KIND_IMAGE);
      if (w <= 0 || h <= 0 || !item) continue;
      // The picture name is built from the terrain's format and the level number, and is checked
      // before it is joined to the terrain folder.
      if (!strFormatChecked(name, sizeof name, terrain->mapPicture, "d", i + 1) || !objIsInsidePath(name)) {
        shellPrintf("...planning map: the map picture %s is no file of the terrain's folder; level %d is left out",
                    terrain->mapPicture, i + 1);
        continue;
      }
      pathCombine(terrain->folder, name, path, sizeof path);
      item->SetImage(path);
      PlanningMapLevel level;
      level.item = item;
      level.mapWidth = w, level.mapHeight = h;
      // Pixels per world unit: a picture 1024 wide over a terrain 1,000,000 wide gives 0.001024.
      // The terrain size was tested above, so the divisor is positive.
      level.scaleX = w / terrain->sizeX, level.scaleY = h / terrain->sizeY;
      item->GetPosition(&level.windowX, &level.windowY);
      // All levels start switched off; SetLevel switches on just the chosen one.
      item->SetActive(0);
      m_Levels.push_back(level);
    }
  }

  // The 15 icon pictures, each only from a file inside the menu folder.
  for (int k = 0; k < 15; ++k) {
    char file[kLine] = "";
    if (ini) ini->GetString(s, kIconKeys[k], "", file, sizeof file);
    if (!file[0] || !m_Dsp) continue;
    if (!objIsInsidePath(file)) {
      shellPrintf("...[MapData] %s=%s is no file inside the menu's folder; the icon is left out", kIconKeys[k], file);
      continue;
    }
    // These surfaces stay hidden and serve as patterns. AddIcon copies them, so that each icon can
    // be placed, clipped and shown independently.
    m_Pictures[k] = m_Dsp->dspLoadImageSurface(file);
    if (m_Pictures[k]) m_Pictures[k]->Show(0);
  }
  if (m_UseNationIcon && m_Owner && m_Dsp) {
    // Index 0 holds the aircraft format and index 1 the ground force format; AddIcon relies on the
    // same order in m_NationPictures.
    char formats[2][kLine] = {};
    if (ini) ini->GetString(s, "NationAircraftIconFormat", "", formats[0], kLine);
    if (ini) ini->GetString(s, "NationGroundForceIconFormat", "", formats[1], kLine);
    const int nations = m_Owner->msnGetNationCount();
    // The id runs up to and including the count, and ids with an empty name are passed over.
    for (int id = 0; id <= nations; ++id) {
      char nation[64] = "";
      m_Owner->msnGetNationName(id, nation, sizeof nation);
      if (!nation[0]) continue;
      for (int f = 0; f < 2; ++f) {
        char file[kLine];
        if (!formats[f][0] || !strFormatChecked(file, sizeof file, formats[f], "s", nation) || !objIsInsidePath(file))
          continue;
        if (DspSurfaceClass* p = m_Dsp->dspLoadImageSurface(file)) {
          p->Show(0);
          m_NationPictures[f].push_back({id, p});
        }
      }
    }
  }

  m_Selected = nullptr, m_PlayerIcon = nullptr;
  // The order of these calls sets the order of m_Icons. The hover search takes the first hit, so
  // where icons of the same group overlap, the one added earlier wins until HoverSelect moves
  // another to the head of the list. All of them need the pictures loaded above.
  AddTargetAreaIcon();
  AddUnitIcons();
  AddOtherIcons();
  AddFlightIcons();
  AddWaypointIcons();
  // The highlight is kept out of m_Icons, so the mouse cannot pick it. PlaceIcons moves it to the
  // selected icon, and ExitMenuCode releases it separately.
  m_Highlight = new PlanningMapIcon;
  m_Highlight->kind = 14;
  if (m_Pictures[14] && m_Dsp) m_Highlight->pictures[0] = m_Dsp->dspCopySurface(m_Pictures[14]);
  if (m_Highlight->pictures[0]) {
    int w = 0, h = 0;
    m_Highlight->pictures[0]->GetSize(&w, &h);
    m_Highlight->half = std::max(w, h) / 2;
    m_Highlight->pictures[0]->SetTransparent(1);
    m_Highlight->pictures[0]->Show(0);
  }

  // Draws into the map pictures themselves, so it needs the loaded levels and is done once per
  // opening; the line then scrolls with the map.
  DrawFrontLine();
  // With -1 the SetLevel call below cannot mistake the initial level for the current one and
  // return early.
  m_Level = -1;
  // The view between the home base and the target area (a missing base counts as the origin).
  double cx = 0, cy = 0;
  if (m_Flight && m_Owner) {
    PositionClass base{}, target{};
    if (!CarrierOf(m_Flight, &base, nullptr)) m_Owner->msnGetTargetAreaPosition(m_Flight->m_HomeArea, &base);
    // Without a target area the target falls back to the base, so the midpoint is the base itself.
    if (m_Owner->msnGetTargetAreaPosition(m_Flight->m_TargetArea, &target) == 0) target = base;
    cx = (base.x + target.x) / 2, cy = (base.y + target.y) / 2;
  }
  // SetLevel centres on these two members, so they must be set before it is called.
  m_CentreX = cx, m_CentreY = cy;
  SetLevel(initial);
  if (m_PlayerIcon) ShowInfo(m_PlayerIcon);
  return 1;
}

void PlanningMapClass::Activate(int flag) {
  // Gathers the surfaces the screen made itself; the map pictures belong to menu items and are not
  // included. Empty picture slots and a missing route go in as null.
  std::vector<DspSurfaceClass*> own;
  for (PlanningMapIcon* icon : m_Icons)
    for (DspSurfaceClass* p : icon->pictures) own.push_back(p);
  if (m_Highlight)
    for (DspSurfaceClass* p : m_Highlight->pictures) own.push_back(p);
  own.push_back(m_Route);
  screenCoverSurfaces(own, &m_ShownBeforeCover, flag);
}

// Deletes the icon and its surface copies, but not the mission object it points to, which is only
// borrowed. Callers must drop their own pointer afterwards.
void PlanningMapClass::ReleaseIcon(PlanningMapIcon* icon) {
  if (!icon) return;
  for (DspSurfaceClass*& p : icon->pictures)
    if (p && m_Dsp) m_Dsp->dspReleaseSurface(&p);
  delete icon;
}

// Order matters here: surfaces go back while m_Dsp is still held and the options file while m_Opt
// is, and only then are the interfaces released. Clearing every pointer afterwards lets the screen
// be opened again or destroyed.
int PlanningMapClass::ExitMenuCode() {
  if (m_Dsp && m_Route) m_Dsp->dspReleaseSurface(&m_Route);
  m_Route = nullptr;
  ReleaseIcon(m_Highlight);
  m_Highlight = nullptr;
  m_ShownBeforeCover.clear();
  for (PlanningMapIcon* icon : m_Icons) ReleaseIcon(icon);
  m_Icons.clear();
  for (auto& list : m_NationPictures) {
    for (auto& [id, p] : list)
      if (m_Dsp) m_Dsp->dspReleaseSurface(&p);
    list.clear();
  }
  for (DspSurfaceClass*& p : m_Pictures)
    if (p && m_Dsp) m_Dsp->dspReleaseSurface(&p);
  m_Levels.clear();
  m_Level = -1;
  // Both point to icons that were deleted just above.
  m_Selected = m_PlayerIcon = nullptr;
  m_MapDrag = m_WaypointDrag = false;
  if (m_TextsLoaded && g_Mission.txt)
    for (const char* t : {kChart, kMissionTypes, kWaypointTypes}) g_Mission.txt->txtUnloadTextFile(t);
  m_TextsLoaded = false;
  if (m_Opt && m_Options) m_Opt->optReleaseOptionIniFile(&m_Options);
  m_Options = nullptr;
  if (m_Opt) shellReleaseInterface("OPT", &m_Opt);
  if (m_Dsp) shellReleaseInterface("DSP", &m_Dsp);
  if (m_Inp) shellReleaseInterface("INP", &m_Inp);
  m_Opt = nullptr, m_Dsp = nullptr, m_Inp = nullptr;
  m_Info = nullptr, m_LevelUp = m_LevelDown = nullptr, m_Ini = nullptr, m_Data = nullptr, m_Flight = nullptr;
  return ScreenHandlerBaseClass::ExitMenuCode();
}

// ---- icons -----------------------------------------------------------------------------------

PlanningMapIcon* PlanningMapClass::AddIcon(int kind, double x, double y, void* object, bool selectable, int nation) {
  // The icon is owned by m_Icons from the end of this method; the object is a borrowed pointer
  // whose real type depends on the kind, as ShowInfo assumes.
  auto* icon = new PlanningMapIcon;
  icon->kind = kind, icon->x = x, icon->y = y, icon->object = object, icon->selectable = selectable;
  DspSurfaceClass* base = m_Pictures[kind];
  // Nation pictures apply to kinds 0 and 3, which take list 0, and to kinds 1 and 4, which take
  // list 1. Radar kinds 2 and 5 keep the common picture, as does a nation that has no picture of
  // its own.
  if (m_UseNationIcon && nation >= 0 && kind <= 4 && kind != 2) {
    for (auto& [id, p] : m_NationPictures[kind == 0 || kind == 3 ? 0 : 1])
      if (id == nation) base = p;
  }
  if (m_Dsp && base) icon->pictures[0] = m_Dsp->dspCopySurface(base);
  // A selectable icon also gets the next two pictures, shown in state 1 while selected and in
  // state 2 while dragged: kind 6 takes 7 and 8, kind 9 takes 10 and 11. The bound keeps the index
  // within the 15 pictures.
  if (m_Dsp && selectable && kind + 2 < 15) {
    if (m_Pictures[kind + 1]) icon->pictures[1] = m_Dsp->dspCopySurface(m_Pictures[kind + 1]);
    if (m_Pictures[kind + 2]) icon->pictures[2] = m_Dsp->dspCopySurface(m_Pictures[kind + 2]);
  }
  if (icon->pictures[0]) {
    int w = 0, h = 0;
    icon->pictures[0]->GetSize(&w, &h);
    // Half the longer side, so a 32 by 20 picture gives 16. The mouse test and the visibility test
    // both use a square of this half size.
    icon->half = std::max(w, h) / 2;
  }
  for (DspSurfaceClass* p : icon->pictures)
    if (p) {
      p->SetTransparent(1);
      p->Show(0);
    }
  m_Icons.push_back(icon);
  return icon;
}

void PlanningMapClass::AddTargetAreaIcon() {
  if (!m_Flight || !m_Owner || m_Flight->m_TargetArea < 0) return;
  PositionClass at{};
  if (m_Owner->msnGetTargetAreaPosition(m_Flight->m_TargetArea, &at)) AddIcon(13, at.x, at.y, nullptr, false, -1);
}

// In relative mode a result of 0 from msnCompareSides counts as the opposing side; otherwise the
// global enemy mask decides, whatever side the player is on. m_Owner and m_Flight must be set
// before the call.
bool PlanningMapClass::IsHostile(const AircraftMissionClass* flight) const {
  if (m_UseRelativeAlignment) return m_Owner->msnCompareSides(flight->m_Alignment, m_Flight->m_Alignment) == 0;
  return (flight->m_Alignment & g_Mission.enemy) != 0;
}

// Both outputs are optional and stay untouched when the answer is false, so callers can then fall
// back to the home area. The name is borrowed from the carrier mission, not copied.
bool PlanningMapClass::CarrierOf(const AircraftMissionClass* flight, PositionClass* at, const char** name) const {
  if (!flight || !m_Owner || !(flight->m_Flags & FLIGHT_CARRIER_BASED)) return false;
  const GroundMissionClass* carrier = m_Owner->GetGroundMission(m_Owner->Generator().FindCarrierForFlight(*flight));
  if (!carrier) return false;
  if (at) *at = carrier->m_Position;
  if (name) *name = carrier->m_Name;
  return true;
}

void PlanningMapClass::AddFlightIcons() {
  if (!m_Owner || !m_Flight || !m_Data) return;
  // Starts with every airfield and loses those that are the home of a flight handled below. What
  // remains are the candidates for probable enemy airfields at the end.
  std::vector<std::pair<int, int>> airfields;  // airfield record, its target area
  for (int n = 0; n < m_Owner->Targets().GetAirfieldCount(); ++n) airfields.push_back({n, m_Owner->Targets().GetAirfieldID(n)});
  for (int n = 0; AircraftMissionClass* f = m_Owner->GetAircraftMission(n); ++n) {
    // The player's flight gets its icon after the loop, where the pointer is kept as m_PlayerIcon.
    if (f == m_Flight) continue;
    PositionClass at{};
    bool placed = false;
    // Flights on the player's side are all put at the player flight's position, while the rest
    // stand at their carrier or home area. Several icons can therefore share one spot, and a click
    // steps through them in InputEvent.
    if (m_Owner->msnCompareSides(f->m_Alignment, m_Flight->m_Alignment) == 1) {
      at = m_Flight->m_Position;
      placed = true;
    } else {
      placed = CarrierOf(f, &at, nullptr) || m_Owner->msnGetTargetAreaPosition(f->m_HomeArea, &at) != 0;
    }
    if (placed) AddIcon(IsHostile(f) ? 0 : 3, at.x, at.y, f, false, m_UseNationIcon ? f->m_Nation : -1);
    // Removes the flight's home even when no icon could be placed for it.
    airfields.erase(std::remove_if(airfields.begin(), airfields.end(),
                                   [f](const std::pair<int, int>& a) { return a.second == f->m_HomeArea; }),
                    airfields.end());
  }
  // In relative mode the player's own icon is always the friendly one, whichever side the flight
  // is on.
  const bool ownEnemy = !m_UseRelativeAlignment && (m_Flight->m_Alignment & g_Mission.enemy);
  m_PlayerIcon = AddIcon(ownEnemy ? 0 : 3, m_Flight->m_Position.x, m_Flight->m_Position.y, m_Flight, false,
                         m_UseNationIcon ? m_Flight->m_Nation : -1);
  // Probable enemy airfields near the target area.
  const int activity = m_Owner->GetEnemyAirActivity();
  PositionClass target{};
  if (m_Flight->m_TargetArea < 0 || activity <= 1 || !m_Owner->msnGetTargetAreaPosition(m_Flight->m_TargetArea, &target))
    return;
  // An activity of 2 narrows the search and halves the odds. With the default distance of 100000
  // the radius is 75000, and a field with 3 squadrons passes 3 * 100 / 6 = 50 percent; at higher
  // activity the radius is the full 100000 and the same field reaches 100 percent.
  const double radius = m_UnknownEnemyDist * (activity == 2 ? 0.75 : 1.0);
  const int divisor = activity == 2 ? 6 : 3;
  for (const auto& [record, area] : airfields) {
    int flags = m_Owner->msnGetTargetAreaFlags(area);
    if (m_Owner->msnCompareSides(flags, m_Flight->m_Alignment) != 0) continue;
    const AirfieldClass* field = m_Owner->World().GetAirfield(record);
    if (!field || !rndPercentChance(field->m_NumSquadrons * 100 / divisor)) continue;
    PositionClass at{};
    if (!m_Owner->msnGetTargetAreaPosition(area, &at)) continue;
    // This distance includes height, and a field exactly at the radius is already left out.
    if (std::sqrt((at.x - target.x) * (at.x - target.x) + (at.y - target.y) * (at.y - target.y) +
                  (at.z - target.z) * (at.z - target.z)) >= radius)
      continue;
    const bool hostile = m_UseRelativeAlignment ? true : (flags & g_Mission.enemy) != 0;
    // The null object marks a probable airfield rather than a known flight; ShowFlightInfo then
    // describes it from the icon's position alone.
    AddIcon(hostile ? 0 : 3, at.x, at.y, nullptr, false, -1);
  }
}

void PlanningMapClass::AddWaypointIcons() {
  if (!m_Flight) return;
  for (int i = 0; i < m_Flight->m_WaypointCount && i < MISSION_WAYPOINTS; ++i) {
    // The icon keeps the address of the array element, and StartWaypointDrag works out the index
    // from it, so the waypoints must stay in place while the screen is open.
    MissionWaypointClass& w = m_Flight->m_Waypoints[i];
    // The selectable argument also decides what may be dragged. Objective points are fixed,
    // initial points move except on escort missions, and of the remaining types only WP_WAYPOINT
    // moves.
    if (w.m_Type == WP_OBJECTIVE_POINT)
      AddIcon(12, w.m_Position.x, w.m_Position.y, &w, false, -1);
    else if (w.m_Type == WP_INITIAL_POINT)
      AddIcon(9, w.m_Position.x, w.m_Position.y, &w, m_Flight->m_MissionType != MISSION_ESCORT, -1);
    else
      AddIcon(6, w.m_Position.x, w.m_Position.y, &w, w.m_Type == WP_WAYPOINT, -1);
  }
}

// ---- the view --------------------------------------------------------------------------------

void PlanningMapClass::SetLevel(int n) {
  if (m_Levels.empty()) return;
  // Stepping past either end lands on the level already shown, and the next line then returns
  // without redrawing.
  n = std::clamp(n, 0, int(m_Levels.size()) - 1);
  if (n == m_Level) return;
  if (const PlanningMapLevel* old = GetCurrentLevel()) old->item->SetActive(0);
  m_Level = n;
  m_Levels[size_t(n)].item->SetActive(1);
  // The scroll has to be set before the icons are placed from it. The route comes last and is
  // rebuilt completely, because its surface is drawn in the pixels of one level.
  CentreOn(m_CentreX, m_CentreY);
  PlaceIcons();
  if (m_LevelDown) m_LevelDown->SetEnabled(n > 0);
  if (m_LevelUp) m_LevelUp->SetEnabled(n < int(m_Levels.size()) - 1);
  DrawRouteLine();
}

void PlanningMapClass::CentreOn(double x, double y) {
  PlanningMapLevel* l = m_Level >= 0 && m_Level < int(m_Levels.size()) ? &m_Levels[size_t(m_Level)] : nullptr;
  if (!l) return;
  int px = 0, py = 0;
  mapWorldToPixel(*l, x, y, &px, &py);
  // The size of the loaded picture, when there is one, limits the scrolling in place of the
  // configured size.
  int width = l->mapWidth, height = l->mapHeight;
  if (DspSurfaceClass* s = l->item->GetSurface()) s->GetSize(&width, &height);
  // Keeps the window inside the picture. With a display 800 wide and a picture 2048 wide, px = 300
  // gives -100 and so 0, while px = 1900 gives 1500 and so 1248. The outer max also yields 0 when
  // the picture is smaller than the display.
  l->scrollX = std::max(0, std::min(px - m_DisplayWidth / 2, width - m_DisplayWidth));
  l->scrollY = std::max(0, std::min(py - m_DisplayHeight / 2, height - m_DisplayHeight));
  l->item->SetSourceRect(l->scrollX, l->scrollY, m_DisplayWidth, m_DisplayHeight);
  // Stores the centre really shown after the limits, not the one asked for, so that a drag or a
  // change of level continues from what is on the screen.
  mapPixelToWorld(*l, l->scrollX + m_DisplayWidth / 2, l->scrollY + m_DisplayHeight / 2, &m_CentreX, &m_CentreY);
}

// Clips a surface to the map window by showing only the part inside it. With the window starting
// at x = 100, a surface at 90 that is 32 wide is placed at 100 and shows 22 columns from source
// column 10. One that merely touches the edge is hidden.
void PlanningMapClass::PlaceSurface(DspSurfaceClass* s, int left, int top, int width, int height, bool show) {
  const PlanningMapLevel* l = GetCurrentLevel();
  if (!s) return;
  if (!l || !show) {
    s->Show(0);
    return;
  }
  const int x0 = std::max(left, l->windowX), y0 = std::max(top, l->windowY);
  const int x1 = std::min(left + width, l->windowX + m_DisplayWidth);
  const int y1 = std::min(top + height, l->windowY + m_DisplayHeight);
  if (x1 <= x0 || y1 <= y0) {
    s->Show(0);
    return;
  }
  s->SetSourceRect(x0 - left, y0 - top, x1 - x0, y1 - y0);
  s->SetPosition(x0, y0);
  s->Show(1);
}

void PlanningMapClass::PlaceIcons() {
  const PlanningMapLevel* l = GetCurrentLevel();
  if (!l) return;
  auto place = [&](PlanningMapIcon* icon) {
    int px = 0, py = 0;
    mapWorldToPixel(*l, icon->x, icon->y, &px, &py);
    icon->screenX = px - l->scrollX + l->windowX;
    icon->screenY = py - l->scrollY + l->windowY;
    const int left = icon->screenX - icon->half, top = icon->screenY - icon->half;
    icon->visible = left + 2 * icon->half > l->windowX && left < l->windowX + m_DisplayWidth &&
                    top + 2 * icon->half > l->windowY && top < l->windowY + m_DisplayHeight;
    for (int s = 0; s < 3; ++s) {
      DspSurfaceClass* p = icon->pictures[s];
      if (!p) continue;
      // When the picture for the current state is missing, picture 0 is shown instead, so a
      // selected or dragged icon does not vanish.
      const int shown = icon->pictures[icon->state] ? icon->state : 0;
      int w = 0, h = 0;
      p->GetSize(&w, &h);
      // Each picture is centred by its own size, so states with pictures of different sizes stay
      // on the same point. The pictures not shown go through here too, which hides them.
      PlaceSurface(p, icon->screenX - w / 2, icon->screenY - h / 2, w, h, icon->visible && s == shown);
    }
  };
  for (PlanningMapIcon* icon : m_Icons) place(icon);
  if (m_Highlight) {
    // Only units, kinds below 6, get the highlight; waypoints show their selection by changing
    // picture.
    const bool on = m_Selected && m_Selected->kind < 6 && m_Selected->visible;
    if (on) m_Highlight->x = m_Selected->x, m_Highlight->y = m_Selected->y;
    place(m_Highlight);
    // Placing the highlight can show it at its last position, so it is hidden explicitly when
    // nothing suits it.
    if (!on && m_Highlight->pictures[0]) m_Highlight->pictures[0]->Show(0);
  }
}

void PlanningMapClass::DrawFrontLine() {
  if (!m_Owner) return;
  const ListClass& points = m_Owner->World().m_ShownFrontLine;
  const int count = points.GetCount();
  if (count <= 0) return;
  // Both ends are clamped into the list; if the end still lies before the start, no line is drawn.
  int first = std::clamp(m_Owner->World().m_ShownStartShow, 0, count - 1);
  int last = std::clamp(m_Owner->World().m_ShownEndShow, 0, count - 1);
  if (last < first) return;
  // Seeking moves the list's cursor and so needs a non-const list; the points themselves are not
  // changed.
  auto& walk = const_cast<ListClass&>(points);
  // Every level's picture gets its own line, since the same point falls on different pixels at
  // each scale.
  for (PlanningMapLevel& l : m_Levels) {
    DspSurfaceClass* picture = l.item->GetSurface();
    if (!picture) continue;
    std::vector<DspPoint> line;
    for (int i = first; i <= last; ++i) {
      if (!walk.SeekIndex(i)) continue;
      const auto* p = static_cast<const Position2Class*>(walk.GetCurrent());
      int px = 0, py = 0;
      mapWorldToPixel(l, p->x, p->y, &px, &py);
      line.push_back({px, py});
    }
    if (line.size() >= 2)
      picture->DrawLines(line.data(), int(line.size()), std::max(m_FrontLineThickness, 1), colourOf(m_FrontLineColour));
  }
}

void PlanningMapClass::DrawRouteLine() {
  const PlanningMapLevel* l = GetCurrentLevel();
  // The old surface must go before a new one is made, and it also goes when the route can no
  // longer be drawn.
  if (m_Dsp && m_Route) m_Dsp->dspReleaseSurface(&m_Route);
  m_Route = nullptr;
  if (!l || !m_Flight || !m_Dsp || m_Flight->m_WaypointCount < 2) return;
  std::vector<DspPoint> points;
  // Starts the bounds beyond any usable pixel, so the first waypoint sets all four.
  int minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
  for (int i = 0; i < m_Flight->m_WaypointCount && i < MISSION_WAYPOINTS; ++i) {
    int px = 0, py = 0;
    mapWorldToPixel(*l, m_Flight->m_Waypoints[i].m_Position.x, m_Flight->m_Waypoints[i].m_Position.y, &px, &py);
    points.push_back({px, py});
    minX = std::min(minX, px), minY = std::min(minY, py), maxX = std::max(maxX, px), maxY = std::max(maxY, py);
  }
  // The extra pixel is there because both ends are included: x from 100 to 140 needs 41 columns.
  // The surface covers the whole route, and scrolling only changes which part of it PlaceSurface
  // shows.
  m_Route = m_Dsp->dspCreateSurface(maxX - minX + 1, maxY - minY + 1);
  if (!m_Route) return;
  m_Route->Clear({0, 0, 0, 0});
  // Black is the colour key, so the map shows through everywhere but on the line.
  m_Route->SetColourKey({0, 0, 0, 0});
  m_Route->SetTransparent(1);
  // Shifts the points from map pixels to pixels of the new surface, whose origin is the top left
  // corner of the bounds.
  for (DspPoint& p : points) p.x -= minX, p.y -= minY;
  m_Route->DrawLines(points.data(), int(points.size()), 1, colourOf(m_WaypointLineColour));
  // The corner is kept in world units, from which PlaceRouteLine finds the position again after
  // each scroll without redrawing the line.
  mapPixelToWorld(*l, minX, minY, &m_RouteWorld[0], &m_RouteWorld[1]);
  mapPixelToWorld(*l, maxX, maxY, &m_RouteWorld[2], &m_RouteWorld[3]);
  PlaceRouteLine();
  BringRouteToFront();
}

void PlanningMapClass::PlaceRouteLine() {
  const PlanningMapLevel* l = GetCurrentLevel();
  if (!l || !m_Route) return;
  int px = 0, py = 0, w = 0, h = 0;
  mapWorldToPixel(*l, m_RouteWorld[0], m_RouteWorld[1], &px, &py);
  m_Route->GetSize(&w, &h);
  PlaceSurface(m_Route, px - l->scrollX + l->windowX, py - l->scrollY + l->windowY, w, h, true);
}

// Raises the route first and then the waypoint and target icons above it. The list is walked
// backwards so that its first icon ends on top, the same one the hover search finds first. Icons
// of kinds below 6 are not raised.
void PlanningMapClass::BringRouteToFront() {
  if (m_Route) m_Route->BringToFront();
  for (auto it = m_Icons.rbegin(); it != m_Icons.rend(); ++it)
    if ((*it)->kind >= 6)
      for (DspSurfaceClass* p : (*it)->pictures)
        if (p) p->BringToFront();
}

// ---- the mouse -------------------------------------------------------------------------------

bool PlanningMapClass::MouseInWindow() const {
  // The right and bottom edges are outside: a window at 100 that is 800 wide takes x from 100 to
  // 899.
  const PlanningMapLevel* l = GetCurrentLevel();
  return l && m_MouseX >= l->windowX && m_MouseX < l->windowX + m_DisplayWidth && m_MouseY >= l->windowY &&
         m_MouseY < l->windowY + m_DisplayHeight;
}

void PlanningMapClass::MouseWorld(double* x, double* y) const {
  const PlanningMapLevel* l = GetCurrentLevel();
  *x = *y = 0;
  // Undoes the placing of icons: the window offset comes off and the scroll is added, which gives
  // a pixel of the whole picture.
  if (l) mapPixelToWorld(*l, m_MouseX - l->windowX + l->scrollX, m_MouseY - l->windowY + l->scrollY, x, y);
}

bool PlanningMapClass::UnderMouse(const PlanningMapIcon* icon) const {
  // The comparison is strict, so a half size of 16 reaches 15 pixels to each side of the centre.
  return icon->visible && std::abs(m_MouseX - icon->screenX) < icon->half && std::abs(m_MouseY - icon->screenY) < icon->half;
}

void PlanningMapClass::ShowInfo(PlanningMapIcon* icon) {
  if (!icon) return;
  // The casts rely on the object each kind was given when its icon was added. For kinds 0 and 3 a
  // null object is allowed and means a probable airfield.
  switch (icon->kind) {
    case 0:
    case 3: ShowFlightInfo(static_cast<AircraftMissionClass*>(icon->object), icon); break;
    case 1:
    case 4: ShowGroundUnitInfo(icon->object, icon); break;
    case 2:
    case 5: ShowRadarInfo(icon->object, icon); break;
    case 6:
    case 9:
    case 12: ShowWaypointInfo(static_cast<MissionWaypointClass*>(icon->object), icon); break;
    default: break;
  }
}

void PlanningMapClass::Select(PlanningMapIcon* icon) {
  // Repeated calls with the same icon cost nothing, which matters because HoverSelect passes here
  // on each idle Update.
  if (icon == m_Selected) return;
  if (m_Selected && m_Selected->selectable) m_Selected->state = 0;
  m_Selected = icon;
  if (icon) {
    for (DspSurfaceClass* p : icon->pictures)
      if (p) p->BringToFront();
    ShowInfo(icon);
    if (icon->selectable) icon->state = 1;
    // Raising the icon alone would leave it out of order with the route and the other waypoints,
    // so the whole stack is raised again. HoverSelect has already put this icon at the head of the
    // list, so it ends on top.
    if (icon->kind >= 6) BringRouteToFront();
  } else {
    // With nothing selected the panel goes back to the player's flight.
    if (m_PlayerIcon) ShowInfo(m_PlayerIcon);
    BringRouteToFront();
  }
  // Shows the picture for the new state and moves or hides the highlight. The highlight is raised
  // only after this, because the icon itself was brought to the front above.
  PlaceIcons();
  if (m_Highlight && m_Highlight->pictures[0] && icon && icon->kind < 6) m_Highlight->pictures[0]->BringToFront();
}

void PlanningMapClass::HoverSelect() {
  if (!MouseInWindow()) {
    Select(nullptr);
    return;
  }
  auto toFront = [this](PlanningMapIcon* icon) {
    // Moving the icon to the head of the list makes it the first hit next time, so the choice
    // between overlapping icons stays stable.
    m_Icons.erase(std::find(m_Icons.begin(), m_Icons.end(), icon));
    m_Icons.insert(m_Icons.begin(), icon);
    Select(icon);
  };
  // Waypoints come before everything else under the mouse. The return inside the loop is
  // essential, because toFront erases from and inserts into the vector being walked and so
  // invalidates its iterators.
  for (PlanningMapIcon* icon : m_Icons)
    if (isWaypointKind(icon->kind) && UnderMouse(icon)) return toFront(icon);
  // Keeps the present choice while the mouse stays on it. Without this the next Update would undo
  // a step through stacked icons made by a click.
  if (m_Selected && UnderMouse(m_Selected)) return;
  if (m_PlayerIcon && UnderMouse(m_PlayerIcon)) return Select(m_PlayerIcon);
  for (PlanningMapIcon* icon : m_Icons)
    if (icon->kind < 6 && UnderMouse(icon)) return toFront(icon);
  Select(nullptr);
}

void PlanningMapClass::Update() {
  if (m_Inp) m_Inp->inpGetMousePosition(&m_MouseX, &m_MouseY);
  // Leaving the map window counts as letting go, so it ends either kind of drag.
  const bool held = MouseInWindow() && m_Inp && m_Inp->inpIsMouseButtonDown(0);
  if (m_MapDrag) {
    // The last step is made even when the button has just been released, so the map stops where
    // the mouse did.
    MapDragStep();
    if (!held) m_MapDrag = false;
  } else if (m_WaypointDrag) {
    if (held)
      WaypointDragStep();
    else
      EndWaypointDrag();
  } else {
    HoverSelect();
  }
}

void PlanningMapClass::MapDragStep() {
  double x = 0, y = 0;
  MouseWorld(&x, &y);
  // Moves the centre by as much as the grabbed point has slipped from under the mouse: if x = 5000
  // was grabbed and the mouse is now over 4800, the centre moves by 200 and 5000 is under the
  // mouse again.
  CentreOn(m_CentreX + (m_DragX - x), m_CentreY + (m_DragY - y));
  PlaceIcons();
  PlaceRouteLine();
  // The point is read again because CentreOn may stop at the edge of the map or round to a pixel;
  // the next step then starts from what really lies under the mouse.
  MouseWorld(&m_DragX, &m_DragY);
}

// Needs a selected waypoint icon; InputEvent checks that before calling.
void PlanningMapClass::StartWaypointDrag() {
  m_MapDrag = false;
  m_WaypointDrag = true;
  m_Selected->state = 2;
  double x = 0, y = 0;
  MouseWorld(&x, &y);
  // Remembers where on the icon it was grabbed, so that it does not jump to centre itself on the
  // mouse.
  m_OffsetX = m_Selected->x - x, m_OffsetY = m_Selected->y - y;
  auto* w = static_cast<MissionWaypointClass*>(m_Selected->object);
  // The pointer difference gives the waypoint's index. For the first waypoint the result is -1,
  // which stands for the flight's own position as the start of the leg.
  m_DragPrevious = int(w - m_Flight->m_Waypoints) - 1;
  PlaceIcons();
}

void PlanningMapClass::WaypointDragStep() {
  if (!m_Selected || !m_Flight) return;
  double x = 0, y = 0;
  MouseWorld(&x, &y);
  m_Selected->x = x + m_OffsetX, m_Selected->y = y + m_OffsetY;
  // Writes the new position into the mission at each step; the altitude stays as it was.
  auto* w = static_cast<MissionWaypointClass*>(m_Selected->object);
  w->m_Position.x = m_Selected->x, w->m_Position.y = m_Selected->y;
  double fromX = m_Flight->m_Position.x, fromY = m_Flight->m_Position.y, t = 0;
  if (m_DragPrevious >= 0) {
    const MissionWaypointClass& p = m_Flight->m_Waypoints[m_DragPrevious];
    fromX = p.m_Position.x, fromY = p.m_Position.y, t = p.m_ArrivalTime;
  }
  // Only the dragged waypoint is timed here: if the one before is reached at 25 seconds and the
  // leg takes 40, it gets 65. Later waypoints and the route line wait for EndWaypointDrag.
  w->m_ArrivalTime = static_cast<float>(t + legSeconds(fromX, fromY, *w));
  PlaceIcons();
}

void PlanningMapClass::EndWaypointDrag() {
  // Takes in the final mouse position before the whole route is timed again.
  WaypointDragStep();
  m_WaypointDrag = false;
  mapRetimeRoute(m_Flight);
  if (m_Selected) {
    PlanningMapIcon* dragged = m_Selected;
    dragged->state = 0;
    // With the selection already empty, the Select(nullptr) below returns at once and does not
    // replace the waypoint's new times in the panel with the player's flight. HoverSelect may then
    // pick the icon afresh.
    m_Selected = nullptr;
    ShowWaypointInfo(static_cast<MissionWaypointClass*>(dragged->object), dragged);
  }
  Select(nullptr);
  DrawRouteLine();
  HoverSelect();
}

int PlanningMapClass::InputEvent(const DeviceEventClass* event) {
  if (event && event->type == 3 && (event->flags & 0xF) == 1 && MouseInWindow()) {
    // Accepts units other than the selected one, which is what stepping through a stack needs.
    auto under = [this](PlanningMapIcon* icon) { return icon != m_Selected && icon->kind < 6 && UnderMouse(icon); };
    if (event->code == 0) {
      // A selected waypoint that is not selectable, or an objective point, matches none of these
      // branches, so the click does nothing.
      if (m_Selected && (m_Selected->kind == 6 || m_Selected->kind == 9) && m_Selected->selectable) {
        StartWaypointDrag();
      } else if (m_Selected && m_Selected->kind < 6) {
        auto at = std::find(m_Icons.begin(), m_Icons.end(), m_Selected);
        PlanningMapIcon* next = nullptr;
        // Looks after the selected icon first and then wraps round to the start. With A, B and C
        // stacked and B selected, the next is C and after it A. Select does not reorder m_Icons,
        // so the cycle keeps its order.
        for (auto it = at == m_Icons.end() ? m_Icons.begin() : at + 1; it != m_Icons.end() && !next; ++it)
          if (under(*it)) next = *it;
        for (auto it = m_Icons.begin(); it != at && !next; ++it)
          if (under(*it)) next = *it;
        if (next) Select(next);
      } else if (!m_Selected) {
        m_WaypointDrag = false;
        m_MapDrag = true;
        // The world point under the mouse becomes the grab point that MapDragStep holds on to.
        MouseWorld(&m_DragX, &m_DragY);
      }
    } else if (event->code == 1 && m_Selected && m_Selected->kind < 6) {
      auto at = std::find(m_Icons.begin(), m_Icons.end(), m_Selected);
      PlanningMapIcon* previous = nullptr;
      for (auto it = m_Icons.rbegin(); it != m_Icons.rend() && !previous; ++it)
        if (under(*it) && (at == m_Icons.end() || it.base() - 1 != at)) previous = *it;
      if (previous) Select(previous);
    }
  }
  int id = GetPressedButton(event);
  if (id <= 0) return id;
  switch (id) {
    case 1: return Post(2, 1);
    case 2: return Post(0, 1);
    case 3: return Post(4, 0);
    default: return 0;
  }
}

void PlanningMapClass::HandleCommand(int value) {
  // Values 9 and 10 are the ids of the level hot spots. SetLevel clamps the result, so no check is
  // needed here.
  if (value == 9) SetLevel(m_Level + 1);
  if (value == 10) SetLevel(m_Level - 1);
  if (value == 11 && m_Flight && m_Owner) {
    PositionClass at{};
    if (m_Owner->msnGetTargetAreaPosition(m_Flight->m_TargetArea, &at)) {
      // CentreOn scrolls only the map picture, so the icons and the route have to be placed again
      // after it.
      CentreOn(at.x, at.y);
      PlaceIcons();
      PlaceRouteLine();
    }
  }
}

// ---- the info panel --------------------------------------------------------------------------

void PlanningMapClass::AddLine(const char* text) {
  if (m_Info) m_Info->AddText(text, DSP_ALIGN_LEFT);
}

void PlanningMapClass::AddPair(const char* define, const char* value) {
  char line[kLine];
  // A null value prints as nothing, and a line longer than the buffer is cut.
  snprintf(line, sizeof line, "%s %s", Text(define), value ? value : "");
  AddLine(line);
}

// Fills the panel in one of four forms: the player's flight, another flight of the same side, any
// other known flight, or a probable airfield when flight is null. Only the last uses the icon. The
// lambdas share the two text buffers, so each text must be added to the panel before the next is
// built.
void PlanningMapClass::ShowFlightInfo(AircraftMissionClass* flight, PlanningMapIcon* icon) {
  if (!m_Info || !m_Owner || !m_Flight) return;
  m_Info->Clear();
  char text[kLine], line[kLine];
  auto baseLine = [&](AircraftMissionClass* f) {
    if (!f) return;
    text[0] = 0;
    const char* carrier = nullptr;
    // A carrier-based flight names its carrier; any other names its home area. With neither name
    // the line is left out.
    if (CarrierOf(f, nullptr, &carrier))
      strCopy(text, carrier, sizeof text);
    else
      m_Owner->msnGetTargetAreaDisplayName(f->m_HomeArea, text, sizeof text, 1);
    if (text[0]) AddPair("TXT_MENU_BASE", text);
  };
  auto ownLines = [&](AircraftMissionClass* f) {
    if (!(f->m_Flags & FLIGHT_NO_CALLSIGN)) AddPair("TXT_MENU_CALLSIGN", f->m_Name);
    AddPair("TXT_MENU_MISSION", IndexText(kMissionTypes, f->m_MissionType));
    text[0] = 0;
    m_Owner->msnGetTargetAreaDisplayName(f->m_TargetArea, text, sizeof text, 1);
    AddPair("TXT_MENU_TARGET_AREA", text);
    const char* type = g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetFullName(f->m_AircraftType) : nullptr;
    snprintf(line, sizeof line, "%s %d %s", Text("TXT_MENU_AIRCRAFT"), int(f->m_Size), type ? type : "");
    AddLine(line);
    baseLine(f);
  };
  auto remarks = [&]() {
    m_Info->NewLine();
    AddPair("TXT_MENU_REMARKS", Text("TXT_MENU_NOREMARKS"));
  };
  auto unitLine = [&]() {
    snprintf(line, sizeof line, "%s %s", Text("TXT_MENU_UNIT_NAME"), Text("TXT_MENU_UNIDENTIFIED"));
    AddLine(line);
  };
  if (flight == m_Flight) {
    AddLine(m_Data->m_Name);
    m_Info->NewLine();
    ownLines(flight);
  } else if (flight && m_Owner->msnCompareSides(flight->m_Alignment, m_Flight->m_Alignment) == 1) {
    AddLine(Text("TXT_MENU_FRIENDLY_AIR"));
    m_Info->NewLine();
    ownLines(flight);
    remarks();
  } else if (flight) {
    AddLine(Text("TXT_MENU_ENEMY_AIR"));
    m_Info->NewLine();
    unitLine();
    baseLine(flight);
    const char* type = g_Mission.aircraftTypes ? g_Mission.aircraftTypes->GetFullName(flight->m_AircraftType) : nullptr;
    // The type and strength of such a flight are given only for mission types numbered below
    // MISSION_TRANSPORT and for more than 4 aircraft; otherwise both read as unknown.
    const bool known = type && flight->m_MissionType < MISSION_TRANSPORT && flight->m_Size > 4;
    AddPair("TXT_MENU_AIRCRAFT", known ? type : Text("TXT_MENU_UNKNOWN"));
    if (known) {
      // The strength is a rough lower figure, not the real size: 5 to 8 aircraft give 5+, 9 to 16
      // give 10+ and larger flights 20+, so 12 aircraft show as 10+.
      const int n = flight->m_Size <= 8 ? 5 : flight->m_Size <= 16 ? 10 : 20;
      snprintf(line, sizeof line, "%s %d+ %s", Text("TXT_MENU_STRENGTH"), n, Text("TXT_MENU_ESTIMATED"));
      AddLine(line);
    } else {
      AddPair("TXT_MENU_STRENGTH", Text("TXT_MENU_UNKNOWN"));
    }
    remarks();
  } else {
    AddLine(Text("TXT_MENU_ENEMY_AIR"));
    m_Info->NewLine();
    if (icon) {
      unitLine();
      Position2Class at{icon->x, icon->y};
      text[0] = 0;
      // There is no flight to ask for a home area, so the base is named after the target area
      // nearest to the icon.
      m_Owner->msnGetNearestTargetAreaName(&at, text, sizeof text, 1);
      AddPair("TXT_MENU_BASE", text);
      AddPair("TXT_MENU_AIRCRAFT", Text("TXT_MENU_UNKNOWN"));
      AddPair("TXT_MENU_STRENGTH", Text("TXT_MENU_UNKNOWN"));
    }
    remarks();
  }
}

void PlanningMapClass::ShowWaypointInfo(MissionWaypointClass* waypoint, PlanningMapIcon* icon) {
  if (!m_Info || !m_Flight || !waypoint) return;
  // This clears the panel and writes the flight's lines first, so the waypoint lines must be added
  // after it.
  ShowFlightInfo(m_Flight, nullptr);
  m_Info->NewLine();
  // The options screen keeps the display unit with the gameplay options.
  const int metric = m_Options ? m_Options->GetInt("GameplayOptions", "DisplayUnit", 0) != 0 : 0;
  const double z = waypoint->m_Position.z, v = waypoint->m_Speed;
  // Positions are in metres and speeds in metres per second. The converted values are cut to whole
  // numbers: 1000 m shows as 3280 ft, and 200 m/s as 720 km/h.
  AddWaypointLines(waypoint, metric, int(metric ? z : z * 3.2808399), int(v * (metric ? 3.6 : 1.9426801)));
}

void PlanningMapClass::AddWaypointLines(MissionWaypointClass* waypoint, int metric, int altitude, int speed) {
  // The number shown counts from 1 and is found by address, so a copy of a waypoint would not be
  // recognised and would show as 0.
  int n = 0;
  for (int i = 0; i < m_Flight->m_WaypointCount && i < MISSION_WAYPOINTS; ++i)
    if (&m_Flight->m_Waypoints[i] == waypoint) n = i + 1;
  char line[kLine];
  snprintf(line, sizeof line, "%s %d", Text("TXT_MENU_WAYPOINT"), n);
  AddLine(line);
  AddPair("TXT_MENU_COMMAND", IndexText(kWaypointTypes, waypoint->m_Type));
  snprintf(line, sizeof line, "%s %d %s", Text("TXT_MENU_ALTITUDE"), altitude, Text(metric ? "TXT_MENU_M" : "TXT_MENU_FT"));
  AddLine(line);
  snprintf(line, sizeof line, "%s %d %s", Text("TXT_MENU_SPEED"), speed, Text(metric ? "TXT_MENU_KMPH" : "TXT_MENU_KNOTS"));
  AddLine(line);
  for (int k = 0; k < 2; ++k) {
    TimeClass t;
    // The whole count goes in as seconds, so Normalize must run before the time is formatted: 3725
    // seconds are 1 hour, 2 minutes and 5 seconds.
    t.Set(0, 0, mapRoundSeconds(k == 0 ? waypoint->m_ArrivalTime : waypoint->m_LoiterTime));
    t.Normalize();
    char clock[64] = "";
    if (g_Mission.txt) g_Mission.txt->txtFormatTime(&t, clock, sizeof clock, 2);
    AddPair(k == 0 ? "TXT_MENU_TIMING" : "TXT_MENU_LOITER_TIME", clock);
  }
}
