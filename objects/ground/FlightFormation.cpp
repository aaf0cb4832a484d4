/*
 * Runs a flight of aircraft as one formation: it creates the members from a mission record, gets
 * them airborne, keeps a leader among them and shares out slots and targets. DoInitialize must
 * come first, since it stores the record that the other methods read and builds the route, the
 * carrier link and the members. Update then drives the awake flight each frame, choosing one of
 * three launch steps until m_AllAirborne is set, which happens when MemberAirborne finds nobody
 * left or AirStart skips the launch. Orders from outside enter through HandleCommand, which
 * answers flight commands itself and broadcasts codes it does not know to the members.
 */
#include "FlightFormation.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "ObjectWorld.h"
#include "Position2Class.h"
#include "Shell.h"
#include "VectorClass.h"
#include "interfaces/aircraft.h"
#include "interfaces/groundunit.h"
#include "interfaces/msn.h"
#include "interfaces/wld.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// What the flight passes on to the member at the launch index, and to all of them.
static_assert(int(FLIGHT_CMD_TAKEOFF) == AI_MSG_TAKEOFF_CLEARED && int(FLIGHT_CMD_HOLD_LAUNCH) == AI_MSG_TAKEOFF_HOLD);

// Without a world interface the ground counts as height 0, so callers need no test of their own.
float groundHeight(double x, double y) { return g_ObjWorld.wld ? g_ObjWorld.wld->wldGetGroundHeight(x, y) : 0.0f; }
// An id of -1 means no object. That and a missing object interface both give null, so callers only
// have to test the pointer.
BaseObjectClass* objectOf(int id) { return id != -1 && g_ObjWorld.obj ? g_ObjWorld.obj->objGetObject(id) : nullptr; }

// Gives null both for a null object and for one that lacks the interface. The kind must belong to
// T, because the void pointer is cast without any check.
template <class T>
T* interfaceOf(BaseObjectClass* o, int kind) {
  void* p = nullptr;
  return o && o->GetInterface(kind, &p) ? static_cast<T*>(p) : nullptr;
}

int isOneOf(int type, std::initializer_list<int> types) {
  for (int t : types)
    if (t == type) return 1;
  return 0;
}

int isFighterMission(int m) {
  return isOneOf(m, {MISSION_SWEEP, MISSION_CAP, MISSION_INTERCEPT, MISSION_ESCORT, MISSION_BALLOON_DEFENSE});
}

}  // namespace

BaseObjectClass* EchelonFactory::CreateObject(const void*) { return new (std::nothrow) FlightFormationClass; }

// ---- creation -----------------------------------------------------------------------------------

void FlightFormationClass::AdjustHeights(int n) {
  auto ground = [](const MissionWaypointClass& w) { return groundHeight(w.m_Position.x, w.m_Position.y); };
  // Marks waypoints whose height has already been raised. Without it a later pass would add the
  // ground a second time.
  std::vector<int> adjusted(size_t(n), 0);
  // Departure pass: the first taxi or takeoff point sets the field height h0, and it and the later
  // taxi, takeoff and depart points are raised by h0 or their own ground, whichever is higher.
  // With h0 at 100 and ground of 140 under a depart point, a height of 300 becomes 440.
  for (int i = 0; i < n; ++i) {
    if (!isOneOf(m_Waypoints[size_t(i)].m_Type, {WAYPOINT_TAXI, WAYPOINT_TAKEOFF})) continue;
    const float h0 = ground(m_Waypoints[size_t(i)]);
    for (int k = i; k < n; ++k) {
      MissionWaypointClass& w = m_Waypoints[size_t(k)];
      if (k != i && !isOneOf(w.m_Type, {WAYPOINT_TAXI, WAYPOINT_TAKEOFF, WAYPOINT_DEPART})) continue;
      float g = ground(w);
      w.m_Position.z += g > h0 ? g : h0;
      adjusted[size_t(k)] = 1;
    }
    break;
  }
  // Arrival pass, walking back from the last touchdown: approach, line-up and touchdown points are
  // raised by the touchdown's ground or their own, whichever is higher. Points the departure pass
  // has raised are left alone.
  for (int i = n - 1; i >= 0; --i) {
    if (m_Waypoints[size_t(i)].m_Type != WAYPOINT_LAND_TOUCHDOWN) continue;
    const float h9 = ground(m_Waypoints[size_t(i)]);
    for (int k = i; k >= 0; --k) {
      MissionWaypointClass& w = m_Waypoints[size_t(k)];
      if (adjusted[size_t(k)]) continue;
      if (k != i && !isOneOf(w.m_Type, {WAYPOINT_APPROACH, WAYPOINT_LAND_LINEUP, WAYPOINT_LAND_TOUCHDOWN})) continue;
      float g = ground(w);
      w.m_Position.z += g > h9 ? g : h9;
      adjusted[size_t(k)] = 1;
    }
    break;
  }
  // Below 2000 m over the ground a height is a height above it; higher ones are absolute.
  for (int i = 0; i < n; ++i) {
    MissionWaypointClass& w = m_Waypoints[size_t(i)];
    if (adjusted[size_t(i)]) continue;
    float g = ground(w);
    // With ground at 500, a height of 2400 is raised to 2900, since 500 is more than 400. A height
    // of 2600 stays, since 500 is not more than 600.
    if (g > w.m_Position.z - 2000.0) w.m_Position.z += g;
  }
}

// Gives a zero offset when there is no mission interface, record or formation. The current
// m_Choices go into each query, so a changed formation reaches the aircraft only when the offsets
// are asked for and sent again.
VectorClass FlightFormationClass::FormationOffset(int index) const {
  float o[3] = {0.0f, 0.0f, 0.0f};
  if (g_ObjWorld.msn && m_Record && m_Record->m_Formation != -1)
    g_ObjWorld.msn->msnGetFormationOffset(m_Record->m_Formation, index, m_Choices, o);
  return {o[0], o[1], o[2]};
}

