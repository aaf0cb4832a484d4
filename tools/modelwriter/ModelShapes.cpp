/*
 * Builds boxes, wedges and cylinders as triangles and appends them to a mesh record. appendShape
 * checks the parameters and picks a builder; the builders describe faces by corners and outward
 * direction, and addTriangle puts the winding right and stores the corners through addVertex. The
 * mesh's vertexFormat decides what is stored: position, normal and texture coordinates, or for
 * shadow meshes positions alone, with equal corners shared. It must therefore be set before the
 * first shape is added.
 */
#include "ModelShapes.h"

#include <cmath>
#include <cstring>

namespace modelwriter {

namespace {

// A corner in full, whatever the mesh stores of it. The order position, normal, uv is also the
// order of the floats in a format 1 mesh.
struct Vertex {
  float p[3];
  float n[3];
  float uv[2];
};

using modelfile::MeshRecord;

// Returns the index of the corner in the mesh. Shadow corners match byte for byte, so faces that
// meet must compute their common corners by the same arithmetic.
int addVertex(MeshRecord& mesh, const Vertex& v) {
  const int floats = modelfile::vertexFloats(mesh.vertexFormat);
  if (mesh.vertexFormat == 0) {
    // Shadow meshes share every corner, so that their edges find their neighbours.
    for (int i = 0; i < mesh.VertexCount(); ++i)
      if (memcmp(&mesh.vertices[i * floats], v.p, sizeof v.p) == 0) return i;
    mesh.vertices.insert(mesh.vertices.end(), v.p, v.p + 3);
    return mesh.VertexCount() - 1;
  }
  mesh.vertices.insert(mesh.vertices.end(), v.p, v.p + 3);
  mesh.vertices.insert(mesh.vertices.end(), v.n, v.n + 3);
  mesh.vertices.insert(mesh.vertices.end(), v.uv, v.uv + 2);
  return mesh.VertexCount() - 1;
}

// One triangle, wound counter-clockwise as seen from the outward side.
void addTriangle(MeshRecord& mesh, Vertex a, Vertex b, Vertex c, const float* outward) {
  float e1[3], e2[3];
  for (int i = 0; i < 3; ++i) {
    e1[i] = b.p[i] - a.p[i];
    e2[i] = c.p[i] - a.p[i];
  }
  // The cross product of two edges points to the side from which a, b, c run counter-clockwise. If
  // that is not the outward side, swapping b and c turns the triangle over.
  const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  if (n[0] * outward[0] + n[1] * outward[1] + n[2] * outward[2] < 0) std::swap(b, c);
  // The index fits 16 bits although the limit is checked after the shape is built: a mesh within
  // the limit has at most 32767 vertices, and the largest shape, a cylinder of 256 segments, adds
  // 256 * 12 = 3072.
  for (const Vertex* v : {&a, &b, &c}) mesh.indices.push_back(static_cast<uint16_t>(addVertex(mesh, *v)));
}

// Moves the position by at; the normal is a direction and stays as it is.
Vertex vertex(const float* at, float x, float y, float z, const float* normal, float u, float v) {
  return {{at[0] + x, at[1] + y, at[2] + z}, {normal[0], normal[1], normal[2]}, {u, v}};
}

// A flat four-cornered face: corners in order around it.
void addQuad(MeshRecord& mesh, const float* at, const float (*corners)[3], const float* normal) {
  static const float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Vertex v[4];
  for (int i = 0; i < 4; ++i)
    v[i] = vertex(at, corners[i][0], corners[i][1], corners[i][2], normal, kUv[i][0], kUv[i][1]);
  // The two triangles share the diagonal from corner 0 to corner 2, so corners that did not go
  // around the face in order would make them overlap.
  addTriangle(mesh, v[0], v[1], v[2], normal);
  addTriangle(mesh, v[0], v[2], v[3], normal);
}

void addBox(MeshRecord& mesh, const ShapeParams& s) {
  // Half sizes, as the box is centred on at: a size of 2, 4, 6 spans -1 to 1, -2 to 2 and -3 to 3.
  const float x = s.size[0] / 2, y = s.size[1] / 2, z = s.size[2] / 2;
  struct Face {
    float normal[3];
    float corners[4][3];
  };
  // Corners need to go around the face in either direction, since addTriangle corrects the
  // winding. A format 1 box takes 6 * 2 * 3 = 36 vertices, a shadow box 8.
  const Face faces[6] = {
      {{1, 0, 0}, {{x, -y, -z}, {x, y, -z}, {x, y, z}, {x, -y, z}}},
      {{-1, 0, 0}, {{-x, y, -z}, {-x, -y, -z}, {-x, -y, z}, {-x, y, z}}},
      {{0, 1, 0}, {{x, y, -z}, {-x, y, -z}, {-x, y, z}, {x, y, z}}},
      {{0, -1, 0}, {{-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}}},
      {{0, 0, 1}, {{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}}},
      {{0, 0, -1}, {{-x, y, -z}, {x, y, -z}, {x, -y, -z}, {-x, -y, -z}}},
  };
  for (const Face& f : faces) addQuad(mesh, s.at, f.corners, f.normal);
}

// Full height at the back (-y), sloping down to nothing at the front.
void addWedge(MeshRecord& mesh, const ShapeParams& s) {
  const float x = s.size[0] / 2, y = s.size[1] / 2, z = s.size[2] / 2;
  // The slope falls by z while it runs forward by y, so its normal is (0, z, y) brought to length
  // 1. Half sizes y = 3 and z = 4 give (0, 0.8, 0.6).
  const float slopeLength = std::sqrt(y * y + z * z);
  const float slope[3] = {0, z / slopeLength, y / slopeLength};
  const float down[3] = {0, 0, -1}, back[3] = {0, -1, 0}, left[3] = {-1, 0, 0}, right[3] = {1, 0, 0};
  const float bottom[4][3] = {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z}};
  const float rear[4][3] = {{-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}};
  const float top[4][3] = {{-x, -y, z}, {x, -y, z}, {x, y, -z}, {-x, y, -z}};
  addQuad(mesh, s.at, bottom, down);
  addQuad(mesh, s.at, rear, back);
  addQuad(mesh, s.at, top, slope);
  addTriangle(mesh, vertex(s.at, -x, -y, -z, left, 0, 0), vertex(s.at, -x, y, -z, left, 1, 0),
              vertex(s.at, -x, -y, z, left, 0, 1), left);
  addTriangle(mesh, vertex(s.at, x, -y, -z, right, 0, 0), vertex(s.at, x, y, -z, right, 1, 0),
              vertex(s.at, x, -y, z, right, 0, 1), right);
}

void addCylinder(MeshRecord& mesh, const ShapeParams& s) {
  // The first size is the radius and is not halved; the second is the full length.
  const float radius = s.size[0], half = s.size[1] / 2;
  const int segments = static_cast<int>(s.size[2]);
  // The axis and two directions across it, as a right-handed triple.
  const int a = s.axis == 'x' ? 0 : s.axis == 'y' ? 1 : 2, e1 = (a + 1) % 3, e2 = (a + 2) % 3;
  // Gives the position before the offset at, and the unit normal pointing straight away from the
  // axis.
  auto point = [&](float angle, float along, float* p, float* n) {
    p[a] = along;
    p[e1] = radius * std::cos(angle);
    p[e2] = radius * std::sin(angle);
    n[a] = 0;
    n[e1] = std::cos(angle);
    n[e2] = std::sin(angle);
  };
  const float kTwoPi = 6.2831853f;
  for (int i = 0; i < segments; ++i) {
    // The last segment ends on the first one's angle exactly, so the seam welds.
    float t0 = kTwoPi * i / segments, t1 = kTwoPi * ((i + 1) % segments) / segments;
    Vertex v[4];
    point(t0, -half, v[0].p, v[0].n);
    point(t1, -half, v[1].p, v[1].n);
    point(t1, half, v[2].p, v[2].n);
    point(t0, half, v[3].p, v[3].n);
    // Unlike the angle, u does not wrap: with 4 segments the last one runs from 0.75 to 1, not
    // back to 0.
    const float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
    const float uvs[4][2] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
    // The sum of the four corner normals points out through the middle of the segment. Its length
    // does not matter, as addTriangle looks at the sign alone.
    float outward[3] = {};
    for (int k = 0; k < 4; ++k) {
      for (int c = 0; c < 3; ++c) {
        v[k].p[c] += s.at[c];
        outward[c] += v[k].n[c];
      }
      v[k].uv[0] = uvs[k][0];
      v[k].uv[1] = uvs[k][1];
    }
    addTriangle(mesh, v[0], v[1], v[2], outward);
    addTriangle(mesh, v[0], v[2], v[3], outward);
    // The two caps, as fans around their centres.
    for (float along : {-half, half}) {
      float n[3] = {};
      n[a] = along < 0 ? -1.0f : 1.0f;
      Vertex c{}, p0{}, p1{};
      c.p[a] = along;
      // Caps are flat, so the radial normals are dropped in favour of the axis direction n.
      float unused[3];
      point(t0, along, p0.p, unused);
      point(t1, along, p1.p, unused);
      for (Vertex* v2 : {&c, &p0, &p1}) {
        memcpy(v2->n, n, sizeof n);
        // Maps the cap's disc into the unit square, with the centre at 0.5 and the rim reaching 0
        // and 1. This has to come before the offset is added, which would shift the coordinates.
        v2->uv[0] = 0.5f + v2->p[e1] / (2 * radius);
        v2->uv[1] = 0.5f + v2->p[e2] / (2 * radius);
        for (int k = 0; k < 3; ++k) v2->p[k] += s.at[k];
      }
      addTriangle(mesh, c, p0, p1, n);
    }
  }
}

}  // namespace

