// The aircraft data file: the type as a whole, its tree of damage components with their
// aerodynamic coefficients and stall models, the systems each component carries, the summary
// values and the combat rating.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "DataReaders.h"
#include "IniFile.h"
#include "IniValues.h"
#include "ListSettings.h"
#include "Shell.h"
#include "Text.h"

namespace {

// The section holding the type-wide keys. The component and system sections are reached from it by
// name, through its Component[nnn] entries.
constexpr const char* kAD = "AircraftData";
constexpr float kHalfPi = 1.5707964f;

// The table's keys share a prefix built from both parts, so "CD0" and "MachTable" give
// "CD0MachTable". The default and the extrapolation mode are set before the read, so they stand
// even when the file has no such table. Only the x axis turns into radians, and only after a
// successful read, because a table that was not read has no points to convert.
void readTable(const AcftReadContext& c, const char* s, const char* key, const char* suffix, float def, int extrapolate,
               bool degrees, LookupTable1DClass* t) {
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "%s%s", key, suffix);
  t->m_Default = def;
  t->m_Extrapolate = extrapolate;
  if (iniReadLookupTable1D(c.ini, s, prefix, t) && degrees) acftTableXToRadians(t);
}

// One coefficient and its multiplier table.
float readCoefficient(const AcftReadContext& c, const char* s, const char* key, float scale, const char* suffix,
                      int extrapolate, bool degrees, LookupTable1DClass* table) {
  // The scale is folded into the stored value here, so code using the coefficient must not
  // multiply by area, span or chord again. A missing key gives 0.
  float v = acftReadFloat(c, s, key, 0.0f) * scale;
  // A null suffix marks a coefficient without a multiplier table. The table pointer is then not
  // touched, which is why callers may pass null for both.
  if (suffix) readTable(c, s, key, suffix, 1.0f, extrapolate, degrees, table);
  return v;
}

// Forces scale by the area, static moments by a length times the area, and rate terms by the
// length squared times half the area. With a chord of 3 and an area of 30, Cm0 is multiplied by 90
// and Cmq by 9 x 30 x 0.5 = 135. Pitch terms use the chord, roll and yaw terms the span.
void readAeroCoefficients(const AcftReadContext& c, const char* s, ComponentAeroDataClass* a) {
  const float S = c.area, b = c.span, ch = c.chord;
  LookupTable1DClass* t = a->tables;
  a->cd0 = readCoefficient(c, s, "CD0", S, "MachTable", 0, false, &t[AERO_CD0_MACH]);
  a->cdl = readCoefficient(c, s, "CDL", S, "AlphaTable", 1, true, &t[AERO_CDL_ALPHA]);
  a->cl0 = readCoefficient(c, s, "CL0", S, "MachTable", 0, false, &t[AERO_CL0_MACH]);
  a->cla = readCoefficient(c, s, "CLa", S, "MachTable", 0, false, &t[AERO_CLA_MACH]);
  a->cm0 = readCoefficient(c, s, "Cm0", ch * S, "AlphaTable", 1, true, &t[AERO_CM0_ALPHA]);
  a->cmq = readCoefficient(c, s, "Cmq", ch * ch * S * 0.5f, "MachTable", 0, false, &t[AERO_CMQ_MACH]);
  a->cmad = readCoefficient(c, s, "Cmad", ch * ch * S * 0.5f, nullptr, 0, false, nullptr);
  a->cyb = readCoefficient(c, s, "Cyb", S, nullptr, 0, false, nullptr);
  a->cyp = readCoefficient(c, s, "Cyp", S, nullptr, 0, false, nullptr);
  a->cyr = readCoefficient(c, s, "Cyr", S, nullptr, 0, false, nullptr);
  a->clb = readCoefficient(c, s, "Clb", b * S, "AlphaTable", 0, true, &t[AERO_CLB_ALPHA]);
  a->clp = readCoefficient(c, s, "Clp", b * b * S * 0.5f, "AlphaTable", 0, true, &t[AERO_CLP_ALPHA]);
  a->clr = readCoefficient(c, s, "Clr", b * b * S * 0.5f, "AlphaTable", 0, true, &t[AERO_CLR_ALPHA]);
  a->cnb = readCoefficient(c, s, "Cnb", b * S, "AlphaTable", 0, true, &t[AERO_CNB_ALPHA]);
  a->cnp = readCoefficient(c, s, "Cnp", b * b * S * 0.5f, "AlphaTable", 0, true, &t[AERO_CNP_ALPHA]);
  a->cnr = readCoefficient(c, s, "Cnr", b * b * S * 0.5f, "AlphaTable", 0, true, &t[AERO_CNR_ALPHA]);
  // The Qr table is read for lifting surfaces only. For the other components this default keeps
  // the multiplier neutral.
  t[AERO_QR_ALPHA].m_Default = 1.0f;
}

