// OBJ: the object manager. Loads the object modules, owns every object and hands out ids.
#pragma once
#include <cstddef>
#include <cstdint>
#include "forward.h"

class IFMInterface;
class ModelClass;
class ObjectDLLClass;
class ObjectCreatorDataClass;
struct ObjectEnumerationRecord;

// Answering 1 ends the walk.
using ObjectEnumerationCallback = int (*)(BaseObjectClass* object, ObjectEnumerationRecord* record);

// What objEnumerateObjects looks for. The caller zero-fills it and may follow it with its own
// context; the manager never copies it.
struct ObjectEnumerationRecord {
  // 0 call back for every match; 1 step from the start id in the direction to the next match;
  // 2 nearest match within the radius, no callback.
  int32_t mode;
  int32_t groupId;   // -1: every object
  int32_t flagMask;  // every bit must be set; 0: no mask
  int32_t unused12;
  double radius;     // metres, mode 2; 0 or less: no limit
  double centre[3];  // world metres, mode 2
  uint8_t unused48[24];
  ObjectEnumerationCallback callback;
};
static_assert(sizeof(ObjectEnumerationRecord) == 80);
static_assert(offsetof(ObjectEnumerationRecord, radius) == 16);
static_assert(offsetof(ObjectEnumerationRecord, centre) == 24);
static_assert(offsetof(ObjectEnumerationRecord, callback) == 72);

class OBJInterface {
 public:
  virtual void objLoadObjectList(const char* path) = 0;
  virtual void objUnload() = 0;
  virtual void objSetDirectory(const char* path) = 0;
  // Owned by the manager; empty (never null) when the list names no data directory.
  virtual const char* objGetDataDirectory() = 0;
  virtual void objBeginFlight() = 0;
  // Deletes every object first, then ends the sessions; the player id becomes -1.
  virtual void objEndFlight() = 0;
  // Ids are only kept and handed back. An unknown group name gets a new id.
  virtual int objGetGroupID(const char* groupName) = 0;
  // -1 for a class that no loaded module provides.
  virtual int objGetClassID(const char* className) = 0;
  // The class factory's type-list interface, owned by its module while the list is loaded.
  // *out is cleared first and stays null for an unknown class or a class without a list.
  virtual void** objGetTypeList(int classId, void** out) = 0;
  // Bit mask of a flag or side word, stable while loaded; 0 for an unknown name.
  virtual int objGetNamedValue(const char* name) = 0;
  // New object's id (ids start at 1 and are never reused), or -1 when refused. The record
  // belongs to the caller; it reaches the factory unchanged. Safe inside Update and Initialize.
  virtual int objCreateObject(int classId, int groupId, void* creationRecord) = 0;
  // As objCreateObject, in no group.
  virtual int objCreateObjectUngrouped(int classId, void* creationRecord) = 0;
  // Marks the object removed; it is still found (inactive) until the next finish pass deletes it.
  virtual void objRemoveObject(int id) = 0;
  // Owned by the manager; valid until the object is deleted in a finish pass. Null when gone.
  virtual BaseObjectClass* objGetObject(int id) = 0;
  // The object's GetInterface; *out is null when the object or the interface is missing.
  virtual int objGetObjectInterface(int id, int kind, void** out) = 0;
  // Walks ascending ids (direction -1: descending), inactive objects included. Mode 2: the
  // nearest id; modes 0 and 1: the id whose callback answered 1; -1 for none.
  virtual int objEnumerateObjects(int startId, int direction, ObjectEnumerationRecord* record) = 0;
  // -1 when there is none.
  virtual int objGetPlayerObjectID() = 0;
  // Moves player control from the old object to the new one; -1 clears.
  virtual void objSetPlayerObjectID(int id) = 0;
  // 1 while the player flies the player object; only gates control routing.
  virtual void objSetPlayerControl(int flag) = 0;
  // The control map's id of the control; -1 for null, unknown or unbound.
  virtual int objGetEventControlId(const char* controlName) = 0;
  virtual int objGetStateControlId(const char* controlName) = 0;
  // One sub-step of every active object (0 while paused), then the finish pass.
  virtual void objUpdateObjects(float seconds) = 0;
  // Into the current camera's scene; 0 in the TV and mirror passes.
  virtual void objDrawObjects(float seconds) = 0;
  virtual void objDrawObjectsLate() = 0;
  virtual void objEndFrame() = 0;

