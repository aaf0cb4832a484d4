/*
 * Reads a cockpit data file into per-seat records and later turns them into models, node indices
 * and textures. The read has acftReadCockpitSeats fill the seat views, then attaches a
 * CockpitFileData whose instrument arrays run index for index beside the views' own. The load
 * finds nodes and hooks textures onto their materials; the release gives them back and sets the
 * ids to -1, so the two can alternate. The data must be read before the load, and the graphics
 * released before the data is freed, because the ids to give back are stored in it.
 */
#include "CockpitData.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "AircraftModule.h"
#include "AircraftType.h"
#include "CockpitSeats.h"
#include "Dir.h"
#include "IniFile.h"
#include "IniValues.h"
#include "MaterialClass.h"
#include "ObjectWorld.h"
#include "Path.h"
#include "PlayerData.h"
#include "SafePaths.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/avn.h"
#include "interfaces/gfx.h"
#include "interfaces/ter.h"

// The position of a name is its type number and has to agree with CockpitInstrumentType:
// "RADAR_SCOPE" sits at index 68, which is CKP_RADAR_SCOPE. Inserting or moving an entry shifts
// all later numbers. Names are matched as spelled here, so a changed spelling would turn
// instruments in existing data files into type -1.
const char* const kInstrumentTypeNames[CKP_INSTRUMENT_TYPE_COUNT] = {
    "AIRSPEED_INDICATOR", "TRUE_AIRSPEED_INDICATOR", "GROUND_SPEED_INDICATOR", "MACH_NUMBER_INDICATOR",
    "SIDESLIP_VELOCITY_INDICATOR", "TURN_INDICATOR", "PRESSURE_ALTIMETER", "PRESSURE_ALTIMETER_1",
    "PRESSURE_ALTIMETER_2", "PRESSURE_ALTIMETER_3", "RADAR_ALTIMETER", "LOW_ALT_WARNING_LIGHT",
    "VERTICAL_VELOCITY_INDICATOR", "ACCELEROMETER", "ANGLE_OF_ATTACK_INDICATOR", "ANGLE_OF_ATTACK_INDEXER",
    "ATTITUDE_DIRECTOR_INDICATOR", "BANK_INDICATOR", "BEARING_MARKER", "HEADING_MARKER", "COURSE_ARROW",
    "COURSE_DEVIATION", "MAGNETIC_COMPASS", "GYRO_COMPASS", "RANGE_INDICATOR", "TACHOMETER", "MANIFOLD_PRESSURE",
    "INETERNAL_FUEL_QUANTITY_INDICATOR", "EXTERNAL_FUEL_QUANTITY_INDICATOR", "TOTAL_FUEL_QUANTITY_INDICATOR",
    "FUEL_FLOW_INDICATOR", "INLET_TEMPERATURE_INDICATOR", "EXHAUST_GAS_TEMPERATURE_INDICATOR",
    "NOZZLE_POSITION_INDICATOR", "OIL_PRESSURE_INDICATOR", "HYDRAULIC_PRESSURE_INDICATOR",
    "PNEUMATIC_PRESSURE_INDICATOR", "THREAT_AIR_INTERCEPT_WARNING_LIGHT", "THREAT_GROUND_RADAR_WARNING_LIGHT",
    "THREAT_LAUNCH_WARNING_LIGHT", "MASTER_CAUTION_LIGHT", "LANDING_GEAR_WARNING_LIGHT", "INLET_TEMPERATURE_WARNING",
    "ENGINE_OVERHEAT_WARNING_LIGHT", "ENGINE_FIRE_WARNING_LIGHT", "HUD_MODE_INDIDCATOR", "WEAPON_TYPE_SELECTOR",
    "AIR_TO_AIR_MODE_INDICATOR", "AIR_TO_GROUND_MODE_INDICATOR", "GUN_ROUNDS_INDICATOR",
    "GUNSIGHT_DEPRESSION_INDICATOR", "GUN_GROUP_INDICATOR", "RADAR_MODE_SELECTOR", "WEAPON_STATION_SELECTOR",
    "MASTER_ARM_INDICATOR", "RADAR_IN_RANGE_INDICATOR", "EXTERNAL_TANK_INDICATOR", "CONTROL_STICK",
    "CONTROL_STICK_PITCH", "CONTROL_STICK_ROLL", "RUDDER_PEDAL", "THROTTLE_CONTROL", "THRUST_VECTOR_CONTROL",
    "LANDING_GEAR_INDICATOR", "AIR_BRAKE_INDICATOR", "WHEEL_BRAKE_INDICATOR", "FLAPS_CONTROL_HANDLE",
    "ARRESTING_HOOK_INDICATOR", "RADAR_SCOPE", "RWR", "TV_SCOPE", "MOVING_MAP", "THREAT_INDICATOR",
    "MULTI_FUNCTION_DISPLAY", "CLOCK_SECOND", "CLOCK_MINUTE", "CLOCK_HOUR", "HUD", "REFLECTION", "MIRROR", "ECM",
    "PITCH_INDICATOR", "ROLL_INDICATOR", "MAX_G", "EXTERNAL_ANIMATION_LINK", "AFTERBURNER_INDICATOR",
    "WEAPON_SHOOT_CUE", "RADAR_BREAK_X", "WEAPON_QUANTITY", "RIPPLE_QUANTITY", "RIPPLE_INTERVAL", "WEAPON_TYPE_ID",
};

