/*
 * Passes sphere and depth tests on to whichever camera the global renderer state holds at the
 * moment of the call, picking the camera's method by whether an orientation was given.
 */
#include "UserMeshCamera.h"

#include "RendererClass.h"

int sceneSphereVisible(const BoundingSphereClass* sphere, const VectorClass* position, const MatrixClass* orientation) {
  CameraClass* camera = g_Renderer.camera;
  if (!camera) return 1;
  return orientation ? camera->IsSphereVisible(sphere, position, orientation)
                     : camera->IsSphereVisibleAt(sphere, position);
}

int sceneSphereInDepthRange(const BoundingSphereClass* sphere, const VectorClass* position,
                            const MatrixClass* orientation) {
  CameraClass* camera = g_Renderer.camera;
  if (!camera) return 1;
  // The camera's own result is handed back, so callers should test it only for zero or non-zero.
  return orientation ? camera->ClassifySphere(sphere, position, orientation) : camera->IsInDepthRange(sphere, position);
}

float sceneDepth(const VectorClass* point) {
  CameraClass* camera = g_Renderer.camera;
  return camera ? camera->GetDepth(point) : 0.0f;
}
