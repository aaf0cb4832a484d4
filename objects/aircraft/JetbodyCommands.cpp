// The pilot's commands and the orders of others: flaps, airbrake, gear, hook, lights, brakes,
// stores and their release timing, gun groups, countermeasures, autopilot, targets and the
// messages each of them shows the player.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "AircraftModule.h"
#include "Borrowed.h"
#include "FlightModel.h"
#include "JetbodyClass.h"
#include "ObjectWorld.h"
#include "PlayerControlList.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/avn.h"
#include "interfaces/groundunit.h"
#include "interfaces/msg.h"
#include "interfaces/msn.h"
#include "interfaces/net.h"
#include "interfaces/snd.h"
#include "interfaces/txt.h"
#include "interfaces/weapons.h"
#include "systems/AircraftSystems.h"
#include "systems/EquipmentSystems.h"

// Turns numbered commands and order codes into changes of the aircraft's flight flags, command
// state and selections, and tells the player about them. Commands go through RunCommand to one
// handler each, while Order first compares the current flags, because many handlers toggle and
// would otherwise undo a state that is already right. The player's own input passes through
// RunCommandFromPlayer, which raises the flag below so that refusals such as "too fast" are
// explained to the player alone. RunCommand and Order stop when m_Type is null, and the handlers
// then use it unchecked. WeaponRelease only starts a release; RunReleaseStep must be run with the
// elapsed time to carry ripples and bursts on.
int JetbodyClass::s_CommandFromPlayer = 0;

namespace {

// Waypoint kinds the pilot may not be stepped past: taxi, take-off and the landing's two.
bool isGroundWaypoint(int kind) { return kind == 4 || kind == 5 || kind == 8 || kind == 9; }

// Gives null for a missing text interface, an unset file name and an empty entry alike, so the
// message methods need a single test before they stay silent.
const char* aircraftText(int index) {
  TXTInterface* txt = g_Jetbody.txt;
  if (!txt || !g_ListSettings.textFile[0]) return nullptr;
  const char* t = txt->txtGetTextByIndex(g_ListSettings.textFile, index);
  return t && t[0] ? t : nullptr;
}

// The avionics take the commands the aircraft does not know, while they are loaded.
void toAvionics(int id) {
  if (Borrowed<AVNInterface> avn("AVN"); avn) avn->avnHandleCommand(id);
}

// A target counts as locked only in radar mode 3; without avionics or in another mode the answer
// is -1, which TargetFromRadar takes as no target.
int avionicsLockedTarget() {
  Borrowed<AVNInterface> avn("AVN");
  if (!avn) return -1;
  return avn->avnGetRadarMode() == 3 ? avn->avnGetLockedTargetID() : -1;
}

// A null store has no flags, so callers can test bits without checking the pointer first.
uint32_t releaseFlags(const WeaponTypeRecord* store) { return store ? store->typeFlags : 0u; }

// Counts the shifts until the value is gone: 20 (binary 10100) gives 4. Zero gives 0 as well, the
// same as 1, so the callers make sure a bit is set before asking.
uint32_t highestBit(uint32_t v) {
  uint32_t p = 0;
  while (v >>= 1) ++p;
  return p;
}

// The smallest subset of b that is at least m; -1 when none.
int64_t smallestSubsetAtLeast(uint64_t m, uint32_t b) {
  // The candidate is 64 bits wide so that it can pass the top of a 32-bit mask and end the loop
  // instead of wrapping to 0. Inside the loop it is at most b, so the narrowing cast loses
  // nothing.
  while (m <= b) {
    const uint32_t bad = static_cast<uint32_t>(m) & ~b;
    if (!bad) return static_cast<int64_t>(m);
    const uint32_t p = highestBit(bad);
    // No number that shares the bits above p and keeps bit p can be a subset, so the search jumps
    // to the next multiple of 2^(p+1). With b = 20 (groups 2 and 4) and m = 5 it goes 5, 6, 8, 16,
    // and 16 is the answer.
    m = ((m >> (p + 1)) + 1) << (p + 1);
  }
  return -1;
}

// The largest subset of b that is at most m; 0 when none but the empty one.
uint32_t largestSubsetAtMost(uint32_t m, uint32_t b) {
  while (m) {
    const uint32_t bad = m & ~b;
    if (!bad) return m;
    const uint32_t p = highestBit(bad);
    // Clears the offending bit and sets all bits below it, the largest number under m without bit
    // p. With b = 20 and m = 15 it goes 15, 7, 5, 4, and 4 is the answer. Bit p is set in m, so
    // the subtraction cannot pass below zero.
    m = ((m >> p) << p) - 1;
  }
  return 0;
}

}  // namespace

// Counting order over the subsets of the available groups, found directly: a lone high group
// is the next mask at once instead of after every number below it.
int32_t acftNextGunMask(int32_t current, uint32_t available, int up) {
  // A current mask of -1 stands for all guns. With groups 0 and 2 available (b = 5), stepping up
  // goes 1, 4, 5 and back to 1, and stepping down goes 5, 4, 1 and back to 5. With no groups the
  // mask stays as it is.
  const uint32_t b = available;
  if (!b) return current;
  const uint32_t c = static_cast<uint32_t>(current);
  // Isolates the lowest set bit, that is, the first available group alone: 20 gives 4.
  const uint32_t lowest = b & (~b + 1);
  if (up) {
    // Going up, "all" and anything at or above the full mask wrap to the first group. Past this
    // line c is below b, so adding one stays within reach of b, which is a subset of itself.
    if (current == -1 || c >= b) return static_cast<int32_t>(lowest);
    const int64_t next = smallestSubsetAtLeast(uint64_t(c) + 1, b);
    return static_cast<int32_t>(next < 0 ? lowest : uint32_t(next));
  }
  // Going down, "all", group 0 alone and an empty mask wrap to the full set. Catching 0 here also
  // keeps c - 1 from wrapping to the largest unsigned number.
  if (current == -1 || c <= 1) return static_cast<int32_t>(b);
  const uint32_t prev = largestSubsetAtMost(c - 1, b);
  return static_cast<int32_t>(prev ? prev : b);
}

// Writes the distinct names in order of first appearance, with a count where one repeats: A, B, A
// becomes "A (x2), B". Returns the length written, 0 when there is nothing to show. The table
// holds pointers into the caller's strings, so these must stay valid during the call.
int acftGunSummary(const char* const* names, int count, char* out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = '\0';
  const char* distinct[ACFT_GUN_NAMES];
  int counts[ACFT_GUN_NAMES];
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const char* name = names[i];
    if (!name || !name[0]) continue;
    int k = 0;
    while (k < n && std::strcmp(distinct[k], name) != 0) ++k;
    if (k < n) {
      // Once the table is full, a further new name is left out, while repeats of names already
      // held go on being counted.
      ++counts[k];
    } else if (n < ACFT_GUN_NAMES) {
      distinct[n] = name;
      counts[n++] = 1;
    }
  }
  // The text is held to the smaller of the caller's buffer and ACFT_GUN_SUMMARY, terminator
  // included.
  const int limit = std::min(size, ACFT_GUN_SUMMARY);
  int used = 0;
  for (int k = 0; k < n && used < limit - 1; ++k) {
    int w = counts[k] >= 2 ? std::snprintf(out + used, limit - used, "%s%s (x%d)", k ? ", " : "", distinct[k], counts[k])
                           : std::snprintf(out + used, limit - used, "%s%s", k ? ", " : "", distinct[k]);
    if (w < 0) break;
    // snprintf returns the length it wanted, not what fitted. With a limit of 10, 6 used and 8
    // wanted, used becomes 9, the place of the terminator, and the loop ends there.
    used = std::min(used + w, limit - 1);
  }
  return used;
}