namespace {

constexpr float kDegree = 0.017453292f;
constexpr float kTwoPi = 6.2831853f;
// The material bit that tells the renderer its first stage is drawn into at run time.
constexpr uint32_t MAT_RUNTIME_TEXTURE = 0x80000000u;

// One flag is enough for the module because one type at a time has its cockpit graphics loaded;
// the load sets it and the release clears it.
int g_MirrorPresent = 0;

// One integer conversion, nothing else that would read an argument.
int isNodePattern(const char* pattern) { return strCountConversions(pattern, "diuxX") == 1; }

// Texture slots must start at -1, not 0: the graphics load fills a slot only while it holds -1,
// and the release gives back whatever is not -1.
void clearGunsight(GunsightDataClass* g) {
  *g = GunsightDataClass{};
  for (int32_t& t : g->textures) t = -1;
}

// Frees memory only. Model and texture ids are not given back here, so ckpReleaseCockpitGraphics
// has to come first if the graphics are loaded.
void freeFileData(CockpitFileData* f) {
  if (!f) return;
  // Each seat owns its instrument array, so these go before the seat array that points to them. A
  // seat whose allocation failed holds null, which delete[] accepts.
  for (int i = 0; i < f->seatCount; ++i) delete[] f->seats[i].instruments;
  delete[] f->seats;
  delete[] f->weaponTypeIds;
  strFree(&f->directory);
  delete f;
}

int16_t readShort(IniFileClass& ini, const char* s, const char* key, int fallback) {
  return static_cast<int16_t>(ini.GetInt(s, key, fallback));
}

}  // namespace

int ckpFindInstrumentType(const char* name) {
  // An empty name ends here as unknown, without a search through the table.
  if (strIsEmpty(name)) return -1;
  for (int i = 0; i < CKP_INSTRUMENT_TYPE_COUNT; ++i)
    if (strEqual(name, kInstrumentTypeNames[i], 0)) return i;
  return -1;
}