// The record is kept by pointer and written to, despite the const parameter, so it must be
// writable and outlive this object. A null or empty one returns early, with m_Record not set and
// m_Active not raised here.
void FlightFormationClass::DoInitialize(const void* record) {
  auto* r = static_cast<AircraftMissionClass*>(const_cast<void*>(record));
  if (!r || r->m_Size < 1) return;
  MSNInterface* msn = g_ObjWorld.msn;
  m_Record = r;
  const int size = r->m_Size < MISSION_UNITS ? r->m_Size : MISSION_UNITS;
  m_LiveCount = m_Launchable = size;
  int n = r->m_WaypointCount < 0 ? 0 : (r->m_WaypointCount > MISSION_WAYPOINTS ? MISSION_WAYPOINTS : r->m_WaypointCount);
  // A dynamic route takes the whole waypoint array whatever the record's count says, matching
  // RefreshWaypoints, which copies the whole array again on each update.
  if (r->m_Flags & FLIGHT_DYNAMIC_ROUTE) n = MISSION_WAYPOINTS;
  m_Name = r->m_Name;
  // A parked flight gets neither waypoints nor a route follower. Its aircraft are only set on the
  // ground, and Update leaves such a flight to the base class.
  if (r->m_Flags & FLIGHT_PARKED) {
    r->m_WaypointCount = 0;
    AllocateMembers(size);
    for (int j = 0; j < size; ++j) {
      MissionAircraftEntry& e = r->m_Aircraft[j];
      // An entry without a type creates no aircraft, but its slot is kept, so member indices go on
      // matching the record's entries.
      if (e.typeIndex == -1) continue;
      m_Flags |= e.flags;
      e.parked = 1;
      e.groundStart = 1;
      e.position[2] = groundHeight(e.position[0], e.position[1]);
      m_Members[size_t(j)] =
          msn ? msn->msnCreateObject(g_FormationIds.jetbodyClass, g_FormationIds.aircraftGroup, &e) : -1;
    }
  } else {
    // The route works on a copy, because heights and deck points are changed in it. The record
    // keeps the original positions, from which PlaceDeckWaypoints computes.
    m_Waypoints.assign(r->m_Waypoints, r->m_Waypoints + n);
    if (r->m_Formation != -1 && msn) {
      m_ElementSize = msn->msnGetFormationSize(r->m_Formation, 1);
      m_SectionSize = msn->msnGetFormationSize(r->m_Formation, 2);
    }
    // Both sizes are used as divisors later, in CreateMembers, ResendFlight and ShareTargetGroup,
    // so neither may be zero.
    if (m_ElementSize < 1) m_ElementSize = 1;
    if (m_SectionSize < 1) m_SectionSize = 1;
    AdjustHeights(n);
    m_Route = new (std::nothrow) RouteFollowerClass(this, 1);
    if (m_Route) {
      m_Route->Init(n, m_Waypoints.data());
      m_Route->SetCurrentWaypoint(r->m_StartWaypoint);
    }
    WLDInterface* wld = g_ObjWorld.wld;
    if ((r->m_Flags & FLIGHT_CARRIER_BASED) && wld) {
      void* carrier = nullptr;
      const PositionClass* at = nullptr;
      // A flight starting on the ground looks for its carrier under the start position. One
      // starting in the air looks under its last waypoint, and only if that is a touchdown.
      if (r->m_Flags & FLIGHT_START_ON_GROUND)
        at = &r->m_Position;
      else if (n > 0 && m_Waypoints[size_t(n - 1)].m_Type == WAYPOINT_LAND_TOUCHDOWN)
        at = &r->m_Waypoints[n - 1].m_Position;
      if (at && wld->wldIsOverHeightProvider(at->x, at->y) && wld->wldGetProviderObject(&carrier) && carrier)
        m_CarrierID = static_cast<BaseObjectClass*>(carrier)->GetID();
      if (m_CarrierID != -1 && (r->m_Flags & FLIGHT_START_ON_GROUND)) {
        int count = 0;
        SendCarrier(SHIP_CMD_FREE_CATAPULTS, reinterpret_cast<intptr_t>(&count));
        m_DeckBusy = 1;
        // The ship is told at once that the deck is in use. From here on UpdateDeckBusy reports
        // changes only, so it relies on this first message.
        SendCarrier(SHIP_CMD_DECK_BUSY, reinterpret_cast<intptr_t>(&m_DeckBusy));
        // Limits the first wave to the count the ship reports: with four aircraft and a count of
        // 2, only the first two are woken, and CarrierLaunchStep raises the limit later. A count
        // of 0 leaves the limit at the flight's size.
        if (count > 0) m_Launchable = count;
      }
    }
    CreateMembers();
  }
  const int onGround = (r->m_Flags & FLIGHT_START_ON_GROUND) != 0;
  m_LaunchPaused = m_LaunchBegun = 0;
  m_CarrierLaunchArmed = 0;
  if (onGround) {
    m_AllAirborne = 0;
    m_AirborneCount = 0;
    // The fixed point of the launch: RunwayTakeoffStep measures from it how far an aircraft has
    // rolled. With a carrier it becomes the ship's position at the start, from which
    // PlaceDeckWaypoints works out how far the ship has moved.
    m_Reference = {r->m_Aircraft[0].position[0], r->m_Aircraft[0].position[1], r->m_Aircraft[0].position[2]};
    if (BaseObjectClass* c = Carrier()) m_Reference = formationPositionOf(c);
    m_LaunchIndex = 0;
    m_ReadyOnRunway = 1;
    m_Rolling = 0;
    m_LaunchTimer = 0.0f;
  } else {
    m_AirborneCount = size;
    m_AllAirborne = 1;
    if (BaseObjectClass* c = Carrier()) m_Reference = formationPositionOf(c);
  }
  m_LeadPosition = {r->m_Aircraft[0].position[0], r->m_Aircraft[0].position[1], r->m_Aircraft[0].position[2]};
  m_StartTime = r->m_StartTime;
  // The qualified call runs the base version rather than this class's override with its launch
  // limit and carrier handling.
  FormationObjectClass::SetAwake(0);
  m_Active = 1;
}

// Creates the aircraft and builds the chain of command: element leads are linked to the flight
// lead, and section leads to their element lead. Each aircraft also receives its slot as a goal
// point. AllocateMembers has to run before the ids are stored by index.
void FlightFormationClass::CreateMembers() {
  AircraftMissionClass* r = m_Record;
  MSNInterface* msn = g_ObjWorld.msn;
  OBJInterface* obj = g_ObjWorld.obj;
  const int size = r->m_Size < MISSION_UNITS ? r->m_Size : MISSION_UNITS;
  const int onGround = (r->m_Flags & FLIGHT_START_ON_GROUND) != 0;
  const double startGround = groundHeight(r->m_Position.x, r->m_Position.y);
  // In an air start, a start height less than 2000 above the ground counts as a height above it.
  // With ground at 300 and a start height of 1000, every aircraft is raised by 300; from 2300 up,
  // nothing is added.
  const double base = !onGround && startGround > r->m_Position.z - 2000.0 ? startGround : 0.0;
  AllocateMembers(size);
  int element = -1, position = 1;
  int flightLead = -1, elementLead = -1, sectionLead = -1;
  VectorClass elementOrigin{};
  for (int j = 0; j < size; ++j) {
    MissionAircraftEntry& e = r->m_Aircraft[j];
    if (e.typeIndex == -1) continue;
    m_Flags |= e.flags;
    // This comes after the formation has collected the entry's flags, so the bit added here goes
    // to the aircraft and not into m_Flags.
    e.flags |= g_ObjWorld.flags.targetable;
    if (r->m_Pilots[j]) e.creatorData = r->m_Pilots[j];
    e.m_OwnerFormation = static_cast<BaseObjectClass*>(this);
    // The aircraft's AI takes the formation as its commander by id.
    e.controllerValue = m_ID;
    bool newElement = false;
    if (r->m_Formation == -1 || !msn) {
      std::snprintf(e.typeName, sizeof e.typeName, "%s", r->m_Name);
    } else {
      const int16_t* entry = msn->msnGetFormationPosition(r->m_Formation, j);
      int u = entry ? entry[0] : 0;
      // The element counter goes up by one at each change, so the formation's element numbers must
      // start at 0 and rise without gaps. Numbers 0, 0, 1 give the name endings 11, 12 and 21.
      if (u != element) {
        ++element;
        position = 1;
        newElement = true;
      }
      if (r->m_CallsignNumber == -1)
        std::snprintf(e.typeName, sizeof e.typeName, "%s", r->m_Name);
      else
        std::snprintf(e.typeName, sizeof e.typeName, "%s %d%d", r->m_Name, element + 1, position);
      ++position;
    }
    // On the ground the height in the record is ignored and replaced by the terrain under that
    // aircraft. In the air the common base is added to it.
    e.position[2] = onGround ? groundHeight(e.position[0], e.position[1]) : base + e.position[2];
    e.groundStart = static_cast<int16_t>(onGround);
    const int id = msn ? msn->msnCreateObject(g_FormationIds.jetbodyClass, g_FormationIds.aircraftGroup, &e) : -1;
    m_Members[size_t(j)] = id;
    ObjectOrdersClass* orders = OrdersOf(obj && id != -1 ? obj->objGetObject(id) : nullptr);
    VectorClass offset = FormationOffset(j);
    // The test is on the id, not the index: if the first aircraft could not be created, the next
    // one that can becomes flight lead and its offset the element's origin.
    if (flightLead == -1) {
      flightLead = elementLead = sectionLead = id;
      elementOrigin = offset;
      if (orders) orders->SetCurrentWaypoint(r->m_StartWaypoint);
    } else if (newElement) {
      elementLead = sectionLead = id;
      if (orders) orders->SetLinkedObject(flightLead);
      elementOrigin = offset;
    } else if (j % m_SectionSize == 0) {
      sectionLead = id;
      if (orders) orders->SetLinkedObject(elementLead);
      offset = offset - elementOrigin;
    } else {
      if (orders) {
        orders->SetLinkedObject(sectionLead);
        if (sectionLead != elementLead) orders->SetLinkedObject(elementLead);
      }
      // Slots inside an element are measured from its lead. With the lead at (-200, -200) and this
      // aircraft at (-250, -250), it is sent (-50, -50). Element leads keep their offset from the
      // flight.
      offset = offset - elementOrigin;
    }
    if (orders) orders->SetGoalPoint(&offset);
  }
}

// ---- helpers ------------------------------------------------------------------------------------

BaseObjectClass* FlightFormationClass::Carrier() const { return objectOf(m_CarrierID); }

