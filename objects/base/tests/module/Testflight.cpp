// Testflight: a test object module standing in for the aircraft formation object. Each object
// reads a flight from a text file (members, slots, route, orders, a loiter point), creates its
// members as aircraft at its first step, links the wingmen to the leader with their slots,
// and then answers its members' route questions and messages, recording all it is told.
//
// Script lines (one each, "#" starts a comment, angles in degrees):
//   mission <type>
//   order <kind> [argument] [at <mission seconds>]
//   member <type> <x> <y> <z> <heading> <speed> [ground] [skill <n>]
//   slot <member> <lateral> <longitudinal> <vertical>
//   waypoint <kind> <x> <y> <z> [radius <m>] [speed <m/s>] [time <s>] [aboveground]
//   start <route index>
//   loiter <x> <y> <z>
//   landon <object id>        (the ship the flight lands on; without it the flight lands on an airfield)
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ObjectWorld.h"
#include "Shell.h"
#include "TestflightProbe.h"
#include "interfaces/aircraft.h"
#include "interfaces/ifm.h"
#include "interfaces/missiondata.h"
#include "interfaces/msn.h"

namespace {

// Plays the commander of an aircraft flight described by a text script. DoInitialize reads the
// script into member, slot, order and route lists; the first update with time in it creates the
// aircraft and links the wingmen to member 0. From then on questions arrive through FlightOrders
// and FlightGroup, which hold no data of their own and read the owning flight. Messages, waypoint
// changes and arrivals become text lines that a test fetches by flight id through the probe. A bad
// script line does not stop the flight; the first error is kept for ScriptError.
constexpr float kDeg = 0.017453292f;

// One member line of the script. Read converts the heading from degrees, so it is held in radians
// here.
struct MemberLine {
  std::string type;
  double x = 0, y = 0, z = 0;
  float heading = 0, speed = 0;
  int ground = 0, skill = 2;
};

// Without an "at" time the order is in force from mission time 0.
struct OrderLine {
  int kind = 0, argument = 0;
  float at = 0;
};

// Carries one member's skill to its aircraft, which is given a pointer to this object, so it has
// to stay at the same address.
struct SkillData final : ObjectCreatorDataClass {
  int skill = 2;
  float GetThinkPeriod() override { return 4.0f; }
  int GetDataValue() override { return skill; }
};

class TestflightObject;
// The living flights in order of construction, without ownership: constructor and destructor keep
// the list. Removing a flight moves the later ones down, so an index is less lasting than an id.
std::vector<TestflightObject*> g_Flights;

class FlightOrders final : public ObjectOrdersClass {
 public:
  explicit FlightOrders(TestflightObject* f) : m_Flight(f) {}
  int GetInterface(int kind, void** out) override;
  int OrdersReserved1() override;  // the mission type, as a flight answers it
  int GiveOrder(int, int) override { return 0; }
  int GetOrder() override;
  // Takes the same path as a three-argument order, so these messages land in the same record.
  int SendMessage(int code, int a, int b) override { return GiveOrder(code, a, static_cast<intptr_t>(b)); }
  int GetState() override { return 0; }
  void SetParameter(int) override {}
  int GetParameter() override;
  int GiveOrder(int code, int value, intptr_t data) override;
  int AssignTarget(int) override { return 0; }
  int ChangeThreat(int, int) override { return 0; }
  int GetTargetID() override { return -1; }
  int GetThreatID() override { return -1; }
  int OrdersReserved13() override { return -1; }
  int GetWaypointCount() override;
  void SetCurrentWaypoint(int index) override;
  int GetCurrentWaypoint() override;
  int IsAtWaypoint(int index, const PositionClass* position) override;
  int GetWaypointPosition(int index, PositionClass* out) override;
  int GetWaypoint(int index, void** out) override;
  float GetWaypointFloat(int) override { return 0.0f; }
  float GetWaypointValue(int) override { return 0.0f; }
  // Goes through the indexed version, so a current index outside the route is refused there.
  int GetCurrentWaypointPosition(PositionClass* out) override { return GetWaypointPosition(GetCurrentWaypoint(), out); }
  int GetCurrentWaypointRecord(void** out) override { return GetWaypoint(GetCurrentWaypoint(), out); }
  float GetRouteFloat() override { return 0.0f; }
  float GetCurrentWaypointValue() override { return 0.0f; }
  int GetLinkedObjectID() override { return -1; }
  void SetLinkedObject(int) override {}
  void SetGoalPoint(const VectorClass*) override {}
  void SetGoalValue(float) override {}
  float GetEngageRange() override { return 0.0f; }
  float GetSecondRange() override { return 0.0f; }
  int GetTargetScoreByID(int) override { return 0; }
  int GetThreatScoreByID(int) override { return 0; }