// The stall model of a lifting surface; null (with a refusal) when its angles do not rise, as
// the aerodynamics divide by their gaps.
StallDataClass* readStall(const AcftReadContext& c, const char* s, const ComponentAeroDataClass* a, float S) {
  StallDataClass st = {};
  st.alphaStall = acftReadDegrees(c, s, "AlphaStall", 16.0f * ACFT_DEGREE);
  st.alphaMax = acftReadDegrees(c, s, "AlphaMax", 18.0f * ACFT_DEGREE);
  st.alphaDepart = acftReadDegrees(c, s, "AlphaDepart", 20.0f * ACFT_DEGREE);
  // Written as a negated "rises" test so that equal angles are refused too, and so is a NaN, for
  // which each comparison is false.
  if (!(st.alphaStall < st.alphaMax && st.alphaMax < st.alphaDepart)) {
    acftRefuse(c, s, "AlphaStall", "AlphaStall, AlphaMax and AlphaDepart do not rise; no stall model");
    return nullptr;
  }
  // The model is built in the local st and copied over at the end, so the heap record is allocated
  // only once the angles have passed.
  auto* out = new (std::nothrow) StallDataClass();
  if (!out) return nullptr;
  const float cl0 = acftReadFloat(c, s, "CL0", 0.0f), cla = acftReadFloat(c, s, "CLa", 0.0f);  // as read
  // These bounds keep CLmax above the linear lift at AlphaStall and below the linear lift at
  // AlphaMax. With CL0 0.2, CLa 5 per radian and the default 16 and 18 degrees, lo is 1.596 x 1.01
  // = 1.612 and hi is 1.771 x 0.99 = 1.753, and the default CLmax is 1.665.
  const float lo = (cla * st.alphaStall + cl0) * 1.01f, hi = (cla * st.alphaMax + cl0) * 0.99f;
  float clmax = acftReadFloat(c, s, "CLmax", hi * 0.95f);
  // The upper bound is applied last, so it wins if the two bounds ever cross.
  clmax = std::min(std::max(clmax, lo), hi);
  // CLmax is a bare coefficient while a->cl0 already carries the area, so only CLmax is multiplied
  // by S here.
  st.liftIncrement = clmax * S - a->cl0;
  st.stallMoment = acftReadFloat(c, s, "StallMoment", -0.03f) * c.chord * S;
  st.stallDrag = acftReadFloat(c, s, "StallDrag", 0.2f) * S;
  st.stallPitchTerm = -0.03f * st.alphaMax * c.chord * S;
  float hysteresis = std::clamp(acftReadFloat(c, s, "StallHysteresis", 0.1f), 0.0f, 1.0f);
  // Recovery lies below the departure angle by the hysteresis share, but not above AlphaStall.
  // With departure at 20 degrees, a hysteresis of 0.3 gives 14 degrees, while the default 0.1
  // gives 18 and is cut to an AlphaStall of 16.
  st.recoveryAngle = std::min(st.alphaStall, (1.0f - hysteresis) * st.alphaDepart);
  float z = 0.0f;
  if (a->cla != 0.0f) {
    // Lift is zero at -cl0/cla, and mirroring an angle about that point gives -(z + angle) with z
    // twice cl0/cla. With CL0 0.2 and CLa 5, z is 0.08, so a stall at 0.279 rad mirrors to -0.359
    // rad. The area cancels out of the ratio.
    z = 2.0f * a->cl0 / a->cla;
  } else {
    acftRefuse(c, s, "CLa", "is 0; the negative stall angles mirror about 0");
  }
  st.mirroredStall = -(z + st.alphaStall);
  st.mirroredMax = -(z + st.alphaMax);
  st.mirroredDepart = -(z + st.alphaDepart);
  st.mirroredRecovery = -(z + st.recoveryAngle);
  // Added to cl0, this gives exactly the negative of the positive side's peak lift: cl0 -
  // liftIncrement - 2 cl0 = -(cl0 + liftIncrement).
  st.mirroredLiftIncrement = -st.liftIncrement - 2.0f * a->cl0;

  // Each row pairs a key prefix with the field it fills, the flag marking that field as owned, and
  // the shared table to fall back on. The field pointers point into the local st, so the loop must
  // finish before st is copied to the heap record.
  struct {
    const char* prefix;
    float def;
    uint32_t flag;
    LookupTable1DClass** field;
    LookupTable1DClass* global;
  } tables[3] = {
      {"StallLiftTable", 0.5f, STALL_OWN_LIFT, &st.liftTable, &g_ListSettings.stallLift},
      {"StallDragTable", 2.0f, STALL_OWN_DRAG, &st.dragTable, &g_ListSettings.stallDrag},
      {"StallXacShiftTable", 0.0f, STALL_OWN_XAC_SHIFT, &st.xacShiftTable, &g_ListSettings.stallXacShift},
  };
  for (auto& t : tables) {
    char key[64];
    std::snprintf(key, sizeof key, "%sNumData", t.prefix);
    // A component gets a table of its own only when the file gives it points. Without points, or
    // when the allocation fails, the field points at the module's shared table and the flag stays
    // clear, which tells later code that the table is not the component's to free.
    LookupTable1DClass* own = acftReadInt(c, s, key, 0) > 0 ? new (std::nothrow) LookupTable1DClass() : nullptr;
    if (own) {
      acftReadStallTable(c, s, t.prefix, t.def, own);
      st.flags |= t.flag;
      *t.field = own;
    } else {
      *t.field = t.global;
    }
  }
  st.chord = acftReadFloat(c, s, "Chord", c.chord);
  // The quadratic drag meets the table's drag at the last point of the CDL table.
  const LookupTable1DClass& cdl = a->tables[AERO_CDL_ALPHA];
  // The x of the last point, counted from the first: 10 points from 0 in steps of 2 degrees end at
  // 18 degrees. An empty table uses its start, so the point count never enters as -1.
  const float xEnd = cdl.GetCount() > 0 ? cdl.m_StartX + (cdl.GetCount() - 1) * cdl.m_DeltaX : cdl.m_StartX;
  const float lift = xEnd * a->cla + a->cl0;
  if (lift != 0.0f) {
    // Solves drag = factor x lift squared at that one angle. Drag and lift both carry the area, so
    // the factor carries one over the area.
    st.dragDueToLiftFactor = (a->cdl * cdl.Interpolate(xEnd) + a->cd0) / (lift * lift);
  } else {
    acftRefuse(c, s, "CDLAlphaTableNumData", "no lift at the drag table's end; no drag due to lift in the stall");
    st.dragDueToLiftFactor = 0.0f;
  }
  *out = st;
  return out;
}

