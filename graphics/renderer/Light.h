// The engine's lights behind the LightClass interface of interfaces/gfx.h: a
// light record the caller fills and submits into the frame light block.
#pragma once
#include "interfaces/gfx.h"

class UserLightClass final : public LightClass {
 public:
  LightData** GetData(LightData** out) override;
  void SubmitAt(const VectorClass* position, const MatrixClass* orientation) override;
  void SubmitAtPosition(const VectorClass* position) override;
  void Submit() override;
  void Destroy(int flags) override;

  // Null when memory runs out.
  static UserLightClass* Create(int type);

 private:
  UserLightClass() = default;
  ~UserLightClass() override = default;

  LightData m_Data = {};
};