// Returns 0 when there is no carrier, in which case whatever data points to is left as it was.
// Callers therefore preset their variable before they ask.
int FlightFormationClass::SendCarrier(int code, intptr_t data) {
  ObjectOrdersClass* orders = OrdersOf(Carrier());
  return orders ? orders->GiveOrder(code, -1, data) : 0;
}

// An absent member receives nothing and yields 0, the same as a member that answers 0. Where the
// difference matters, as in CanLead, presence must be tested first.
int FlightFormationClass::SendMember(BaseObjectClass* member, int code, int argument, intptr_t data) {
  ObjectOrdersClass* orders = IsPresent(member) ? OrdersOf(member) : nullptr;
  return orders ? orders->GiveOrder(code, argument, data) : 0;
}

// Sleeping aircraft are inactive but still count as live, so that MemberAirborne does not end a
// launch while some are waiting to be woken.
int FlightFormationClass::IsLive(BaseObjectClass* m) const {
  return m && (m->IsActive() || (m->GetFlags() & g_ObjWorld.flags.asleep));
}

// An object without an orders interface gives 0, which ShareTargetGroup treats as free, since it
// only excludes orders above 3.
int FlightFormationClass::ActionOf(BaseObjectClass* m) {
  ObjectOrdersClass* o = OrdersOf(m);
  return o ? o->GetOrder() : 0;
}

int FlightFormationClass::TargetOf(BaseObjectClass* m) {
  ObjectOrdersClass* o = OrdersOf(m);
  return o ? o->GetTargetID() : -1;
}

int FlightFormationClass::GetMissionType() { return m_Record ? m_Record->m_MissionType : -1; }

// Gives the objective to strike flights only, unlike FLIGHT_CMD_OBJECTIVE, which hands it out for
// any mission type.
int FlightFormationClass::GetObjectiveID() {
  return m_Record && m_Record->m_MissionType == MISSION_STRIKE ? m_Record->m_Objective : -1;
}

// Derives the flight's order from the current waypoint type and the mission. Without a route it
// acts as if at the initial point, so fighter missions engage and the others follow the route.
int FlightFormationClass::GetAction() {
  const int type = m_Route ? m_Route->GetCurrentWaypointType() : WAYPOINT_INITIAL_POINT;
  const int m = m_Record ? m_Record->m_MissionType : -1;
  const int roe = m_Record && (m_Record->m_Flags & FLIGHT_ROE);
  switch (type) {
    // With FLIGHT_ROE set, fighter missions stay on the route between the marked points. Escorts
    // are exempt and engage either way.
    case WAYPOINT_PLAIN: return isFighterMission(m) && (!roe || m == MISSION_ESCORT) ? AI_ORDER_ENGAGE_AIR : AI_ORDER_ROUTE;
    case WAYPOINT_INITIAL_POINT: return isFighterMission(m) ? AI_ORDER_ENGAGE_AIR : AI_ORDER_ROUTE;
    case WAYPOINT_OBJECTIVE_POINT:
      if (isFighterMission(m)) return AI_ORDER_ENGAGE_AIR;
      if (m == MISSION_STRIKE) return AI_ORDER_ROUTE_BOMBING;
      if (isOneOf(m, {MISSION_CAS, MISSION_SEAD, MISSION_ARMED_RECON, MISSION_BALLOON_BUSTING})) return AI_ORDER_ENGAGE_GROUND;
      return m == MISSION_FAC ? AI_ORDER_LOITER : AI_ORDER_ROUTE;
    case WAYPOINT_MARSHAL_POINT: return m == MISSION_ESCORT ? AI_ORDER_ENGAGE_AIR : AI_ORDER_ROUTE;
    case WAYPOINT_TAXI: return AI_ORDER_GROUND_HOLD;
    case WAYPOINT_TAKEOFF: return AI_ORDER_TAKEOFF;
    case WAYPOINT_LAND_LINEUP: return AI_ORDER_APPROACH;
    case WAYPOINT_LAND_TOUCHDOWN: return AI_ORDER_LAND;
    default: return AI_ORDER_ROUTE;
  }
}

// Any nonzero status counts as done for the callers. A missing status table or an index outside it
// gives 0, so the objective then stays open.
int FlightFormationClass::IsObjectiveDone() {
  if (!m_Record || !g_ObjWorld.msn) return 0;
  MissionStatusClass* status = nullptr;
  g_ObjWorld.msn->msnGetMissionStatus(&status);
  const int i = m_Record->m_StatusIndex;
  if (!status || !status->m_Entries || i < 0 || i >= status->m_EntryCount) return 0;
  return status->m_Entries[i].m_Status;
}

// At the objective point of the missions listed here, arrival is not a matter of distance: it
// needs a finished objective or a report from a member. Other cases go to the base test.
// FLIGHT_NO_OBJECTIVE_TEST switches off arrival at every waypoint.
int FlightFormationClass::IsInsideWaypoint(int n, const PositionClass* position) {
  if (!m_Record) return FormationObjectClass::IsInsideWaypoint(n, position);
  if (m_Record->m_Flags & FLIGHT_NO_OBJECTIVE_TEST) return 0;
  const int m = m_Record->m_MissionType;
  if (isOneOf(m, {MISSION_SWEEP, MISSION_CAP, MISSION_INTERCEPT, MISSION_ESCORT, MISSION_CAS, MISSION_SEAD,
                  MISSION_ARMED_RECON, MISSION_ANTI_SHIP, MISSION_ANTI_SUB, MISSION_FAC, MISSION_BALLOON_BUSTING,
                  MISSION_BALLOON_DEFENSE}) &&
      m_Route && m_Route->GetWaypoint(n, nullptr) == WAYPOINT_OBJECTIVE_POINT) {
    if (IsObjectiveDone()) return 1;
    // Only the first present member is asked, because the loop returns with its answer. The
    // members behind it have no say.
    for (int i = 0; i < MemberCount(); ++i) {
      BaseObjectClass* member = Member(i);
      if (!IsPresent(member)) continue;
      ObjectInfoClass* info = interfaceOf<ObjectInfoClass>(member, OBJECT_KIND_INFO);
      return info ? info->GetState(ACFT_STATE_POINTER_SET) : 0;
    }
    return 0;
  }
  return FormationObjectClass::IsInsideWaypoint(n, position);
}

// ---- waking and the frame --------------------------------------------------------------------------

void FlightFormationClass::SetAwake(int flag) {
  int count = MemberCount();
  // During a launch, waking stops at the members already allowed to go. Putting to sleep always
  // covers the whole flight.
  if (flag && !m_AllAirborne && m_Launchable < count) count = m_Launchable;
  PositionClass carrier{};
  BaseObjectClass* c = Carrier();
  if (c) carrier = formationPositionOf(c);
  for (int i = 0; i < count; ++i) {
    BaseObjectClass* m = Member(i);
    if (!m) continue;
    const int asleep = (m->GetFlags() & g_ObjWorld.flags.asleep) != 0;
    if (flag && asleep && m_CarrierLaunchArmed && c) {
      // Wake first: an asleep aircraft is inactive and takes no orders.
      SetMemberAwake(m, 1);
      // An aircraft that wakes during a carrier launch is handed the ship's present position,
      // because the ship may have moved while it slept.
      SendMember(m, ORDER_ON_HOST, 0, reinterpret_cast<intptr_t>(&carrier));
    }
    SetMemberAwake(m, flag);
  }
  m_Awake = flag;
}

// Reads a route that can change during the mission. The follower must be given the array again,
// since assign can move the vector's storage, and the index is saved and set again so that the
// flight keeps its place.
void FlightFormationClass::RefreshWaypoints() {
  if (m_Record) m_Waypoints.assign(m_Record->m_Waypoints, m_Record->m_Waypoints + MISSION_WAYPOINTS);
  if (m_Route) {
    int index = m_Route->Index();
    m_Route->Init(MISSION_WAYPOINTS, m_Waypoints.data());
    m_Route->SetCurrentWaypoint(index);
  }
}

