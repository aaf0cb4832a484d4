// What Entityhub shows its tests beside OBJ: registered as "OBP" while the module is loaded,
// when KESH_OBJ_PROBE=1 is set as it loads.
#pragma once

class EntityhubProbeInterface {
 public:
  // Live objects (deleted ones excluded) and the slots the object list holds.
  virtual int GetObjectCount() = 0;
  virtual int GetSlotCount() = 0;
  // 1 when ids ascend, the index map agrees with the list and no hole is indexed.
  virtual int CheckConsistency() = 0;

 protected:
  ~EntityhubProbeInterface() = default;
};