// Reads the component's systems in file order and adds high-lift gains to the two stall limits the
// caller passes in. The component's aerodynamic and stall data must be read first, since the gains
// count only where a stall model exists.
void readSystems(AcftReadContext& c, const char* s, AircraftComponentDataClass* comp, float* clean, float* full) {
  int n = c.ini->CountKeys(s, "SystemName[%03d]");
  for (int i = 1; i <= n; ++i) {
    char key[32], section[INI_VALUE_SIZE];
    std::snprintf(key, sizeof key, "SystemName[%03d]", i);
    acftReadText(c, s, key, "", section, sizeof section);
    // An entry without a section is skipped and takes no place in the list, so positions in
    // comp->systems count only the systems actually kept.
    if (!section[0] || !c.ini->SectionExists(section)) continue;
    int type = acftReadWord(c, section, "SystemType", kSystemTypeWords, SYS_TYPE_COUNT, -1);
    SystemDataClass* record = acftReadSystemRecord(c, section, type);
    if (!record) continue;
    dmgReadSystemDamageData(*c.ini, section, record, &c.cg, acftSystemDefaultArmor(type));
    if (!comp->systems.Add(record)) {
      acftRefuse(c, section, "SystemType", "no memory for the system list; the system is left out");
      // The list did not take the record, so nothing else owns it and it has to be freed here.
      acftDeleteSystemRecord(record);
      continue;
    }
    if (type == SYS_HIGHLIFT_DEVICE && comp->aero && comp->aero->stall) {
      // The cast relies on the record reader creating a HighLiftDeviceDataClass for this system
      // type.
      auto* h = static_cast<HighLiftDeviceDataClass*>(record);
      *full += h->deltaStallAlpha;
      // A manual device raises the limit only when deployed, so it counts for full alone. An
      // automatic one counts for both. From 18 degrees, a manual flap of 3 and an automatic slat
      // of 4 give a full limit of 25 and a clean limit of 22.
      if (h->method != HIGHLIFT_MANUAL && h->method != HIGHLIFT_MANUAL_WITH_BLOWBACK) *clean += h->deltaStallAlpha;
    }
  }
}