// Moves the deck points along with the ship. Each is computed from the record's original position
// plus the ship's way since m_Reference, so repeated calls do not add up: a ship 300 further east
// shifts a point by exactly 300. Heights are taken from the record as well, which replaces what
// AdjustHeights computed.
void FlightFormationClass::PlaceDeckWaypoints(int) {
  BaseObjectClass* carrier = Carrier();
  if (!carrier || !m_Record) return;
  const PositionClass p = formationPositionOf(carrier);
  const int n = static_cast<int>(m_Waypoints.size());
  for (int i = 0; i < n; ++i) {
    const MissionWaypointClass& rw = m_Record->m_Waypoints[i];
    MissionWaypointClass& w = m_Waypoints[size_t(i)];
    const double z = rw.m_Position.z;
    switch (rw.m_Type) {
      case WAYPOINT_TAXI: case WAYPOINT_TAKEOFF: case WAYPOINT_DEPART: case WAYPOINT_APPROACH:
        w.m_Position = {rw.m_Position.x + p.x - m_Reference.x, rw.m_Position.y + p.y - m_Reference.y, z};
        break;
      case WAYPOINT_LAND_LINEUP: {
        w.m_Position = {rw.m_Position.x + p.x - m_Reference.x, rw.m_Position.y + p.y - m_Reference.y, z};
        float a = 0.0f;
        if (i + 1 < n && m_Record->m_Waypoints[i + 1].m_Type == WAYPOINT_LAND_TOUCHDOWN &&
            SendCarrier(SHIP_CMD_LAND_HEADING, reinterpret_cast<intptr_t>(&a))) {
          const PositionClass& t = m_Record->m_Waypoints[i + 1].m_Position;
          const double wl = std::hypot(t.x - rw.m_Position.x, t.y - rw.m_Position.y);
          // Puts the line-up point astern of the landing direction, at the distance it has from
          // the touchdown in the record. With 3000 between them and a heading of 0, it lies 3000
          // south of the ship. If the ship gives no heading, the plain shift above stands.
          w.m_Position.x = p.x - wl * std::sin(a);
          w.m_Position.y = p.y - wl * std::cos(a);
        }
        break;
      }
      case WAYPOINT_LAND_TOUCHDOWN: w.m_Position = {p.x, p.y, z}; break;
      default: w.m_Position.z = z; break;
    }
  }
}

// The deck counts as busy while members are still to launch, at the departure and landing
// waypoints, and when the lead gets close on approach.
void FlightFormationClass::UpdateDeckBusy(int c) {
  if (!Carrier()) return;
  int busy = c == WAYPOINT_LAND_LINEUP || c == WAYPOINT_LAND_TOUCHDOWN || !m_AllAirborne ||
             isOneOf(c, {WAYPOINT_TAXI, WAYPOINT_TAKEOFF, WAYPOINT_DEPART});
  if (c == WAYPOINT_APPROACH && m_Route) {
    PositionClass ref{};
    m_Route->GetWaypointPosition(m_Route->Index(), &ref);
    double dx = m_LeadPosition.x - ref.x, dy = m_LeadPosition.y - ref.y, dz = m_LeadPosition.z - ref.z;
    // The limit grows with speed: at a speed of 100 the deck is claimed within 30000 of the
    // approach point, at 50 within 15000.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) < 300.0 * m_LeadSpeed) busy = 1;
  }
  // The ship hears only of changes, so other code that alters m_DeckBusy has to send the message
  // itself, as AirStart does.
  if (busy != m_DeckBusy) {
    m_DeckBusy = busy;
    SendCarrier(SHIP_CMD_DECK_BUSY, reinterpret_cast<intptr_t>(&m_DeckBusy));
  }
}

// Bars a member that is absent, heavily damaged, without a living pilot, or that answers
// AI_MSG_RETURNING with anything but 0. A missing damage or info interface is no bar.
int FlightFormationClass::CanLead(BaseObjectClass* m) {
  if (!IsPresent(m)) return 0;
  ObjectDamageClass* damage = interfaceOf<ObjectDamageClass>(m, OBJECT_KIND_DAMAGE);
  if (damage && damage->GetDamageState() >= DAMAGE_HEAVY) return 0;
  ObjectInfoClass* info = interfaceOf<ObjectInfoClass>(m, OBJECT_KIND_INFO);
  if (info && info->GetState(ACFT_STATE_PILOT_KILLED) != 0) return 0;
  return SendMember(m, AI_MSG_RETURNING, 0, 0) == 0;
}

// Keeps the leader as long as it is fit to lead. Otherwise the first fit member in index order
// takes over, and those that followed the old leader are linked to the new one.
void FlightFormationClass::CheckLead() {
  const int old = m_LeaderID;
  BaseObjectClass* leader = objectOf(old);
  if (leader && CanLead(leader)) return;
  m_LeaderID = -1;
  for (int i = 0; i < MemberCount() && m_LeaderID == -1; ++i) {
    BaseObjectClass* m = Member(i);
    if (!CanLead(m)) continue;
    m_LeaderID = m->GetID();
    // The new leader may still be linked to the one it replaces, so its link is cleared before it
    // is told to think again.
    if (ObjectOrdersClass* o = OrdersOf(m)) o->SetLinkedObject(-1);
    SendMember(m, AI_MSG_THINK_NOW, 0, 0);
  }
  // When no leader was set before, there is nobody to relink, and the links made by CreateMembers
  // stand.
  if (old == -1 || m_LeaderID == -1) return;
  for (int i = 0; i < MemberCount(); ++i) {
    BaseObjectClass* m = Member(i);
    ObjectOrdersClass* o = IsPresent(m) ? OrdersOf(m) : nullptr;
    // Only direct followers of the old leader are moved. Members that follow another section or
    // element lead keep their link.
    if (!o || m->GetID() == m_LeaderID || o->GetLinkedObjectID() != old) continue;
    o->SetLinkedObject(m_LeaderID);
    SendMember(m, AI_MSG_THINK_NOW, 0, 0);
  }
}

void FlightFormationClass::Update(float dt) {
  if (!m_Record || (m_Record->m_Flags & FLIGHT_PARKED)) {
    FormationObjectClass::Update(dt);
    return;
  }
  BaseObjectClass* carrier = Carrier();
  // A lost carrier is forgotten before anything else uses it. Carrier() then gives null, so deck
  // handling stops and a launch still under way goes on through the timed or runway step.
  if (m_CarrierID != -1 && !IsPresent(carrier)) {
    m_CarrierID = -1;
    m_DeckBusy = 0;
  }
  if (m_Record->m_Flags & FLIGHT_DYNAMIC_ROUTE) RefreshWaypoints();
  FormationObjectClass::Update(dt);
  // A sleeping flight ends its frame here: the launch does not move on, deck points stay put and
  // the leader is not checked.
  if (!m_Awake) return;
  const int c = m_Route ? m_Route->GetCurrentWaypointType() : WAYPOINT_PLAIN;
  if (Carrier()) {
    PlaceDeckWaypoints(c);
    UpdateDeckBusy(c);
  }
  if (!m_AllAirborne && !m_LaunchPaused) {
    // Tests for a present carrier as well as the flag, because the carrier step asks the ship for
    // its catapult count before it lets further members go.
    if ((m_Record->m_Flags & FLIGHT_CARRIER_BASED) && Carrier())
      CarrierLaunchStep(dt);
    else if (m_Record->m_Flags & FLIGHT_TIMED_LAUNCH)
      TimedLaunchStep(dt);
    else
      RunwayTakeoffStep(dt);
  }
  if (m_AllAirborne) {
    if (m_FirstContactPending && (c == WAYPOINT_INITIAL_POINT || c == WAYPOINT_OBJECTIVE_POINT)) {
      m_FirstContactPending = 0;
      BroadcastCommand(ORDER_LIGHTS_OFF, -1, 0);  // dark from the initial or objective point on
    }
    if (m_LeadValuePending) {
      m_LeadValuePending = 0;
      SetLeadValue();
    }
  }
  CheckLead();
}

// ---- launch --------------------------------------------------------------------------------------