// ---- messages ---------------------------------------------------------------------------------------

void JetbodyClass::Tell(int text) const {
  // Stays silent for aircraft other than the player's, so handlers can call it without asking
  // whose aircraft they serve. The text goes through "%s" so that a percent sign in it is printed
  // and not read as a conversion.
  MSGInterface* msg = g_ObjWorld.msg;
  const char* t = IsPlayersAircraft() ? aircraftText(text) : nullptr;
  if (msg && t) msg->msgAddMessage("%s", t);
}

void JetbodyClass::TellName(int text, const char* name) const {
  if (IsPlayersAircraft()) acftTellName(text, name);
}

// Does not ask whose aircraft it is; TellName makes that check before calling. A null name is
// shown as empty text.
void acftTellName(int text, const char* name) {
  MSGInterface* msg = g_ObjWorld.msg;
  const char* t = aircraftText(text);
  if (!msg || !t) return;
  // The table's texts are data: one used as a pattern must take exactly what is passed.
  if (strCountConversions(t, "s") == 1)
    msg->msgAddMessage(t, name ? name : "");
  else
    msg->msgAddMessage("%s", t);
}

void JetbodyClass::TellNumber(int text, int number) const {
  MSGInterface* msg = g_ObjWorld.msg;
  const char* t = IsPlayersAircraft() ? aircraftText(text) : nullptr;
  if (!msg || !t) return;
  // The number is passed only when the text has exactly one conversion and it is the "d" kind;
  // otherwise the text is shown as it stands and the number is dropped.
  if (strCountConversions(t, "d") == 1)
    msg->msgAddMessage(t, number);
  else
    msg->msgAddMessage("%s", t);
}

// ---- the command table ---------------------------------------------------------------------------------

void JetbodyClass::HandleCommand(int id) { RunCommandFromPlayer(id); }

// The flag is raised just for the length of the call. Order calls RunCommand and the handlers
// directly, so refusals caused by an order leave it at 0 and say nothing, even on the player's
// aircraft.
int JetbodyClass::RunCommandFromPlayer(int id) {
  s_CommandFromPlayer = 1;
  const int result = RunCommand(id);
  s_CommandFromPlayer = 0;
  return result;
}

int JetbodyClass::RunCommand(int id) {
  if (!m_Type) return 0;
  AircraftFlightState& f = m_Flight;
  const bool reloading = (f.weaponWord & WEAPON_RELOADING) != 0;
  // The target commands start by forgetting where the last target came from. TargetFromRadio and
  // TargetFromRadar then set their own mark, so at most one of the two stands after a command, and
  // a failed attempt leaves both clear.
  if (id >= 35 && id <= 48) m_Commands.radioTarget = m_Commands.radarTarget = 0;
  switch (id) {
    case CMD_GUN_1:
    case CMD_GUN_2:
      // The command id is also the index into the control values, hence the check against their
      // count. The guns are not fired here: the control is merely set to fully pressed.
      if (reloading || (f.flags & FLIGHT_WEAPONS_SAFE) || !m_ControlValues || id >= m_ControlValueCount) return 0;
      m_ControlValues[id] = 1.0f;
      return 1;
    case CMD_RELEASE: return WeaponRelease();
    case CMD_FLAPS_UP: return Flaps(-1);
    case CMD_FLAPS_DOWN: return Flaps(1);
    case CMD_AIRBRAKE: return Airbrake();
    case CMD_NEXT_AA:
    case CMD_PREV_AA:
      if (reloading) return 0;
      // The class number serves twice: as the bit looked for in a store's type flags and as the
      // HUD mode that AfterSelection asks for, 1 for this pair and 2 for the next.
      return AfterSelection(SelectStoreByClass(1, id == CMD_NEXT_AA ? 1 : -1), 1);
    case CMD_NEXT_AG:
    case CMD_PREV_AG:
      if (reloading) return 0;
      return AfterSelection(SelectStoreByClass(2, id == CMD_NEXT_AG ? 1 : -1), 2);
    case CMD_GEAR: return Gear();
    case CMD_HOOK: return Hook();
    case 35: m_AI.TargetSearch().SelectAirTarget(0, 0, 1); return 1;
    case 36: m_AI.TargetSearch().SelectAirTarget(0, 0, -1); return 1;
    case 37: m_AI.TargetSearch().SelectAirTarget(0, 1, 0); return 1;
    case 38: m_AI.TargetSearch().SelectAirTarget(1, 0, 1); return 1;
    case 39: m_AI.TargetSearch().SelectAirTarget(1, 0, -1); return 1;
    case 40: m_AI.TargetSearch().SelectAirTarget(1, 1, 0); return 1;
    case 41: m_AI.TargetSearch().SelectGroundTarget(0, 0, 1); return 1;
    case 42: m_AI.TargetSearch().SelectGroundTarget(0, 0, -1); return 1;
    case 43: m_AI.TargetSearch().SelectGroundTarget(0, 1, 0); return 1;
    case 44: return TargetFromRadio(0);
    case 45: return TargetFromRadio(1);
    case 46: return TargetFromRadar();
    case 47: m_AI.TargetSearch().SelectTargetAhead(1, 1, 1); return 1;
    case 48: m_AI.SelectTarget(-1); return 1;
    case CMD_HUD_UP: return StepHudMode(1);
    case CMD_HUD_DOWN: return StepHudMode(0);
    case CMD_RIPPLE_QTY_UP: return StepRipple(1, 1);
    case CMD_RIPPLE_QTY_DOWN: return StepRipple(1, 0);
    case CMD_RIPPLE_INT_UP: return StepRipple(0, 1);
    case CMD_RIPPLE_INT_DOWN: return StepRipple(0, 0);
    case CMD_LIGHTS: return Lights();
    case CMD_AI_PILOT: return AIPilot();
    case CMD_DROP_TANKS: return DropTanks();
    case CMD_BRAKES: return Brakes();
    case CMD_NEXT_WAYPOINT: return StepWaypoint(1);
    case CMD_PREV_WAYPOINT: return StepWaypoint(-1);
    case CMD_BOMB_BAY: return BombBay();
    case CMD_JETTISON: return Jettison(1);
    // Needs its own case, since an id without one would be handed to the avionics.
    case CMD_NOTHING: return 0;
    case CMD_GUNS_UP:
    case CMD_GUNS_DOWN:
      if (reloading) return 0;
      return StepGunGroups(id == CMD_GUNS_UP);
    case CMD_CHAFF: return Countermeasure(0);
    case CMD_FLARES: return Countermeasure(1);
    case CMD_ECM: return Ecm();
    case CMD_AUTOPILOT: return Autopilot();
    case CMD_UNJAM: return reloading ? 0 : Unjam();
    case CMD_RELOAD: return reloading ? 0 : Reload();
    case CMD_ENGINES: return Engines();
    case CMD_REARM: return Rearm();
    default:
      // The trigger's place is the distance from the first animation id, so the range test is also
      // the bounds check of the array.
      if (id >= CMD_ANIMATION_FIRST && id <= CMD_ANIMATION_LAST) {
        m_Flight.animationTriggers[id - CMD_ANIMATION_FIRST] = 1;
        return 1;
      }
      // 15 and 25 to 34 are the avionics', like every id outside 12..83.
      toAvionics(id);
      return 0;
  }
}

