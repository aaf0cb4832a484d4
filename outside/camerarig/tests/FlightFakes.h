// Stand-ins of the flight services the outside modules fetch, on the generated null fakes;
// tests override the few operations they watch.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "MatrixClass.h"
#include "NullFakes.h"
#include "PositionClass.h"
#include "TextStyleClass.h"
#include "VectorClass.h"

// An object with motion and, when asked, a seat (player view).
class FakeBody : public BaseObjectClass, public ObjectMotionClass, public PlayerViewClass {
 public:
  PositionClass position{0.0, 0.0, 100.0};
  VectorClass velocity{0.0f, 0.0f, 0.0f};
  MatrixClass orientation = MatrixClass::Identity();
  // Gates the player view in GetInterface and nothing else; the view methods below answer whatever
  // it holds.
  bool hasSeat = false;
  // Handed out as it stands by GetViewPosition, so it does not follow position or orientation. A
  // test that moves the body has to move the seat too if the two should stay together.
  PositionClass seat{0.0, 1.0, 101.0};
  int blocksOutside = 0;
  // GetHeadLimits returns these four for whatever direction it is asked about.
  float maxYaw = 1.0f, minYaw = -1.0f, maxPitch = 0.5f, minPitch = -0.5f;
  bool hasMovementLimits = false;
  VectorClass lowestHead{0.0f, 0.0f, 0.0f}, highestHead{0.0f, 0.0f, 0.0f};  // x and z: seat right and up
  int cockpitUpdates = 0;

  // Null is stored before the kinds are tried, so an unknown kind, or a player view without a
  // seat, ends as null and 0.
  int GetInterface(int kind, void** out) override {
    if (!out) return 0;
    *out = nullptr;
    // The base classes sit at different addresses inside the body. The cast has to pick the right
    // one before the pointer becomes void*, because the caller casts it straight back to the
    // interface it asked for.
    if (kind == OBJECT_KIND_MOTION) *out = static_cast<ObjectMotionClass*>(this);
    if (kind == OBJECT_KIND_PLAYER_VIEW && hasSeat) *out = static_cast<PlayerViewClass*>(this);
    if (kind == OBJECT_KIND_OBJECT) *out = static_cast<BaseObjectClass*>(this);
    return *out != nullptr;
  }
  void GetPosition(PositionClass* out) override { *out = position; }
  void GetVelocity(VectorClass* out) override { *out = velocity; }
  void GetOrientation(MatrixClass* out) override { *out = orientation; }
  void GetForward(VectorClass* out) override { *out = orientation.Forward(); }
  // Angles read as zero even when orientation is turned, and SetAngles drops its value. A test
  // that needs a turned body sets orientation.
  void GetAngles(VectorClass* out) override { *out = {0.0f, 0.0f, 0.0f}; }
  void SetPosition(const PositionClass* p) override { position = *p; }
  void SetVelocity(const VectorClass* v) override { velocity = *v; }
  void SetOrientation(const MatrixClass* m) override { orientation = *m; }
  void SetAngles(const VectorClass*) override {}

  // The view looks the way the body points; no separate head turn is modelled.
  void GetViewOrientation(MatrixClass* out) override { *out = orientation; }
  void GetViewPosition(PositionClass* out) override { *out = seat; }
  void DrawCockpit(int, int) override {}
  void UpdateCockpitView() override { ++cockpitUpdates; }
  // Returning 0 leaves the three distances as the caller had them.
  int GetClipDistances(float*, float*, float*) override { return 0; }
  int GetHeadLimits(const VectorClass*, float* a, float* b, float* c, float* d) override {
    *a = maxYaw, *b = minYaw, *c = maxPitch, *d = minPitch;
    return 1;
  }
  // Writes x and z and leaves y as the caller set it, matching the fields above. When the limits
  // are off or a pointer is null, nothing is written and the answer is 0.
  int GetMovementLimits(VectorClass* low, VectorClass* high) override {
    if (!hasMovementLimits || !low || !high) return 0;
    low->x = lowestHead.x, low->z = lowestHead.z;
    high->x = highestHead.x, high->z = highestHead.z;
    return 1;
  }
  int IsOpenCockpit() override { return 0; }
  int IsExternalViewBlocked() override { return blocksOutside; }
};