// Fills two parallel records from one section: item gets the movement data of the seat view, in
// gets the type, the scale and the still empty node and texture ids. An unknown type gives -1 but
// the rest is read all the same, so the slot stays in place and later instruments keep their
// index.
void ckpReadInstrument(IniFileClass& ini, const char* s, InstrumentItemClass* item, CockpitInstrumentClass* in) {
  char text[INI_VALUE_SIZE];
  in->type = ckpFindInstrumentType(ini.GetString(s, "Type", "", text, sizeof text));
  for (int& n : in->nodes) n = -1;
  in->madeTexture = -1;
  // Has to run before the switch, since the cases there use the item's valueFactor and replace
  // some of its fields with type-specific readings.
  ckpReadInstrumentItem(ini, s, item);
  in->scale = item->valueFactor;
  switch (in->type) {
    case CKP_PRESSURE_ALTIMETER_1:
    case CKP_PRESSURE_ALTIMETER_2:
    case CKP_PRESSURE_ALTIMETER_3:
      // The drums take their nodes from the counter pattern whatever the movement.
      ini.GetString(s, "CounterNodeFormat", "", item->counterNodeFormat, sizeof item->counterNodeFormat);
      break;
    case CKP_ATTITUDE_DIRECTOR_INDICATOR:
      // For this type the scale is just a sign, and it replaces the unit factor assigned above.
      in->scale = ini.GetBool(s, "ReverseYaw", 0) ? -1.0f : 1.0f;
      break;
    case CKP_LOW_ALT_WARNING_LIGHT:
      // The light compares the height with this value itself, whatever its movement.
      item->values[0] = ini.GetFloat(s, "Set[01].Value", 0.0f) * item->valueFactor;
      break;
    case CKP_ANGLE_OF_ATTACK_INDEXER:
      // The two limits are given in degrees and kept in radians, without the item's valueFactor:
      // 15 becomes about 0.2618.
      item->values[0] = ini.GetFloat(s, "Set[01].Value", 0.0f) * kDegree;
      item->values[1] = ini.GetFloat(s, "Set[02].Value", 0.0f) * kDegree;
      break;
    default:
      break;
  }
}