// ---- the order codes ---------------------------------------------------------------------------------------

int JetbodyClass::Order(int code, int value, intptr_t data) {
  if (!m_Type) return 0;
  AircraftFlightState& f = m_Flight;
  // A copy taken on entry, so the tests below see the state before the order. Code that needs the
  // result of an earlier step, as in ORDER_LIGHTS_OFF, reads f.flags instead.
  const uint32_t flags = f.flags;
  const int settings = m_Type ? m_Type->flapSettingCount : 0;
  switch (code) {
    case ORDER_INTO_FLIGHT:
      m_AI.BeginOrder(0, 0);
      m_AI.ThinkNow();
      f.flags &= ~(FLIGHT_WEAPONS_SAFE | FLIGHT_FLAPS_1 | FLIGHT_FLAPS_2 | FLIGHT_AIRBRAKE | FLIGHT_GEAR_DOWN |
                   FLIGHT_HAS_HOST | FLIGHT_ON_HOST);
      f.flags |= FLIGHT_AIRBORNE | FLIGHT_RETRACT_GEAR;
      return 1;
    // These numbers are compared for equality with a station's weaponClass, not tested as bits, so
    // they cannot be combined to ask for several classes at once.
    case ORDER_SELECT_REAR_IR_MISSILE: return SelectStationByClass(8);
    case ORDER_SELECT_ALL_ASPECT_IR_MISSILE: return SelectStationByClass(16);
    case ORDER_SELECT_RADAR_MISSILE: return SelectStationByClass(32);
    case ORDER_SELECT_BOMB: return SelectStationByClass(4);
    case ORDER_SELECT_ROCKET: return SelectStationByClass(2);
    case ORDER_SELECT_GUIDED_AG_MISSILE: return SelectStationByClass(128);
    case ORDER_SELECT_ANTI_RADAR_MISSILE: return SelectStationByClass(64);
    // The order reports 0 whether or not a release began; whoever gives it cannot learn the
    // outcome from the result. The two door orders below do the same.
    case ORDER_RELEASE: RunCommand(CMD_RELEASE); return 0;
    case ORDER_DOORS_OPEN: if (!(flags & FLIGHT_BOMB_BAY)) RunCommand(CMD_BOMB_BAY); return 0;
    case ORDER_DOORS_CLOSE: if (flags & FLIGHT_BOMB_BAY) RunCommand(CMD_BOMB_BAY); return 0;
    case ORDER_GEAR_DOWN: return (flags & FLIGHT_GEAR_DOWN) ? 0 : Gear();
    case ORDER_GEAR_UP: return (flags & FLIGHT_GEAR_DOWN) ? Gear() : 0;
    // The value is the step handed to Flaps, and the order is taken only when some flap is already
    // out.
    case ORDER_FLAPS_STEP: return (flags & (FLIGHT_FLAPS_1 | FLIGHT_FLAPS_2)) ? Flaps(value) : 0;
    case ORDER_FLAPS_18: return settings >= 2 && !(flags & FLIGHT_FLAPS_1) ? Flaps(value) : 0;
    // With two or more settings the step is passed on whatever the present position; with a single
    // setting it is passed only while the flaps are up.
    case ORDER_FLAPS_19:
      return settings >= 2 || (settings == 1 && !(flags & FLIGHT_FLAPS_1)) ? Flaps(value) : 0;
    case ORDER_AIRBRAKE_OUT: return (flags & FLIGHT_AIRBRAKE) ? 0 : Airbrake();
    case ORDER_AIRBRAKE_IN: return (flags & FLIGHT_AIRBRAKE) ? Airbrake() : 0;
    case ORDER_DROP_TANKS: return DropTanks();
    case ORDER_JETTISON: return Jettison(0);
    case ORDER_BRAKES_SET: return (flags & FLIGHT_WHEEL_BRAKES) ? 0 : Brakes();
    case ORDER_BRAKES_RELEASE: return (flags & FLIGHT_WHEEL_BRAKES) ? Brakes() : 0;
    case ORDER_LIGHTS_ON:
      if (IsPlayersAircraft()) return 0;
      return (flags & (FLIGHT_NAV_LIGHTS | FLIGHT_LIGHTS_STEADY)) ? 0 : Lights();
    // Lights() moves one place on in its cycle, from flashing to steady to off. From flashing it
    // therefore takes two calls, and the second test must read the live flags, because the first
    // call has just set the steady one.
    case ORDER_LIGHTS_OFF: {
      if (IsPlayersAircraft()) return 0;
      int result = 0;
      if (f.flags & FLIGHT_NAV_LIGHTS) result = Lights();
      if (f.flags & FLIGHT_LIGHTS_STEADY) result = Lights();
      return result;
    }
    // A query, not a command: 1 means there are no drop tanks to release. The next case likewise
    // only reports.
    case ORDER_NO_DROP_TANKS: return (flags & FLIGHT_DROP_TANKS) ? 0 : 1;
    case ORDER_JETTISONED: return (flags & FLIGHT_JETTISON) ? 1 : 0;
    case ORDER_HOOK_DOWN: return (flags & FLIGHT_HOOK_DOWN) ? 0 : Hook();
    case ORDER_HOOK_UP: return (flags & FLIGHT_HOOK_DOWN) ? Hook() : 0;
    // The data value is a pointer to two doubles, x and y. The altitude is left alone, and a null
    // pointer refuses the order before anything changes.
    case ORDER_ON_HOST: {
      if (!data) return 0;
      double xy[2];
      std::memcpy(xy, reinterpret_cast<const void*>(data), sizeof xy);
      m_Body.position.x = xy[0];
      m_Body.position.y = xy[1];
      const int answer = m_AI.HandleMessage(PILOT_MESSAGE_ON_HOST, -1, 0);
      f.flags |= FLIGHT_HAS_HOST;
      // An AI pilot launches itself from the spot it takes; the player's jet waits on its catapult.
      if (IsPlayersAircraft() && m_DeckSpot < 0) TakeHost();
      return answer;
    }
    case ORDER_EASY_ROLL:
      // The data value is a pointer to a float that is written into the player's shared flight
      // settings, whichever aircraft was given the order. Null leaves the setting unchanged.
      if (data) std::memcpy(&g_PlayerFlight.easyRollRate, reinterpret_cast<const void*>(data), sizeof(float));
      return 0;
    case ORDER_EASY_PITCH:
      if (data) std::memcpy(&g_PlayerFlight.easyPitchGain, reinterpret_cast<const void*>(data), sizeof(float));
      return 0;
    case ORDER_DESELECT: DeselectWeapon(); return 1;
    // The ejection is reported first, and the order then still goes to the pilot, whose answer is
    // returned.
    case ORDER_EJECT:
      ReportEjected();
      return m_AI.HandleMessage(code, value, data);
    default: return m_AI.HandleMessage(code, value, data);
  }
}