int FlightFormationClass::AirStart() {
  // Places the flight in the air in formation once its start time has come. A negative start time,
  // one still ahead, a missing record or a parked flight refuses with 0.
  if (m_StartTime < 0.0f || m_StartTime > g_FormationMissionTime || !m_Record || (m_Record->m_Flags & FLIGHT_PARKED))
    return 0;
  // Uses the base version, because this class's override would stop at m_Launchable while the
  // launch is unfinished.
  if (!m_Awake || !m_AllAirborne) FormationObjectClass::SetAwake(1);
  m_AllAirborne = 1;
  m_CarrierLaunchArmed = 0;
  int index = m_Route ? m_Route->Index() : 0;
  const int n = static_cast<int>(m_Waypoints.size());
  // An empty route gives an index of -1, so heading and speed stay 0 and the members are sent to
  // waypoint 0.
  if (index >= n) index = n - 1;
  float heading = 0.0f, speed = 0.0f;
  if (index >= 0) {
    const MissionWaypointClass& w = m_Waypoints[size_t(index)];
    // The arguments are x first, so the heading is 0 along +y and grows towards +x. A waypoint due
    // west gives -1.571, which the loops below bring to 4.712, inside the range from 0 to one full
    // turn.
    heading = static_cast<float>(std::atan2(w.m_Position.x - m_LeadPosition.x, w.m_Position.y - m_LeadPosition.y));
    while (heading < 0.0f) heading += kTwoPi;
    while (heading >= kTwoPi) heading -= kTwoPi;
    speed = w.m_Speed;
    // A line-up or touchdown point would set the flight in the air at landing speed, so the speed
    // of the waypoint before it is used.
    if ((w.m_Type == WAYPOINT_LAND_LINEUP || w.m_Type == WAYPOINT_LAND_TOUCHDOWN) && index > 0)
      speed = m_Waypoints[size_t(index - 1)].m_Speed;
  }
  const float s = std::sin(heading), c = std::cos(heading);
  for (int i = 0; i < MemberCount(); ++i) {
    BaseObjectClass* m = Member(i);
    if (!IsPresent(m)) continue;
    VectorClass o = FormationOffset(i);
    // Turns the offset, x to the right and y ahead, into world axes. On heading east, with s = 1
    // and c = 0, an offset of (50, -100) puts the aircraft 100 west and 50 south of the lead
    // position.
    PositionClass p{m_LeadPosition.x + o.y * s + o.x * c, m_LeadPosition.y + o.y * c - o.x * s, m_LeadPosition.z + o.z};
    if (ObjectMotionClass* motion = interfaceOf<ObjectMotionClass>(m, OBJECT_KIND_MOTION)) {
      VectorClass angles{0.0f, heading, 0.0f}, v{speed * s, speed * c, 0.0f};
      motion->SetPosition(&p);
      motion->SetAngles(&angles);
      motion->SetVelocity(&v);
    }
    if (ObjectOrdersClass* o2 = OrdersOf(m)) o2->SetCurrentWaypoint(index < 0 ? 0 : index);
    SendMember(m, ORDER_INTO_FLIGHT, 0, 0);
  }
  if (m_DeckBusy) {
    m_DeckBusy = 0;
    SendCarrier(SHIP_CMD_DECK_BUSY, reinterpret_cast<intptr_t>(&m_DeckBusy));
  }
  return 1;
}

// Clears only the first present member; the others wait for LaunchNext. m_LaunchBegun is set even
// if nobody was found, so the launch steps move on in the next frame.
void FlightFormationClass::BeginTakeoff(int withSpot) {
  for (int i = 0; i < MemberCount(); ++i) {
    BaseObjectClass* m = Member(i);
    if (!IsPresent(m)) continue;
    if (withSpot && m_Record) {
      const MissionAircraftEntry& e = m_Record->m_Aircraft[0];
      PositionClass spot{e.position[0], e.position[1], e.position[2]};
      float heading = e.heading;
      SendMember(m, AI_MSG_GOAL_POINT, 0, reinterpret_cast<intptr_t>(&spot));
      SendMember(m, AI_MSG_GOAL_HEADING, 0, reinterpret_cast<intptr_t>(&heading));
    }
    SendMember(m, AI_MSG_TAKEOFF_CLEARED, 0, 0);
    break;
  }
  m_LaunchBegun = 1;
}

// Moves the waiting aircraft up, giving them the record's start spots in order from the first.
// After member 0 has left, member 1 goes to spot 0 and member 2 to spot 1; after member 1, member
// 2 goes to spot 0.
int FlightFormationClass::TaxiQueueUp() {
  int moved = 0, k = 0;
  for (int i = m_LaunchIndex + 1; i < MemberCount() && m_Record; ++i) {
    BaseObjectClass* m = Member(i);
    if (!IsPresent(m)) continue;
    const MissionAircraftEntry& e = m_Record->m_Aircraft[k < MISSION_UNITS ? k : MISSION_UNITS - 1];
    PositionClass spot{e.position[0], e.position[1], e.position[2]};
    float heading = e.heading;
    SendMember(m, AI_MSG_GOAL_POINT, 0, reinterpret_cast<intptr_t>(&spot));
    SendMember(m, AI_MSG_GOAL_HEADING, 0, reinterpret_cast<intptr_t>(&heading));
    ++k;
    moved = 1;
  }
  // The phase changes even when nobody was left to move, so the launch does not stick here and
  // RunwayTakeoffStep goes on to LaunchNext.
  m_ReadyOnRunway = 0;
  m_Rolling = 1;
  return moved;
}

// Clears the next present member after m_LaunchIndex and passes over absent ones. At the end of
// the flight it returns 0 and the index stays, but the phase flags and the timer are reset all the
// same.
int FlightFormationClass::LaunchNext() {
  for (int i = m_LaunchIndex + 1; i < MemberCount(); ++i) {
    BaseObjectClass* m = Member(i);
    if (!IsPresent(m)) continue;
    SendMember(m, AI_MSG_TAKEOFF_CLEARED, 0, 0);
    m_LaunchIndex = i;
    m_ReadyOnRunway = m_Rolling = 0;
    m_LaunchTimer = 0.0f;
    return 1;
  }
  m_ReadyOnRunway = m_Rolling = 0;
  m_LaunchTimer = 0.0f;
  return 0;
}

// Works in phases: when the current aircraft is more than 50 from the reference point, the queue
// moves up; beyond 250 the next one is cleared; then it waits for that one to reach the runway.
// The limits are squares, 2500 and 62500, so no root is needed.
void FlightFormationClass::RunwayTakeoffStep(float) {
  if (!m_LaunchBegun) {
    BeginTakeoff(1);
    return;
  }
  BaseObjectClass* m = Member(m_LaunchIndex);
  // An absent aircraft counts as very far away, so losing it during takeoff cannot block those
  // behind it.
  double d2 = 1e30;
  if (IsPresent(m)) {
    PositionClass p = formationPositionOf(m);
    double dx = p.x - m_Reference.x, dy = p.y - m_Reference.y;
    d2 = dx * dx + dy * dy;
  }
  if (m_ReadyOnRunway) {
    if (d2 > 2500.0) TaxiQueueUp();
  } else if (m_Rolling) {
    if (d2 > 62500.0) LaunchNext();
  } else {
    // The cleared aircraft need not be seen at the spot: being gone or already counted as airborne
    // also ends the wait.
    m_ReadyOnRunway = !IsPresent(m) || m_LaunchIndex < m_AirborneCount || d2 <= 2500.0;
  }
}

// Launches only as many members as the ship has made room for, and asks again each frame while
// some are still without a place.
void FlightFormationClass::CarrierLaunchStep(float dt) {
  const int size = MemberCount();
  if (m_Launchable < size || !m_CarrierLaunchArmed) {
    int count = 0;
    if (SendCarrier(SHIP_CMD_FREE_CATAPULTS, reinterpret_cast<intptr_t>(&count)) && count > 0 && m_Launchable < size) {
      // Adds the new places, capped at the flight's size: with 2 of 4 allowed and a count of 3,
      // the result is 4 and not 5.
      m_Launchable += count;
      if (m_Launchable > size) m_Launchable = size;
      // Must be set before SetAwake, which hands the ship's position to waking members only while
      // this flag is on.
      m_CarrierLaunchArmed = 1;
      SetAwake(1);
    }
    m_CarrierLaunchArmed = 1;
  }
  if (!m_LaunchBegun) {
    BeginTakeoff(0);
    return;
  }
  // The timer runs only while another member is allowed to go, so waiting for a catapult does not
  // count towards the gap of 10.
  if (m_LaunchIndex + 1 < m_Launchable) {
    m_LaunchTimer += dt;
    if (m_LaunchTimer > 10.0f && m_CarrierLaunchArmed) LaunchNext();
  }
}