// The seat's section names another section that describes the sight. Without such a section the
// record stays cleared and GUNSIGHT_PRESENT unset, which makes the graphics load skip it. Optional
// features set a flag along with their values, so the flag has to be tested before the values are
// used.
void ckpReadGunsight(IniFileClass& ini, const char* seat, GunsightDataClass* g) {
  clearGunsight(g);
  char s[INI_VALUE_SIZE];
  ini.GetString(seat, "Gunsight", "", s, sizeof s);
  if (!s[0] || !ini.SectionExists(s)) return;
  auto image = [&](GunsightImage i, const char* key) { ini.GetString(s, key, "", g->imageNames[i], sizeof g->imageNames[i]); };
  g->flags = GUNSIGHT_PRESENT;
  image(GUNSIGHT_IMAGE_MAIN, "GunsightName");
  g->milSize = ini.GetFloat(s, "GunsightMilSize", 0.0f) * 0.0005585f;
  // A fixed sight is done after its main image and size. Its depressions and view limits keep
  // their cleared values, and the -1 defaults for rockets and gun further down are not applied to
  // it.
  if (ini.GetBool(s, "FixedSight", 0)) {
    g->flags |= GUNSIGHT_FIXED;
    return;
  }
  image(GUNSIGHT_IMAGE_AG, "AGGunsightName");
  image(GUNSIGHT_IMAGE_FIXED, "GunsightFixedImageName");
  image(GUNSIGHT_IMAGE_ROLL_TABS, "GunsightRollTabsName");
  image(GUNSIGHT_IMAGE_RANGE_BAR, "GunsightRangeBarName");
  char word[INI_VALUE_SIZE];
  ini.GetString(s, "RangeBarOrientation", "", word, sizeof word);
  static const char* const kOrientations[] = {"6TO12", "3TO9", "CCW", "CW"};
  // The stored orientation is the index in the list above, so "CCW" gives 2. A word that matches
  // none leaves the cleared value.
  for (int i = 0; i < 4; ++i)
    if (strEqual(word, kOrientations[i], 0)) g->rangeBarOrientation = static_cast<int16_t>(i);
  g->rangeBarMax = ini.GetFloat(s, "RangeBarMax", 0.0f);
  g->rangeBarMin = ini.GetFloat(s, "RangeBarMin", 0.0f);
  if (ini.GetBool(s, "RangeBarHasGunRange", 0)) {
    g->flags |= GUNSIGHT_RANGE_BAR_GUN;
    g->rangeBarMaxGun = ini.GetFloat(s, "RangeBarMaxGun", 0.0f);
    g->rangeBarMinGun = ini.GetFloat(s, "RangeBarMinGun", 0.0f);
  }
  // The centred variant is looked at only together with the weapon range, so its flag never
  // appears without GUNSIGHT_RANGE_BAR_WEAPON.
  if (ini.GetBool(s, "RangeBarUseWeaponRange", 0)) {
    g->flags |= GUNSIGHT_RANGE_BAR_WEAPON;
    if (ini.GetBool(s, "RangeBarWeaponRangeAtCenter", 0)) g->flags |= GUNSIGHT_WEAPON_RANGE_CENTRED;
  }
  if (ini.GetBool(s, "LeadComputing", 0)) {
    g->flags |= GUNSIGHT_LEAD_COMPUTING;
    g->minLeadRange = ini.GetFloat(s, "MinLeadRange", 0.0f);
    g->maxLeadRange = ini.GetFloat(s, "MaxLeadRange", 800.0f);
    g->defaultLeadRange = ini.GetFloat(s, "DefaultLeadRange", 300.0f);
    // A lead-computing sight may do without its own image; the flag tells whether the file names
    // one.
    if (ini.KeyExists(s, "GunsightComputedName")) {
      g->flags |= GUNSIGHT_COMPUTED_IMAGE;
      image(GUNSIGHT_IMAGE_COMPUTED, "GunsightComputedName");
    }
  }
  if (ini.GetBool(s, "HideRollTabsOnAG", 0)) g->flags |= GUNSIGHT_HIDE_ROLL_TABS_AG;
  g->maxDepression = readShort(ini, s, "MaxDepression", 0);
  g->defaultDepression = readShort(ini, s, "DefaultDepression", 0);
  g->fixedImageDepression = readShort(ini, s, "FixedImageDepression", 0);
  // An absent rocket or gun depression is stored as -1, which keeps it apart from a depression of
  // 0 written in the file.
  g->rocketDepression = readShort(ini, s, "RocketDepression", -1);
  g->gunDepression = readShort(ini, s, "GunDepression", -1);
  if (ini.GetBool(s, "HeadingScale", 0)) {
    g->flags |= GUNSIGHT_HEADING_SCALE;
    image(GUNSIGHT_IMAGE_HEADING_SCALE, "GunsightHeadingScaleName");
    g->headingScaleDepression = readShort(ini, s, "HeadingScaleDepression", 0);
    g->headingScaleSize = readShort(ini, s, "HeadingScaleSize", 0);
    // Holds the tangent of the arc, not the angle: the default of 45 degrees gives 1. The value
    // grows without bound as the arc nears 90.
    g->headingScaleArcTangent = std::tan(ini.GetFloat(s, "HeadingScaleArc", 45.0f) * kDegree);
  }
  if (ini.GetBool(s, "HeadingScaleShowRange", 0)) {
    g->flags |= GUNSIGHT_HEADING_SCALE_RANGE;
    float unit = ini.GetFloat(s, "HeadingScaleRangeUnit", 185.2f);
    // Radians per unit of range, with one degree for each HeadingScaleRangeUnit. With the default
    // 185.2, a range of 1852 times the factor is 10 degrees, or about 0.1745. A unit of 0 gives
    // the factor 0 instead of a division by zero.
    g->headingScaleRangeFactor = unit != 0.0f ? kTwoPi / (unit * 360.0f) : 0.0f;
    // The second factor goes with the switch range: without that key neither is read, whatever the
    // file says about HeadingScaleRangeUnit2.
    if (ini.KeyExists(s, "HeadingScaleSwitchRange")) {
      g->flags |= GUNSIGHT_SWITCH_RANGE;
      g->headingScaleSwitchRange = ini.GetFloat(s, "HeadingScaleSwitchRange", 2037.2f);
      float second = ini.GetFloat(s, "HeadingScaleRangeUnit2", 10.0f);
      g->headingScaleRangeFactor2 = second != 0.0f ? kTwoPi / (second * 360.0f) : 0.0f;
    }
  }
  // The order is up, down, left, right, and the numbers are stored as the file gives them, with no
  // change of unit.
  g->viewLimits[0] = static_cast<int16_t>(ini.GetInt(s, "ViewLimitUp", 0));
  g->viewLimits[1] = static_cast<int16_t>(ini.GetInt(s, "ViewLimitDown", 0));
  g->viewLimits[2] = static_cast<int16_t>(ini.GetInt(s, "ViewLimitLeft", 0));
  g->viewLimits[3] = static_cast<int16_t>(ini.GetInt(s, "ViewLimitRight", 0));
}

