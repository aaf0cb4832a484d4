// CollisionMeshClass: meshes of every vertex format read, and hit-tested with
// segments whose crossing points lie inside, on and outside the triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CollisionMeshClass.h"
#include "CommonTestSupport.h"
#include "MeshData.h"

using namespace commontest;

namespace {

// A mesh in the layout of one vertex format: the position first, the rest of
// each vertex filled with huge floats, so a wrong stride reads nonsense.
struct TestMesh {
  // The data member borrows the buffers of vertices and indices, so a TestMesh must outlive every
  // AddMesh() call that is given its data. A plain copy would still point at the vectors of the
  // source; flatTriangle() can return one by value because the object is built in place.
  TestMesh(int format, const std::vector<VectorClass>& positions, const std::vector<uint16_t>& triangleIndices) {
    int stride = meshVertexSize(format);
    vertices.assign(positions.size() * stride, 0x7F);
    // Twelve bytes are the three floats of the position, which sits at offset 0 of each vertex;
    // the 0x7F fill stays in whatever the format puts behind it.
    for (size_t i = 0; i < positions.size(); ++i) memcpy(&vertices[i * stride], &positions[i], 12);
    indices = triangleIndices;
    data.kind = MESH_KIND_INDEXED;
    data.vertexFormat = static_cast<int16_t>(format);
    data.vertexCount = static_cast<int16_t>(positions.size());
    data.indexCount = static_cast<int16_t>(indices.size());
    data.vertices = vertices.data();
    data.indices = indices.data();
    // Three indices make one triangle, so {0, 1, 2} gives 1 and a list of six gives 2. A test may
    // raise the count afterwards to claim more than the list holds.
    data.primitiveCount = static_cast<int16_t>(indices.size() / 3);
  }
  std::vector<uint8_t> vertices;
  std::vector<uint16_t> indices;
  MeshData data{};
};

// The right triangle (0,0,z) (4,0,z) (0,4,z), normal +z.
TestMesh flatTriangle(int format, float z) {
  // The corners run counter-clockwise seen from above: (4,0,0) x (0,4,0) = (0,0,16), which
  // normalises to +z.
  return TestMesh(format, {{0, 0, z}, {4, 0, z}, {0, 4, z}}, {0, 1, 2});
}

}  // namespace

class CollisionMeshTest : public CommonTest {};

struct CrossingCase {
  const char* name;
  float x, y;  // where the vertical segment crosses z = 0
  // The exact return value, 1 or 0, expected of both IntersectSegment() and HitsSegment().
  int hit;
};

class CollisionCrossingTest : public CommonTest, public ::testing::WithParamInterface<std::tuple<int, CrossingCase>> {};

// Each run checks the stored triangle before the hit test, so a format read with the wrong stride
// shows up in the vertices and not just as a missed hit.
TEST_P(CollisionCrossingTest, VerticalSegmentThroughThePoint) {
  auto [format, c] = GetParam();
  TestMesh mesh = flatTriangle(format, 0.0f);
  CollisionMeshClass collision;
  collision.AddMesh(&mesh.data);
  ASSERT_EQ(collision.GetCount(), 1);
  const CollisionTriangle& tri = collision.GetTriangles()[0];
  EXPECT_FLOAT_EQ(tri.normal.z, 1.0f);
  EXPECT_FLOAT_EQ(tri.v1.x, 4.0f);
  // The third edge runs from v1 to v2 and is stored at unit length: (-4,4,0) divided by sqrt(32)
  // has x = -0.7071.
  EXPECT_FLOAT_EQ(tri.e3.x, -std::sqrt(0.5f));

  VectorClass a(c.x, c.y, 2.0f), b(c.x, c.y, -6.0f);
  float t = -1.0f;
  EXPECT_EQ(collision.IntersectSegment(&a, &b, &t), c.hit);
  // The fraction is compared only on a hit; what t holds after a miss is left open here.
  if (c.hit) {
    EXPECT_FLOAT_EQ(t, 0.75f);  // from b, 6 of the 8 metres
  }
  EXPECT_EQ(collision.HitsSegment(&a, &b), c.hit);
}

// Six formats times nine points give 54 tests. The hypotenuse is x + y = 4, so NearV1 with 3.95 is
// just inside and BeyondHypotenuse with 4.2 just outside. PastV1 lies on the extended line of the
// edge v0-v1, so only the hypotenuse can rule it out.
INSTANTIATE_TEST_SUITE_P(
    AllFormats, CollisionCrossingTest,
    ::testing::Combine(::testing::Values(1, 2, 3, 4, 5, 6),
                       ::testing::Values(CrossingCase{"Inside", 1.0f, 1.0f, 1}, CrossingCase{"NearV0", 0.01f, 0.01f, 1},
                                         CrossingCase{"NearV1", 3.9f, 0.05f, 1}, CrossingCase{"NearV2", 0.05f, 3.9f, 1},
                                         CrossingCase{"BeyondHypotenuse", 2.1f, 2.1f, 0},
                                         CrossingCase{"BelowEdgeV0V1", 1.0f, -0.1f, 0},
                                         CrossingCase{"LeftOfEdgeV0V2", -0.1f, 1.0f, 0},
                                         CrossingCase{"PastV1", 4.5f, 0.0f, 0}, CrossingCase{"Far", 40.0f, 40.0f, 0})),
    [](const auto& info) {
      // Builds names such as Format1Inside. GoogleTest wants them unique and made of letters,
      // digits and underscores, so a new case name must keep to that.
      return "Format" + std::to_string(std::get<0>(info.param)) + std::get<1>(info.param).name;
    });