class FakeObj final : public NullOBJ {
 public:
  // The bodies belong to the test: nothing here deletes them, so they must outlive their entry. An
  // entry must not be null, since the interface lookup calls through it.
  std::map<int, FakeBody*> bodies;
  // Returned without a look into bodies; -1 finds no body unless a test files one under that id.
  int playerId = -1;
  BaseObjectClass* objGetObject(int id) override {
    auto it = bodies.find(id);
    return it == bodies.end() ? nullptr : it->second;
  }
  // The call is virtual, so a FakeLeader filed here also hands out its orders interface.
  int objGetObjectInterface(int id, int kind, void** out) override {
    auto it = bodies.find(id);
    // The comma expression clears the caller's pointer and yields 0, the same result a body gives
    // for a kind it lacks.
    if (it == bodies.end()) return out ? (*out = nullptr, 0) : 0;
    return it->second->GetInterface(kind, out);
  }
  int objGetPlayerObjectID() override { return playerId; }
};

class FakeCtl final : public NullCTL {
 public:
  // A control's id is its index here, so inserting or removing a name in the middle shifts the ids
  // of those after it.
  std::vector<std::string> names;
  std::map<int, std::pair<ControlCallback, int>> callbacks;
  std::map<int, float> axes;
  std::map<int, KeyCallback> keys;
  // With a duplicate name the first index wins; an unknown name gives -1.
  int ctlGetControlId(const char* name) override {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int>(i);
    return -1;
  }
  // A null callback removes the entry. An id outside names is noted in invalidIds and changes
  // nothing else: with three names 0 to 2 are accepted, while 3, or the -1 of a failed name
  // lookup, is noted.
  void ctlSetCallbackById(int id, ControlCallback cb, int user) override {
    if (id < 0 || id >= static_cast<int>(names.size())) {
      invalidIds.push_back(id);
      return;
    }
    if (cb)
      callbacks[id] = {cb, user};
    else
      callbacks.erase(id);
  }
  int ctlGetControlCount() override { return static_cast<int>(names.size()); }
  // The pointer refers into names and holds until that list is changed.
  const char* ctlGetControlName(int id) override {
    return id >= 0 && id < static_cast<int>(names.size()) ? names[size_t(id)].c_str() : nullptr;
  }
  std::vector<int> invalidIds;  // ids asked for that the map does not have
  // Tests for the entry first, because operator[] alone would add one for each axis read.
  float ctlGetAxisValue(int id) override { return axes.count(id) ? axes[id] : 0.0f; }
  // One callback per key code: a second one replaces the first, and removal goes by the code
  // without comparing the callback.
  void ctlAddKeyCallback(int code, KeyCallback cb) override { keys[code] = cb; }
  void ctlRemoveKeyCallback(int code, KeyCallback) override { keys.erase(code); }
  // Presses a control as the control map would.
  void Press(const char* name) {
    // An unknown name gives -1, which ctlSetCallbackById refuses to store, so pressing it does
    // nothing.
    int id = ctlGetControlId(name);
    auto it = callbacks.find(id);
    // The callback receives the id, the value 1 and the user number it was registered with.
    if (it != callbacks.end()) it->second.first(id, 1, it->second.second);
  }
};