void FlightFormationClass::TimedLaunchStep(float dt) {
  if (!m_LaunchBegun) {
    BeginTakeoff(1);
    return;
  }
  m_LaunchTimer += dt;
  // The second aircraft waits until the timer passes 10. Once it has gone, m_LaunchIndex is above
  // 0 and the rest follow at a gap of just over 1.
  if (m_LaunchTimer > 10.0f || (m_LaunchIndex > 0 && m_LaunchTimer > 1.0f)) LaunchNext();
}

// Called when a member reports itself airborne. It counts the member, decides whether the launch
// is over and returns whether live members come after it in index order.
int FlightFormationClass::MemberAirborne(int id) {
  ++m_AirborneCount;
  m_AllAirborne = 1;
  int at = FindMember(id), follows = 0, live = 0;
  for (int i = 0; i < MemberCount(); ++i) {
    BaseObjectClass* m = Member(i);
    if (!IsLive(m)) continue;
    ++live;
    if (at >= 0 && i > at) follows = 1;
  }
  // Both tests are needed, since members can leave the ground out of order. If the last of four
  // reports as the third one up, nobody follows it, but 3 is less than 4 and the launch goes on.
  if (follows || m_AirborneCount < live) m_AllAirborne = 0;
  MSNInterface* msn = g_ObjWorld.msn;
  // The radio message is played only for members 1 to 3, and only when the player flies in slot 0.
  if (msn && at >= 1 && at <= 3 && MemberID(0) != -1 && MemberID(0) == msn->msnGetPlayerObjectId())
    msn->msnPlayRadioMessage(id, -1, 66, nullptr);
  m_CarrierLaunchArmed = 1;
  return follows;
}

// Strings the present members in a line, each 200 behind the one before. The first gets no order,
// the excepted one is left out, and the result says whether anybody was linked.
int FlightFormationClass::TrailForLanding(int exceptId) {
  int previous = -1, chained = 0;
  for (int i = 0; i < MemberCount(); ++i) {
    BaseObjectClass* m = Member(i);
    if (!IsPresent(m) || m->GetID() == exceptId) continue;
    if (previous != -1) {
      if (ObjectOrdersClass* o = OrdersOf(m)) {
        VectorClass behind{0.0f, -200.0f, 0.0f};
        o->SetLinkedObject(previous);
        o->SetGoalPoint(&behind);
        o->GiveOrder(AI_ORDER_APPROACH, 0);
        chained = 1;
      }
    }
    previous = m->GetID();
  }
  return chained;
}

// Takes the value from the first present member; with nobody present the old one stays.
// ShareTargetGroup reads it to decide whether wingmen join their section lead's attack or get
// targets of their own.
void FlightFormationClass::SetLeadValue() {
  for (int i = 0; i < MemberCount(); ++i) {
    BaseObjectClass* m = Member(i);
    if (!IsPresent(m)) continue;
    ObjectInfoClass* info = interfaceOf<ObjectInfoClass>(m, OBJECT_KIND_INFO);
    m_LeadValue = info ? info->GetState(ACFT_STATE_HAS_RADIO) : 0;
    return;
  }
}

// ---- formation geometry --------------------------------------------------------------------------

void FlightFormationClass::ResendElement(int element) {
  // The caller must keep element within 0 to 3, because it indexes m_ElementSpacing. The first
  // member with an orders interface is the origin and receives no new slot.
  const int start = element * m_ElementSize, end = start + m_ElementSize;
  MSNInterface* msn = g_ObjWorld.msn;
  const int player = msn ? msn->msnGetPlayerObjectId() : -1;
  int firstIndex = -1, playerIn = 0;
  for (int i = start; i < end && i < MemberCount(); ++i) playerIn |= MemberID(i) == player && player != -1;
  VectorClass origin{};
  int seenPlayer = 0;
  for (int i = start; i < end && i < MemberCount(); ++i) {
    BaseObjectClass* m = Member(i);
    ObjectOrdersClass* o = OrdersOf(m);
    if (!o) continue;
    if (firstIndex == -1) {
      firstIndex = i;
      origin = FormationOffset(i);
      seenPlayer |= MemberID(i) == player;
      continue;
    }
    // Spacing scales the distance to the element's first aircraft: with that one at (-200, -200),
    // this one at (-260, -260) and a spacing of 2, it is sent (-120, -120).
    VectorClass offset = (FormationOffset(i) - origin) * m_ElementSpacing[element];
    o->SetGoalPoint(&offset);
    seenPlayer |= MemberID(i) == player;
    // With the player in the element, messages come only from the player's index onwards and not
    // from the first aircraft. Without the player, a single message from the first one stands for
    // all.
    if (playerIn && seenPlayer && msn) msn->msnPlayRadioMessage(MemberID(i), -1, 77, nullptr);
  }
  if (!playerIn && firstIndex != -1 && msn) msn->msnPlayRadioMessage(MemberID(firstIndex), -1, 77, nullptr);
}

int FlightFormationClass::SetElementFormation(int element, int setNumber) {
  if (element < 0 || element > 3) return 0;
  // Set numbers count from 1 and are stored from 0. The choice is shared by all elements, but only
  // the given one is re-sent here; the others take it up at their next resend.
  m_Choices[1] = static_cast<int16_t>(setNumber - 1);
  int found = 0;
  for (int i = element * m_ElementSize; i < (element + 1) * m_ElementSize && i < MemberCount(); ++i)
    found |= OrdersOf(Member(i)) != nullptr;
  if (found) ResendElement(element);
  return found;
}

// Sends new slots to the first aircraft of each element after the first one. The other members
// keep their slots, which are measured from their own lead.
void FlightFormationClass::ResendFlight() {
  MSNInterface* msn = g_ObjWorld.msn;
  const int player = msn ? msn->msnGetPlayerObjectId() : -1;
  int playerLead = 0;
  // Rounds up, so that a part-filled element counts: 6 members in elements of 4 give (6 + 3) / 4 =
  // 2.
  const int elements = (MemberCount() + m_ElementSize - 1) / m_ElementSize;
  for (int k = 1; k < elements; ++k) {
    const int i = k * m_ElementSize;
    BaseObjectClass* m = Member(i);
    ObjectOrdersClass* o = OrdersOf(m);
    if (!o) continue;
    VectorClass offset = FormationOffset(i) * m_FlightSpacing;
    o->SetGoalPoint(&offset);
    playerLead |= player != -1 && MemberID(i) == player;
  }
  if (playerLead && msn) msn->msnPlayRadioMessage(player, -1, 77, nullptr);
}

int FlightFormationClass::SetFlightFormation(int setNumber) {
  m_Choices[0] = static_cast<int16_t>(setNumber - 1);
  ResendFlight();
  return 1;
}

namespace {
// Spacing doubles up to 4 and halves down to 0.5; anything else is refused.
int scaleSpacing(float* current, float factor) {
  // The limits are tested before scaling, so they hold for doubling and halving from a power of
  // two. A factor of 3 would take 2 to 6, past the upper limit.
  if ((factor > 1.0f && *current < 4.0f) || (factor < 1.0f && *current > 0.5f)) {
    *current *= factor;
    return 1;
  }
  return 0;
}
}  // namespace

int FlightFormationClass::ScaleElementSpacing(int element, float factor) {
  if (element < 0 || element > 3) return 0;
  // At the limit the command still counts as handled and returns 1, but no slots are sent and no
  // message is played.
  if (!scaleSpacing(&m_ElementSpacing[element], factor)) return 1;
  ResendElement(element);
  return 1;
}

int FlightFormationClass::ScaleFlightSpacing(float factor) {
  if (!scaleSpacing(&m_FlightSpacing, factor)) return 1;
  ResendFlight();
  return 1;
}

// ---- targets ---------------------------------------------------------------------------------------

int FlightFormationClass::IsTargetFree(int requesterId, int targetId) {
  // A target is free when no other present member has it. The requester's own target is passed
  // over, so it may ask again for the one it already attacks.
  for (int i = 0; i < MemberCount(); ++i) {
    BaseObjectClass* m = Member(i);
    if (!IsPresent(m) || m->GetID() == requesterId) continue;
    if (TargetOf(m) == targetId) return 0;
  }
  return 1;
}

int FlightFormationClass::IsObjectiveTarget(int targetId) {
  if (targetId == -1 || IsObjectiveDone() || !g_ObjWorld.msn || !m_Record) return 0;
  return g_ObjWorld.msn->msnIsObjectiveTarget(targetId, m_Record->m_StatusIndex);
}