 protected:
  ~OBJInterface() = default;
};

// ---- the object-module contract ------------------------------------------------------------
// Every object module exports InitObjectDLL and ExitObjectDLL and hands out one static factory.
// The object manager drives the factory and the objects only through the classes below; other
// modules reach an object by id through OBJ and ask it for further interfaces by kind.

// The kinds GetInterface answers. A kind the object's class does not support gives null and 0.
enum ObjectInterfaceKind : int {
  OBJECT_KIND_OBJECT = 0,         // the object itself
  OBJECT_KIND_FACTORY = 1,        // the module's ObjectDLLClass
  OBJECT_KIND_BASE = 2,           // the object itself; every object, also the bare base
  OBJECT_KIND_INFO = 3,           // ObjectInfoClass
  OBJECT_KIND_MOTION = 4,         // ObjectMotionClass
  OBJECT_KIND_MOUNT = 5,          // ObjectMountClass: a store on its carrier
  OBJECT_KIND_DYNAMICS = 6,       // ObjectDynamicsClass
  OBJECT_KIND_PLAYER = 7,         // ObjectPlayerClass
  OBJECT_KIND_COMBAT = 8,         // ObjectCombatClass
  OBJECT_KIND_DAMAGE = 9,         // ObjectDamageClass
  OBJECT_KIND_ORDERS = 10,        // ObjectOrdersClass
  OBJECT_KIND_PLAYER_VIEW = 11,   // PlayerViewClass
  OBJECT_KIND_SIGNATURE = 12,     // ObjectSignatureClass
  OBJECT_KIND_FORMATION = 13,     // FormationGroupClass
  OBJECT_KIND_NET_SYNC = 14,      // ObjectNetSyncClass
  OBJECT_KIND_HEIGHT = 15,        // ObjectHeightProviderClass
  OBJECT_KIND_WEAPON = 16,        // WeaponGuidanceClass: a missile's target, jamming, decoys, aim point
};

// Damage states of an object; they only rise in the damage paths.
enum ObjectDamageState : int {
  DAMAGE_NONE = 0,
  DAMAGE_LIGHT = 1,
  DAMAGE_HEAVY = 2,
  DAMAGE_DISABLED = 3,
  DAMAGE_DESTROYED = 4,
  DAMAGE_REMOVED = 5,
};

// What the creator of an object keeps for its controller (mission code). Null in a record
// means a think period of 4 s and a data value of 1.
class ObjectCreatorDataClass {
 public:
  virtual float GetThinkPeriod() = 0;  // seconds
  virtual int GetDataValue() = 0;

 protected:
  ~ObjectCreatorDataClass() = default;
};

// The common head of the large objects' creation records (aircraft, ground sites, ships,
// vehicles); a module's own record derives from it. The record stays the creator's: the
// manager hands the same pointer to CreateObject and Initialize and never copies it.
// In memory only: the creator data is a real pointer, so the head is 176 bytes here.
struct ObjectCreationRecord {
  char typeName[128];          // the type's name in the module's type list
  double position[3];          // world metres
  float heading;               // radians; the object starts with pitch 0 and roll 0
  float forwardSpeed;          // m/s along the body's forward axis
  int32_t flags;               // object flag bits, copied into the object's flag word
  int32_t unused164;
  ObjectCreatorDataClass* creatorData;  // null when the creator keeps nothing
};
static_assert(offsetof(ObjectCreationRecord, position) == 128);
static_assert(offsetof(ObjectCreationRecord, heading) == 152);
static_assert(offsetof(ObjectCreationRecord, flags) == 160);
static_assert(sizeof(ObjectCreationRecord) == 176);