// Returns an empty string on success, otherwise the reason. Parameter errors leave the mesh
// untouched, but when the size limit is exceeded the shape has already been added.
std::string appendShape(MeshRecord& mesh, const ShapeParams& shape) {
  for (float v : shape.size)
    if (!(v > 0)) return "the sizes of a shape must be positive";
  // Marks where the new vertices start, so the uv scale below leaves earlier shapes in the same
  // mesh alone.
  const int first = mesh.VertexCount();
  if (shape.kind == "box") {
    addBox(mesh, shape);
  } else if (shape.kind == "wedge") {
    addWedge(mesh, shape);
  } else if (shape.kind == "cylinder") {
    if (shape.size[2] < 3 || shape.size[2] > 256) return "a cylinder needs 3 to 256 segments";
    if (shape.axis != 'x' && shape.axis != 'y' && shape.axis != 'z') return "a cylinder axis is x, y or z";
    addCylinder(mesh, shape);
  } else {
    return "unknown shape '" + shape.kind + "' (box, wedge, cylinder)";
  }
  // One cell of a texture (a digit of a digit table, say) on each face; a negative scale
  // mirrors the coordinate within the same cell (a picture upright on a face it would show
  // upside down).
  if (mesh.vertexFormat != 0 && (shape.uvScale[0] != 1 || shape.uvScale[1] != 1)) {
    const int floats = modelfile::vertexFloats(mesh.vertexFormat);
    for (int i = first; i < mesh.VertexCount(); ++i)
      for (int k = 0; k < 2; ++k) {
        float& t = mesh.vertices[size_t(i) * floats + 6 + k];
        const float scale = shape.uvScale[k];
        // The coordinates start at float 6, after position and normal. Scale 0.25 maps 0..1 to
        // 0..0.25; scale -0.25 maps 0 to 0.25 and 1 to 0, the same cell reversed.
        t = scale > 0 ? t * scale : -scale * (1.0f - t);
      }
  }
  if (mesh.VertexCount() > modelfile::kMaxMeshCount || mesh.IndexCount() > modelfile::kMaxMeshCount)
    return "the mesh grows past 32767 vertices or indices";
  return "";
}

}  // namespace modelwriter
