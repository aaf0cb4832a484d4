// The damage components of a large object and the systems inside them, in the order of their
// operations. A component is a part of the body (extent box, structure, armour, model node)
// holding its systems in lists by capability; hits, blasts, fragments and fire turn into lost
// structure, knocked-out systems, destroyed components, thrown-off parts and a rising damage
// state. Points are in body axes.
#pragma once
#include <cstdint>

#include "BoundingBoxClass.h"
#include "PositionClass.h"
#include "VectorClass.h"

struct ComponentDataClass;
struct SystemDataClass;
struct ObjectStateBlock;

class SystemClass {
 public:
  // The module's system factory: the runtime class of a record's system type; null for a
  // type without one.
  using Factory = SystemClass* (*)(const SystemDataClass* record, ObjectStateBlock* owner);
  static Factory s_Factory;
  static SystemClass* CreateByType(const SystemDataClass* record, ObjectStateBlock* owner);

  SystemClass(const SystemDataClass* data, ObjectStateBlock* owner);
  SystemClass(const SystemClass&) = delete;
  SystemClass& operator=(const SystemClass&) = delete;
  virtual ~SystemClass() = default;
  virtual int GetSystemId();  // -1 without data
  virtual int IsActive();
  virtual void SetIndices(int systemIndex, int componentIndex);
  virtual void UpdateForces();
  virtual void Update();
  virtual void UpdateModel();
  virtual void UpdateSystem();
  virtual int InForceList();
  virtual int InUpdateList();
  virtual int InModelList();
  virtual int InSystemList();
  // The knock-out; send asks for the network message.
  virtual void Disable(int detach, int send);
  virtual void Remove();
  virtual int HitTest(const VectorClass* impact, const VectorClass* from);
  virtual float TakeHit(int side, float energy);  // the energy left
  virtual void TakeBlast(const VectorClass* centre, float energy, float radiusSquared);
  virtual void OnHit();
  virtual void OnBlast();
  virtual int IsDamageable();
  virtual int ApplyDamage(float damage);  // 1 when it knocked the system out

  float GetStructure() const { return m_Structure; }
  float GetDamageFraction() const { return m_DamageFraction; }
  int GetSystemIndex() const { return m_SystemIndex; }
  int GetComponentIndex() const { return m_ComponentIndex; }

 protected:
  float InitialStructure() const;
  float ArmorOfSide(int side) const;

  // What every step reads first, in the object's first line with its table pointer.
  int m_Active = 1;
  int m_SystemIndex = -1;
  ObjectStateBlock* m_Owner = nullptr;
  VectorClass m_Position = {0.0f, 0.0f, 0.0f};
  int m_ComponentIndex = -1;
  float m_Structure = 1.0f;
  float m_DamageFraction = 0.0f;
  const SystemDataClass* m_Data = nullptr;
};

// A system with a model node of its own (control surfaces, flaps, airbrakes).
class MovingPartClass : public SystemClass {
 public:
  MovingPartClass(const SystemDataClass* data, ObjectStateBlock* owner, int modelNode);
  void Disable(int detach, int send) override;
  float TakeHit(int side, float energy) override;
  void TakeBlast(const VectorClass* centre, float energy, float radiusSquared) override;
  virtual void ShowDamagedNode();
  virtual void RemoveNodes(int detach);

  int GetModelNode() const { return m_ModelNode; }

 protected:
  int m_ModelNode = -1;
};

class ComponentClass {
 public:
  ComponentClass(const ComponentDataClass* data, ObjectStateBlock* owner);
  ComponentClass(const ComponentClass&) = delete;
  ComponentClass& operator=(const ComponentClass&) = delete;
  // Deletes every system.
  virtual ~ComponentClass();
  virtual int IsActive();
  virtual int GetIndex();
  virtual int IsRoot();
  virtual int IsAttached();
  virtual void UpdateForces();
  virtual void Update();
  virtual void UpdateModel();
  virtual void UpdateSystems();
  // send asks for the network message.
  virtual void Destroy(int detach, int send);
  virtual void Remove();
  virtual float GetEffectSize();
  // Widens box to take in the component's extent box.
  virtual void ExtendBox(BoundingBoxClass* box);
  virtual int IsPointInside(const VectorClass* point);
  // The segment runs from p1 toward p0; *t is the fraction from p1 of the entry point.
  virtual int IntersectSegment(const VectorClass* p0, const VectorClass* p1, float* t);
  virtual int HitsSegment(const VectorClass* p0, const VectorClass* p1);
  virtual int IsHitBy(const VectorClass* impact, const VectorClass* from);
  virtual float TakeHit(const VectorClass* impact, const VectorClass* from, int side, float energy);
  virtual int TakeBlast(const VectorClass* centre, int side, float energy, float radiusSquared, int first);
  virtual void TakeFragmentHit(const VectorClass* point, float energy);
  virtual void DamageNodes();
  virtual int GetSystemCount();
  // Null outside the list.
  virtual SystemClass* GetSystem(int index);
  virtual void Detach();
  virtual void RemoveNodes(int detach);
  virtual void DisableSystems(int detach);
  virtual void OnDestroyed();
  virtual void RaiseDamageState();
  virtual int ApplyDamage(float damage);  // 1 when it destroyed the component

  float GetStructure() const { return m_Structure; }
  float GetDamageFraction() const { return m_DamageFraction; }
  int GetDamageLevel() const { return m_DamageLevel; }
  const PositionClass& GetWorldCentre() const { return m_WorldCentre; }

 protected:
  // For components that bring all their own behaviour.
  ComponentClass() = default;
  float InitialStructure() const;
  float ArmorOfSide(int side) const;
  BoundingBoxClass Box() const;
  int IsDummyWithSystems() const;
  void MarkLastDamaged();

  int m_Active = 1;
  int m_Index = -1;
  float m_Structure = 1.0f;
  float m_DamageFraction = 0.0f;
  int32_t m_DamageLevel = 0;  // the trail of its debris
  int m_NodesShown = 0;
  const ComponentDataClass* m_Data = nullptr;
  ObjectStateBlock* m_Owner = nullptr;
  VectorClass m_Centre = {0.0f, 0.0f, 0.0f};
  PositionClass m_WorldCentre = {0.0, 0.0, 0.0};

 private:
  // Every system, then the force, update, model and step lists, in one block: a step reads a
  // few lines of it rather than a block of its own a list.
  enum SystemList : int { LIST_ALL, LIST_FORCE, LIST_UPDATE, LIST_MODEL, LIST_STEP, LIST_COUNT };
  int ListCount(SystemList list) const { return m_ListStart[list + 1] - m_ListStart[list]; }
  SystemClass* const* List(SystemList list) const { return m_SystemBlock + m_ListStart[list]; }
  template <typename Call>
  void ForActive(SystemList list, Call call);

  SystemClass** m_SystemBlock = nullptr;
  int m_ListStart[LIST_COUNT + 1] = {};
};
