// The vertex routines on small meshes written byte by byte: positions and
// boxes read with each format's vertex size, the format a material needs, and
// the texture-coordinate shift and morph blend of the model code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "MaterialClass.h"
#include "VertexRoutines.h"

namespace {

// A mesh over its own array; vertex i holds position (i, 10 i, -i) and every
// float after the position is 100 i + its slot.
struct TestMesh {
  // The constructor sizes the array from the format, so each vertex starts at a multiple of that
  // format's own size. data.vertices points into this object's own bytes, so a copied TestMesh
  // would still point at the array of the one it was copied from.
  TestMesh(int format, int count) : bytes(size_t(count) * size_t(meshVertexSize(format))) {
    data = MeshData{};
    data.vertexFormat = int16_t(format);
    data.vertexCount = int16_t(count);
    const int floats = meshVertexSize(format) / 4;
    // Vertex() takes its stride from data.vertexFormat, which is why the format is set before this
    // loop. Vertex 1 gets position (1, 10, -1), then 103, 104 and so on up to the format's last
    // float.
    for (int i = 0; i < count; ++i) {
      float* v = Vertex(i);
      v[0] = float(i), v[1] = 10.0f * float(i), v[2] = -float(i);
      for (int k = 3; k < floats; ++k) v[k] = 100.0f * float(i) + float(k);
    }
    data.vertices = bytes.data();
  }
  float* Vertex(int i) {
    return reinterpret_cast<float*>(bytes.data() + size_t(i) * size_t(meshVertexSize(data.vertexFormat)));
  }
  // Copies the vector's raw bytes over the first three floats; the slots after them keep their
  // pattern.
  void SetPosition(int i, VectorClass p) { memcpy(Vertex(i), &p, sizeof p); }

  std::vector<uint8_t> bytes;
  MeshData data;
};

TEST(VertexRoutines, VertexPositionsAreReadWithEachFormatsOwnSize) {
  struct Case {
    int format;
    bool readable;
  } cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {9, true},
               {7, false}, {8, false}};
  for (const Case& c : cases) {
    // With three vertices, index 2 is the last one and must read (2, 20, -2). A wrong stride would
    // land on another float of the pattern. Formats 7 and 8 must answer the zero vector instead.
    TestMesh m(c.format, 3);
    VectorClass p = meshGetVertexPosition(&m.data, 2);
    EXPECT_EQ(c.readable ? 2.0f : 0.0f, p.x) << "format " << c.format;
    EXPECT_EQ(c.readable ? 20.0f : 0.0f, p.y) << "format " << c.format;
    EXPECT_EQ(c.readable ? -2.0f : 0.0f, p.z) << "format " << c.format;
    VectorClass beyond = meshGetVertexPosition(&m.data, 3);
    EXPECT_EQ(0.0f, beyond.x + beyond.y + beyond.z) << "an index at the vertex count reads nothing";
  }
}

