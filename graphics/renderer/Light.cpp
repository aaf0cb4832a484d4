/*
 * Keeps one light record per object, which the caller fills through GetData; the two positioned
 * submits store their arguments and end in Submit, which culls the light and hands the record to
 * the current renderer.
 */
#include "Light.h"

#include <new>

#include "RendererClass.h"
#include "UserMeshCamera.h"

UserLightClass* UserLightClass::Create(int type) {
  auto* light = new (std::nothrow) UserLightClass;
  if (light) light->m_Data.type = type;
  return light;
}

LightData** UserLightClass::GetData(LightData** out) {
  if (out) *out = &m_Data;
  return out;
}

void UserLightClass::SubmitAt(const VectorClass* position, const MatrixClass* orientation) {
  if (orientation) {
    const VectorClass& forward = orientation->Forward();
    m_Data.direction[0] = forward.x, m_Data.direction[1] = forward.y, m_Data.direction[2] = forward.z;
  }
  SubmitAtPosition(position);
}

void UserLightClass::SubmitAtPosition(const VectorClass* position) {
  if (position) m_Data.position[0] = position->x, m_Data.position[1] = position->y, m_Data.position[2] = position->z;
  Submit();
}

void UserLightClass::Submit() {
  RendererClass* renderer = g_Renderer.current;
  if (!renderer) return;
  if (m_Data.type == LIGHT_POINT || m_Data.type == LIGHT_SPOT) {
    // A range of 0 stores 0 rather than infinity.
    m_Data.reciprocalRange = m_Data.range > 0.0f ? 1.0f / m_Data.range : 0.0f;
    // The sphere sits at the origin because the light's position goes in separately; types other
    // than point and spot skip this test and are added unculled.
    BoundingSphereClass reach = {{0, 0, 0}, m_Data.range};
    VectorClass at = {m_Data.position[0], m_Data.position[1], m_Data.position[2]};
    if (!sceneSphereVisible(&reach, &at, nullptr)) return;
  }
  renderer->AddFrameLight(&m_Data);
}

void UserLightClass::Destroy(int flags) {
  // Without bit 0 the object stays allocated.
  if (flags & 1) delete this;
}