// The segment crosses both triangles, so the fraction tells which one was reported. It is 10 long
// and measured from its second point at z = -5: the low triangle gives 5/10 = 0.5, the high one
// 6/10 = 0.6.
TEST_F(CollisionMeshTest, TheFirstTriangleInTheListWinsNotTheNearest) {
  TestMesh low = flatTriangle(1, 0.0f), high = flatTriangle(4, 1.0f);
  VectorClass a(1, 1, 5), b(1, 1, -5);
  float t = 0;
  CollisionMeshClass lowFirst;
  lowFirst.AddMesh(&low.data);
  lowFirst.AddMesh(&high.data);
  ASSERT_EQ(lowFirst.GetCount(), 2);
  EXPECT_FLOAT_EQ(lowFirst.GetTriangles()[1].v0.z, 1.0f);  // the first mesh stays first
  ASSERT_EQ(lowFirst.IntersectSegment(&a, &b, &t), 1);
  EXPECT_FLOAT_EQ(t, 0.5f);

  CollisionMeshClass highFirst;
  highFirst.AddMesh(&high.data);
  highFirst.AddMesh(&low.data);
  ASSERT_EQ(highFirst.IntersectSegment(&a, &b, &t), 1);
  EXPECT_FLOAT_EQ(t, 0.6f);
  // From the other side the nearest is the low one, and still the first wins.
  ASSERT_EQ(highFirst.IntersectSegment(&b, &a, &t), 1);
  // With the ends swapped the fraction counts from z = 5, so the high triangle at z = 1 gives
  // 4/10; the low one would have given 0.5.
  EXPECT_FLOAT_EQ(t, 0.4f);
}

TEST_F(CollisionMeshTest, SegmentsInThePlaneOrEndingOnItDoNotHit) {
  TestMesh mesh = flatTriangle(2, 0.0f);
  CollisionMeshClass collision;
  collision.AddMesh(&mesh.data);
  // This segment runs right through the triangle at y = 1, from x = -1 to x = 5, yet has no single
  // crossing point to report.
  VectorClass inPlaneA(-1, 1, 0), inPlaneB(5, 1, 0);
  EXPECT_EQ(collision.HitsSegment(&inPlaneA, &inPlaneB), 0);
  // Here the first point lies on the plane, inside the triangle. A hit needs the ends on opposite
  // sides, and a distance of zero does not count as a side.
  VectorClass onPlane(1, 1, 0), above(1, 1, 3);
  EXPECT_EQ(collision.HitsSegment(&onPlane, &above), 0);
  VectorClass bothAboveA(1, 1, 1), bothAboveB(1, 1, 3);
  EXPECT_EQ(collision.HitsSegment(&bothAboveA, &bothAboveB), 0);
}

TEST_F(CollisionMeshTest, TiltedTriangleHitFractionIsAlongTheSegment) {
  // The plane x + z = 2 through (2,0,0) (0,0,2) (0,4,2).
  TestMesh mesh(3, {{2, 0, 0}, {0, 0, 2}, {0, 4, 2}}, {0, 1, 2});
  CollisionMeshClass collision;
  collision.AddMesh(&mesh.data);
  VectorClass a(0.5f, 1, 0), b(0.5f, 1, 4);  // crosses at z = 1.5
  float t = 0;
  ASSERT_EQ(collision.IntersectSegment(&a, &b, &t), 1);
  // At x = 0.5 the plane is at z = 1.5, which is 2.5 of the 4 units away from b. The slanted
  // normal has rounded components, hence the tolerance.
  EXPECT_NEAR(t, 2.5f / 4.0f, 1e-6f);
}