// The object interface. The bare behaviour here is what an object without a class of its
// own answers; GameObjectClass (objects/base) gives the game-object behaviour.
class BaseObjectClass {
 public:
  BaseObjectClass() = default;
  BaseObjectClass(const BaseObjectClass&) = delete;
  BaseObjectClass& operator=(const BaseObjectClass&) = delete;

  // 1 and the interface in *out; else *out null and 0. Interfaces are borrowed: valid while
  // the object lives.
  virtual int GetInterface(int kind, void** out) {
    if (!out) return 0;
    *out = kind == OBJECT_KIND_BASE ? this : nullptr;
    return *out != nullptr;
  }
  virtual void SetID(int id) { m_ID = id; }
  // -1 until the manager sets it.
  virtual int GetID() { return m_ID; }
  // The same record CreateObject had. The answer is no success flag (a game object answers
  // its world cell handle).
  virtual int Initialize(const void* record) {
    DoInitialize(record);
    return 1;
  }
  // Gives back everything, then destroys and frees the object: the pointer is gone after.
  virtual int Release() {
    ReleaseResources();
    delete this;
    return 1;
  }
  // Nonzero while the object takes part in the simulation.
  virtual int IsActive() { return m_Active; }
  virtual void SetActive(int active) { m_Active = active; }
  // The object flag word; its bits are masks the manager hands out by name.
  virtual int GetFlags() { return m_Flags; }
  virtual void SetFlags(int flags) { m_Flags = flags; }
  // One simulation step of dt seconds.
  virtual void Update(float /*dt*/) {}
  // The drawn frame's visual step on the current camera.
  virtual void UpdateGraphics(float /*dt*/) {}
  // Once per 3-D frame, after the main pass: what depends on the viewer.
  virtual void UpdateViewState() {}
  // Nonzero when the object has ended; the manager then deletes it. May release resources.
  virtual int IsFinished() { return m_Active == 0; }
  // Takes the object out of the simulation (nonzero) or back in (0).
  virtual int SetRemoved(int removed) {
    m_Active = !removed;
    return m_Active;
  }
  virtual ~BaseObjectClass() = default;
  // The class's own set-up from the creation record.
  virtual void DoInitialize(const void* /*record*/) {}
  // Gives back graphics, world entry, components and the rest. Runs more than once in an
  // object's life (finish, then release): every later run finds it all cleared.
  virtual void ReleaseResources() {}

 protected:
  int m_Active = 0;
  int m_ID = -1;
  int m_Flags = 0;
};

// The module's factory: one static object per object module.
class ObjectDLLClass {
 public:
  // Loads what lives as long as the module (type list, module INI file).
  virtual void Initialize() = 0;
  virtual void Terminate() = 0;
  // Start of a flight: fetches the world-side interfaces and ids, loads session data.
  virtual void BeginSession() = 0;
  // Releases what BeginSession got, the interfaces in the opposite order.
  virtual void EndSession() = 0;
  // Writes the module's type-list interface to *out and answers out; a module without a
  // type list leaves *out untouched. The list is the module's own, valid while it is loaded.
  virtual void** GetTypeList(void** out) = 0;
  // One object from the module's creation record, not yet initialised; null when it cannot
  // be had. The record stays the caller's.
  virtual BaseObjectClass* CreateObject(const void* record) = 0;
  // Releases the object and always clears *object.
  virtual int DeleteObject(BaseObjectClass** object) = 0;
  // Start of a drawn frame: caches the current camera, empties shared batches.
  virtual void BeginFrame() = 0;
  // Puts the shared batches into the scene.
  virtual void EndFrame() = 0;
  virtual void Reserved9() = 0;

 protected:
  ~ObjectDLLClass() = default;
};

// The two entries of every object module. InitObjectDLL writes the factory to *factory and
// answers 3; ExitObjectDLL answers what shellExit answers.
extern "C" {
typedef int (*InitObjectDLLProc)(IFMInterface* ifm, ObjectDLLClass** factory);
typedef int (*ExitObjectDLLProc)();
}