// Has to run before the rest of the file is read: flags are or-ed into typeFlags later, and the
// alpha limits are lowered by taking minimums, so leftovers from an earlier read would survive. A
// quarter turn is the starting limit and stays if no component has a stall model.
void resetSummary(AircraftTypeClass* t) {
  t->typeFlags = 0;
  t->gearContactCount = t->gunnerCount = t->highestStationId = t->highestGunGroup = t->highestFuelTankId = 0;
  t->flapSettingCount = 0;
  t->maxFirstFlapDeploy = t->maxSecondFlapDeploy = t->maxGearDeploySpeed = 0.0f;
  t->cleanMaxAlpha = t->fullMaxAlpha = kHalfPi;
  t->cockpitPositionSet = 0;
  t->cockpitPosition = {0, 0, 0};
  t->totalFuel = 0.0f;
  t->stationCount = 0;
}

// The stations as missions see them, in the components' and systems' order, and what the
// loadout screen weighs.
void publishStations(AircraftTypeClass* t) {
  // Runs after the root's mass is settled, because it sums the components' masses. Its own totals
  // and counters start from 0 each time, so a repeated call does not add up twice.
  t->stationCount = 0;
  t->componentMass = t->internalFuel = 0.0f;
  t->halfSpan = t->referenceSpan * 0.5f;
  t->gunCount = 0;
  bool full = false;
  for (int ci = 0; ci < t->componentCount; ++ci) {
    const AircraftComponentDataClass& comp = t->components[ci];
    t->componentMass += comp.mass;
    for (int si = 0; si < comp.systems.GetCount(); ++si) {
      auto* sys = static_cast<const SystemDataClass*>(comp.systems.GetAt(si));
      if (sys->type == SYS_FUEL_TANK) t->internalFuel += static_cast<const FuelTankDataClass*>(sys)->capacity;
      // Guns past the table's size are left out of the published list without a message; their
      // system records stay in the component.
      if (sys->type == SYS_FIXED_GUN && t->gunCount < AIRCRAFT_MAX_GUN_INFOS) {
        auto* g = static_cast<const FixedGunDataClass*>(sys);
        AircraftGunInfo& out = t->guns[t->gunCount++];
        strCopy(out.typeName, g->gunTypeName, sizeof out.typeName);
        out.cartridges = g->ammunition;
      }
      if (sys->type != SYS_WEAPON_STATION) continue;
      if (t->stationCount >= AIRCRAFT_MAX_STATION_COMPONENTS) {
        if (!full)
          shellPrintf("%s: more than %d weapon stations; missions arm only the first", t->name,
                      AIRCRAFT_MAX_STATION_COMPONENTS);
        // Limits the message to one per type. The loop goes on after a station is dropped, so fuel
        // tanks and guns further down are still counted.
        full = true;
        continue;
      }
      auto* w = static_cast<const WeaponStationDataClass*>(sys);
      AircraftStationInfo& out = t->stations[t->stationCount++];
      // Clears the whole entry first, so fields not assigned below hold their defaults rather than
      // data from an earlier publication.
      out = AircraftStationInfo{};
      out.flightStation = w->stationIndex;
      out.stationNumber = w->groupIndex;
      out.capacity = w->weaponCount;
      // A tank is offered only if the station accepts the tank class and also names a tank; either
      // one alone gives 0.
      out.fuelFlag = (w->allowedClasses & (1u << WEAPON_FT)) && w->fuelTankName[0] ? 1 : 0;
      // Only the two side bits are passed on. They can be copied without translation because the
      // header asserts that the rack flags have the same values.
      out.flags = w->flags & (STATION_SIDE_LEFT_ONLY | STATION_SIDE_RIGHT_ONLY);
      out.allowedSubKinds = w->allowedClasses;
      out.allowedAttachments = w->attachmentStandards;
      out.maxLoad = w->loadLimit;
      out.maxDiameter = w->diameterLimit;
      out.maxLength = w->lengthLimit;
      out.pylonMass = w->pylonMass;
      out.adapterMass = w->railMass;
      out.x = w->attachmentPosition.x;
      strCopy(out.attachmentName, w->specificStationCode, sizeof out.attachmentName);
      strCopy(out.fuelTankName, w->fuelTankName, sizeof out.fuelTankName);
    }
  }
}

// Returns the first component with this section name, or -1. Entries that were not found have an
// empty name and cannot match, and self is left out so that a component naming itself counts as
// having no parent.
int findComponent(const char* name, char (*names)[INI_VALUE_SIZE], int n, int self) {
  for (int i = 0; i < n; ++i)
    if (i != self && names[i][0] && strEqual(name, names[i], 0)) return i;
  return -1;
}

}  // namespace

