// CockpitClass: the seat views of a player-capable object; the aircraft supplies it, the
// input-object base only forwards to it.
#pragma once
#include "MatrixClass.h"
#include "PositionClass.h"
#include "VectorClass.h"

class ModelClass;
struct ObjectStateBlock;

class CockpitClass {
 public:
  virtual ~CockpitClass() = default;
  // Keeps the cockpit data and the owner; no seat selected yet.
  virtual void Attach(const void* cockpitData, ObjectStateBlock* owner) = 0;
  virtual void SelectSeat(int seat) = 0;
  virtual void Release() = 0;
  virtual void GetViewOrientation(MatrixClass* out) = 0;
  virtual PositionClass* GetViewPosition(PositionClass* out) = 0;
  virtual void Update() = 0;
  virtual void Draw(int show) = 0;
  virtual int UpdateView() = 0;
  virtual void ResolveNodes(ModelClass* model) = 0;
  virtual int GetClipDistances(float* sceneNear, float* cockpitFar, float* cockpitNear) = 0;
  virtual int GetHeadLimits(const VectorClass* viewAngles, float* maxYaw, float* minYaw, float* maxPitch,
                            float* minPitch) = 0;
  virtual int GetMovementLimits(VectorClass* min, VectorClass* max) = 0;
  virtual int IsOpenCockpit() = 0;
  virtual int IsExternalViewBlocked() = 0;
};