TEST(VertexRoutines, TheBoundsOfABoxAreItsMiddleAndCornerDistanceWithSixPercent) {
  TestMesh m(1, 8);
  // The three low bits of i choose the signs, so the eight vertices are the corners of a cube: i =
  // 5 gives (1, -1, 1).
  for (int i = 0; i < 8; ++i) m.SetPosition(i, {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
  meshUpdateBounds(&m.data);
  EXPECT_FLOAT_EQ(0.0f, m.data.sphere.centre.x);
  EXPECT_FLOAT_EQ(0.0f, m.data.sphere.centre.y);
  EXPECT_FLOAT_EQ(0.0f, m.data.sphere.centre.z);
  // The corner lies (1, 1, 1) from the middle, a distance of about 1.732, and six percent more
  // makes the radius about 1.836.
  EXPECT_FLOAT_EQ(std::sqrt(3.0f) * 1.06f, m.data.sphere.radius);

  // Format 9 vertices are 16 bytes apart; a box away from the origin does not
  // reach back to it.
  TestMesh far(9, 2);
  far.SetPosition(0, {10, 20, 30});
  far.SetPosition(1, {12, 24, 30});
  // The middle of the two points is (11, 22, 30) and each lies (1, 2, 0) from it, so the distance
  // is the root of 5. The box is flat in z, which must not upset the result.
  meshUpdateBounds(&far.data);
  EXPECT_FLOAT_EQ(11.0f, far.data.sphere.centre.x);
  EXPECT_FLOAT_EQ(22.0f, far.data.sphere.centre.y);
  EXPECT_FLOAT_EQ(30.0f, far.data.sphere.centre.z);
  EXPECT_FLOAT_EQ(std::sqrt(5.0f) * 1.06f, far.data.sphere.radius);
  BoundingBoxClass box;
  EXPECT_EQ(1, meshGetBoundingBox(&far.data, &box));
  EXPECT_FLOAT_EQ(10.0f, box.minimum.x);
  EXPECT_FLOAT_EQ(24.0f, box.maximum.y);

  // A zeroed mesh has no vertices, and the answer 0 says that there is no box.
  MeshData empty{};
  EXPECT_EQ(0, meshGetBoundingBox(&empty, &box));
}

MaterialClass stages(int n) {
  MaterialClass m;
  // Everything but the stage count is zero, so the count alone can steer the choice of format.
  memset(&m, 0, sizeof m);
  m.m_NumTextureStages = int16_t(n);
  return m;
}

// A mesh that owns its array as user meshes do, for the conversions that free it.
MeshData ownedMesh(int format, int count) {
  TestMesh source(format, count);
  MeshData d = source.data;
  // The copy of source.data still points into source, which dies on return, so the vertices move
  // to an array from meshAllocVertices. The caller frees it with meshFreeArray.
  d.vertices = meshAllocVertices(format, count);
  memcpy(d.vertices, source.bytes.data(), source.bytes.size());
  return d;
}

TEST(VertexRoutines, AdaptationKeepsWhatBothLayoutsHoldAndZeroesTheNewPairs) {
  // Formats 1 to 3 change among themselves and so do 4 to 6, in both directions: 3 with one stage
  // shrinks to 1. No stages at all still leads to format 1, as the step from 2 shows.
  struct Case {
    int from, stages, to;
  } cases[] = {{1, 3, 3}, {1, 2, 2}, {3, 1, 1}, {2, 0, 1}, {4, 3, 6}, {6, 2, 5}, {5, 1, 4}};
  for (const Case& c : cases) {
    MaterialClass material = stages(c.stages);
    MeshData d = ownedMesh(c.from, 2);
    // A second mesh with the same pattern serves as reference, because the adaptation may free the
    // array it converts.
    TestMesh expected(c.from, 2);
    d.material = &material;
    ASSERT_EQ(1, meshAdaptVertexFormat(&d));
    EXPECT_EQ(c.to, d.vertexFormat) << c.from << " with " << c.stages << " stages";
    // What survives is everything before the pairs plus the smaller number of pairs, 8 bytes each.
    // From format 1 to 3 that is (24 + 8 * 1) / 4 = 8 floats; the later ones must be zero.
    const int keptFloats = (meshTexturePairOffset(c.from) + 8 * std::min(meshTexturePairCount(c.from),
                                                                          meshTexturePairCount(c.to))) / 4;
    for (int i = 0; i < 2; ++i) {
      const float* v = reinterpret_cast<const float*>(static_cast<uint8_t*>(d.vertices) + i * meshVertexSize(c.to));
      for (int k = 0; k < meshVertexSize(c.to) / 4; ++k)
        EXPECT_EQ(k < keptFloats ? expected.Vertex(i)[k] : 0.0f, v[k])
            << c.from << " to " << c.to << ", vertex " << i << ", float " << k;
    }
    meshFreeArray(d.vertices);
  }
}

TEST(VertexRoutines, AFormatOneMeshWithThreeStagesGetsSevenZeroPairs) {
  MaterialClass material = stages(3);
  MeshData d = ownedMesh(1, 1);
  d.material = &material;
  ASSERT_EQ(1, meshAdaptVertexFormat(&d));
  ASSERT_EQ(3, d.vertexFormat);
  const float* v = static_cast<const float*>(d.vertices);
  EXPECT_EQ(6.0f, v[6]) << "the first pair stays";
  EXPECT_EQ(7.0f, v[7]);
  // Floats 8 to 21 are fourteen values, the seven pairs that format 3 has beyond the one of format
  // 1.
  for (int k = 8; k < 22; ++k) EXPECT_EQ(0.0f, v[k]) << k;
  meshFreeArray(d.vertices);
}

TEST(VertexRoutines, AdaptationLeavesMeshesAloneThatNeedNoChange) {
  MaterialClass material = stages(3);
  // No change is due when the format already suits the stages (3), when the format is not one that
  // adapts (0, 7, 9), or when there is no material. These arrays belong to a vector, so only cases
  // that must not free them belong here.
  struct Case {
    int format;
    bool withMaterial;
  } cases[] = {{3, true}, {0, true}, {7, true}, {9, true}, {1, false}};
  for (const Case& c : cases) {
    TestMesh m(c.format, 2);
    m.data.material = c.withMaterial ? &material : nullptr;
    ASSERT_EQ(1, meshAdaptVertexFormat(&m.data));
    EXPECT_EQ(c.format, m.data.vertexFormat);
    EXPECT_EQ(m.bytes.data(), m.data.vertices) << "format " << c.format << ": the array is not replaced";
  }
}

TEST(VertexRoutines, TextureCoordinatesShiftFromTheSourceForEveryPairOfTheFormat) {
  for (int format : {2, 6}) {
    TestMesh src(format, 3), dst(format, 3);
    const size_t pairBytes = 8 * size_t(meshTexturePairCount(format));
    // The target's pairs are cleared first, so a routine that added the shift to the target's own
    // values would fail.
    for (int i = 0; i < 3; ++i) memset(dst.Vertex(i) + meshTexturePairOffset(format) / 4, 0, pairBytes);
    meshShiftTexCoords(&dst.data, &src.data, 0.5f, -0.25f);
    const int first = meshTexturePairOffset(format) / 4;
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < first; ++k) EXPECT_EQ(src.Vertex(i)[k], dst.Vertex(i)[k]) << "not a pair";
      for (int p = 0; p < meshTexturePairCount(format); ++p) {
        const float* s = src.Vertex(i) + first + 2 * p;
        const float* d = dst.Vertex(i) + first + 2 * p;
        EXPECT_EQ(s[0] + 0.5f, d[0]) << format << " pair " << p;
        EXPECT_EQ(s[1] - 0.25f, d[1]) << format << " pair " << p;
      }
    }
  }
  TestMesh one(1, 2), two(2, 2);
  // The whole array is compared, so a single byte written on a format mismatch would show.
  std::vector<uint8_t> before = two.bytes;
  meshShiftTexCoords(&two.data, &one.data, 1, 1);
  EXPECT_EQ(before, two.bytes) << "different formats are left alone";
}