// ---- the handlers ---------------------------------------------------------------------------------------

int JetbodyClass::Flaps(int step) {
  const AircraftTypeClass* t = m_Type;
  AircraftFlightState& f = m_Flight;
  if (!(t->typeFlags & TYPE_MANUAL_FLAPS)) return 0;
  // Position 0, 1 or 2; if both bits were set, the second setting would win.
  const int s = (f.flags & FLIGHT_FLAPS_2) ? 2 : (f.flags & FLIGHT_FLAPS_1) ? 1 : 0;
  if (step > 0) {
    // Each setting has its own speed limit, tested before it is lowered. Raising is not limited,
    // and a type with one setting skips the second test, as it has nothing further to lower.
    const bool tooFast = (s == 1 && t->flapSettingCount >= 2 && f.airspeed > t->maxSecondFlapDeploy) ||
                         (s == 0 && f.airspeed > t->maxFirstFlapDeploy);
    if (tooFast) {
      if (s_CommandFromPlayer) Tell(TEXT_FLAPS_TOO_FAST);
      return 0;
    }
  }
  f.flags &= ~(FLIGHT_FLAPS_1 | FLIGHT_FLAPS_2);
  // The result is held within what the type has. On a type with one setting, a step of 1 from
  // position 1 gives n = 2 but ends at 1 again, so there is no message or sound and the result is
  // 0.
  const int n = s + step;
  int now;
  if (n < 1) {
    now = 0;
    if (s != 0) Tell(TEXT_FLAPS_UP);
  } else if (n == 1 || t->flapSettingCount < 2) {
    now = 1;
    f.flags |= FLIGHT_FLAPS_1;
    if (s != 1) Tell(t->flapSettingCount < 2 ? TEXT_FLAPS_DOWN : TEXT_FLAPS_1);
  } else {
    now = 2;
    f.flags |= FLIGHT_FLAPS_2;
    if (s != 2) Tell(TEXT_FLAPS_2);
  }
  if (now == s) return 0;
  m_State.sounds[ACFT_SLOT_FLAPS].state = SOUND_SLOT_RESTART;
  return 1;
}

int JetbodyClass::Airbrake() {
  if (!(m_Type->typeFlags & TYPE_AIRBRAKE)) return 0;
  m_Flight.flags ^= FLIGHT_AIRBRAKE;
  Tell((m_Flight.flags & FLIGHT_AIRBRAKE) ? TEXT_AIRBRAKE_OUT : TEXT_AIRBRAKE_IN);
  if (IsPlayersAircraft()) m_State.sounds[ACFT_SLOT_AIRBRAKE].state = SOUND_SLOT_RESTART;
  return 1;
}

int JetbodyClass::Gear() {
  AircraftFlightState& f = m_Flight;
  if (!(m_Type->typeFlags & TYPE_RETRACTABLE_GEAR)) return 0;
  const bool lowering = !(f.flags & FLIGHT_GEAR_DOWN);
  // Speed bars only lowering; gear that is already out can be raised at any speed.
  if (lowering && f.airspeed > m_Type->maxGearDeploySpeed) {
    if (s_CommandFromPlayer) Tell(TEXT_GEAR_TOO_FAST);
    return 0;
  }
  // With a wheel on the ground the gear moves neither way.
  if (f.wheelsOnGround > 0) {
    if (s_CommandFromPlayer) Tell(TEXT_GEAR_ON_GROUND);
    return 0;
  }
  if (lowering) {
    f.flags |= FLIGHT_GEAR_DOWN;
    Tell(TEXT_GEAR_DOWN);
  } else {
    // The wheel brakes are let go with the gear, because Brakes() refuses to work in the air and a
    // set brake would otherwise still be on at the next touchdown.
    f.flags &= ~(FLIGHT_GEAR_DOWN | FLIGHT_WHEEL_BRAKES);
    Tell(TEXT_GEAR_UP);
  }
  if (IsPlayersAircraft()) m_State.sounds[ACFT_SLOT_GEAR].state = SOUND_SLOT_RESTART;
  return 1;
}

// Lowering works for any type with a hook, raising only where it is retractable. A fixed hook that
// is already down stays down, yet the command returns 1 because the player was told so.
int JetbodyClass::Hook() {
  AircraftFlightState& f = m_Flight;
  if (!(m_Type->typeFlags & TYPE_ARRESTER_HOOK)) return 0;
  if (!(f.flags & FLIGHT_HOOK_DOWN)) {
    f.flags |= FLIGHT_HOOK_DOWN;
    Tell(TEXT_HOOK_DOWN);
  } else if (m_Type->typeFlags & TYPE_RETRACTABLE_HOOK) {
    f.flags &= ~FLIGHT_HOOK_DOWN;
    Tell(TEXT_HOOK_UP);
  } else {
    Tell(TEXT_HOOK_FIXED);
  }
  return 1;
}

// Moves one place in the cycle: off, flashing, steady, off. Types without a flashing light go
// straight from off to steady.
int JetbodyClass::Lights() {
  AircraftFlightState& f = m_Flight;
  if (!(m_Type->typeFlags & TYPE_LIGHT)) return 0;
  if (f.flags & FLIGHT_NAV_LIGHTS) {
    f.flags = (f.flags & ~FLIGHT_NAV_LIGHTS) | FLIGHT_LIGHTS_STEADY;
    Tell(TEXT_LIGHTS_STEADY);
  } else if (f.flags & FLIGHT_LIGHTS_STEADY) {
    f.flags &= ~FLIGHT_LIGHTS_STEADY;
    Tell(TEXT_LIGHTS_OFF);
  } else if (m_Type->typeFlags & TYPE_FLASHING_LIGHT) {
    f.flags |= FLIGHT_NAV_LIGHTS;
    Tell(TEXT_LIGHTS_FLASHING);
  } else {
    f.flags |= FLIGHT_LIGHTS_STEADY;
    Tell(TEXT_LIGHTS_STEADY);
  }
  return 1;
}

// The player's jet on a deck takes a catapult there (its pilot's spot): held by the brakes, it
// waits on it until the player lets them go. Nothing else gives it its host: the flight tells
// only the members it wakes, and the player's is never asleep.
void JetbodyClass::TakeHost() {
  int spot = -1;
  BaseObjectClass* host = m_AI.DeckSpot(&spot);
  // Nothing is changed until both a host and a spot are known, so m_Host and m_DeckSpot are set
  // together here.
  if (!host || spot < 0) return;
  m_Host = host;
  m_DeckSpot = spot;
  // The brakes are set so that releasing them becomes the launch signal: Brakes() sees
  // FLIGHT_ON_HOST and asks for the catapult then. NoticeHost reads m_Host and m_DeckSpot, so it
  // has to follow them.
  m_Flight.flags |= FLIGHT_HAS_HOST | FLIGHT_ON_HOST | FLIGHT_WHEEL_BRAKES;
  NoticeHost(CATAPULT_REQUEST_NONE);
}