// Fills one component from its section: damage data, aerodynamics, effects and collision points,
// then its systems. The systems come last because their high-lift gains build on the stall angle
// found here. c.type may be null, in which case the type's alpha limits are not updated.
void acftReadComponent(AcftReadContext& c, const char* s, AircraftComponentDataClass* d) {
  dmgReadComponentData(*c.ini, s, d, &c.cg, c.defaultArmor);
  acftReadText(c, s, "SupportComponentName", "", d->supportName, ACFT_NAME);
  acftReadText(c, s, "DestroyedNodeName", "", d->destroyedNodeName, ACFT_NAME);
  d->massFraction = acftReadFloat(c, s, "MassFraction", 0.0f);
  d->supportIndex = -1;
  d->destroyedNodeId = -1;
  d->controlSystemIndex = -1;

  float clean = kHalfPi, full = kHalfPi;
  if (acftReadBool(c, s, "HasAeroCoefficients", 0)) {
    d->flags |= COMP_AERO_COEFFICIENTS;
    if (acftReadBool(c, s, "MovingSurface", 0)) {
      d->flags |= COMP_MOVING_SURFACE;
      // The file counts systems from 1 and the index from 0, so ID 3 becomes 2 and a missing ID
      // becomes -1.
      d->controlSystemIndex = static_cast<int16_t>(acftReadShort(c, s, "ControlSystemID", 0) - 1);
    }
    ComponentAeroDataClass* a = new (std::nothrow) ComponentAeroDataClass();
    if (a) {
      d->aero = a;
      readAeroCoefficients(c, s, a);
      a->liftSurface = static_cast<int16_t>(acftReadBool(c, s, "LiftSurface", 0));
      if (a->liftSurface) {
        readTable(c, s, "Xac", "MachTable", 0.0f, 0, false, &a->tables[AERO_XAC_MACH]);
        readTable(c, s, "Qr", "AlphaTable", 1.0f, 0, true, &a->tables[AERO_QR_ALPHA]);
        a->checkStall = static_cast<int16_t>(acftReadBool(c, s, "CheckStall", 0));
        a->ymac = acftReadFloat(c, s, "Ymac", 0.0f);
        if (acftReadInt(c, s, "DownwashAlphaTableNumData", 0) > 0 && (a->downwash = new (std::nothrow) LookupTable1DClass)) {
          a->downwash->m_Default = 0.0f;
          // The downwash itself is an angle too.
          if (iniReadLookupTable1D(c.ini, s, "DownwashAlphaTable", a->downwash)) acftTableToRadians(a->downwash);
        }
        if (acftReadBool(c, s, "VariableWingIncidence", 0)) d->flags |= COMP_VARIABLE_INCIDENCE;
      }
      // The flag is cleared again when no stall model could be built, so a nonzero checkStall
      // guarantees a non-null stall pointer.
      if (a->checkStall) {
        a->stall = readStall(c, s, a, c.area);
        if (!a->stall) a->checkStall = 0;
      }
      if (a->stall) clean = full = a->stall->alphaMax;
    }
  }
  if (acftReadBool(c, s, "ShowFromCockpit", 0)) d->flags |= COMP_SHOW_FROM_COCKPIT;
  if (acftReadBool(c, s, "VariableGeometry", 0)) d->flags |= COMP_VARIABLE_GEOMETRY;
  // The vortex emitter and the contrail share vortexPosition, so only one can be active. With an
  // emitter present, ShowContrail is not even read.
  if (acftReadBool(c, s, "HasVortexEmitter", 0)) {
    d->flags |= COMP_VORTEX_EMITTER;
    acftReadText(c, s, "VortexEmitterName", "", d->vortexEmitterName, ACFT_NAME);
    d->vortexPosition = acftReadBodyPosition(c, s, "VortexPosition");
    d->vortexG = acftReadFloat(c, s, "VortexG", 0.0f);
    if (acftReadBool(c, s, "VortexUseNodeOffset", 0)) d->flags |= COMP_VORTEX_NODE_OFFSET;
  } else if (acftReadBool(c, s, "ShowContrail", 0)) {
    d->flags |= COMP_SHOW_CONTRAIL;
    d->vortexPosition = acftReadBodyPosition(c, s, "ContrailPosition");
  }
  // The default depends on the type's own limit, so the flight control data has to be read before
  // the components. A type limit of 9 gives 22.5 here.
  d->maxG = acftReadFloat(c, s, "MaxG", c.type ? 2.5f * c.type->flightControl.maxG : 0.0f);

  int points = std::min(c.ini->CountKeys(s, "CollisionPoint[%03d]"), ACFT_MAX_COLLISION_POINTS);
  d->collisionPointCount = static_cast<int16_t>(std::max(points, 0));
  for (int i = 0; i < d->collisionPointCount; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "CollisionPoint[%03d]", i + 1);
    d->collisionPoints[i] = acftReadBodyPosition(c, s, key);
  }

  readSystems(c, s, d, &clean, &full);
  if (d->aero && d->aero->stall && c.type) {
    // The type takes the lowest limit among its stalling components: surfaces at 18 and 15 degrees
    // leave 15.
    c.type->cleanMaxAlpha = std::min(c.type->cleanMaxAlpha, clean);
    c.type->fullMaxAlpha = std::min(c.type->fullMaxAlpha, full);
  }
}

