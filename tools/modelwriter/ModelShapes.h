// The simple solids the model descriptions are built from, as mesh records:
// boxes, wedges and cylinders with normals and one texture pair (format 1),
// or welded positions only (format 0) for shadow meshes.
#pragma once
#include <string>

#include "ModelFileRecords.h"

namespace modelwriter {

struct ShapeParams {
  std::string kind;           // "box", "wedge" or "cylinder"
  float size[3] = {1, 1, 1};  // box and wedge: x, y, z extent; cylinder: radius, length, segments
  char axis = 'y';            // cylinder axis
  float at[3] = {};           // centre offset in the node's axes
  float uvScale[2] = {1, 1};  // the shape's texture coordinates are multiplied by these
};

// Appends the shape's triangles to mesh (whose vertexFormat is 1 or 0); an
// empty text, or what is wrong with the parameters.
std::string appendShape(modelfile::MeshRecord& mesh, const ShapeParams& shape);

}  // namespace modelwriter