void JetbodyClass::NoticeHost(int value) {
  if (!m_Host) return;
  void* p = nullptr;
  // The pointer stays null if the host takes no orders, and the notice is then dropped silently.
  m_Host->GetInterface(OBJECT_KIND_ORDERS, &p);
  if (!p) return;
  // The ship reads its order as a whole catapult record: the spot is the catapult's id.
  ShipCatapultRecord notice{};
  notice.catapultId = m_DeckSpot;
  notice.request = value;
  // The record is a local variable, so its address is good only while GiveOrder runs; a receiver
  // that needs it later has to copy it.
  static_cast<ObjectOrdersClass*>(p)->GiveOrder(SHIP_CMD_READY_CATAPULT, m_ID, reinterpret_cast<intptr_t>(&notice));
}

int JetbodyClass::Brakes() {
  AircraftFlightState& f = m_Flight;
  // On a host the brakes can only be released, not set again. The result is 0 even when they were
  // let go, and no message is shown; for the player's aircraft the pilot is told first and then
  // the host is asked to launch.
  if (f.flags & FLIGHT_ON_HOST) {
    if (!(f.flags & FLIGHT_WHEEL_BRAKES)) return 0;
    f.flags &= ~FLIGHT_WHEEL_BRAKES;
    if (IsPlayersAircraft()) {
      m_AI.HandleMessage(PILOT_MESSAGE_ON_HOST, -1, 0);
      NoticeHost(CATAPULT_REQUEST_NOW);
    }
    return 0;
  }
  if (f.wheelsOnGround <= 0) {
    if (s_CommandFromPlayer) Tell(TEXT_BRAKES_IN_AIR);
    return 0;
  }
  // Without the gear brakes flag in its type, the aircraft needs its gear down for the brakes to
  // work.
  if (!(m_Type->typeFlags & TYPE_GEAR_BRAKES) && !(f.flags & FLIGHT_GEAR_DOWN)) return 0;
  f.flags ^= FLIGHT_WHEEL_BRAKES;
  Tell((f.flags & FLIGHT_WHEEL_BRAKES) ? TEXT_BRAKES_SET : TEXT_BRAKES_RELEASED);
  return 1;
}

int JetbodyClass::DropTanks() {
  AircraftFlightState& f = m_Flight;
  if (!(f.flags & FLIGHT_DROP_TANKS)) return 0;
  // One flag says that tanks are carried, the other asks for their release. Exchanging them in one
  // step makes a second command find no tanks and return 0.
  f.flags = (f.flags & ~FLIGHT_DROP_TANKS) | FLIGHT_DROP_TANKS_RELEASE;
  Tell(TEXT_DROP_TANKS);
  return 1;
}

int JetbodyClass::Jettison(int announce) {
  AircraftFlightState& f = m_Flight;
  if (!(f.flags & FLIGHT_JETTISON)) {
    // Jettison takes the drop tanks' flag away too, so a later DropTanks does nothing. Asking
    // again returns 1 without a second message, and an order passes 0 to keep the first one silent
    // as well.
    f.flags = (f.flags & ~FLIGHT_DROP_TANKS) | FLIGHT_JETTISON;
    if (announce) Tell(TEXT_JETTISON);
  }
  return 1;
}

int JetbodyClass::BombBay() {
  if (!(m_Type->typeFlags & TYPE_INTERNAL_BAY_MANUAL_DOORS)) return 0;
  const bool wasClear = !(m_Flight.flags & FLIGHT_BOMB_BAY);
  m_Flight.flags ^= FLIGHT_BOMB_BAY;
  Tell(wasClear ? TEXT_DOORS_OPEN : TEXT_DOORS_CLOSED);
  return 1;
}

int JetbodyClass::AIPilot() {
  // The held-off status is the switch: set, the AI flies; clear, the player does. Taking over
  // drops the autopilot, just as Autopilot() clears this status, so these two commands never leave
  // both on.
  if (m_State.status & STATUS_PLAYER_HELD_OFF) {
    m_State.status &= ~STATUS_PLAYER_HELD_OFF;
    Tell(TEXT_AI_HANDS_BACK);
    return 1;
  }
  m_Flight.flags &= ~FLIGHT_AUTOPILOT;
  m_State.status |= STATUS_PLAYER_HELD_OFF;
  Tell(TEXT_AI_TAKES);
  // The pilot starts a fresh order and thinks at once, after the flags are set, so that it decides
  // under the new state.
  m_AI.BeginOrder(0, 0);
  m_AI.ThinkNow();
  return 1;
}

int JetbodyClass::Autopilot() {
  if (m_Flight.flags & FLIGHT_AUTOPILOT) {
    m_Flight.flags &= ~FLIGHT_AUTOPILOT;
    Tell(TEXT_AUTOPILOT_OFF);
    return 1;
  }
  m_State.status &= ~STATUS_PLAYER_HELD_OFF;
  m_Flight.flags |= FLIGHT_AUTOPILOT;
  Tell(TEXT_AUTOPILOT_ON);
  // The height at the moment of switching on becomes the one to hold. The player's aircraft keeps
  // a second copy in the shared flight state, and both have to agree.
  m_Commands.heldAltitude = float(m_Body.position.z);
  if (IsPlayersAircraft()) g_PlayerFlight.heldAltitude = m_Commands.heldAltitude;
  m_AI.BeginOrder(0, 0);
  m_AI.ThinkNow();
  return 1;
}

int JetbodyClass::StepWaypoint(int step) {
  const int i = m_AI.GetCurrentWaypoint();
  // Both ends of the step are tested, so the pilot can neither leave a ground waypoint early nor
  // jump onto one.
  if (isGroundWaypoint(m_AI.GetWaypointKind(i)) || isGroundWaypoint(m_AI.GetWaypointKind(i + step))) return 0;
  m_AI.SetWaypointIndexNotify(i + step);
  return 1;
}

int JetbodyClass::TargetFromRadio(int sender) {
  MSNInterface* msn = g_ObjWorld.msn;
  if (!msn) return 0;
  int id = sender ? msn->msnGetLastRadioSender() : msn->msnGetLastRadioReceiver();
  if (id == -1) return 0;
  void* p = nullptr;
  // The id may belong to a formation instead of an aircraft. The first member with a valid id then
  // stands for the group; a group without one gives -1 and the command fails.
  if (g_ObjWorld.obj && g_ObjWorld.obj->objGetObjectInterface(id, OBJECT_KIND_FORMATION, &p) && p) {
    auto* group = static_cast<FormationGroupClass*>(p);
    id = -1;
    for (int i = 0, n = group->GetMemberCount(); i < n && id == -1; ++i) id = group->GetMemberID(i);
  }
  if (id == -1) return 0;
  m_Commands.radioTarget = 1;
  m_AI.SelectTarget(id);
  return 1;
}

int JetbodyClass::TargetFromRadar() {
  const int id = avionicsLockedTarget();
  if (id == -1) return 0;
  m_Commands.radarTarget = 1;
  m_AI.SelectTarget(id);
  return 1;
}

// ---- HUD mode and ripple ----------------------------------------------------------------------------