// Reads the whole type and returns 1, or 0 when it has no components or their block cannot be
// allocated. The order matters: reference values first, then flight control, then the components
// that use both, and last the values derived from the finished tree. After a 0, the sounds, AI
// data and rating have not been read or computed.
int acftReadAircraftData(IniFileClass& ini, AircraftTypeClass* t) {
  AcftReadContext c;
  c.ini = &ini;
  c.type = t;
  resetSummary(t);

  // The floor comes first: the inertia, the masses and the inverse mass divide or scale by it.
  float mass = acftReadFloat(c, kAD, "EmptyMass", 1.0f);
  if (mass < 1.0f) {
    acftRefuse(c, kAD, "EmptyMass", "below 1 kg, raised to 1");
    mass = 1.0f;
  }
  t->emptyMass = c.emptyMass = mass;
  t->inertiaPerMass = acftReadVector(c, kAD, "EmptyInertia") * (1.0f / mass);
  t->cgPosition = c.cg = acftReadVector(c, kAD, "CGPosition");
  c.area = acftReadFloat(c, kAD, "ReferenceArea", 0.0f);
  t->referenceSpan = c.span = acftReadFloat(c, kAD, "ReferenceSpan", 0.0f);
  if (ini.KeyExists(kAD, "ReferenceChord")) {
    c.chord = acftReadFloat(c, kAD, "ReferenceChord", 0.0f);
  } else if (c.span != 0.0f) {
    // Area over span is the mean chord: 30 over 10 gives 3.
    c.chord = c.area / c.span;
  } else {
    acftRefuse(c, kAD, "ReferenceChord", "missing and no ReferenceSpan to derive it from; the chord is 0");
    c.chord = 0.0f;
  }
  float factor = dmgArmorMaterialFactor(ini, kAD, "DefaultArmorType");
  float thickness = acftReadFloat(c, kAD, "DefaultArmorThickness", 2.5f);
  // Protection grows with the square of the thickness, so the default 2.5 gives 6.25 times the
  // material factor. Components receive this as their armour default.
  c.defaultArmor = thickness * thickness * factor;
  t->metricUnits = static_cast<int16_t>(acftReadBool(c, kAD, "UseMetricUnit", 0));
  if (ini.KeyExists(kAD, "OnGroundPitchAngle")) {
    t->groundPitch = acftReadDegrees(c, kAD, "OnGroundPitchAngle", 0.0f);
    t->typeFlags |= TYPE_GROUND_PITCH_GIVEN;
  }

  acftReadMissionData(c, &t->mission, &t->typeFlags);
  acftReadFlightControl(c, &t->flightControl);
  acftReadDetectSystem(c, &t->detection);

  int n = ini.CountKeys(kAD, "Component[%03d]");
  if (n <= 0) return 0;
  if (n > ACFT_MAX_COMPONENTS) {
    // The key and the number in this message are written out by hand and have to follow
    // ACFT_MAX_COMPONENTS if that changes.
    acftRefuse(c, kAD, "Component[033]", "more than 32 components; the rest are not read");
    n = ACFT_MAX_COMPONENTS;
  }
  // The pointer is overwritten here, so the type must arrive without a component block.
  t->components = new (std::nothrow) AircraftComponentDataClass[n];
  if (!t->components) {
    shellPrintf("Unable to allocate block memory of size %d!", int(n * sizeof(AircraftComponentDataClass)));
    return 0;
  }
  t->componentCount = n;

  char names[ACFT_MAX_COMPONENTS][INI_VALUE_SIZE] = {};
  for (int i = 0; i < n; ++i) {
    char key[32], section[INI_VALUE_SIZE];
    std::snprintf(key, sizeof key, "Component[%03d]", i + 1);
    acftReadText(c, kAD, key, "", section, sizeof section);
    AircraftComponentDataClass* comp = &t->components[i];
    if (section[0] && ini.SectionExists(section)) {
      strCopy(names[i], section, INI_VALUE_SIZE);
      acftReadComponent(c, section, comp);
      comp->index = i;
    } else {
      // A missing section keeps its slot, so array positions still match the file's numbering. The
      // -1 marks it for the passes below to skip.
      comp->index = -1;
      shellPrintf("Component %s not found!", section);
    }
  }

  // The tree: the first component without a parent is the root, and the others without one
  // hang on it.
  int root = -1;
  float childMass = 0.0f;
  for (int h = 0; h < n; ++h) {
    AircraftComponentDataClass* comp = &t->components[h];
    if (comp->index < 0) continue;
    comp->parentIndex = comp->parentName[0] ? findComponent(comp->parentName, names, n, h) : -1;
    // An unresolved parent counts as none. Before a root exists that makes the component the root;
    // afterwards it becomes a child of the root.
    if (comp->parentIndex < 0 && root >= 0) comp->parentIndex = root;
    if (comp->parentIndex >= 0) {
      comp->mass = comp->massFraction * mass;
      childMass += comp->mass;
    } else {
      root = h;
      comp->centre = {0, 0, 0};
    }
    if (comp->supportName[0]) comp->supportIndex = static_cast<int16_t>(findComponent(comp->supportName, names, n, h));
  }
  // Parents that name each other leave no root: the first component becomes it.
  if (root < 0) {
    for (int h = 0; h < n && root < 0; ++h)
      if (t->components[h].index >= 0) root = h;
    if (root >= 0) {
      acftRefuse(c, names[root], "ParentComponentName", "the components' parents leave no root; this one is the root");
      AircraftComponentDataClass* r = &t->components[root];
      // In this case each component was counted as a child, so the chosen root's share must come
      // out again before the remainder is computed below.
      childMass -= r->mass;
      r->parentIndex = -1;
      r->centre = {0, 0, 0};
    }
  }
  if (root >= 0) {
    AircraftComponentDataClass* r = &t->components[root];
    r->damageRating = DAMAGE_DESTROYED;
    // The root takes what its children leave of the empty mass; its own MassFraction is added as
    // the file gives it, in kilograms, not as a share of the empty mass (which would make the
    // aircraft heavier than its empty mass by that share).
    r->mass = mass - childMass + r->massFraction;
  }

  publishStations(t);
  t->flightControl.ceiling = t->mission.ceiling;
  t->flightControl.inverseEmptyMass = 1.0f / mass;

  acftReadSoundNames(c, &t->sound, "Sound");
  // Needs the final alpha limits, so it has to follow the component loop.
  acftReadAIData(c, &t->ai, g_ListSettings.ai, t->cleanMaxAlpha, t->fullMaxAlpha);
  acftReadDogfightData(c, t->dogfight, g_ListSettings.dogfight);
  acftReadAttackProfiles(c, t->attack, g_ListSettings.attack);

  FlightControlDataClass& fc = t->flightControl;
  float v = fc.landingSpeedFactor > 0.0f ? fc.landingSpeedFactor
                                         : fc.stallSpeed * (t->flapSettingCount == 0 ? 1.1f : 1.0f);
  // The field changes meaning here, from a landing speed to a ratio against the stall speed, so
  // this may run only once per read. A landing speed of 70, a stall speed of 60 and a full alpha
  // of 20 degrees give 70 x cos(16 degrees) / 60 = 1.12.
  fc.landingSpeedFactor = v * std::cos(0.8f * t->fullMaxAlpha) / fc.stallSpeed;

  // An empty mass of 5000 with 2000 of fuel gives 1.4.
  t->fullLoadMassRatio = (mass + t->totalFuel) / mass;
  if (t->flapSettingCount == 1)
    for (int16_t* setting : {&fc.flapSettingForLanding, &fc.flapSettingForTakeOff, &fc.flapSettingForCatapult})
      if (*setting > 0) *setting = 2;

  t->mission.combatRating = acftComputeRating(t, mass, c.area);
  return 1;
}