// ---- secondary interfaces -------------------------------------------------------------------
// Separate tables inside the object. The first operation of each is the owning object's
// GetInterface, so any interface of an object leads to any other.

class ObjectInfoClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  // Owned by the object; valid while it lives.
  virtual const char* GetTypeName() = 0;
  // Null without a type.
  virtual const char* GetFullName() = 0;
  // -1 when none.
  virtual int GetInfoCode() = 0;
  virtual void GetTypeRecord(void** out) = 0;
  virtual float GetSpeed() = 0;    // forward, m/s
  virtual float GetHeading() = 0;  // radians in [0, 2 pi)
  // The ids are the answering class's; the bases answer 0.
  virtual float GetValue(int id) = 0;
  virtual int GetState(int id) = 0;
  virtual int GetFlagValue(int id) = 0;
  virtual int GetObjectValue(int id, void** out) = 0;

 protected:
  ~ObjectInfoClass() = default;
};

class ObjectMotionClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual void GetPosition(PositionClass* out) = 0;
  virtual void GetVelocity(VectorClass* out) = 0;  // world axes
  virtual void GetOrientation(MatrixClass* out) = 0;
  virtual void GetForward(VectorClass* out) = 0;
  virtual void GetAngles(VectorClass* out) = 0;  // pitch, heading, roll
  virtual void SetPosition(const PositionClass* position) = 0;
  virtual void SetVelocity(const VectorClass* velocity) = 0;
  virtual void SetOrientation(const MatrixClass* orientation) = 0;
  virtual void SetAngles(const VectorClass* angles) = 0;

 protected:
  ~ObjectMotionClass() = default;
};

// On the object's rigid body. Body vectors are in body axes (x right, y forward, z up).
class ObjectDynamicsClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual void SetWorldForce(const VectorClass* force) = 0;
  virtual void AddBodyForce(const VectorClass* force) = 0;
  virtual void AddForceAtPoint(const VectorClass* force, const VectorClass* bodyPoint) = 0;
  virtual void AddBodyMoment(const VectorClass* moment) = 0;
  virtual void GetAcceleration(VectorClass* out) = 0;
  virtual void GetBodyVelocity(VectorClass* out) = 0;
  virtual void GetBodyAcceleration(VectorClass* out) = 0;
  virtual void GetAngularVelocity(VectorClass* out) = 0;
  virtual void GetAngularAcceleration(VectorClass* out) = 0;
  virtual void SetBodyVelocity(const VectorClass* velocity) = 0;
  virtual void SetAngularVelocity(const VectorClass* rates) = 0;

 protected:
  ~ObjectDynamicsClass() = default;
};

class ObjectPlayerClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual void SetPlayerControlled(int on) = 0;
  virtual int IsPlayerControlled() = 0;
  // -1 when no event control is bound to the control id.
  virtual int HandleControlEvent(int controlId, int ignored) = 0;
  // 0.0 outside the value controls; the setter then does nothing.
  virtual float GetControlValue(int index) = 0;
  virtual void SetControlValue(int index, float value) = 0;

 protected:
  ~ObjectPlayerClass() = default;
};

class ObjectCombatClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual int IsAlive() = 0;
  virtual float GetRadius() = 0;  // metres
  virtual int IsPointInside(const PositionClass* point) = 0;
  // The entry point nearest p1 in *hit.
  virtual int IntersectSegment(const PositionClass* p0, const PositionClass* p1, PositionClass* hit) = 0;
  virtual int HitsSegment(const PositionClass* p0, const PositionClass* p1) = 0;
  virtual int ReportCollision(int otherId, float distance, int flag) = 0;
  // Nothing for an id without an active object.
  virtual void NotifyKilledBy(int killerId) = 0;
  virtual void ClearTarget() = 0;
  virtual int GetTargetID() = 0;  // -1 none
  virtual float GetTargetValue() = 0;

 protected:
  ~ObjectCombatClass() = default;
};

class ObjectDamageClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual int GetDamageState() = 0;  // ObjectDamageState
  virtual void SetDamageState(int state) = 0;
  virtual void MarkRemoved() = 0;
  // World points. A network copy forwards the hit to the owner instead.
  virtual int ApplyHitWorld(const PositionClass* impact, const PositionClass* from, float energy, int attackerId,
                            int attackerWeapon) = 0;
  // extra only travels in the network message.
  virtual int ApplyBlastWorld(const PositionClass* centre, float energy, float radiusSquared, int attackerId,
                              int attackerWeapon, int extra) = 0;
  virtual int IsInvulnerable() = 0;
  virtual void SetInvulnerable(int on) = 0;
  virtual int GetKillerID() = 0;  // -1 none

 protected:
  ~ObjectDamageClass() = default;
};

// Orders to and questions of the object's controller.
class ObjectOrdersClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual int OrdersReserved1() = 0;  // -1
  virtual int GiveOrder(int type, int value) = 0;
  virtual int GetOrder() = 0;
  virtual int SendMessage(int code, int a, int b) = 0;
  virtual int GetState() = 0;
  virtual void SetParameter(int value) = 0;
  virtual int GetParameter() = 0;
  // An order to the object itself (0 in the game-object base). data is pointer-sized: some
  // codes pass an object or a record (borrowed for the call).
  virtual int GiveOrder(int order, int targetId, intptr_t data) = 0;
  virtual int AssignTarget(int id) = 0;
  // Nonzero relation answers of the mission manager come back unchanged.
  virtual int ChangeThreat(int id, int force) = 0;
  virtual int GetTargetID() = 0;
  virtual int GetThreatID() = 0;
  virtual int OrdersReserved13() = 0;  // -1
  virtual int GetWaypointCount() = 0;
  virtual void SetCurrentWaypoint(int index) = 0;
  virtual int GetCurrentWaypoint() = 0;
  virtual int IsAtWaypoint(int index, const PositionClass* position) = 0;
  virtual int GetWaypointPosition(int index, PositionClass* out) = 0;
  // The waypoint type; the record stays the route's.
  virtual int GetWaypoint(int index, void** out) = 0;
  virtual float GetWaypointFloat(int index) = 0;
  virtual float GetWaypointValue(int index) = 0;
  virtual int GetCurrentWaypointPosition(PositionClass* out) = 0;
  virtual int GetCurrentWaypointRecord(void** out) = 0;
  virtual float GetRouteFloat() = 0;
  virtual float GetCurrentWaypointValue() = 0;
  virtual int GetLinkedObjectID() = 0;
  virtual void SetLinkedObject(int id) = 0;
  virtual void SetGoalPoint(const VectorClass* point) = 0;
  virtual void SetGoalValue(float value) = 0;
  virtual float GetEngageRange() = 0;  // squared metres
  virtual float GetSecondRange() = 0;
  virtual int GetTargetScoreByID(int id) = 0;
  virtual int GetThreatScoreByID(int id) = 0;

 protected:
  ~ObjectOrdersClass() = default;
};

// The player's view from the object; each forwards to the attached cockpit (0 or nothing
// without one).
class PlayerViewClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual void GetViewOrientation(MatrixClass* out) = 0;
  virtual void GetViewPosition(PositionClass* out) = 0;
  virtual void DrawCockpit(int showCockpit, int inCockpitView) = 0;
  virtual void UpdateCockpitView() = 0;
  // 1 when written.
  virtual int GetClipDistances(float* sceneNear, float* cockpitFar, float* cockpitNear) = 0;
  virtual int GetHeadLimits(const VectorClass* viewAngles, float* maxYaw, float* minYaw, float* maxPitch,
                            float* minPitch) = 0;
  virtual int GetMovementLimits(VectorClass* min, VectorClass* max) = 0;
  virtual int IsOpenCockpit() = 0;
  virtual int IsExternalViewBlocked() = 0;

 protected:
  ~PlayerViewClass() = default;
};