int JetbodyClass::StepHudMode(int up) {
  const uint32_t allowed = m_Type->cockpit.hudModes;
  const int c = m_Commands.hudMode;
  int m = c;
  // The limit on tries is needed because going down wraps from 0 to 2: a start at 3 would never be
  // met again, and the loop would not end if no mode were allowed.
  for (int tries = 0; tries < 8; ++tries) {
    if (up)
      m = m >= 3 ? 0 : m + 1;
    else
      m = m <= 0 ? 2 : m - 1;
    if (m == c) return 0;
    if (allowed & (1u << m)) {
      m_Commands.hudMode = static_cast<int16_t>(m);
      // The mode's number is added to the first text index, so the mode texts must stand in order
      // in the table.
      Tell(TEXT_HUD_MODE + m);
      return 1;
    }
  }
  return 0;
}

// Answers whether the mode is in force afterwards: 1 also when it was already set, but then
// without a message. The range is tested first so that the shift stays valid.
int JetbodyClass::SetHudMode(int mode) {
  if (mode < 0 || mode > 2 || !(m_Type->cockpit.hudModes & (1u << mode))) return 0;
  if (m_Commands.hudMode != mode) {
    m_Commands.hudMode = static_cast<int16_t>(mode);
    Tell(TEXT_HUD_MODE + mode);
  }
  return 1;
}

int JetbodyClass::StepRipple(int quantity, int up) {
  if (!m_Type->hasCockpit) return 0;
  const int32_t* table = quantity ? m_Type->cockpit.rippleQuantity : m_Type->cockpit.rippleInterval;
  int16_t& index = quantity ? m_Commands.rippleQuantityIndex : m_Commands.rippleIntervalIndex;
  const int old = index;
  int n = old + (up ? 1 : -1);
  if (up) {
    // The first entry that is not positive ends the list. With 1, 2, 4, 0 going up from index 2
    // wraps to 0, and going down from 0 searches backwards and lands on 2. The bound is tested
    // before the table is read.
    if (n > ACFT_RIPPLE_ENTRIES - 1 || table[n] <= 0) n = 0;
  } else if (n < 0) {
    n = 0;
    for (int i = ACFT_RIPPLE_ENTRIES - 1; i >= 0; --i)
      if (table[i] > 0) {
        n = i;
        break;
      }
  }
  index = static_cast<int16_t>(n);
  if (n == old) return 0;
  TellNumber(quantity ? TEXT_RIPPLE_QUANTITY : TEXT_RIPPLE_INTERVAL, table[n]);
  return 1;
}

// ---- release ------------------------------------------------------------------------------------------

int JetbodyClass::WeaponRelease() {
  AircraftFlightState& f = m_Flight;
  AircraftCommandState& c = m_Commands;
  const bool player = IsPlayersAircraft();
  // The pause between releases holds only for the player in a fighter. The timer is restarted at
  // the end of this method even if no store was released.
  if (player && g_PlayerFlight.weaponReleaseTimer > 0.0f && m_Type->mission.aircraftRole == AIRCRAFT_FIGHTER) return 0;
  if (f.flags & FLIGHT_WEAPONS_SAFE) return 0;
  int started = 0;
  // A release still held is not started again, so repeated commands do not reset a running count.
  if (c.selectedStore && !(f.flags & FLIGHT_RELEASE_HELD)) {
    const uint32_t rf = releaseFlags(c.selectedStore);
    c.rippleTimer = 0.0f;
    f.flags |= FLIGHT_RELEASE_HELD;
    started = 1;
    if (!(rf & STORE_RIPPLE)) {
      if (player && (rf & STORE_BURST)) {
        // 3 marks a burst whose first release has not been followed up yet; RunReleaseStep lowers
        // it to 2 once it sees the button held.
        c.rippleCount = 3;
      } else if (player && g_Jetbody.options.weaponEffectiveness > 1) {
        // Leaves one further release to come after the store's own interval, counted down by
        // RunReleaseStep.
        c.rippleCount = 1;
        c.rippleTimer = c.selectedStore->releaseInterval;
      }
    } else if (c.rippleCount < 1 && m_Type->hasCockpit) {
      // The first store goes at once, so one is taken off the quantity: a setting of 4 leaves 3 to
      // follow. A count still running is not overwritten.
      c.rippleCount = static_cast<int16_t>(m_Type->cockpit.rippleQuantity[c.rippleQuantityIndex] - 1);
    }
  }
  if (player) g_PlayerFlight.weaponReleaseTimer = g_ListSettings.weaponReleaseDelay;
  return started;
}

void JetbodyClass::RunReleaseStep(float dt) {
  AircraftFlightState& f = m_Flight;
  AircraftCommandState& c = m_Commands;
  if (!(c.rippleTimer > 0.0f) && c.rippleCount <= 0) return;
  const bool burst = IsPlayersAircraft() && c.selectedStore && (releaseFlags(c.selectedStore) & STORE_BURST);
  if (!burst) {
    // The pending flag is not raised in this method. When it is found, the cockpit's interval is
    // loaded and turned from thousandths into seconds, so 250 becomes 0.25; types without a
    // cockpit use 0.1.
    if (f.flags & FLIGHT_RIPPLE_PENDING) {
      c.rippleTimer = m_Type->hasCockpit ? m_Type->cockpit.rippleInterval[c.rippleIntervalIndex] * 0.001f : 0.1f;
      f.flags &= ~FLIGHT_RIPPLE_PENDING;
    }
    if (c.rippleTimer > 0.0f) {
      c.rippleTimer -= dt;
      if (c.rippleTimer <= 0.0f) {
        c.rippleTimer = 0.0f;
        // When the time is up, one more release is requested and taken off the count. The next
        // interval starts only after the pending flag has been raised again.
        if (c.rippleCount > 0) {
          f.flags |= FLIGHT_RELEASE_HELD;
          --c.rippleCount;
        }
      }
    }
    return;
  }
  if (g_PlayerControls.GetValue(CMD_RELEASE) == 0.0f) {
    // With the button up, a burst that has been followed up (count 2) is stopped. A count of 3 is
    // left alone, so a short press does not cancel the first release.
    if (c.rippleCount != 3) {
      f.flags &= ~FLIGHT_RELEASE_HELD;
      c.rippleCount = 0;
      c.rippleTimer = 0.0f;
    }
    return;
  }
  if (c.rippleTimer > 0.0f) c.rippleTimer -= dt;
  // While the button is held, the release flag is raised again each time no wait is left. The
  // count is set to 2 and not lowered, so the button ends the burst, not a number of rounds.
  if (c.rippleTimer <= 0.0f) {
    f.flags |= FLIGHT_RELEASE_HELD;
    c.rippleTimer = 0.0f;
    c.rippleCount = 2;
  }
}

// ---- stores and stations ----------------------------------------------------------------------------

int JetbodyClass::AfterSelection(int result, int selectionClass) {
  if (result == 1) {
    m_Flight.flags &= ~FLIGHT_RELEASE_HELD;
    m_Commands.rippleCount = 0;
    m_Commands.rippleTimer = 0.0f;
    if (!SetHudMode(selectionClass)) SetHudMode(0);
  }
  return result;
}

int JetbodyClass::DeselectStores() {
  AircraftCommandState& c = m_Commands;
  // Station state 2 is selected and 1 is available but not selected; other values are left alone.
  for (StationSelectionClass& s : c.stations)
    if (s.state == 2) s.state = 1;
  c.selectedStore = nullptr;
  // Without fixed guns there is nothing to fall back on, so the result is 0 and AfterSelection
  // leaves the HUD and the release state alone. With them the guns become the selection.
  if (!(m_Flight.flags & FLIGHT_FIXED_GUNS)) {
    UpdateWeaponSelection();
    return 0;
  }
  m_SelectedStation = -1;
  ShowGunSummary();
  // Has to come after the loop that resets the stations, or the pods it marks as selected would be
  // cleared again.
  MarkGunPods();
  UpdateWeaponSelection();
  return 1;
}