// The seat views come first because their counts size everything allocated here. The return value
// speaks for the seats alone: if the extra data cannot be allocated the result is still 1, and the
// aircraft has seat views without instruments' nodes, gunsights or weapon ids.
int ckpReadCockpitData(IniFileClass& ini, AircraftCockpitDataClass* out) {
  if (!acftReadCockpitSeats(ini, out)) return 0;
  auto* f = new (std::nothrow) CockpitFileData();
  auto* seats = new (std::nothrow) CockpitSeatFileData[out->seatCount]();
  // Both allocations are checked together, so either may have succeeded; deleting the null one
  // does nothing.
  if (!f || !seats) {
    shellPrintf("Unable to allocate block memory of size %d!", int(out->seatCount * sizeof(CockpitSeatFileData)));
    delete f;
    delete[] seats;
    return 1;
  }
  // Attached before the rest is read, so from here on the cockpit data owns the block. Pointers
  // and counts are set in step, which lets ckpFreeCockpitFile handle a block that is only partly
  // filled.
  out->file = f;
  f->seats = seats;
  f->seatCount = out->seatCount;
  f->directory = iniGetStringDup(&ini, "CockpitData", "Directory", 0);
  // ckpLoadCockpitGraphics makes this folder current, so a path leading out of the type's folder
  // is dropped here. The load then stays in the folder that is current when it is called.
  if (f->directory && !acftIsInsidePath(f->directory)) {
    shellPrintf("%s: [CockpitData] Directory \"%s\" is not a folder below the type's; not used", ini.GetPath(),
                f->directory);
    strFree(&f->directory);
  }
  for (int i = 0; i < out->seatCount; ++i) {
    char section[32];
    // Sections are numbered from 1 while the arrays start at 0: seat 0 reads "CockpitSeat001", and
    // its instrument 0 the key "Instrument[001]".
    std::snprintf(section, sizeof section, "CockpitSeat%03d", i + 1);
    CockpitSeatViewClass& view = out->seats[i];
    CockpitSeatFileData& seat = f->seats[i];
    if (view.instrumentCount > 0) {
      seat.instruments = new (std::nothrow) CockpitInstrumentClass[view.instrumentCount]();
      // The count is set only once the array exists. After a failed allocation it stays 0, and the
      // loops over this seat's instruments do nothing.
      if (seat.instruments) seat.instrumentCount = view.instrumentCount;
    }
    for (int k = 0; k < seat.instrumentCount; ++k) {
      char key[32], name[INI_VALUE_SIZE];
      std::snprintf(key, sizeof key, "Instrument[%03d]", k + 1);
      ini.GetString(section, key, "", name, sizeof name);
      ckpReadInstrument(ini, name, &view.instruments[k], &seat.instruments[k]);
    }
    ckpReadGunsight(ini, section, &seat.gunsight);
  }
  // In this section the key is the weapon type's name and its value the id to show.
  if (ini.SectionExists("WeaponTypeID")) {
    int n = ini.GetKeyCount("WeaponTypeID");
    f->weaponTypeIds = n > 0 ? new (std::nothrow) WeaponTypeIdClass[n]() : nullptr;
    if (f->weaponTypeIds) {
      int k = 0;
      // The names first: a read by name may move the section's key cursor.
      for (int more = ini.FirstKey("WeaponTypeID") == 0; more && k < n; ++k) {
        ini.GetKeyName("WeaponTypeID", f->weaponTypeIds[k].name, sizeof f->weaponTypeIds[k].name);
        if (k + 1 < n) ini.NextKey("WeaponTypeID");
      }
      // Counts the names really stored, which is 0 if the first key could not be reached, even
      // though n entries were allocated.
      f->weaponTypeIdCount = k;
      for (int i = 0; i < k; ++i) f->weaponTypeIds[i].id = ini.GetInt("WeaponTypeID", f->weaponTypeIds[i].name, -1);
    }
  }
  return 1;
}

// Clears the caller's pointer too, so a second call finds null and does nothing.
void ckpFreeCockpitFile(CockpitFileData** file) {
  freeFileData(*file);
  *file = nullptr;
}

void ckpFreeCockpitData(AircraftCockpitDataClass* cockpit) { acftFreeCockpitSeats(cockpit); }

// ---- graphics ---------------------------------------------------------------------------------