TEST(VertexRoutines, MorphBlendCopiesOrMixesTheTwoTargets) {
  const VectorClass a[2] = {{0, 0, 0}, {2, 4, 6}}, b[2] = {{4, 8, 12}, {2, 0, -6}};
  // expect1 is vertex 1, between (2, 4, 6) and (2, 0, -6). At 0.25, y is 4 - 0.25 * 4 = 3 and z is
  // 6 - 0.25 * 12 = 3. Factors below 0 or above 1 give the nearer target unchanged and do not
  // extrapolate.
  struct Case {
    float x;
    VectorClass expect1;
  } cases[] = {{-0.5f, {2, 4, 6}}, {0.0f, {2, 4, 6}}, {0.25f, {2, 3, 3}}, {1.0f, {2, 0, -6}}, {3.0f, {2, 0, -6}}};
  for (const Case& c : cases) {
    TestMesh m(2, 2);
    meshMorphBlend(&m.data, a, b, c.x);
    VectorClass p = meshGetVertexPosition(&m.data, 1);
    EXPECT_FLOAT_EQ(c.expect1.x, p.x) << c.x;
    EXPECT_FLOAT_EQ(c.expect1.y, p.y) << c.x;
    EXPECT_FLOAT_EQ(c.expect1.z, p.z) << c.x;
    EXPECT_EQ(100.0f + 3.0f, m.Vertex(1)[3]) << "the normal is not touched";
  }
  TestMesh coloured(4, 2);
  std::vector<uint8_t> before = coloured.bytes;
  meshMorphBlend(&coloured.data, a, b, 0.5f);
  EXPECT_EQ(before, coloured.bytes) << "only formats with normals blend";
}

TEST(VertexRoutines, PositionsCopyOutOfNormalVertexMeshesOnly) {
  TestMesh m(3, 3);
  VectorClass out[3] = {};
  // The return value is the number of positions written; a format without normals gives 0.
  ASSERT_EQ(3, meshCopyPositions(&m.data, out));
  EXPECT_EQ(20.0f, out[2].y);
  TestMesh coloured(5, 3);
  EXPECT_EQ(0, meshCopyPositions(&coloured.data, out));
}

}  // namespace