// What sensors of other objects read. The numbered slots are the concrete classes' signature
// values; the bases answer the constants noted. Points passed in are world positions of the
// one who looks (a seeker, a radar).
class ObjectSignatureClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual void GetCenter(PositionClass* out) = 0;
  virtual void GetTopPoint(PositionClass* out) = 0;
  // What a heat seeker at the viewer sees of the object (an aircraft: its hottest engine); the
  // bases answer the centre.
  virtual void GetApparentPosition(PositionClass* out, const PositionClass* viewer) = 0;
  // The point radars and radar-homing seekers at the viewer aim at (a ground unit: its radar);
  // the bases answer the centre.
  virtual void GetRadarPosition(PositionClass* out, const PositionClass* viewer) = 0;
  virtual float GetVisibleDistance() = 0;                       // 0.0
  virtual float GetMaxVisibleDistance() = 0;                    // 0.0
  // Heat intensity toward the point.
  virtual float GetHeatSignature(const PositionClass* at) = 0;  // 1.0
  virtual float GetRadarCrossSection(const PositionClass* from) = 0;  // 1.0
  // The strength of the object's own radar emission at the point (ground seekers).
  virtual float GetRadarStrengthAt(const PositionClass* at, int flag) = 0;  // 0.0
  // 0 off, 1 search, 2 and 3 tracking, 4 locked.
  virtual int GetRadarState() = 0;                              // 0
  virtual int GetRadarTargetID() = 0;                           // -1
  virtual float GetSignature12() = 0;                           // 0.0
  virtual float GetSignature13() = 0;                           // 0.0
  virtual float GetSignature14() = 0;                           // 0.0
  virtual void SetRadarMode(int mode) = 0;
  virtual void SetRadarTarget(int id) = 0;
  // A radar of the observer paints (1) or locks (3) the object.
  virtual void NotifyRadarContact(int observerId, int level) = 0;
  virtual void MarkDetected() = 0;
  // 1 and the position where the object was detected; 0 while it is not marked detected.
  virtual int GetDetectedPosition(PositionClass* out) = 0;
  virtual int IsJamming() = 0;
  // The jamming strength at the point.
  virtual float GetJammingToward(const PositionClass* at) = 0;  // 0.0
  virtual float GetJammingStrength(BaseObjectClass* observer) = 0;
  virtual void SetSignature23(intptr_t a, intptr_t b, intptr_t c) = 0;
  virtual void SetSignature24(intptr_t a, intptr_t b, intptr_t c) = 0;

 protected:
  ~ObjectSignatureClass() = default;
};

// A store on its carrier (kind 5). Releasing the mount (SetMounted 0) launches it.
class ObjectMountClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  virtual int IsMounted() = 0;
  virtual void SetMounted(int mounted) = 0;
  virtual void SetCarrier(BaseObjectClass* carrier) = 0;
  virtual int GetCarrierID() = 0;  // -1 without carrier
  virtual int IsShown() = 0;
  virtual void SetShown(int shown) = 0;
  // Follows an active carrier while mounted.
  virtual void UpdateMounted() = 0;
  // In the carrier's body axes.
  virtual void SetMountOffset(const VectorClass* offset) = 0;
  virtual void SetMountOrientation(const MatrixClass* orientation) = 0;
  virtual void GetMountOffset(VectorClass* out) = 0;
  virtual void GetMountOrientation(MatrixClass* out) = 0;
  virtual ModelClass* GetModelInstance() = 0;
  virtual void SetModel(int modelId, ModelClass* instance) = 0;

 protected:
  ~ObjectMountClass() = default;
};

struct WeaponTypeRecord;
// An aim point: a world position and the mission target reference it belongs to (0 none).
struct WeaponAimPoint {
  double position[3];
  int32_t targetReference;
};