 private:
  TestflightObject* m_Flight;
};

// Presents the flight's member ids. An id of -1 marks an empty place that keeps its index, so the
// other members' indexes do not shift.
class FlightGroup final : public FormationGroupClass {
 public:
  explicit FlightGroup(TestflightObject* f) : m_Flight(f) {}
  int GetInterface(int kind, void** out) override;
  int GetLiveCount() override;
  int GetMemberCount() override;
  int CopyMemberIDs(int32_t* buffer) override;
  int GetMemberID(int index) override;
  int GetFirstMemberID(int any) override;
  int SetMemberID(int index, int objectId) override;
  int GetFlightIndex() override { return -1; }
  int FindMember(int objectId) override;
  int GetMemberRank(int objectId) override;
  void Activate(int) override {}
  int IsAwake() override { return 1; }

 private:
  TestflightObject* m_Flight;
};

class TestflightObject final : public BaseObjectClass {
 public:
  TestflightObject() { g_Flights.push_back(this); }
  // Leaves the list on destruction, so flightById and the probe never follow a pointer to a dead
  // flight.
  ~TestflightObject() override {
    for (auto it = g_Flights.begin(); it != g_Flights.end(); ++it)
      if (*it == this) {
        g_Flights.erase(it);
        break;
      }
  }

  int GetInterface(int kind, void** out) override {
    if (!out) return 0;
    if (kind == OBJECT_KIND_ORDERS) *out = static_cast<ObjectOrdersClass*>(&m_Orders);
    else if (kind == OBJECT_KIND_FORMATION) *out = static_cast<FormationGroupClass*>(&m_Group);
    else if (kind == OBJECT_KIND_BASE || kind == OBJECT_KIND_OBJECT) *out = this;
    else *out = nullptr;
    return *out != nullptr;
  }

  void DoInitialize(const void* record) override {
    m_Active = 1;
    const auto* r = static_cast<const TestflightRecord*>(record);
    // The length is bounded by the field's size, so a path that fills it without a terminator is
    // still read correctly.
    if (r) Read(std::string(r->script, strnlen(r->script, sizeof r->script)));
  }

  // A step of zero neither advances the clock nor creates the members, so a paused game leaves the
  // flight as it is.
  void Update(float dt) override {
    if (!(dt > 0.0f)) return;
    m_Clock += dt;
    if (!m_Created) CreateMembers();
  }

  // The summed step time is used only when there is no mission interface to ask.
  float MissionTime() const { return g_ObjWorld.msn ? g_ObjWorld.msn->msnGetMissionTime() : m_Clock; }

  // Picks the last due line in script order, not the one with the latest time, so order lines must
  // be listed by rising time. With orders at 0 and 60, the first holds at 30 and the second from
  // 60 on. Null means that none is due yet.
  const OrderLine* CurrentOrder() const {
    const OrderLine* best = nullptr;
    for (const OrderLine& o : m_OrderLines)
      if (o.at <= MissionTime()) best = &o;
    return best;
  }

  // A line is cut at 159 characters. In the format attribute the implicit object counts as
  // argument 1, so the format string is number 2.
  void Record(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    m_Records.emplace_back(line);
  }

  // GetWaypoint hands out pointers into this vector. It grows only while the script is read,
  // before there are members to ask.
  std::vector<MissionWaypointClass> m_Route;
  // In the order of the member lines, with -1 for an aircraft that could not be created, so script
  // index and list index agree.
  std::vector<int> m_Members;
  std::vector<std::string> m_Records;
  std::string m_Error;
  int m_Index = 0;
  int m_Mission = 0;
  std::map<int, int> m_Answers;  // "answer <message> <value>": what the flight answers a message
  int m_HasLoiter = 0;
  PositionClass m_Loiter{0, 0, 0};
  int m_LandOn = -1;  // the landing ship's id; -1 an airfield

