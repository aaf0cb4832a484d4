// The secondary interface tables of a game object as the bases answer them. Each lives inside
// its object and works on the object's state directly. A concrete class that answers a kind
// differently hands out a table of its own from GetInterface.
#pragma once
#include "interfaces/obj.h"

class GameObjectClass;

// Common head of the tables: constructor, interface forwarding and the back pointer. The owner is
// not owned or checked for null; it contains the table, so both live equally long. A table copied
// to another object would still point at the first one. The last member has no semicolon, because
// the line using the macro supplies it.
#define OBJ_TABLE_HEAD(Name)                         \
  explicit Name(GameObjectClass* owner) : m_Owner(owner) {} \
  int GetInterface(int kind, void** out) override;   \
  GameObjectClass* m_Owner

// Type name, speed and heading come from the owner; the rest are fixed replies for an object with
// no further data to show.
class GameObjectInfoTable final : public ObjectInfoClass {
 public:
  OBJ_TABLE_HEAD(GameObjectInfoTable);
  const char* GetTypeName() override;
  const char* GetFullName() override { return nullptr; }
  int GetInfoCode() override { return -1; }
  // Leaves the output untouched, so a caller should set its pointer to null beforehand to notice
  // that no record was given.
  void GetTypeRecord(void** out) override {}
  float GetSpeed() override;
  float GetHeading() override;
  float GetValue(int id) override { return 0.0f; }
  int GetState(int id) override { return 0; }
  int GetFlagValue(int id) override { return 0; }
  // Answers 0 and does not write the output pointer.
  int GetObjectValue(int id, void** out) override { return 0; }
};

// Hands out and changes the pose of the owner's rigid body itself; the getters copy it, so a
// result does not follow later movement.
class GameObjectMotionTable final : public ObjectMotionClass {
 public:
  OBJ_TABLE_HEAD(GameObjectMotionTable);
  void GetPosition(PositionClass* out) override;
  void GetVelocity(VectorClass* out) override;
  void GetOrientation(MatrixClass* out) override;
  void GetForward(VectorClass* out) override;
  void GetAngles(VectorClass* out) override;
  void SetPosition(const PositionClass* position) override;
  void SetVelocity(const VectorClass* velocity) override;
  void SetOrientation(const MatrixClass* orientation) override;
  void SetAngles(const VectorClass* angles) override;
};

// Geometry queries work for an object with components, while the targeting replies are those of an
// object that has no target.
class GameObjectCombatTable final : public ObjectCombatClass {
 public:
  OBJ_TABLE_HEAD(GameObjectCombatTable);
  // A fixed 0 that does not look at the damage state, so it cannot serve as a test for
  // destruction. A class that needs a real answer supplies its own table.
  int IsAlive() override { return 0; }
  float GetRadius() override;
  int IsPointInside(const PositionClass* point) override;
  int IntersectSegment(const PositionClass* p0, const PositionClass* p1, PositionClass* hit) override;
  int HitsSegment(const PositionClass* p0, const PositionClass* p1) override;
  int ReportCollision(int otherId, float distance, int flag) override { return 0; }
  void NotifyKilledBy(int killerId) override;
  void ClearTarget() override {}
  // -1 stands for no target, in line with the orders table when there is no controller.
  int GetTargetID() override { return -1; }
  float GetTargetValue() override { return 0.0f; }
};

// Damage given in world points enters here and is either applied to the owner or sent over the
// network; the result of the two Apply calls tells which.
class GameObjectDamageTable final : public ObjectDamageClass {
 public:
  OBJ_TABLE_HEAD(GameObjectDamageTable);
  int GetDamageState() override;
  void SetDamageState(int state) override;
  void MarkRemoved() override;
  int ApplyHitWorld(const PositionClass* impact, const PositionClass* from, float energy, int attackerId,
                    int attackerWeapon) override;
  int ApplyBlastWorld(const PositionClass* centre, float energy, float radiusSquared, int attackerId,
                      int attackerWeapon, int extra) override;
  int IsInvulnerable() override;
  void SetInvulnerable(int on) override;
  int GetKillerID() override;
};