int JetbodyClass::SelectStoreByClass(int selectionClass, int step) {
  AircraftCommandState& c = m_Commands;
  // The highest station id is limited to the array, since the loops below index it directly.
  const int last = std::min<int>(m_Type->highestStationId, ACFT_MAX_STATIONS - 1);
  const WeaponTypeRecord* list[8];
  int count = 0, d = -1;
  for (int i = 0; i <= last; ++i) {
    const StationSelectionClass& s = c.stations[i];
    const WeaponTypeRecord* r = s.store;
    if ((s.state != 1 && s.state != 2) || !r || !(releaseFlags(r) & uint32_t(selectionClass))) continue;
    if (r->storeKind < 0 || r->storeKind > 2) continue;
    int k = 0;
    while (k < count && list[k] != r) ++k;
    // Stations with the same store share one entry, so a step goes to another kind of store and
    // not to the next station. The list holds eight kinds; further ones are passed over.
    if (k == count && count < 8) list[count++] = r;
    if (i == m_SelectedStation && k < count) d = k;
  }
  if (count == 0) return DeselectStores();
  int n = d + step;
  // Position -1 in the cycle is the guns. With three kinds, a step up from 2 gives 3 and so the
  // guns, and a step down from the guns gives -2 and so 2, the last kind. Without fixed guns, -1
  // becomes 0.
  if (n >= count) n = -1;
  if (n < -1) n = count - 1;
  if (!(m_Flight.flags & FLIGHT_FIXED_GUNS) && n == -1) n = 0;
  if (n < 0 || n > 7) return DeselectStores();
  const WeaponTypeRecord* wanted = list[n];
  int station = -1;
  for (int i = 0; i <= last && station < 0; ++i)
    if (c.stations[i].state == 1 && c.stations[i].store == wanted) station = i;
  if (station < 0) return DeselectStores();
  m_SelectedStation = static_cast<int16_t>(station);
  for (int i = 0; i <= last; ++i) {
    StationSelectionClass& s = c.stations[i];
    // All stations with the chosen store are marked together, and other usable ones fall back to
    // 1. Stations in any other state are not brought back.
    if (s.state == 1 || s.state == 2) s.state = s.store == wanted ? 2 : 1;
  }
  c.selectedStore = wanted;
  TellName(TEXT_SELECTED, wanted->fullName);
  UpdateWeaponSelection();
  return 1;
}

// The order path to a selection: it shows no store name and leaves the HUD mode and a running
// ripple untouched, unlike the player's commands. If the selected station already has the class,
// nothing moves and the result is 1.
int JetbodyClass::SelectStationByClass(int weaponClass) {
  AircraftCommandState& c = m_Commands;
  const int last = std::min<int>(m_Type->highestStationId, ACFT_MAX_STATIONS - 1);
  int result = 0;
  if (m_SelectedStation >= 0 && m_SelectedStation <= last && c.stations[m_SelectedStation].weaponClass == weaponClass) {
    result = 1;
  } else {
    int station = -1;
    for (int i = 0; i <= last && station < 0; ++i)
      if (c.stations[i].state == 1 && c.stations[i].weaponClass == weaponClass) station = i;
    if (station >= 0) {
      m_SelectedStation = static_cast<int16_t>(station);
      const WeaponTypeRecord* wanted = c.stations[station].store;
      for (int i = 0; i <= last; ++i) {
        StationSelectionClass& s = c.stations[i];
        if (s.state == 1 || s.state == 2) s.state = s.store == wanted ? 2 : 1;
      }
      c.selectedStore = wanted;
      // An AI pilot gets its bay doors opened along with a class 4 store, and the branch below
      // closes them when nothing fits. The flag is set directly, because BombBay() toggles and
      // could close doors that are already open.
      if (!IsPlayersAircraft() && weaponClass == 4 && (m_Type->typeFlags & TYPE_INTERNAL_BAY_MANUAL_DOORS))
        m_Flight.flags |= FLIGHT_BOMB_BAY;
      result = 1;
    } else {
      DeselectWeapon();
      if (!IsPlayersAircraft()) m_Flight.flags &= ~FLIGHT_BOMB_BAY;
    }
  }
  UpdateWeaponSelection();
  return result;
}

// Unlike DeselectStores, this clears the selected station even without fixed guns and does not
// call UpdateWeaponSelection; StepGunGroups and SelectStationByClass do that after it.
void JetbodyClass::DeselectWeapon() {
  AircraftCommandState& c = m_Commands;
  for (StationSelectionClass& s : c.stations)
    if (s.state == 2) s.state = 1;
  c.selectedStore = nullptr;
  m_SelectedStation = -1;
  if (m_Flight.flags & FLIGHT_FIXED_GUNS) {
    ShowGunSummary();
    MarkGunPods();
  }
}

// ---- guns -------------------------------------------------------------------------------------------

namespace {

// Every working gun of the aircraft whose group lies in 0..29, in component and system order.
template <class F>
void forEachSelectableGun(const JetbodyClass* a, F f) {
  a->ForEachSystem([&](SystemClass* s) {
    auto* gun = dynamic_cast<SelectableGunClass*>(s);
    // The group limits also keep the callers' shifts by the group number within 32 bits.
    if (gun && s->IsActive() && gun->GetGunGroup() >= 0 && gun->GetGunGroup() < ACFT_GUN_GROUPS) f(gun);
  });
}

// -1 is tested first as "all groups"; otherwise bit n stands for group n, so mask 5 selects groups
// 0 and 2.
bool groupSelected(int32_t mask, int group) { return mask == -1 || (uint32_t(mask) >> group) & 1u; }

}  // namespace

int JetbodyClass::StepGunGroups(int up) {
  if (!(m_Flight.flags & FLIGHT_FIXED_GUNS)) return 0;
  uint32_t available = 0;
  forEachSelectableGun(this, [&](SelectableGunClass* g) { available |= 1u << g->GetGunGroup(); });
  if (!available) return 0;
  const int32_t next = acftNextGunMask(m_Commands.gunMask, available, up);
  if (next == m_Commands.gunMask) return 0;
  // The mask must be stored before DeselectWeapon, which shows the gun summary and marks the pods
  // from it. Choosing guns this way gives up the selected store.
  m_Commands.gunMask = next;
  DeselectWeapon();
  UpdateWeaponSelection();
  return 1;
}

void JetbodyClass::ShowGunSummary() {
  if (!IsPlayersAircraft() || !(m_Flight.flags & FLIGHT_FIXED_GUNS)) return;
  const char* names[64];
  int n = 0;
  // Two passes put the built-in guns ahead of the pods in the line. Names beyond 64 are left out.
  for (int pods = 0; pods < 2; ++pods)
    forEachSelectableGun(this, [&](SelectableGunClass* g) {
      if ((g->IsPod() != 0) == (pods == 1) && groupSelected(m_Commands.gunMask, g->GetGunGroup()) && n < 64)
        names[n++] = g->GetGunTypeName();
    });
  char line[ACFT_GUN_SUMMARY];
  if (acftGunSummary(names, n, line, sizeof line) > 0) TellName(TEXT_SELECTED, line);
}