  // The nearest member before the given one that is still there: the aircraft it lands behind.
  int MemberAhead(int id) const {
    // The search stops before index 0, so the leader gets -1: nobody is ahead of it. With members
    // 10, 11 and 12 and 11 gone, asking for 12 gives 10. The decrement inside the test keeps the
    // unsigned indexes from wrapping below zero within the loop body.
    for (size_t i = m_Members.size(); i-- > 1;) {
      if (m_Members[i] != id) continue;
      for (size_t k = i; k-- > 0;)
        if (m_Members[k] != -1 && g_ObjWorld.obj && g_ObjWorld.obj->objGetObject(m_Members[k])) return m_Members[k];
      return -1;
    }
    return -1;
  }

 private:
  void Read(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
      m_Error = "cannot read " + path;
      return;
    }
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      // The comment is cut off before parsing, so the line quoted in an error lacks it too.
      if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
      std::istringstream s(line);
      std::string word;
      // Blank and comment-only lines are skipped after n was raised, so error messages still show
      // the true line number.
      if (!(s >> word)) continue;
      bool ok = true;
      if (word == "mission") {
        ok = bool(s >> m_Mission);
      } else if (word == "order") {
        OrderLine o;
        ok = bool(s >> o.kind);
        std::string w;
        // A word other than "at" is taken as the argument: "order 5 12 at 90" gives kind 5,
        // argument 12, from second 90.
        while (ok && s >> w) {
          if (w == "at") ok = bool(s >> o.at);
          else o.argument = std::atoi(w.c_str());
        }
        m_OrderLines.push_back(o);
      } else if (word == "member") {
        MemberLine m;
        ok = bool(s >> m.type >> m.x >> m.y >> m.z >> m.heading >> m.speed);
        std::string w;
        // Options may come in any order; an unknown word marks the line as bad.
        while (ok && s >> w) {
          if (w == "ground") m.ground = 1;
          else if (w == "skill") ok = bool(s >> m.skill);
          else ok = false;
        }
        m.heading *= kDeg;
        m_MemberLines.push_back(m);
      } else if (word == "slot") {
        size_t i = 0;
        VectorClass v{0, 0, 0};
        ok = bool(s >> i >> v.x >> v.y >> v.z);
        if (ok) {
          // Slot lines may come in any order. The index is the member's, and gaps are filled with
          // zero offsets: a first line for slot 3 also makes slots 0 to 2.
          if (m_Slots.size() <= i) m_Slots.resize(i + 1, VectorClass{0, 0, 0});
          m_Slots[i] = v;
        }
      } else if (word == "waypoint") {
        MissionWaypointClass w{};
        w.m_Goto = -1;
        ok = bool(s >> w.m_Type >> w.m_Position.x >> w.m_Position.y >> w.m_Position.z);
        // The default arrival radius, set before the options are read so that "radius" can replace
        // it.
        w.m_Size = 500.0f;
        std::string key;
        while (ok && s >> key) {
          if (key == "radius") ok = bool(s >> w.m_Size);
          else if (key == "speed") ok = bool(s >> w.m_Speed);
          else if (key == "time") {
            ok = bool(s >> w.m_ArrivalTime);
            // The flag marks that a time was given, which tells a waypoint without one from a
            // waypoint due at 0.
            w.m_Flags |= WAYPOINT_TIMED;
          } else if (key == "aboveground") {
            w.m_Flags |= 0x4;
          } else {
            ok = false;
          }
        }
        m_Route.push_back(w);
      } else if (word == "answer") {
        int code = 0, value = 0;
        ok = bool(s >> code >> value);
        if (ok) m_Answers[code] = value;
      } else if (word == "start") {
        // Not compared with the route, since the waypoint lines may still follow; the route
        // getters check the index when they are used.
        ok = bool(s >> m_Index);
      } else if (word == "landon") {
        ok = bool(s >> m_LandOn);
      } else if (word == "loiter") {
        ok = bool(s >> m_Loiter.x >> m_Loiter.y >> m_Loiter.z);
        m_HasLoiter = ok;
      } else {
        ok = false;
      }
      // Only the first error is kept, and reading goes on, so one bad line does not lose the lines
      // after it.
      if (!ok && m_Error.empty()) m_Error = path + ":" + std::to_string(n) + ": cannot read \"" + line + "\"";
    }
  }

  void CreateMembers() {
    // Set before anything can fail, so creation is tried once and not repeated at each step.
    m_Created = 1;
    OBJInterface* obj = g_ObjWorld.obj;
    if (!obj) return;
    const int cls = obj->objGetClassID("Jetbody"), group = obj->objGetGroupID("AircraftGroup");
    // Sized in full before the loop because each record takes the address of an element; growing
    // the vector later would move the elements and leave those addresses dangling.
    m_Skills.resize(m_MemberLines.size());
    for (size_t i = 0; i < m_MemberLines.size(); ++i) {
      const MemberLine& m = m_MemberLines[i];
      AircraftCreationRecord r{};
      std::snprintf(r.typeName, sizeof r.typeName, "%s", m.type.c_str());
      r.typeIndex = -1;
      r.position[0] = m.x;
      r.position[1] = m.y;
      r.position[2] = m.z;
      r.heading = m.heading;
      r.forwardSpeed = m.speed;
      r.flags = obj->objGetNamedValue("AIR");
      r.groundStart = int16_t(m.ground);
      r.fuelPercent = 100;
      r.ammoPercent = 100;
      // The id of this flight, which ties the new aircraft to it.
      r.controllerValue = GetID();
      m_Skills[i].skill = m.skill;
      r.creatorData = &m_Skills[i];
      // An unknown class yields -1 without asking the manager, and the place in the list is kept
      // all the same.
      const int id = cls >= 0 ? obj->objCreateObject(cls, group, &r) : -1;
      m_Members.push_back(id);
      Record("member %d id %d", int(i), id);
    }
    // The wingmen take their slots on the leader.
    for (size_t i = 1; i < m_Members.size(); ++i) {
      // Runs after all members are created and starts at 1, so member 0 as leader gets neither
      // slot nor link, even if the script has a slot 0.
      void* p = nullptr;
      if (m_Members[i] == -1 || !obj->objGetObjectInterface(m_Members[i], OBJECT_KIND_ORDERS, &p) || !p) continue;
      auto* orders = static_cast<ObjectOrdersClass*>(p);
      // A wingman without a slot line gets a zero offset.
      const VectorClass slot = i < m_Slots.size() ? m_Slots[i] : VectorClass{0, 0, 0};
      // The offset is given before the link, so that no wingman is linked to the leader without
      // its place.
      orders->SetGoalPoint(&slot);
      orders->SetLinkedObject(m_Members[0]);
    }
  }

  // This part and the next store the flight's address, so a flight must not be copied or moved.
  FlightOrders m_Orders{this};
  FlightGroup m_Group{this};
  std::vector<MemberLine> m_MemberLines;
  std::vector<OrderLine> m_OrderLines;
  std::vector<VectorClass> m_Slots;
  std::vector<SkillData> m_Skills;
  int m_Created = 0;
  float m_Clock = 0.0f;
};