namespace {

// The material of the node, or null.
MaterialClass* nodeMaterial(ModelClass* model, int node) {
  return model && node != -1 ? model->GetNodeMaterial(node) : nullptr;
}

// The texture the material draws with becomes t; one it held before goes back.
void replaceTexture(GFXInterface* gfx, MaterialClass* m, int t) {
  int old = m->m_Stages[0].m_TextureId;
  // Without the test for the same id, a texture that is already in place would be released and
  // then go on being used.
  if (old != -1 && old != t) gfx->gfxReleaseTexture(old);
  m->m_Stages[0].m_TextureId = t;
}

// Looks up the instrument's nodes in the seat's model, then lets a few types change the material
// or visibility of node 0. Ids are reset first, so each early return leaves an instrument with
// nothing to drive and nothing to release. The mirror argument is shared by all seats of one load.
void loadInstrumentGraphics(GFXInterface* gfx, int modelId, ModelClass* model, InstrumentItemClass& item,
                            CockpitInstrumentClass& in, int* mirror) {
  for (int& n : in.nodes) n = -1;
  in.madeTexture = -1;
  if (modelId == -1) return;
  char name[96];
  // The pattern comes from the data file and is used as a printf format, so the isNodePattern test
  // below must come before the first call. With "Drum%d", number 2 looks for the node "Drum2".
  auto numbered = [&](int k) {
    std::snprintf(name, sizeof name, item.counterNodeFormat, k);
    return gfx->gfxFindModelNode(modelId, name);
  };
  const int movement = item.movementType;
  const bool counter = movement == INSTRUMENT_ANALOG_COUNTER || movement == INSTRUMENT_DIGITAL_DISPLAY;
  const bool drums = in.type >= CKP_PRESSURE_ALTIMETER_1 && in.type <= CKP_PRESSURE_ALTIMETER_3;
  // An empty pattern is let through: it is not an error, and the numbered lookups are skipped for
  // it.
  if ((counter || drums) && item.counterNodeFormat[0] && !isNodePattern(item.counterNodeFormat)) {
    shellPrintf("Cockpit: CounterNodeFormat \"%s\" must hold one integer conversion; the instrument gets no nodes",
                item.counterNodeFormat);
    return;
  }
  // An animation leaves all nodes at -1, so no material is found for it and the material cases
  // below do nothing.
  if (movement == INSTRUMENT_ANIMATION) {
    // The sequence is the node the driver moves.
  } else if (counter) {
    // Node numbers start at 1, so nodes[0] gets number 1 and nodes[7] number 8.
    if (item.counterNodeFormat[0])
      for (int j = 0; j < CKP_NODE_COUNT; ++j) in.nodes[j] = numbered(j + 1);
  } else {
    in.nodes[0] = gfx->gfxFindModelNode(modelId, item.nodeName);
  }
  // The altimeter drums keep number and index equal: nodes[1] to nodes[3] get numbers 1 to 3, and
  // nodes[0] keeps what was found above. It has to follow the general lookup, which for a counter
  // movement puts number 2 in nodes[1].
  if (drums && item.counterNodeFormat[0])
    for (int j = 1; j <= 3; ++j) in.nodes[j] = numbered(j);
  const int node = in.nodes[0];
  MaterialClass* m = nodeMaterial(model, node);
  switch (in.type) {
    case CKP_RADAR_SCOPE:
    case CKP_RWR:
    case CKP_TV_SCOPE: {
      AVNInterface* avn = g_Jetbody.avn;
      // acftLoadAvionics binds AVN before it loads the graphics, so the textures can be asked for
      // here. Without avionics the scope keeps the model's own material.
      if (!avn || !m) break;
      m->m_Flags &= ~MAT_LIGHT_ENABLED;
      int t = in.type == CKP_RADAR_SCOPE ? avn->avnGetRadarScopeTexture()
              : in.type == CKP_RWR       ? avn->avnGetRWRTexture()
                                         : avn->avnGetTVScopeTexture();
      if (t == -1) break;
      // The scope textures stay the avionics': a material two displays share holds one already,
      // and releasing it would take the picture from under the avionics.
      const int held = m->m_Stages[0].m_TextureId;
      // The scope's texture is not noted in madeTexture, so ckpReleaseCockpitGraphics does not
      // release it for this instrument.
      if (held != -1 && (held == avn->avnGetRadarScopeTexture() || held == avn->avnGetRWRTexture() ||
                         held == avn->avnGetTVScopeTexture()))
        m->m_Stages[0].m_TextureId = t;
      else
        replaceTexture(gfx, m, t);
      m->m_Stages[0].m_Flags &= ~STAGE_MIP_MAP;
      m->m_Flags |= MAT_RUNTIME_TEXTURE;
      break;
    }
    case CKP_MOVING_MAP: {
      if (!m) break;
      // Cleared before anything can fail, so a map without a picture does not keep factors from an
      // earlier load.
      item.values[1] = item.values[2] = 0.0f;
      TERInterface* ter = g_ObjWorld.ter;
      const TerrainInfo* info = nullptr;
      if (ter) ter->terGetTerrainInfo(&info);
      if (!info || !info->mapPicture[0]) break;
      if (!isNodePattern(info->mapPicture)) {
        shellPrintf("Cockpit: the terrain's map pattern \"%s\" must hold one integer conversion; no moving map",
                    info->mapPicture);
        break;
      }
      char file[KESH_MAX_PATH], path[KESH_MAX_PATH];
      // The terrain supplies a numbered pattern and picture 1 is the one used: "map%d.bmp" becomes
      // "map1.bmp".
      std::snprintf(file, sizeof file, info->mapPicture, 1);
      pathCombine(info->folder, file, path, sizeof path);
      int t = gfx->gfxLoadTexture(path, 1, 1, 0);
      if (t == -1) break;
      replaceTexture(gfx, m, t);
      in.madeTexture = t;
      m->m_Stages[0].m_Flags &= ~0x3cu;
      // Reciprocals of the terrain size turn a position into a fraction of the map: with a size of
      // 1000000, position 250000 comes out as 0.25. A size of 0 or less gives 0 and avoids the
      // division.
      item.values[1] = info->sizeX > 0 ? 1.0f / info->sizeX : 0.0f;
      item.values[2] = info->sizeY > 0 ? 1.0f / info->sizeY : 0.0f;
      // The file's movement is saved before it is overwritten. The release puts it back, so the
      // next load starts from the value the file gave.
      in.dataMovement = item.movementType;
      item.movementType = CKP_MOVEMENT_MOVING_MAP;
      break;
    }
    case CKP_HUD:
      // Exchanges blend operations 1 and 2 and leaves others alone. Done twice on one material it
      // restores the first value, so it relies on one HUD instrument per material.
      if (m) m->m_BlendOp = m->m_BlendOp == 1 ? 2 : m->m_BlendOp == 2 ? 1 : m->m_BlendOp;
      break;
    case CKP_REFLECTION:
      if (model && node != -1) model->SetNodeVisible(node, g_Jetbody.options.cockpitReflection);
      break;
    case CKP_MIRROR: {
      // One render target serves the whole cockpit: once a mirror has it, further mirror
      // instruments keep the model's texture. If creating it fails, the id stays -1 and the next
      // mirror instrument tries again.
      if (!g_Jetbody.options.cockpitMirrors || *mirror != -1 || !m) break;
      int t = gfx->gfxCreateRenderTarget(256, 256, 24);
      if (t == -1) break;
      *mirror = t;
      replaceTexture(gfx, m, t);
      // Marks the target as made by this load, so that the release gives it back.
      in.madeTexture = t;
      m->m_Flags = (m->m_Flags & ~MAT_LIGHT_ENABLED) | MAT_RUNTIME_TEXTURE;
      break;
    }
    default:
      break;
  }
}

}  // namespace

