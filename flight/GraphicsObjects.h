// The graphics engine's camera and tiled picture as the flight engine drives them. The engine
// makes them (gfxCreateCamera, gfxLoadImage) and owns their classes; until its own headers
// for them are in interfaces/, the operations are declared here in the engine's slot order.
#pragma once
#include <cstdint>

#include "common/MatrixClass.h"
#include "common/PositionClass.h"
#include "common/VectorClass.h"
#include "interfaces/gfx.h"

struct BoundingSphereClass;

// A camera's record, filled by its users through GetParams; Update derives the rest.
struct CameraParams {
  int32_t kind;                 // 0 perspective, 1 orthographic
  int32_t left, top, right, bottom;  // viewport pixels, inclusive
  float fieldOfView;            // degrees, horizontal
  float aspect;                 // picture width / height
  float nearClip, farClip;      // metres
  float minPixelSize;           // projected radius below which nothing is drawn
  int32_t flags;                // bit 0 multi-screen span, bit 1 wide display, bit 2 infrared
  float inverseSlopeX, inverseSlopeY, pixelFactor;  // derived by Update
  SceneEnvironment* environment;  // the camera's own; null = the engine default
};

constexpr int32_t CAMERA_SPAN = 0x1;
constexpr int32_t CAMERA_WIDE = 0x2;
constexpr int32_t CAMERA_INFRARED = 0x4;

class CameraClass {
 public:
  virtual void GetParams(CameraParams** out) = 0;
  virtual void SetPosition(const PositionClass* position) = 0;
  virtual void SetOrientation(const MatrixClass* orientation) = 0;
  virtual PositionClass* GetPosition(PositionClass* out) = 0;
  virtual void GetOrientation(MatrixClass* out) = 0;
  virtual VectorClass* GetViewDirection(VectorClass* out) = 0;
  virtual void GetViewSizeAt(float distance, float* width, float* height) = 0;
  virtual float ScaleByLodFactor(float distance) = 0;
  virtual float GetAspect() = 0;
  virtual float GetLodFactor() = 0;
  virtual float ScaleByPixelFactor(float radius) = 0;
  virtual int GetOctant(double a, double b) = 0;
  virtual int GetViewOctant() = 0;
  virtual int* GetClipRecord() = 0;
  virtual VectorClass* GetRelativePosition(VectorClass* out, const PositionClass* world) = 0;
  virtual VectorClass* ProjectWorldPoint(VectorClass* out, const PositionClass* world) = 0;
  virtual VectorClass* ProjectPoint(VectorClass* out, const VectorClass* point) = 0;
  virtual VectorClass* UnprojectPoint(VectorClass* out, const float* screen, float depth) = 0;
  virtual float GetDepth(const VectorClass* point) = 0;
  virtual int IsOnScreenMargin(const VectorClass* screen, int margin) = 0;
  virtual int IsOnScreen(const VectorClass* screen) = 0;
  virtual int ClipToScreenMargin(float* screen, int margin) = 0;
  virtual int ClipToScreen(float* screen) = 0;
  virtual int IsSphereVisible(const BoundingSphereClass* sphere, const VectorClass* position,
                              const MatrixClass* orientation) = 0;
  virtual int IsSphereVisibleAt(const BoundingSphereClass* sphere, const VectorClass* position) = 0;
  virtual int ClassifySphere(const BoundingSphereClass* sphere, const VectorClass* position,
                             const MatrixClass* orientation) = 0;
  virtual int IsInDepthRange(const BoundingSphereClass* sphere, const VectorClass* position) = 0;
  virtual int GetBoxOutcode(const VectorClass box[2], const VectorClass* position, const MatrixClass* orientation) = 0;
  virtual int GetSegmentOutcode(const VectorClass box[2], const VectorClass* position) = 0;
  virtual void Update() = 0;
  virtual int ClipLine(VectorClass* a, VectorClass* b, float margin) = 0;
  virtual int ClipPolygon(VectorClass* a, VectorClass* b, float margin) = 0;
  virtual void Destroy(int flags) = 0;

 protected:
  ~CameraClass() = default;
};

class TiledImageClass {
 public:
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  // Screen fractions.
  virtual void Draw(float x, float y, float w, float h) = 0;
  virtual void DrawPixels(int x, int y) = 0;
  virtual void Destroy(int flags) = 0;

 protected:
  ~TiledImageClass() = default;
};

// The camera's record, or null for no camera.
inline CameraParams* cameraParams(CameraClass* camera) {
  CameraParams* p = nullptr;
  if (camera) camera->GetParams(&p);
  return p;
}