// A guided weapon's target (kind 16); also read by the AI of a target to react to it. Its
// operations begin with the target, not with GetInterface.
class WeaponGuidanceClass {
 public:
  // -1 clears; a value with bit 30 set is a mission target reference.
  virtual void SetTarget(int id) = 0;
  virtual int GetTargetID() = 0;
  // A jammer of the given type and strength works on the weapon.
  virtual void Jam(int jammerType, float strength) = 0;
  // A countermeasure (DecoyKind) is offered to the weapon.
  virtual void Decoy(int kind, int decoyId) = 0;
  virtual int GetGuidanceType() = 0;  // 0 for stores without guidance
  // Takes over another record of the same store kind (0 or 1).
  virtual void CopyGuidance(const WeaponTypeRecord* other) = 0;
  // 1 and the record for missiles and unguided stores, else 0.
  virtual int GetTypeRecord(const WeaponTypeRecord** out) = 0;
  virtual int HasAimPoint() = 0;
  virtual void ClearAimPoint() = 0;
  virtual void SetAimPoint(const WeaponAimPoint* point, int randomOffset) = 0;
  // 1 and the point with the weapon's aim offset; 0 when none is chosen.
  virtual int GetAimPoint(WeaponAimPoint* out) = 0;

 protected:
  ~WeaponGuidanceClass() = default;
};

// The member list of a formation.
class FormationGroupClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  // The members still alive, as the formation's last update counted them.
  virtual int GetLiveCount() = 0;
  // The list's size, members present or not.
  virtual int GetMemberCount() = 0;
  // Writes the member ids; answers the bytes written.
  virtual int CopyMemberIDs(int32_t* buffer) = 0;
  // -1 outside the list.
  virtual int GetMemberID(int index) = 0;
  // The first id that is not -1; an argument other than -1 answers -1.
  virtual int GetFirstMemberID(int any) = 0;
  // The old id; an id that replaces -1 adds one to the live count.
  virtual int SetMemberID(int index, int objectId) = 0;
  // The flight's index in the mission; -1 in the base.
  virtual int GetFlightIndex() = 0;
  // The list index of the id; -1 when not a member.
  virtual int FindMember(int objectId) = 0;
  // The number of present ids before it (0 for the leader).
  virtual int GetMemberRank(int objectId) = 0;
  // Wakes (1) or puts to sleep (0) the members from the next update on.
  virtual void Activate(int flag) = 0;
  virtual int IsAwake() = 0;

 protected:
  ~FormationGroupClass() = default;
};

// Network state of an object. Messages carry their length and the network layer's id of the
// player who sent them; a message shorter than its code needs is dropped.
class ObjectNetSyncClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  // data holds length bytes, borrowed for the call.
  virtual void HandleNetMessage(int code, const void* data, int length, int senderPlayerId) = 0;
  virtual int GetNetState2() = 0;                  // 0
  virtual int GetNetState3(void* buffer) = 0;      // 0
  virtual void SetNetState4(const void* data) = 0;
  // The state record: its bytes (0 without one); the owner builds it into buffer and answers
  // 1 when it differs from what the buffer held (with a null buffer: whether the object is
  // still active); a copy applies what the sender's owner built.
  virtual int GetSyncRecordLength() = 0;           // 0
  virtual int BuildSyncRecord(void* buffer) = 0;   // 0
  virtual void ApplySyncRecord(const void* data, int length, int senderPlayerId) = 0;
  virtual void MakeNetObject() = 0;
  virtual void MakeRemoteObject() = 0;
  // Seconds between state records; 0 or less: the layer sends one only on a change.
  virtual float GetSendInterval() = 0;             // 0.0

 protected:
  ~ObjectNetSyncClass() = default;
};

// A surface the world manager asks for heights (a ship's deck).
class ObjectHeightProviderClass {
 public:
  virtual int GetInterface(int kind, void** out) = 0;
  // Nonzero when the point lies over the surface.
  virtual int IsPointWithin(double x, double y) = 0;
  // World metres; 0 without a surface.
  virtual float GetHeightAt(double x, double y) = 0;
  // The surface's normal (world axes) into *out; out is left alone without a surface.
  virtual void GetNormal(VectorClass* out) = 0;
  // The most the provider raises the ground anywhere, metres.
  virtual float GetMaxHeight() = 0;

 protected:
  ~ObjectHeightProviderClass() = default;
};