class FakeWld final : public NullWLD {
 public:
  float ground = 0.0f;
  // The ground is flat: the same height at every point.
  float wldGetGroundHeight(double, double) override { return ground; }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// An object with orders: takes them down and names its target.
class FakeLeader : public FakeBody, public ObjectOrdersClass {
 public:
  // One entry per three-argument GiveOrder, as order, target id and value, in the order given.
  std::vector<std::vector<int>> orders;
  int targetId = -1;
  // Answers for the orders interface itself and leaves the rest, a null out included, to the body.
  int GetInterface(int kind, void** out) override {
    if (out && kind == OBJECT_KIND_ORDERS) return (*out = static_cast<ObjectOrdersClass*>(this), 1);
    return FakeBody::GetInterface(kind, out);
  }
  // The value is narrowed to int for the record, so a test should not compare pointers passed
  // through it. The order does not change targetId.
  int GiveOrder(int order, int targetId, intptr_t value) override {
    orders.push_back({order, targetId, static_cast<int>(value)});
    return 1;
  }
  int OrdersReserved1() override { return 0; }
  // This overload records nothing; an order given through it does not show up in orders.
  int GiveOrder(int type, int value) override { return 0; }
  int GetOrder() override { return 0; }
  int SendMessage(int code, int a, int b) override { return 0; }
  int GetState() override { return 0; }
  void SetParameter(int value) override {}
  int GetParameter() override { return 0; }
  int AssignTarget(int id) override { return 0; }
  int ChangeThreat(int id, int force) override { return 0; }
  // Whatever the test put there, -1 at the start.
  int GetTargetID() override { return targetId; }
  int GetThreatID() override { return 0; }
  int OrdersReserved13() override { return 0; }
  int GetWaypointCount() override { return 0; }
  void SetCurrentWaypoint(int index) override {}
  int GetCurrentWaypoint() override { return 0; }
  int IsAtWaypoint(int index, const PositionClass* position) override { return 0; }
  int GetWaypointPosition(int index, PositionClass* out) override { return 0; }
  int GetWaypoint(int index, void** out) override { return 0; }
  float GetWaypointFloat(int index) override { return 0; }
  float GetWaypointValue(int index) override { return 0; }
  int GetCurrentWaypointPosition(PositionClass* out) override { return 0; }
  int GetCurrentWaypointRecord(void** out) override { return 0; }
  float GetRouteFloat() override { return 0; }
  float GetCurrentWaypointValue() override { return 0; }
  int GetLinkedObjectID() override { return 0; }
  void SetLinkedObject(int id) override {}
  void SetGoalPoint(const VectorClass* point) override {}
  void SetGoalValue(float value) override {}
  float GetEngageRange() override { return 0; }
  float GetSecondRange() override { return 0; }
  int GetTargetScoreByID(int id) override { return 0; }
  int GetThreatScoreByID(int id) override { return 0; }
};
#pragma GCC diagnostic pop


// Takes down the text a module draws.
class FakeGfx final : public NullGFX {
 public:
  std::vector<std::string> texts;
  // open is back at 0 when each begin had its end; batches counts the ends.
  int open = 0, batches = 0;
  ColorRGBA colour{};
  void gfxBeginText() override { ++open; }
  void gfxEndText() override {
    --open;
    ++batches;
  }
  // Keeps the last colour alone, so a test cannot tell from it which text had which colour.
  void gfxSetTextColor(const ColorRGBA* c) override { colour = *c; }
  // Copies the text, since the caller's buffer may be reused, and drops its place and the two
  // integers.
  void gfxDrawText(const char* text, float, float, int, int) override { texts.emplace_back(text); }
  std::vector<int> fontSizes;  // of each font made; its id is its place here
  int font = -1;               // the one set last
  // The first font gets id 0, the next 1, so fontSizes[font] is the size of the font in use once
  // one is set.
  int gfxCreateFont(const TextStyleClass* style) override {
    fontSizes.push_back(style->m_Size);
    return int(fontSizes.size()) - 1;
  }
  void gfxSetFont(int f) override { font = f; }
  std::vector<ColorRGBA> fills;  // each whole-screen fill's colour
  // The corners are compared exactly: a fill from (0, 0) to (1, 1) is recorded, one from (0, 0) to
  // (0.5, 1) is ignored.
  void gfxFillRect(const float* a, const float* b, const ColorRGBA* c) override {
    if (a && b && c && a[0] == 0.0f && a[1] == 0.0f && b[0] == 1.0f && b[1] == 1.0f) fills.push_back(*c);
  }
};