// Expects the type's folder to be current, because Directory is relative to it. The folder changed
// here is not restored; acftLoadAvionics wraps the call in dirPush and dirPop. Without a graphics
// engine or file data nothing is changed, the loaded mark included.
void ckpLoadCockpitGraphics(AircraftCockpitDataClass* c, const char* folder) {
  GFXInterface* gfx = g_ObjWorld.gfx;
  CockpitFileData* f = c ? c->file : nullptr;
  if (!gfx || !f) return;
  if (f->directory) dirChange(f->directory);
  int mirror = -1;
  for (int i = 0; i < c->seatCount && i < f->seatCount; ++i) {
    CockpitSeatViewClass& view = c->seats[i];
    CockpitSeatFileData& seat = f->seats[i];
    // The graphics engine takes the type's folder first, then the model's file in it.
    view.modelId = view.modelName[0] ? gfx->gfxLoadModel(folder, view.modelName, 0) : -1;
    ModelClass* model = view.modelId != -1 ? gfx->gfxGetModel(view.modelId) : nullptr;
    // Runs even when the model failed to load, because the call also resets the nodes and texture
    // ids of each instrument.
    for (int k = 0; k < seat.instrumentCount; ++k)
      loadInstrumentGraphics(gfx, view.modelId, model, view.instruments[k], seat.instruments[k], &mirror);
    GunsightDataClass& g = seat.gunsight;
    if (g.flags & GUNSIGHT_PRESENT) {
      static const GunsightImage kOrder[] = {GUNSIGHT_IMAGE_MAIN,      GUNSIGHT_IMAGE_AG,
                                             GUNSIGHT_IMAGE_FIXED,     GUNSIGHT_IMAGE_ROLL_TABS,
                                             GUNSIGHT_IMAGE_RANGE_BAR, GUNSIGHT_IMAGE_HEADING_SCALE,
                                             GUNSIGHT_IMAGE_COMPUTED};
      for (GunsightImage k : kOrder) {
        if (k == GUNSIGHT_IMAGE_HEADING_SCALE && !(g.flags & GUNSIGHT_HEADING_SCALE)) continue;
        // A slot that already holds a texture is left alone, so its id is not overwritten and
        // lost. An image that fails to load leaves -1 and can be tried again by a later load.
        if (g.textures[k] == -1 && g.imageNames[k][0]) g.textures[k] = gfx->gfxLoadTexture(g.imageNames[k], 1, 1, 0);
      }
    }
  }
  g_MirrorPresent = mirror != -1;
  c->loaded = 1;
}