void JetbodyClass::MarkGunPods() {
  const int last = std::min<int>(m_Type->highestStationId, ACFT_MAX_STATIONS - 1);
  forEachSelectableGun(this, [&](SelectableGunClass* g) {
    const int station = g->GetStationId();
    if (!g->IsPod() || station < 0 || station > last) return;
    StationSelectionClass& s = m_Commands.stations[station];
    // State 0 is kept, so an unusable station is not made selectable by its pod's group being
    // chosen.
    if (s.state) s.state = groupSelected(m_Commands.gunMask, g->GetGunGroup()) ? 2 : 1;
  });
}

int JetbodyClass::Unjam() {
  if (!IsPlayersAircraft() || !(m_Flight.flags & FLIGHT_FIXED_GUNS)) return 0;
  SelectableGunClass* jammed = nullptr;
  forEachSelectableGun(this, [&](SelectableGunClass* g) {
    // Takes the first jammed gun that is built in and belongs to a selected group. If that one
    // does not allow unjamming, the command ends without trying another.
    if (!jammed && !g->IsPod() && g->IsJammed() && groupSelected(m_Commands.gunMask, g->GetGunGroup())) jammed = g;
  });
  if (!jammed || !jammed->AllowsUnjam()) return 0;
  const int freed = jammed->TryUnjam();
  if (freed) TellName(TEXT_GUN_UNJAMMED, jammed->GetGunTypeName());
  // The sound is played for failure as well as success, but only in the inside view; a negative id
  // means the type has none.
  if (m_InsideView && g_ObjWorld.snd) {
    int channel = -1;
    const int sound = m_Type->sound.ids[freed ? SOUND_GUN_UNJAM : SOUND_GUN_UNJAM_FAIL];
    if (sound >= 0) g_ObjWorld.snd->sndPlaySound(&channel, sound, 0);
  }
  return freed;
}

int JetbodyClass::Reload() {
  if (!IsPlayersAircraft() || !(m_Flight.flags & FLIGHT_FIXED_GUNS)) return 0;
  SelectableGunClass* best = nullptr;
  forEachSelectableGun(this, [&](SelectableGunClass* g) {
    if (g->IsPod() || g->GetReloadsLeft() <= 0 || !groupSelected(m_Commands.gunMask, g->GetGunGroup())) return;
    // The gun with the most rounds missing is reloaded, one per command. The strict comparison
    // keeps the earlier gun on a tie: with 40, 120 and 120 missing, it is the second.
    if (!best || g->GetRoundsMissing() > best->GetRoundsMissing()) best = g;
  });
  if (!best) return 0;
  best->Reload();
  TellName(TEXT_GUN_RELOADING, best->GetGunTypeName());
  if (m_InsideView && g_ObjWorld.snd && m_Type->sound.ids[SOUND_GUN_RELOAD] >= 0) {
    int channel = -1;
    g_ObjWorld.snd->sndPlaySound(&channel, m_Type->sound.ids[SOUND_GUN_RELOAD], 0);
  }
  // While this bit is set, RunCommand refuses guns, store selection, gun groups, unjamming and a
  // further reload. It is not cleared here.
  m_Flight.weaponWord |= WEAPON_RELOADING;
  return 1;
}

// ---- countermeasures, ECM, engines, rearm -------------------------------------------------------------

int JetbodyClass::Countermeasure(int flare) {
  AircraftFlightState& f = m_Flight;
  int result = 0;
  if ((flare ? f.flareTotal : f.chaffTotal) > 0) {
    // Only asks for the drop; nothing leaves the dispenser in this method. The number shown below
    // is therefore counted before this drop, and it is shown even when the total is 0.
    f.stepFlags |= flare ? STEP_FLARE : STEP_CHAFF;
    result = 1;
  }
  int left = 0;
  ForEachSystem([&](SystemClass* s) {
    if (auto* d = dynamic_cast<DecoyDispenserClass*>(s)) left += flare ? d->GetFlaresLeft() : d->GetChaffLeft();
  });
  TellNumber(flare ? TEXT_FLARES : TEXT_CHAFF, left);
  return result;
}

int JetbodyClass::Ecm() {
  AircraftFlightState& f = m_Flight;
  // Without the equipment the player is told so and the switch is not touched.
  if (!(f.weaponWord & WEAPON_ECM_PRESENT)) {
    Tell(TEXT_NO_ECM);
    return 0;
  }
  f.stepFlags ^= STEP_ECM_ON;
  Tell((f.stepFlags & STEP_ECM_ON) ? TEXT_ECM_ON : TEXT_ECM_OFF);
  return 1;
}

int JetbodyClass::Engines() {
  AircraftFlightState& f = m_Flight;
  if (f.fuelQuantity > 0.0f) {
    bool anyStopped = false, any = false;
    ForEachSystem([&](SystemClass* s) {
      auto* e = dynamic_cast<EngineClass*>(s);
      // Engines that are neither of the propeller nor the jet kind are not switched and do not
      // count as present.
      if (!e || (!dynamic_cast<PropEngineClass*>(s) && !dynamic_cast<JetEngineClass*>(s))) return;
      any = true;
      const int running = e->IsRunning();
      if (!running) anyStopped = true;
      e->SetRunning(!running);
    });
    // If any engine was standing still, this was a start, and the weapons are not made safe. Going
    // on means that all were running and have just been stopped, or that there is no fuel and
    // nothing was switched.
    if (anyStopped) return 1;
    if (!any) return 0;
  }
  // On the ground, with the option above 1, shutting down makes the weapons safe, which then
  // blocks both WeaponRelease and the gun commands.
  if (f.wheelsOnGround > 0 && g_Jetbody.options.weaponEffectiveness > 1) f.flags |= FLIGHT_WEAPONS_SAFE;
  return 1;
}

int JetbodyClass::Rearm() {
  // The weapon stations rearm themselves; without stations nothing is rearmed.
  int rearmed = 0;
  ForEachSystem([&](SystemClass* s) {
    // The results are gathered with |=, which does not cut the evaluation short, so the remaining
    // stations are rearmed after the first success too.
    if (auto* station = dynamic_cast<RearmableStationClass*>(s)) rearmed |= station->Rearm();
  });
  if (!rearmed) return 0;
  // With no station selected and all guns on, the step of 1 below starts from the guns' place and
  // lands on the first class 2 store. AfterSelection is not involved, so the release state is
  // cleared here and the HUD mode stays.
  m_SelectedStation = -1;
  m_Commands.gunMask = -1;
  if (SelectStoreByClass(2, 1) == 1) {
    m_Flight.flags &= ~FLIGHT_RELEASE_HELD;
    m_Commands.rippleCount = 0;
    m_Commands.rippleTimer = 0.0f;
  }
  // Sent only for an object flagged as networked, and only after at least one station reported
  // that it rearmed.
  if ((m_Flags & g_ObjWorld.flags.netObject) && g_ObjWorld.net) g_ObjWorld.net->netSendObjectMessage(m_ID, 22, 0, nullptr);
  return 1;
}
