// GameObjectClass: a complete simulated object (ground sites, ships, vehicles, and through
// InputObjectClass the aircraft). It owns a rigid body, damage components, a model instance,
// a controller, twelve sound slots and a fire effect, and runs each step in a fixed order:
// controller, components, damage. The concrete class supplies model, components, controller
// and type data in DoInitialize and ends it with EnterWorld.
#pragma once
#include <cstdint>

#include "BoundingBoxClass.h"
#include "BoundingSphereClass.h"
#include "GameObjectTables.h"
#include "ObjectStateBlock.h"
#include "PtrArray.h"
#include "RigidBodyClass.h"
#include "interfaces/obj.h"

class ComponentClass;
class ObjectAIClass;

// Network message codes of game objects.
enum ObjectNetMessage : int {
  NETMSG_COMPONENT_DESTROYED = 3,  // component index, detach flag
  NETMSG_SYSTEM_DISABLED = 4,      // component index, system index, detach flag
  NETMSG_HIT = 6,                  // to the owner
  NETMSG_BLAST = 7,                // to the owner
  NETMSG_DAMAGE_STATE = 8,
  NETMSG_DESTROYED = 11,
  NETMSG_DAMAGE_NODES = 12,        // component index
  NETMSG_KILLED_BY = 13,           // to the owner
};
// Bytes each code needs; -1 for a code game objects do not know.
int objNetMessageSize(int code);

class GameObjectClass : public BaseObjectClass {
 public:
  GameObjectClass();
  ~GameObjectClass() override;

  int GetInterface(int kind, void** out) override;
  // 0 while ASLEEP is set, whatever the active word says.
  int IsActive() override;
  // Nothing at dt <= 0 or without a model.
  void Update(float dt) override;
  void UpdateGraphics(float dt) override;
  void UpdateViewState() override;
  // Releases (and reports a destroyed object) first; nonzero once the active word is 0.
  int IsFinished() override;
  int SetRemoved(int removed) override;
  void DoInitialize(const void* record) override;
  void ReleaseResources() override;

  // Called last by the concrete DoInitialize; answers the world manager's cell handle.
  virtual int EnterWorld();
  virtual void SetController(ObjectAIClass* controller, BaseObjectClass* commander);
  virtual void UpdateComponents();
  virtual void UpdateDamageState();
  virtual void UpdateController();
  virtual void IntegrateMotion();
  virtual void UpdateExtents();
  virtual void UpdateDerivedState();
  virtual void UpdateModel();
  virtual void UpdateSounds();
  virtual void StopMotion();
  virtual void Destroy();
  // Once per object.
  virtual void ReportDestroyed();
  // Points in body axes.
  virtual void ApplyHit(const VectorClass* impact, const VectorClass* from, float energy, int attackerId,
                        int attackerWeapon);
  virtual void _ApplyBlastDamage(const VectorClass* centre, float energy, float radiusSquared, int attackerId,
                                 int attackerWeapon);
  virtual void SetKilledBy(const VectorClass* fromVector, int killerId);

  // Stops every playing slot.
  void StopAllSounds();
  // The concrete class builds its components with these; the object owns them from then on.
  int AddComponent(ComponentClass* component);
  int GetComponentCount() const { return m_Components.GetCount(); }
  ComponentClass* GetComponent(int index) const { return static_cast<ComponentClass*>(m_Components.GetAt(index)); }
  ObjectStateBlock& State() { return m_State; }
  RigidBodyClass& Body() { return m_Body; }
  const BoundingBoxClass& Extents() const { return m_Extents; }
  const BoundingSphereClass& Sphere() const { return m_Sphere; }
  const char* GetTypeName() const { return m_TypeName; }
  int GetKillerID() const { return m_KillerID; }
  int GetKillerWeapon() const { return m_KillerWeapon; }
  int GetWorldCell() const { return m_WorldCell; }

 protected:
  int IsNetworkCopy() const;
  int IsRemote() const;  // REMOTEOBJECT alone, network layer or not
  void RaiseDamageState(int atLeast);
  friend class GameObjectInfoTable;
  friend class GameObjectMotionTable;
  friend class GameObjectCombatTable;
  friend class GameObjectDamageTable;
  friend class GameObjectOrdersTable;
  friend class GameObjectSignatureTable;
  friend class GameObjectNetSyncTable;

  // Network messages; each is applied only from a peer it may come from.
  void HandleNetMessage(int code, const void* data, int length, int senderPlayerId);
  void SendNetMessage(int code, int length, const void* data);
  // The network identity of an object, (0, -1) when it has none.
  void GetNetIdentity(int objectId, int32_t identity[2]);
  int SenderOwnsObject(int objectId, int senderPlayerId);

  GameObjectInfoTable m_InfoTable{this};
  GameObjectMotionTable m_MotionTable{this};
  GameObjectCombatTable m_CombatTable{this};
  GameObjectDamageTable m_DamageTable{this};
  GameObjectOrdersTable m_OrdersTable{this};
  GameObjectSignatureTable m_SignatureTable{this};
  GameObjectNetSyncTable m_NetSyncTable{this};
  char* m_TypeName = nullptr;
  int m_WorldCell = -1;
  int m_Unused = 0;
  RigidBodyClass m_Body;
  int m_FireHandle = -1;
  int m_AnimationCount = 0;
  int m_InsideView = 0;
  ObjectStateBlock m_State;
  BoundingSphereClass m_Sphere;
  BoundingBoxClass m_Extents;
  int m_KillerID = -1;
  int m_KillerWeapon = -1;
  int m_HitReset = 0;
  int16_t m_SoundSlotCount = 0;
  int16_t m_NearSounds = 0;
  float m_NearSoundDistance = 0.0f;  // squared metres; 0 never
  PtrArrayClass m_Components;
  ComponentClass* m_MainComponent = nullptr;
  float m_DetectedTime = 0.0f;
  PositionClass m_DetectedPosition = {0.0, 0.0, 0.0};
};