int FlightFormationClass::MayEngage(int requesterId, int targetId) {
  if (targetId == -1 || !m_Record) return 0;
  // Until the objective is done, only its own targets are allowed; after that any target is. In
  // both cases another member already on the target rules it out.
  if (IsObjectiveDone() || (g_ObjWorld.msn && g_ObjWorld.msn->msnIsObjectiveTarget(targetId, m_Record->m_StatusIndex)))
    return IsTargetFree(requesterId, targetId);
  return 0;
}

int FlightFormationClass::FindAreaTarget(int area, int requesterId, int radarsOnly) {
  MSNInterface* msn = g_ObjWorld.msn;
  if (!msn) return -1;
  const PositionClass from = formationPositionOf(objectOf(requesterId));
  // The second mask is tried only if the first gave no present and free target, and radarsOnly
  // stops the search after the first. A hit under 48 therefore wins even when one under 192 is
  // nearer.
  for (int mask : {48, 192}) {
    int best = -1;
    double bestD2 = 1e300;
    int count = msn->msnCountTargetsOfType(area, mask);
    for (int n = 0; n < count; ++n) {
      int id = msn->msnGetNthTargetObjectId(area, mask, n);
      BaseObjectClass* t = objectOf(id);
      if (!IsPresent(t) || !IsTargetFree(requesterId, id)) continue;
      PositionClass p = formationPositionOf(t);
      double dx = p.x - from.x, dy = p.y - from.y, dz = p.z - from.z, d2 = dx * dx + dy * dy + dz * dz;
      if (d2 < bestD2) best = id, bestD2 = d2;
    }
    if (best != -1 || radarsOnly) return best;
  }
  return -1;
}

// Searches from the particular to the general: the objective's ground group, the record's target
// area, the nearest opposing area, then the remaining areas by index. The first hit is returned,
// not the best overall, and -1 means nothing was found.
int FlightFormationClass::FindTarget(int requesterId) {
  MSNInterface* msn = g_ObjWorld.msn;
  BaseObjectClass* requester = objectOf(requesterId);
  if (!requester || !m_Record || !msn || m_Record->m_MissionType == MISSION_FAC) return -1;
  const int mission = m_Record->m_MissionType;
  if (isOneOf(mission, {MISSION_CAS, MISSION_ARMED_RECON, MISSION_BALLOON_BUSTING})) {
    MissionStatusClass* status = nullptr;
    msn->msnGetMissionStatus(&status);
    // The objective number counts from the first ground entry of the status table. The sum is
    // checked against the table's bounds before use.
    const int entry = status ? status->m_FirstGroundEntry + m_Record->m_Objective : -1;
    if (status && status->m_Entries && entry >= 0 && entry < status->m_EntryCount) {
      auto* group = interfaceOf<FormationGroupClass>(objectOf(status->m_Entries[entry].m_GroupId), OBJECT_KIND_FORMATION);
      for (int i = 0; group && i < group->GetMemberCount(); ++i) {
        int id = group->GetMemberID(i);
        if (IsPresent(objectOf(id)) && IsTargetFree(requesterId, id)) return id;
      }
    }
  }
  const PositionClass at = formationPositionOf(requester);
  auto areaD2 = [&](int area) {
    PositionClass p{};
    // An area without a position gets a huge distance, so it fails the range tests below without a
    // special case.
    if (!msn->msnGetTargetAreaPosition(area, &p)) return 1e300;
    double dx = p.x - at.x, dy = p.y - at.y;
    return dx * dx + dy * dy;
  };
  auto hostile = [&](int area) { return msn->msnCompareSides(msn->msnGetTargetAreaFlags(area), m_Record->m_Alignment) == 0; };
  int tried1 = -1, tried2 = -1;
  if (IsObjectiveDone() == 0 && m_Record->m_TargetArea != -1) {
    int area = m_Record->m_TargetArea;
    double d2 = areaD2(area);
    if (hostile(area) && d2 < 1e10) {
      tried1 = area;
      // These are squared distances: areas count up to 100000 away, and from 50000 on only the
      // first target mask is searched, except on MISSION_SEAD.
      int id = FindAreaTarget(area, requesterId, mission != MISSION_SEAD && d2 >= 2.5e9);
      if (id != -1) return id;
    }
  }
  Position2Class flat{at.x, at.y};
  int nearest = msn->msnFindNearestTargetArea(&flat, msn->msnGetOpposingSide(m_Record->m_Alignment));
  if (nearest != -1 && nearest != tried1) {
    tried2 = nearest;
    double d2 = areaD2(nearest);
    if (d2 < 1e10) {
      int id = FindAreaTarget(nearest, requesterId, mission != MISSION_SEAD && d2 >= 2.5e9);
      if (id != -1) return id;
    }
  }
  for (int area = 0; area < msn->msnGetTargetAreaCount(); ++area) {
    // Leaves out areas already dealt with above, so none is searched twice.
    if (area == tried1 || area == tried2 || !hostile(area)) continue;
    double d2 = areaD2(area);
    if (d2 >= 1e10) continue;
    // For the remaining areas the limit to the first mask begins at 25000 and applies to every
    // mission.
    int id = FindAreaTarget(area, requesterId, d2 >= 6.25e8);
    if (id != -1) return id;
  }
  return -1;
}

// Splits the target's group between the requester and the members under it. The result is 1 if the
// requester may take the target itself. For an ordinary wingman, or an id outside the flight,
// nothing is shared and only m_LeadValue decides.
int FlightFormationClass::ShareTargetGroup(int requesterId, int targetId) {
  m_SharedTarget = -1;
  const int d = FindMember(requesterId);
  int from, to;  // the sharing range, indices inclusive
  if (d == 0) {
    from = 1, to = MemberCount() - 1;
  } else if (d > 0 && (d % m_ElementSize == 0 || d % m_SectionSize == 0)) {
    // With elements of 4 and sections of 2, member 4 shares with 5 to 7, while member 2 leads only
    // a section and shares with 3.
    int unit = d % m_ElementSize == 0 ? m_ElementSize : m_SectionSize;
    from = d + 1, to = d + unit - 1;
    if (to > MemberCount() - 1) to = MemberCount() - 1;
  } else {
    return m_LeadValue == 0 ? 1 : 0;
  }
  if (targetId == -1) return 0;
  BaseObjectClass* target = objectOf(targetId);
  const int groupId = SendMember(target, AI_MSG_FLIGHT_ID, 0, 0);
  auto* group = interfaceOf<FormationGroupClass>(objectOf(groupId), OBJECT_KIND_FORMATION);
  if (!target || !group) return 0;
  // At most the list's size, taken by index: a bigger group is cut, never copied past the end.
  int enemies[FLIGHT_ENEMY_LIST], taken[FLIGHT_ENEMY_LIST] = {};
  int count = group->GetMemberCount();
  if (count > FLIGHT_ENEMY_LIST) count = FLIGHT_ENEMY_LIST;
  if (count < 0) count = 0;
  for (int i = 0; i < count; ++i) enemies[i] = group->GetMemberID(i);
  auto mark = [&](int id) {
    for (int i = 0; i < count; ++i)
      if (enemies[i] == id && id != -1) taken[i] = 1;
  };
  for (int i = 0; i < MemberCount(); ++i) {
    BaseObjectClass* m = Member(i);
    // Enemies already attacked by other members are marked, so they are not given out twice.
    // Members whose order is above 3 are left out, and so are their targets.
    if (!IsPresent(m) || m->GetID() == requesterId || ActionOf(m) > 3) continue;
    mark(TargetOf(m));
  }
  int claimed = 0;
  // The requester gets its target only if it is in the list and nobody else has it. Marking it at
  // once keeps it from being handed to a wingman below.
  for (int i = 0; i < count; ++i)
    if (enemies[i] == targetId && !taken[i]) taken[i] = claimed = 1;
  const int mission = m_Record ? m_Record->m_MissionType : -1;
  // On escort, or when the enemy group is the flight's own objective, the whole range takes part.
  // In other cases the leader sends at most one element.
  const int objective = (isOneOf(mission, {MISSION_SWEEP, MISSION_CAP, MISSION_INTERCEPT, MISSION_BALLOON_DEFENSE}) &&
                         m_Record && group->GetFlightIndex() == m_Record->m_Objective) ||
                        mission == MISSION_ESCORT;
  auto nextEnemy = [&]() {
    for (int i = 0; i < count; ++i)
      if (!taken[i] && enemies[i] != -1) return i;
    return -1;
  };
  int e = nextEnemy();
  if (e != -1) {
    int sectionLead = requesterId;
    if (!objective) {
      // Empties the range, so that the loop below does nothing unless an element is picked here.
      to = from - 1;
      if (d == 0 && !claimed && m_LiveCount > 2 * m_ElementSize) {
        // Looks from the rear for an element lead without a target. With twelve live aircraft in
        // elements of 4, member 8 is tried first; if it accepts, members 9 to 11 become the range.
        // A refusal ends the search.
        for (int i = MemberCount() - 1; i >= 1 && e != -1; --i) {
          if (i % m_ElementSize != 0) continue;
          BaseObjectClass* m = Member(i);
          if (!IsPresent(m) || ActionOf(m) > 3 || TargetOf(m) != -1) continue;
          if (!SendMember(m, AI_MSG_ATTACK_AIR, 0, reinterpret_cast<intptr_t>(&enemies[e]))) break;
          taken[e] = 1;
          sectionLead = m->GetID();
          from = i + 1;
          to = i + m_ElementSize - 1;
          if (to > MemberCount() - 1) to = MemberCount() - 1;
          e = nextEnemy();
          break;
        }
      }
    }
    for (int i = from; i <= to; ++i) {
      // Clearing sectionLead makes the next free member an attacker with an enemy of its own. At
      // the start of a section this gives one attacker per section; with m_LeadValue at 0 it
      // happens for every member.
      if (m_LeadValue == 0 || i % m_SectionSize == 0) sectionLead = -1;
      BaseObjectClass* m = Member(i);
      if (!IsPresent(m) || ActionOf(m) > 3) continue;
      if (sectionLead == -1) {
        sectionLead = m->GetID();
        if (TargetOf(m) == -1 && e != -1 && SendMember(m, AI_MSG_ATTACK_AIR, 0, reinterpret_cast<intptr_t>(&enemies[e]))) {
          taken[e] = 1;
          e = nextEnemy();
        }
      } else if (TargetOf(m) == -1) {
        // From the flight lead with sections of 2, member 1 joins the requester, member 2 gets the
        // next enemy and member 3 joins member 2. Joining goes on after the enemies have run out.
        SendMember(m, AI_MSG_JOIN_ATTACK, sectionLead, 0);
      }
    }
  }
  // The requester could not claim the target, but it belongs to the objective, so it is kept for
  // FLIGHT_CMD_SHARED_TARGET to hand out. Each new sharing request clears it first.
  if (!claimed && objective) m_SharedTarget = targetId;
  return claimed;
}