// Undoes the load seat by seat and can be repeated, since each id is set to -1 once handled.
// Without a graphics engine the ids are simply forgotten.
void ckpReleaseCockpitGraphics(AircraftCockpitDataClass* c) {
  GFXInterface* gfx = g_ObjWorld.gfx;
  if (!c) return;
  CockpitFileData* f = c->file;
  for (int i = 0; i < c->seatCount; ++i) {
    CockpitSeatViewClass& view = c->seats[i];
    // Null when there is no file data for this seat; its model is still unloaded.
    CockpitSeatFileData* seat = f && i < f->seatCount ? &f->seats[i] : nullptr;
    // The map textures and the mirror's render target the load made go back with the model;
    // the materials no longer name them.
    ModelClass* model = gfx && view.modelId != -1 ? gfx->gfxGetModel(view.modelId) : nullptr;
    for (int k = 0; seat && k < seat->instrumentCount; ++k) {
      CockpitInstrumentClass& in = seat->instruments[k];
      if (in.madeTexture != -1 && gfx) {
        MaterialClass* m = nodeMaterial(model, in.nodes[0]);
        if (m && m->m_Stages[0].m_TextureId == in.madeTexture) m->m_Stages[0].m_TextureId = -1;
        gfx->gfxReleaseTexture(in.madeTexture);
      }
      in.madeTexture = -1;
      // Restored whether or not a texture was released, so the instrument does not stay marked as
      // a bound map.
      if (view.instruments[k].movementType == CKP_MOVEMENT_MOVING_MAP)
        view.instruments[k].movementType = in.dataMovement;
    }
    // Comes after the instrument loop, which still needs the model to reach the materials.
    if (view.modelId != -1 && gfx) gfx->gfxUnloadModel(view.modelId);
    view.modelId = -1;
    for (int k = 0; seat && k < GUNSIGHT_IMAGE_COUNT; ++k) {
      int32_t& t = seat->gunsight.textures[k];
      if (t != -1 && gfx) gfx->gfxReleaseTexture(t);
      t = -1;
    }
  }
  g_MirrorPresent = 0;
  c->loaded = 0;
}

int ckpIsMirrorPresent() { return g_MirrorPresent; }
