// The current camera's tests as user meshes and lights use them. Without a
// current camera nothing can be culled: every test passes and the depth is 0.
#pragma once
#include "common/BoundingSphereClass.h"
#include "common/MatrixClass.h"
#include "common/VectorClass.h"

// The sphere placed at position (its centre turned by orientation unless that
// is null) meets the view.
int sceneSphereVisible(const BoundingSphereClass* sphere, const VectorClass* position, const MatrixClass* orientation);
// The same sphere reaches between the near and the far distance.
int sceneSphereInDepthRange(const BoundingSphereClass* sphere, const VectorClass* position,
                            const MatrixClass* orientation);
// Depth of a camera-relative point along the view.
float sceneDepth(const VectorClass* point);