// ---- orders -----------------------------------------------------------------------------------------

int FlightFormationClass::HandleCommand(int code, int argument, intptr_t data) {
  // For commands that need a value, data is the address of a float, an int or a position,
  // depending on the code, and the caller must match that type. Those commands return 0 when it is
  // null.
  switch (code) {
    case FORMATION_CMD_START_TIME:
    case FORMATION_CMD_ADD_START_TIME: {
      if (!data) return 0;
      float t = *reinterpret_cast<const float*>(data);
      m_StartTime = code == FORMATION_CMD_START_TIME ? t : m_StartTime + t;
      return 1;
    }
    case FLIGHT_CMD_AIR_START: return AirStart();
    case FLIGHT_CMD_TRAIL: return TrailForLanding(argument);
    case FLIGHT_CMD_AIRBORNE: return MemberAirborne(argument);
    case FLIGHT_CMD_TAKEOFF:
      // Lifts a hold and clears the member whose turn it is, so the launch goes on from
      // m_LaunchIndex.
      m_LaunchPaused = 0;
      return SendMemberCommand(m_LaunchIndex, AI_MSG_TAKEOFF_CLEARED, argument, data);
    case FLIGHT_CMD_HOLD_LAUNCH:
      // Update skips all launch steps while this is set, so the launch timer stands still as well.
      m_LaunchPaused = 1;
      return BroadcastCommand(AI_MSG_TAKEOFF_HOLD, argument, data);
    case FLIGHT_CMD_ELEMENT_FORMATION:
    case FLIGHT_CMD_ELEMENT_FORMATION + 1:
    case FLIGHT_CMD_ELEMENT_FORMATION + 2:
    case FLIGHT_CMD_ELEMENT_FORMATION + 3:
      return data ? SetElementFormation(code - FLIGHT_CMD_ELEMENT_FORMATION, *reinterpret_cast<const int*>(data)) : 0;
    case FLIGHT_CMD_FLIGHT_FORMATION: return data ? SetFlightFormation(*reinterpret_cast<const int*>(data)) : 0;
    case FLIGHT_CMD_SHARE_TARGETS: return data ? ShareTargetGroup(argument, *reinterpret_cast<const int*>(data)) : 0;
    case FLIGHT_CMD_SHARED_TARGET: return m_SharedTarget;
    case FLIGHT_CMD_MAY_ENGAGE: return data ? MayEngage(argument, *reinterpret_cast<const int*>(data)) : 0;
    case FLIGHT_CMD_NOTHING: return 0;
    case FLIGHT_CMD_FIND_TARGET: return FindTarget(argument);
    case FLIGHT_CMD_MISSION_TYPE: return m_Record ? m_Record->m_MissionType : -1;
    case FLIGHT_CMD_OBJECTIVE: return m_Record ? m_Record->m_Objective : -1;
    case FLIGHT_CMD_FLIGHT_INDEX: return m_Record ? m_Record->m_StatusIndex : -1;
    case FLIGHT_CMD_OBJECTIVE_POINT: {
      if (!data) return 0;
      // Searches from the end, so the last waypoint flagged as objective wins when there are
      // several. Its position is the working copy's, with heights already corrected.
      for (int i = static_cast<int>(m_Waypoints.size()) - 1; i >= 0; --i)
        if (m_Waypoints[size_t(i)].m_Flags & WAYPOINT_OBJECTIVE) {
          *reinterpret_cast<PositionClass*>(data) = m_Waypoints[size_t(i)].m_Position;
          return 1;
        }
      return 0;
    }
    case FLIGHT_CMD_OBJECTIVE_DONE: return IsObjectiveDone();
    case FLIGHT_CMD_CARRIER:
      if (!m_Record || !(m_Record->m_Flags & FLIGHT_CARRIER_BASED)) return 0;
      // The answer is 1 for a carrier flight even after the ship is lost, but then nothing is
      // written, so the caller should preset its variable.
      if (data && Carrier()) *reinterpret_cast<int*>(data) = m_CarrierID;
      return 1;
    case FLIGHT_CMD_MEMBER_AHEAD: {
      if (argument == -1 || !data) return 0;
      for (int i = MemberCount() - 1; i >= 1; --i) {
        if (MemberID(i) != argument) continue;
        // Passes over absent members to find the nearest present one ahead. Member 0 is never
        // looked up, since nobody is in front of it.
        for (int k = i - 1; k >= 0; --k)
          if (IsPresent(Member(k))) {
            *reinterpret_cast<int*>(data) = MemberID(k);
            return 1;
          }
        return 0;
      }
      return 0;
    }
    case FLIGHT_CMD_OBJECTIVE_TARGET: return data ? IsObjectiveTarget(*reinterpret_cast<const int*>(data)) : 0;
    case FLIGHT_CMD_WIDEN_FLIGHT: return ScaleFlightSpacing(2.0f);
    case FLIGHT_CMD_CLOSE_FLIGHT: return ScaleFlightSpacing(0.5f);
    case FLIGHT_CMD_WIDEN_ELEMENT: return data ? ScaleElementSpacing(*reinterpret_cast<const int*>(data), 2.0f) : 0;
    case FLIGHT_CMD_CLOSE_ELEMENT: return data ? ScaleElementSpacing(*reinterpret_cast<const int*>(data), 0.5f) : 0;
    case FLIGHT_CMD_RULES_OF_ENGAGEMENT: return m_Record && (m_Record->m_Flags & FLIGHT_ROE) ? 1 : 0;
    // Codes not handled above are not refused but passed on to the members.
    default: return BroadcastCommand(code, argument, data);
  }
}