// Adds weighted scores for performance, sensors and armament, using the type record and the
// systems in its components. Wing loading scores 1 up to 150, 0.5 at 250 and 0 from 350 upwards.
// The mass divides twice, so it must be positive; the caller's floor of 1 ensures that.
int16_t acftComputeRating(const AircraftTypeClass* t, float mass, float area) {
  const FlightControlDataClass& fc = t->flightControl;
  // Wing loading; a type without a wing area earns nothing for it.
  float e = area > 0.0f ? std::clamp((200.0f - (mass / area - 150.0f)) * 0.005f, 0.0f, 1.0f) : 0.0f;
  float d = t->mission.maxMissionRadius * 0.001f;
  float m = std::max(fc.machLimit, fc.maxSpeedSeaLevel * 0.0029386699f);
  // Two straight pieces that meet at 0.8 for Mach 1. Above that the score climbs more slowly and
  // reaches its cap of 1 at Mach 2.5; Mach 1.75 gives 0.9.
  float o = m < 1.0f ? m * 0.8f : std::min((m - 1.0f) * 0.13333334f + 0.8f, 1.0f);
  float r = t->detection.flags & DETECT_AIR_INTERCEPT_RADAR
                ? (t->detection.trackRange + t->detection.searchRange) * 2e-6f + 0.1f
                : 0.0f;
  float u = fc.maxG * 0.11111111f;
  float thrust = 0, guns = 0, load = 0;
  int stations = 0, antiRadiation = 0, radarMissile = 0, infrared = 0;
  for (int ci = 0; ci < t->componentCount; ++ci) {
    const AircraftComponentDataClass& comp = t->components[ci];
    for (int si = 0; si < comp.systems.GetCount(); ++si) {
      auto* sys = static_cast<const SystemDataClass*>(comp.systems.GetAt(si));
      switch (sys->type) {
        case SYS_PROP_ENGINE: {
          auto* p = static_cast<const PropEngineDataClass*>(sys);
          // Power over speed gives a thrust, which puts propeller engines on the same scale as
          // jets: 1,000,000 W at a corner speed of 100 counts as 15,000. A corner speed of 0 is
          // skipped to avoid the division.
          if (fc.cornerSpeed > 0.0f) thrust += p->seaLevelPower / fc.cornerSpeed * 1.5f;
          break;
        }
        case SYS_JET_ENGINE: {
          auto* j = static_cast<const JetEngineDataClass*>(sys);
          thrust += j->engineFlags & ENGINE_AFTERBURNER ? j->wetThrust : j->dryThrust;
          break;
        }
        // A fixed gun with 200 rounds counts 3. The sum is scaled by an eighth and capped below,
        // so a total of 8 already earns the full gun score.
        case SYS_FIXED_GUN: guns += 1.0f + static_cast<const FixedGunDataClass*>(sys)->ammunition * 0.01f; break;
        case SYS_FLEXIBLE_GUN: guns += 0.5f; break;
        case SYS_WEAPON_STATION: {
          auto* w = static_cast<const WeaponStationDataClass*>(sys);
          // Equality, not a bit test: a station that takes tanks and also weapons still counts as
          // armed.
          if (w->allowedClasses == (1u << WEAPON_FT)) break;  // a tank station only
          ++stations;
          load += w->loadLimit;
          if (w->allowedClasses & (1u << WEAPON_ARM)) ++antiRadiation;
          // A station accepting both radar classes counts once. Two such stations are enough for
          // the full radar missile score.
          if (w->allowedClasses & ((1u << WEAPON_SAHM) | (1u << WEAPON_AHM))) ++radarMissile;
          if (w->allowedClasses & (1u << WEAPON_IRM)) ++infrared;
          break;
        }
        default: break;
      }
    }
  }
  float tw = thrust / (mass * 9.81f);
  float G = load * 0.00013778903f;
  float gunValue = std::min(guns * 0.125f, 1.0f);
  float ir = std::min(infrared * 0.5f, 1.0f), radar = std::min(radarMissile * 0.5f, 1.0f);
  float arm = std::min(antiRadiation * 0.5f, 1.0f), st = std::min(stations * 0.1f, 1.0f);
  // The missile, station, gun, speed and wing loading scores are capped. Load, radar, g limit,
  // mission radius and thrust to weight are not, so they can push the rating well beyond the rest.
  float rating = arm + (G + r + u) * 10.0f + (ir + radar) * 2.0f + (gunValue + d) * 5.0f + (o + e) * 15.0f +
                 st * 2.5f + tw * 20.0f;
  // Clamped before the cast because converting a float outside the int16_t range is undefined. The
  // cast drops the fraction, so 87.9 becomes 87.
  return static_cast<int16_t>(std::clamp(rating, -32768.0f, 32767.0f));
}
