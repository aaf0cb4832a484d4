// The damage components of a large object and the systems inside them, in the order of their
// operations. Points are in body axes.
#pragma once
#include "BoundingBoxClass.h"
#include "VectorClass.h"

class SystemClass {
 public:
  virtual ~SystemClass() = default;
  virtual int GetSystemId() = 0;  // -1 without data
  virtual int IsActive() = 0;
  virtual void SetIndices(int systemIndex, int componentIndex) = 0;
  virtual void UpdateForces() = 0;
  virtual void Update() = 0;
  virtual void UpdateModel() = 0;
  virtual void UpdateSystem() = 0;
  virtual int InForceList() = 0;
  virtual int InUpdateList() = 0;
  virtual int InModelList() = 0;
  virtual int InSystemList() = 0;
  // The knock-out; send asks for the network message.
  virtual void Disable(int detach, int send) = 0;
  virtual void Remove() = 0;
  virtual int HitTest(const VectorClass* impact, const VectorClass* from) = 0;
  virtual float TakeHit(int side, float energy) = 0;  // the energy left
  virtual void TakeBlast(const VectorClass* centre, float energy, float radiusSquared) = 0;
  virtual void OnHit() = 0;
  virtual void OnBlast() = 0;
  virtual int IsDamageable() = 0;
  virtual int ApplyDamage(float damage) = 0;  // 1 when it knocked the system out
};

class ComponentClass {
 public:
  virtual ~ComponentClass() = default;
  virtual int IsActive() = 0;
  virtual int GetIndex() = 0;
  virtual int IsRoot() = 0;
  virtual int IsAttached() = 0;
  virtual void UpdateForces() = 0;
  virtual void Update() = 0;
  virtual void UpdateModel() = 0;
  virtual void UpdateSystems() = 0;
  // send asks for the network message.
  virtual void Destroy(int detach, int send) = 0;
  virtual void Remove() = 0;
  virtual float GetEffectSize() = 0;
  // Widens box to take in the component's extent box.
  virtual void ExtendBox(BoundingBoxClass* box) = 0;
  virtual int IsPointInside(const VectorClass* point) = 0;
  // The segment runs from p1 toward p0; *t is the fraction from p1 of the entry point.
  virtual int IntersectSegment(const VectorClass* p0, const VectorClass* p1, float* t) = 0;
  virtual int HitsSegment(const VectorClass* p0, const VectorClass* p1) = 0;
  virtual int IsHitBy(const VectorClass* impact, const VectorClass* from) = 0;
  virtual float TakeHit(const VectorClass* impact, const VectorClass* from, int side, float energy) = 0;
  virtual int TakeBlast(const VectorClass* centre, int side, float energy, float radiusSquared, int first) = 0;
  virtual void TakeFragmentHit(const VectorClass* point, float energy) = 0;
  virtual void DamageNodes() = 0;
  virtual int GetSystemCount() = 0;
  // Null outside the list.
  virtual SystemClass* GetSystem(int index) = 0;
  virtual void Detach() = 0;
  virtual void RemoveNodes(int detach) = 0;
  virtual void DisableSystems(int detach) = 0;
  virtual void OnDestroyed() = 0;
  virtual void RaiseDamageState() = 0;
  virtual int ApplyDamage(float damage) = 0;  // 1 when it destroyed the component
};
