// Where the main camera puts the horizon (the direction level with the eye straight ahead) and
// the highest terrain straight ahead, as screen rows, and how high the eye is over the ground
// and the water below it: what the end-to-end runs' modules log for a flight picture.
#pragma once
#include <algorithm>
#include <cmath>

#include "interfaces/gfx.h"
#include "interfaces/ter.h"

struct E2eHorizon {
  double eye = 0, ground = 0, water = 0;
  int horizon = 0, top = 0;
};

// 0 when the camera looks straight up or down.
inline int e2eMeasureHorizon(CameraClass* camera, TERInterface* ter, E2eHorizon* out) {
  PositionClass eye{};
  MatrixClass turn = MatrixClass::Identity();
  camera->GetPosition(&eye);
  camera->GetOrientation(&turn);
  double fx = turn.row[1].x, fy = turn.row[1].y, length = std::sqrt(fx * fx + fy * fy);
  if (length < 1e-3) return 0;
  fx /= length;
  fy /= length;
  auto rowOf = [&](double d, double z) {
    PositionClass p{eye.x + fx * d, eye.y + fy * d, z};
    VectorClass s{};
    camera->ProjectWorldPoint(&s, &p);
    return int(std::lround(s.z));
  };
  int horizon = rowOf(1e5, eye.z), top = 480;
  for (double d = 250.0; d <= 30000.0; d *= 1.25) {
    double x = eye.x + fx * d, y = eye.y + fy * d;
    top = std::min(top, rowOf(d, std::fmax(ter->terGetHeight(x, y), ter->terGetWaterHeight(x, y))));
  }
  *out = {eye.z, ter->terGetHeight(eye.x, eye.y), ter->terGetWaterHeight(eye.x, eye.y), horizon, top};
  return 1;
}