// ---- the orders interface ----------------------------------------------------------------------------

int FlightOrders::GetInterface(int kind, void** out) { return m_Flight->GetInterface(kind, out); }

// Worked out at each call, so a later order line takes effect by itself once its time comes.
int FlightOrders::GetOrder() {
  const OrderLine* o = m_Flight->CurrentOrder();
  return o ? o->kind : 0;
}

int FlightOrders::GetParameter() {
  const OrderLine* o = m_Flight->CurrentOrder();
  return o ? o->argument : 0;
}

int FlightOrders::OrdersReserved1() { return m_Flight->m_Mission; }

// For codes 69, 71 and 75, data is the address of the caller's result, passed as an integer. An
// answer of 1 means there is a result, and 0 that there is none. All codes reach the record at the
// end.
int FlightOrders::GiveOrder(int code, int value, intptr_t data) {
  int answer = 0;
  switch (code) {
    case 59: answer = -1; break;
    case 69:
      if (m_Flight->m_HasLoiter && data) {
        // Copies a whole PositionClass, so the caller's buffer must be of that type and not a
        // plain vector.
        std::memcpy(reinterpret_cast<void*>(data), &m_Flight->m_Loiter, sizeof(PositionClass));
        answer = 1;
      }
      break;
    // Only a flight landing on a ship answers, with the ship's id.
    case 71:
      if (m_Flight->m_LandOn != -1) {
        // The id is stored only if there is a place for it; the answer is 1 either way.
        if (data) *reinterpret_cast<int*>(data) = m_Flight->m_LandOn;
        answer = 1;
      }
      break;
    case 75:
      // Here value is the asking member's id. It must not be -1, because MemberAhead would match
      // that with an empty place in the list.
      if (data && value != -1) {
        const int ahead = m_Flight->MemberAhead(value);
        if (ahead != -1) {
          *reinterpret_cast<int*>(data) = ahead;
          answer = 1;
        }
      }
      break;
    default:
      // Script answers are consulted only here, so an "answer" line for 59, 69, 71 or 75 has no
      // effect.
      if (auto it = m_Flight->m_Answers.find(code); it != m_Flight->m_Answers.end()) answer = it->second;
      break;
  }
  // Written after the switch so that the line can include the answer, as in "message 71 0 answer
  // 1".
  m_Flight->Record("message %d %d answer %d", code, value, answer);
  return answer;
}

