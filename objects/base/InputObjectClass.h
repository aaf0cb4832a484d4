// InputObjectClass: a game object a player can sit in. Adds the cockpit, the player's control
// values, the dynamics, player and player-view interfaces, and the switching of the cockpit
// view. The aircraft derives from it.
#pragma once
#include "GameObjectClass.h"

class CockpitClass;
class PlayerControllerClass;
class InputObjectClass;

#define INPUT_TABLE_HEAD(Name)                                 \
  explicit Name(InputObjectClass* owner) : m_Owner(owner) {}  \
  int GetInterface(int kind, void** out) override;             \
  InputObjectClass* m_Owner

class InputObjectDynamicsTable final : public ObjectDynamicsClass {
 public:
  INPUT_TABLE_HEAD(InputObjectDynamicsTable);
  void SetWorldForce(const VectorClass* force) override;
  void AddBodyForce(const VectorClass* force) override;
  void AddForceAtPoint(const VectorClass* force, const VectorClass* bodyPoint) override;
  void AddBodyMoment(const VectorClass* moment) override;
  void GetAcceleration(VectorClass* out) override;
  void GetBodyVelocity(VectorClass* out) override;
  void GetBodyAcceleration(VectorClass* out) override;
  void GetAngularVelocity(VectorClass* out) override;
  void GetAngularAcceleration(VectorClass* out) override;
  void SetBodyVelocity(const VectorClass* velocity) override;
  void SetAngularVelocity(const VectorClass* rates) override;
};

class InputObjectPlayerTable final : public ObjectPlayerClass {
 public:
  INPUT_TABLE_HEAD(InputObjectPlayerTable);
  void SetPlayerControlled(int on) override;
  int IsPlayerControlled() override;
  int HandleControlEvent(int controlId, int ignored) override;
  float GetControlValue(int index) override;
  void SetControlValue(int index, float value) override;
};

class InputObjectViewTable final : public PlayerViewClass {
 public:
  INPUT_TABLE_HEAD(InputObjectViewTable);
  void GetViewOrientation(MatrixClass* out) override;
  void GetViewPosition(PositionClass* out) override;
  void DrawCockpit(int showCockpit, int inCockpitView) override;
  void UpdateCockpitView() override;
  int GetClipDistances(float* sceneNear, float* cockpitFar, float* cockpitNear) override;
  int GetHeadLimits(const VectorClass* viewAngles, float* maxYaw, float* minYaw, float* maxPitch,
                    float* minPitch) override;
  int GetMovementLimits(VectorClass* min, VectorClass* max) override;
  int IsOpenCockpit() override;
  int IsExternalViewBlocked() override;
};

class InputObjectClass : public GameObjectClass {
 public:
  InputObjectClass() = default;
  ~InputObjectClass() override;

  int GetInterface(int kind, void** out) override;
  // Controller, components, motion, damage, then the cockpit of the player's object.
  void Update(float dt) override;
  void UpdateGraphics(float dt) override;
  // In the place of UpdateViewState: cockpit view begin and end, then the sounds.
  void UpdateViewState() override { UpdatePlayerView(); }
  // In the place of IsFinished: the player's dead object hands the view to the death view.
  int IsFinished() override { return CheckDeathView(); }
  void DoInitialize(const void* record) override;
  void ReleaseResources() override;
  void UpdateController() override;

  virtual void UpdatePlayerView();
  virtual int CheckDeathView();
  virtual void AttachCockpit(CockpitClass* cockpit, const void* cockpitData);
  virtual void AttachController(ObjectAIClass* controller, BaseObjectClass* commander);
  virtual void ForwardToCockpit(ModelClass* model);
  // Status bit 0x1 set and 0x2 clear.
  virtual int IsPlayerControlled();
  virtual void HandleCommand(int controlIndex) {}
  virtual void BeginCockpitView() {}
  virtual void EndCockpitView() {}

  CockpitClass* GetCockpit() const { return m_Cockpit; }
  int GetSeat() const { return m_Seat; }
  int GetControlValueCount() const { return m_ControlValueCount; }

  // The view the player's dead object hands over to; -1 until the player data binds it.
  static int s_DeathViewId;

 protected:
  friend class InputObjectDynamicsTable;
  friend class InputObjectPlayerTable;
  friend class InputObjectViewTable;

  InputObjectDynamicsTable m_DynamicsTable{this};
  InputObjectPlayerTable m_PlayerTable{this};
  InputObjectViewTable m_ViewTable{this};
  int m_Seat = 0;
  CockpitClass* m_Cockpit = nullptr;
  PlayerControllerClass* m_PlayerController = nullptr;
  float* m_ControlValues = nullptr;
  int m_ControlValueCount = 0;
};