// Unlike IntersectSegment(), which counts the fraction from the second point, the rotated form
// counts it from the first.
TEST_F(CollisionMeshTest, RotatedSegmentsAreTurnedAndMeasuredFromTheFirstPoint) {
  TestMesh mesh = flatTriangle(5, 0.0f);
  CollisionMeshClass collision;
  collision.AddMesh(&mesh.data);
  // Body y (forward) points down in world axes: a pitch of -90 degrees.
  MatrixClass pitchDown;
  // Each row is the world direction of one body axis, so a point turns into x * row[0] + y *
  // row[1] + z * row[2]. For a = (1,-2,1) that is (1,0,0) + (0,0,2) + (0,1,0) = (1,1,2).
  pitchDown.row[0] = {1, 0, 0};
  pitchDown.row[1] = {0, 0, -1};
  pitchDown.row[2] = {0, 1, 0};
  VectorClass a(1, -2, 1), b(1, 6, 1);  // world (1,1,2) to (1,1,-6)
  float t = 0;
  ASSERT_EQ(collision.IntersectSegmentRotated(&pitchDown, &a, &b, &t), 1);
  // From world z = 2 down to -6 the plane is reached after 2 of 8 units; counted from the other
  // end it would be 0.75.
  EXPECT_FLOAT_EQ(t, 0.25f);
  CollisionSegmentBlock block{&pitchDown, &a, &b};
  EXPECT_EQ(collision.IntersectSegmentRotatedPacked(&block), 1);
  // Unturned, the same points both have z = 1 and run parallel to the triangle, so a hit here
  // would mean that the matrix was ignored.
  MatrixClass identity = MatrixClass::Identity();
  CollisionSegmentBlock level{&identity, &a, &b};
  EXPECT_EQ(collision.IntersectSegmentRotatedPacked(&level), 0);
}

TEST_F(CollisionMeshTest, OnlyIndexedMeshesOfFormatsOneToSixAreTaken) {
  CollisionMeshClass collision;
  collision.AddMesh(nullptr);
  // 0 and 7 are the values next to the accepted range at either end.
  for (int format : {0, 7, 8, 9, -1}) {
    TestMesh mesh = flatTriangle(format, 0.0f);
    collision.AddMesh(&mesh.data);
  }
  TestMesh strip = flatTriangle(1, 0.0f);
  // Format 1 is an accepted one, so the kind alone must cause the refusal.
  strip.data.kind = MESH_KIND_STRIP;
  collision.AddMesh(&strip.data);
  EXPECT_EQ(collision.GetCount(), 0);
}

TEST_F(CollisionMeshTest, DegenerateTrianglesStayUnnormalisedAndNeverHit) {
  // All points lie on the line x = y. The first triangle has two equal corners and so an edge of
  // length zero; the second has three distinct corners but no area, so its normal has length zero.
  // Dividing by either length would give NaN.
  TestMesh mesh(1, {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, {0, 1, 2, 0, 2, 3});
  CollisionMeshClass collision;
  collision.AddMesh(&mesh.data);
  // Triangles without area are still kept in the list; they just cannot be hit.
  ASSERT_EQ(collision.GetCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const CollisionTriangle& tri = collision.GetTriangles()[i];
    EXPECT_FALSE(std::isnan(tri.normal.x) || std::isnan(tri.e1.x) || std::isnan(tri.e2.x));
  }
  VectorClass a(0.5f, 0.5f, 1), b(0.5f, 0.5f, -1);
  EXPECT_EQ(collision.HitsSegment(&a, &b), 0);
}

TEST_F(CollisionMeshTest, IndicesOutsideTheArraysAreLeftOut) {
  // The second triangle names vertex 7 of a mesh with three vertices, and the third one claimed
  // below would need indices 6 to 8 of a list of six. Both are dropped and counted in one message,
  // while the valid first triangle stays.
  TestMesh mesh(1, {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {0, 1, 2, 0, 1, 7});
  mesh.data.primitiveCount = 3;  // one more than the index list holds
  CollisionMeshClass collision;
  collision.AddMesh(&mesh.data);
  EXPECT_EQ(collision.GetCount(), 1);
  EXPECT_TRUE(debug().Contains("Collision mesh: 2 triangles with indices out of range left out!"));
}

TEST_F(CollisionMeshTest, WithoutMemoryTheTrianglesStayAsTheyWere) {
  TestMesh mesh = flatTriangle(1, 0.0f);
  CollisionMeshClass collision;
  collision.AddMesh(&mesh.data);
  // Set after the first AddMesh(), so that only the growth of the list fails. The message speaks
  // of 2 triangles because the request covers the one already held plus the new one.
  memory().failNext = 1;
  collision.AddMesh(&mesh.data);
  EXPECT_EQ(collision.GetCount(), 1);
  EXPECT_TRUE(debug().Contains("Unable to allocate memory for 2 collision triangles!"));
  VectorClass a(1, 1, 1), b(1, 1, -1);
  EXPECT_EQ(collision.HitsSegment(&a, &b), 1);
}

TEST_F(CollisionMeshTest, DestructionReleasesTheTriangles) {
  // The fake memory is shared by the whole test program, so the count is compared with its value
  // at the start and not with zero.
  long live = memory().live;
  {
    TestMesh mesh = flatTriangle(6, 0.0f);
    CollisionMeshClass collision;
    EXPECT_EQ(collision.m_Sphere.radius, 0.0f);
    collision.AddMesh(&mesh.data);
    // The second call has to grow the list, so the block it replaces must be released as well as
    // the final one.
    collision.AddMesh(&mesh.data);
    EXPECT_EQ(collision.GetCount(), 2);
  }
  EXPECT_EQ(memory().live, live);
}