// Passes requests to the controller in the owner's state block and keeps no order data itself. The
// replies written here in the class do not consult the controller.
class GameObjectOrdersTable final : public ObjectOrdersClass {
 public:
  OBJ_TABLE_HEAD(GameObjectOrdersTable);
  int OrdersReserved1() override { return -1; }
  int GiveOrder(int type, int value) override;
  int GetOrder() override;
  int SendMessage(int code, int a, int b) override;
  int GetState() override;
  void SetParameter(int value) override;
  int GetParameter() override;
  // Unlike the two-argument overload, this one does not reach the controller and answers 0 even
  // when there is one.
  int GiveOrder(int order, int targetId, intptr_t data) override { return 0; }
  int AssignTarget(int id) override;
  int ChangeThreat(int id, int force) override;
  int GetTargetID() override;
  int GetThreatID() override;
  int OrdersReserved13() override { return -1; }
  int GetWaypointCount() override;
  void SetCurrentWaypoint(int index) override;
  int GetCurrentWaypoint() override;
  int IsAtWaypoint(int index, const PositionClass* position) override;
  int GetWaypointPosition(int index, PositionClass* out) override;
  int GetWaypoint(int index, void** out) override;
  float GetWaypointFloat(int index) override;
  float GetWaypointValue(int index) override;
  int GetCurrentWaypointPosition(PositionClass* out) override;
  int GetCurrentWaypointRecord(void** out) override;
  float GetRouteFloat() override;
  float GetCurrentWaypointValue() override;
  int GetLinkedObjectID() override;
  void SetLinkedObject(int id) override;
  void SetGoalPoint(const VectorClass* point) override;
  void SetGoalValue(float value) override;
  float GetEngageRange() override;
  float GetSecondRange() override;
  int GetTargetScoreByID(int id) override;
  int GetThreatScoreByID(int id) override;
};

// Positions and the detection mark are real; the other replies are constants that ignore the
// observer and the arguments.
class GameObjectSignatureTable final : public ObjectSignatureClass {
 public:
  OBJ_TABLE_HEAD(GameObjectSignatureTable);
  void GetCenter(PositionClass* out) override;
  void GetTopPoint(PositionClass* out) override;
  // Apparent and radar position are both the true centre, with no offset for the observer. The
  // call to GetCenter is virtual, but the class is final, so it ends in the version declared
  // above.
  void GetApparentPosition(PositionClass* out, const PositionClass*) override { GetCenter(out); }
  void GetRadarPosition(PositionClass* out, const PositionClass*) override { GetCenter(out); }
  float GetVisibleDistance() override { return 0.0f; }
  float GetMaxVisibleDistance() override { return 0.0f; }
  // Heat and radar cross section are 1 where the neighbouring replies are 0, so a caller that
  // multiplies by them keeps its other factors unchanged.
  float GetHeatSignature(const PositionClass*) override { return 1.0f; }
  float GetRadarCrossSection(const PositionClass*) override { return 1.0f; }
  float GetRadarStrengthAt(const PositionClass*, int) override { return 0.0f; }
  int GetRadarState() override { return 0; }
  int GetRadarTargetID() override { return -1; }
  float GetSignature12() override { return 0.0f; }
  float GetSignature13() override { return 0.0f; }
  float GetSignature14() override { return 0.0f; }
  void SetRadarMode(int) override {}
  void SetRadarTarget(int) override {}
  void NotifyRadarContact(int, int) override {}
  void MarkDetected() override;
  int GetDetectedPosition(PositionClass* out) override;
  int IsJamming() override { return 0; }
  float GetJammingToward(const PositionClass*) override { return 0.0f; }
  float GetJammingStrength(BaseObjectClass* observer) override { return 0.0f; }
  void SetSignature23(intptr_t, intptr_t, intptr_t) override {}
  void SetSignature24(intptr_t, intptr_t, intptr_t) override {}
};

// Received messages and role changes act on the owner, but there is no periodic state to exchange.
class GameObjectNetSyncTable final : public ObjectNetSyncClass {
 public:
  OBJ_TABLE_HEAD(GameObjectNetSyncTable);
  void HandleNetMessage(int code, const void* data, int length, int senderPlayerId) override;
  int GetNetState2() override { return 0; }
  int GetNetState3(void*) override { return 0; }
  void SetNetState4(const void*) override {}
  // Length 0 goes together with BuildSyncRecord, which writes nothing and answers 0, and
  // ApplySyncRecord, which ignores its input. A class that sends records must replace all three
  // consistently.
  int GetSyncRecordLength() override { return 0; }
  int BuildSyncRecord(void*) override { return 0; }
  void ApplySyncRecord(const void*, int, int) override {}
  void MakeNetObject() override;
  void MakeRemoteObject() override;
  float GetSendInterval() override { return 0.0f; }
};