int FlightOrders::GetWaypointCount() { return static_cast<int>(m_Flight->m_Route.size()); }

// An index outside the route is recorded and leaves the current one as it was. Setting the same
// index again adds no line, so the record shows changes only; a change at 12.5 seconds reads 12500
// ms.
void FlightOrders::SetCurrentWaypoint(int index) {
  if (index < 0 || index >= GetWaypointCount()) {
    m_Flight->Record("index %d refused", index);
    return;
  }
  if (index != m_Flight->m_Index) m_Flight->Record("index %d at %d ms", index, int(m_Flight->MissionTime() * 1000));
  m_Flight->m_Index = index;
}

int FlightOrders::GetCurrentWaypoint() { return m_Flight->m_Index; }

int FlightOrders::IsAtWaypoint(int index, const PositionClass* p) {
  if (index < 0 || index >= GetWaypointCount() || !p) return 0;
  const MissionWaypointClass& w = m_Flight->m_Route[index];
  // Only the horizontal distance counts, and the edge belongs to the circle: with radius 500, an
  // offset of 300 by 400 has arrived at any altitude. Each call that answers yes adds a line, so
  // repeated questions repeat it.
  const double d = std::hypot(p->x - w.m_Position.x, p->y - w.m_Position.y);
  if (d > w.m_Size) return 0;
  m_Flight->Record("reached %d at %d ms distance %d", index, int(m_Flight->MissionTime() * 1000), int(d));
  return 1;
}

int FlightOrders::GetWaypointPosition(int index, PositionClass* out) {
  if (index < 0 || index >= GetWaypointCount() || !out) return 0;
  *out = m_Flight->m_Route[index].m_Position;
  return 1;
}

// Returns the waypoint's type, or -1 with a null record for a bad index; out may be null if only
// the type is wanted. The record is the flight's own, so writing to it changes the route.
int FlightOrders::GetWaypoint(int index, void** out) {
  if (out) *out = nullptr;
  if (index < 0 || index >= GetWaypointCount()) return -1;
  if (out) *out = &m_Flight->m_Route[index];
  return m_Flight->m_Route[index].m_Type;
}

// ---- the member list -----------------------------------------------------------------------------------

int FlightGroup::GetInterface(int kind, void** out) { return m_Flight->GetInterface(kind, out); }
int FlightGroup::GetMemberCount() { return static_cast<int>(m_Flight->m_Members.size()); }
// Returns bytes, not a count: four members give 16. The buffer needs room for GetMemberCount ids,
// and empty places are copied as -1.
int FlightGroup::CopyMemberIDs(int32_t* buffer) {
  if (!buffer) return 0;
  for (size_t i = 0; i < m_Flight->m_Members.size(); ++i) buffer[i] = m_Flight->m_Members[i];
  return static_cast<int>(m_Flight->m_Members.size() * sizeof(int32_t));
}
int FlightGroup::GetMemberID(int index) {
  return index >= 0 && index < GetMemberCount() ? m_Flight->m_Members[index] : -1;
}
// Counts filled places without asking the manager, so a destroyed aircraft still counts until
// SetMemberID replaces its id.
int FlightGroup::GetLiveCount() {
  int n = 0;
  for (int id : m_Flight->m_Members) n += id != -1;
  return n;
}
// Answers only when asked with -1; any other argument gives -1.
int FlightGroup::GetFirstMemberID(int any) {
  if (any != -1) return -1;
  for (int id : m_Flight->m_Members)
    if (id != -1) return id;
  return -1;
}
// Returns the id that was there before. A result of -1 can mean a bad index or a place that was
// empty.
int FlightGroup::SetMemberID(int index, int objectId) {
  if (index < 0 || index >= GetMemberCount()) return -1;
  const int old = m_Flight->m_Members[index];
  m_Flight->m_Members[index] = objectId;
  return old;
}
// Excludes -1 so that a search for "no object" does not find an empty place.
int FlightGroup::FindMember(int objectId) {
  for (size_t i = 0; i < m_Flight->m_Members.size(); ++i)
    if (objectId != -1 && m_Flight->m_Members[i] == objectId) return static_cast<int>(i);
  return -1;
}
// Skips empty places, unlike FindMember: among 10, -1 and 12, member 12 has index 2 but rank 1.
int FlightGroup::GetMemberRank(int objectId) {
  int n = 0;
  for (int id : m_Flight->m_Members) {
    if (id == -1) continue;
    if (id == objectId) return n;
    ++n;
  }
  return -1;
}

// ---- the module ---------------------------------------------------------------------------------------

TestflightObject* flightById(int id) {
  for (TestflightObject* f : g_Flights)
    if (f->GetID() == id) return f;
  return nullptr;
}

class TestflightProbe final : public TestflightProbeInterface {
 public:
  // Turns a position among the living flights into the id the other methods take; -1 past the end
  // lets a test loop until it sees that.
  int FlightId(int index) override {
    return index >= 0 && index < int(g_Flights.size()) ? g_Flights[index]->GetID() : -1;
  }
  int MemberCount(int id) override {
    TestflightObject* f = flightById(id);
    return f ? int(f->m_Members.size()) : 0;
  }
  int MemberId(int id, int index) override {
    TestflightObject* f = flightById(id);
    return f && index >= 0 && index < int(f->m_Members.size()) ? f->m_Members[index] : -1;
  }
  int RecordCount(int id) override {
    TestflightObject* f = flightById(id);
    return f ? int(f->m_Records.size()) : 0;
  }
  // The text belongs to the flight, and a new record can move it, so a test should copy or compare
  // it before the next step.
  const char* Record(int id, int index) override {
    TestflightObject* f = flightById(id);
    return f && index >= 0 && index < int(f->m_Records.size()) ? f->m_Records[index].c_str() : "";
  }
  // Empty after a script that read well; an unknown id gets its own text so that it does not pass
  // for success.
  const char* ScriptError(int id) override {
    TestflightObject* f = flightById(id);
    return f ? f->m_Error.c_str() : "no such flight";
  }
} g_Probe;

class TestflightFactory final : public ObjectDLLClass {
 public:
  void Initialize() override {}
  void Terminate() override {}
  void BeginSession() override { objWorldBeginSession(); }
  void EndSession() override { objWorldEndSession(); }
  void** GetTypeList(void** out) override { return out; }
  // Without a record there is no script to name, so nothing is made.
  BaseObjectClass* CreateObject(const void* record) override { return record ? new TestflightObject : nullptr; }
  int DeleteObject(BaseObjectClass** object) override {
    const int result = (object && *object) ? (*object)->Release() : 0;
    if (object) *object = nullptr;
    return result;
  }
  void BeginFrame() override { objWorldBeginFrame(); }
  void EndFrame() override {}
  void Reserved9() override {}
} g_Factory;

}  // namespace

// The shell is set up before the probe is registered. The name "TFL" must match the one
// ExitObjectDLL unregisters, and the shell tag the one it passes to shellExit.
extern "C" __attribute__((visibility("default"))) int InitObjectDLL(IFMInterface* ifm, ObjectDLLClass** factory) {
  shellInit("TSFL", ifm);
  if (factory) *factory = &g_Factory;
  ifm->ifmRegisterInterface("TFL", static_cast<TestflightProbeInterface*>(&g_Probe), nullptr);
  return 3;
}

extern "C" __attribute__((visibility("default"))) int ExitObjectDLL() {
  // Done before shellExit, so the probe can no longer be looked up once the module shuts down.
  if (g_Shell.ifm) g_Shell.ifm->ifmUnregisterInterface("TFL");
  return shellExit("TSFL");
}
