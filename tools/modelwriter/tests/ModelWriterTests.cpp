// The model writer: the sample models it wrote into the run tree at build time
// load back through the engine's reader as their descriptions say, its shapes
// are closed and face outwards, and a bad description names its line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "DebugCapture.h"
#include "ModelDescription.h"
#include "ModelFileFormat.h"
#include "ModelFileLoader.h"
#include "ModelShapes.h"
#include "ModelTestSupport.h"
#include "core/CoreServices.h"

using namespace modelfile;
using namespace modelwriter;
namespace fs = std::filesystem;

namespace {

class ModelWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, coreInit(core));
    capture.Attach(core.debug);
    m_Saved = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(m_Saved);
    coreShutdown(core);
  }
  static std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  CoreServices core;
  DebugCapture capture;
  fs::path m_Saved;
};

// What the engine's reader gives back for a description the tool wrote. Named by its folder
// and its file, a model is read as one level without the INI's switch distances.
void expectSame(const ModelDescription& d, const ModelFileData& loaded, bool byFile = false) {
  const bool levels = d.writeIni && !byFile;
  const bool shadowFile = d.castShadow && d.shadowFile;
  modeltest::expectSameFileContents(d.model, loaded, shadowFile);
  ASSERT_EQ(d.model.materials.size(), loaded.materials.size());
  for (size_t i = 0; i < loaded.materials.size(); ++i) {
    MaterialClass expected = d.model.materials[i];
    prepareLoadedMaterial(expected, 1);
    EXPECT_EQ(modeltest::imageOf(expected), modeltest::imageOf(loaded.materials[i])) << "material " << i;
  }
  EXPECT_EQ(levels ? d.model.levelCount : 1, loaded.levelCount);
  EXPECT_EQ(loaded.levelCount, loaded.levelsRead);
  for (int l = 0; l < loaded.levelCount; ++l)
    EXPECT_FLOAT_EQ(levels ? d.distances[l] * d.distances[l] : -1, loaded.switchValues[l]) << "level " << l;
  EXPECT_EQ(d.castShadow && d.writeIni, loaded.shadow.enabled);
  EXPECT_EQ(shadowFile && d.writeIni, loaded.shadow.fromFile);
  EXPECT_EQ(d.damagedPostFix, loaded.damagedPostFix);
  EXPECT_EQ(d.destroyedPostFix, loaded.destroyedPostFix);
}

std::vector<fs::path> sampleDescriptions() {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(KESH_DATA_DIR) / "Objects"))
    if (entry.path().extension() == ".model") found.push_back(entry.path());
  std::sort(found.begin(), found.end());
  return found;
}

TEST_F(ModelWriterTest, SampleModelsLoadBackAsDescribed) {
  auto descriptions = sampleDescriptions();
  ASSERT_GE(descriptions.size(), 5u);
  for (const fs::path& path : descriptions) {
    SCOPED_TRACE(path.filename().string());
    ModelDescription d;
    std::string error;
    ASSERT_TRUE(parseDescription(ReadText(path), path.string(), d, error)) << error;
    // The run tree holds the model in the same folder as data/; load it from
    // the folder above, as object modules do.
    fs::path folder = fs::path(KESH_RUN_DIR) / fs::relative(path.parent_path(), KESH_DATA_DIR);
    fs::current_path(folder.parent_path());
    ModelFileData loaded;
    ModelLoadOptions options;
    options.keepMipMaps = 1;
    options.shadowDetail = 3;
    // A model in a folder of another name (a cockpit in its aircraft's) is named by both.
    const std::string dir = folder.filename().string();
    const char* file = dir == d.title ? nullptr : d.title.c_str();
    ASSERT_EQ(1, loadModelFiles(loaded, dir.c_str(), file, options)) << testing::PrintToString(capture.lines);
    EXPECT_EQ(folder.string(), loaded.directory);

    expectSame(d, loaded, file != nullptr);
  }
}

// Every texture a sample model's materials name lies beside the model in the run tree (any
// case, as the file layer finds it), a picture the build drew: an aircraft drawn without its
// skin looked bare.
TEST_F(ModelWriterTest, EveryTextureOfASampleModelLiesBesideIt) {
  int textures = 0;
  for (const fs::path& path : sampleDescriptions()) {
    SCOPED_TRACE(path.filename().string());
    ModelDescription d;
    std::string error;
    ASSERT_TRUE(parseDescription(ReadText(path), path.string(), d, error)) << error;
    const fs::path folder = fs::path(KESH_RUN_DIR) / fs::relative(path.parent_path(), KESH_DATA_DIR);
    for (const MaterialClass& m : d.model.materials)
      for (int i = 0; i < m.m_NumTextureStages && i < MATERIAL_MAX_STAGES; ++i) {
        std::string name = m.m_Stages[i].m_TextureName;
        if (name.empty()) continue;
        ++textures;
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        fs::path found;
        for (const auto& entry : fs::directory_iterator(folder)) {
          std::string file = entry.path().filename().string();
          std::transform(file.begin(), file.end(), file.begin(), ::tolower);
          if (file == name) found = entry.path();
        }
        ASSERT_FALSE(found.empty()) << name << " beside " << folder;
        // A 32-bit uncompressed TGA of some size: its header, as the format has it.
        const std::string tga = ReadText(found);
        ASSERT_GE(tga.size(), 18u) << found;
        EXPECT_EQ(2, tga[2]) << found;
        const int width = uint8_t(tga[12]) | uint8_t(tga[13]) << 8, height = uint8_t(tga[14]) | uint8_t(tga[15]) << 8;
        EXPECT_GE(width, 16) << found;
        EXPECT_EQ(18u + size_t(width) * size_t(height) * uint8_t(tga[16]) / 8, tga.size()) << found;
      }
  }
  EXPECT_GE(textures, 1) << "the Kestrel's skin";
}

TEST_F(ModelWriterTest, TheAircraftHasItsMovingPartsLevelsAndShadow) {
  fs::path path = fs::path(KESH_DATA_DIR) / "Objects/Aircraft/Kestrel/Kestrel.model";
  ModelDescription d;
  std::string error;
  ASSERT_TRUE(parseDescription(ReadText(path), path.string(), d, error)) << error;
  fs::current_path(fs::path(KESH_RUN_DIR) / "Objects/Aircraft");
  ModelFileData model;
  ModelLoadOptions options;
  options.shadowDetail = 3;
  ASSERT_EQ(1, loadModelFiles(model, "Kestrel", nullptr, options));
  EXPECT_GE(model.levelCount, 2);
  EXPECT_TRUE(model.shadow.fromFile);
  EXPECT_TRUE(model.animated);
  for (int s : {0, 1, 2}) EXPECT_FALSE(model.sequences[s].tracks.empty()) << "sequence " << s;
  int gear = model.FindNode("NoseGear");
  ASSERT_GE(gear, 0);
  EXPECT_EQ(1, model.nodes[gear].shadowLevelLimit) << "no gear shadow from level 2 on";
  int canopy = model.FindNode("Canopy");
  EXPECT_TRUE(model.nodes[canopy].shadowRedraw);
  // Children in the order they were written, all under the fuselage.
  EXPECT_EQ(canopy, model.nodes[0].child);
  EXPECT_EQ(model.FindNode("Elevator"), model.nodes[canopy].sibling);
  for (size_t i = 1; i < model.nodes.size(); ++i) EXPECT_EQ(0, model.nodes[i].parent);
  // The canopy blends: its material stops writing depth when loaded.
  const MaterialClass& glass = model.materials[model.nodes[canopy].materialIndex];
  EXPECT_FALSE(glass.m_Flags & MAT_DEPTH_BUFFER_WRITE);
  EXPECT_STREQ("KESTREL.TGA", model.materials[0].m_Stages[0].m_TextureName);
}

struct BadCase {
  std::string text;
  const char* error;
};

TEST_F(ModelWriterTest, ABadDescriptionNamesItsLine) {
  const std::string node = "node A\nmesh 1 box 1 1 1\nend\n";
  const BadCase cases[] = {
      {"", "m:0: no 'model' line"},
      {"model M\n", "m:1: no node"},
      {"model M\nnode A\nmesh 1 sphere 1 1 1\nend\n", "m:3: unknown shape 'sphere' (box, wedge, cylinder)"},
      {"model M\nnode A\nmesh 2 box 1 1 1\nend\n", "m:3: level 2 is not one of the model's levels"},
      {"model M\nnode A\nmesh 1 box 1 0 1\nend\n", "m:3: the sizes of a shape must be positive"},
      {"model M\nnode A\nmesh 1 cylinder 1 2 2 y\nend\n", "m:3: a cylinder needs 3 to 256 segments"},
      {"model M\nnode A\nmaterial Steel\nend\n", "m:3: unknown material Steel"},
      {"model M\nnode A\nparent B\nend\n", "m:3: parent B is not a node defined before"},
      {"model M\n" + node + "node a\nend\n", "m:5: node a is defined twice"},
      {"model M\n" + node + "levels 2\n", "m:5: 'levels' comes before the first node"},
      {"model M\nlevels 9\n", "m:2: a model has 1 to 8 levels"},
      {"model M\n" + node + "sequence 10\n", "m:5: a sequence number is 0 to 9"},
      {"model M\n" + node + "sequence 1\nturn B x 0 90\nend\n", "m:6: unknown node B"},
      {"model M\n" + node + "sequence 1\nturn A w 0 90\nend\n", "m:6: an axis is x, y or z"},
      {"model M\n" + node + "sequence 1\nspin A x 0 90\nend\n",
       "m:6: unknown track 'spin' (turn, slide, turnslide, morph, morphkeys)"},
      {"model M\nnode B\nend\n" + std::string("sequence 0\nmorph B 1 1 1\nend\n"),
       "m:5: node B has no level-1 mesh to morph"},
      {"model M\nmaterial Steel\nDiffuseColor 1,1,1\nend\n", "m:3: a material line is Key=Value"},
      {"model M\nmaterial Steel\nend\n", "m:3: material Steel has no keys"},
      {"model M\nnode A\nposition 1 two 3\nend\n", "m:3: 'two' is not a number"},
      {"model M\n" + node + "node B\n", "m:5: the last block has no 'end'"},
      {"model M\nsections ../Other.sections\n", "m:2: the sections file is a file name beside the description"},
      {"model M\nnode A\nmesh 1 box 1 1 1 uv 1 0\nend\n", "m:3: uv scales must not be 0"},
  };
  for (const BadCase& c : cases) {
    ModelDescription d;
    std::string error;
    EXPECT_FALSE(parseDescription(c.text, "m", d, error)) << c.text;
    EXPECT_EQ(c.error, error) << c.text;
  }
}

// Triangles as corner positions, for the checks below.
struct Corner {
  float p[3];
  bool operator<(const Corner& o) const { return std::lexicographical_compare(p, p + 3, o.p, o.p + 3); }
  bool operator==(const Corner& o) const { return std::equal(p, p + 3, o.p); }
};

TEST_F(ModelWriterTest, ShapesAreClosedAndFaceOutwards) {
  std::vector<ShapeParams> shapes(4);
  shapes[0].kind = "box";
  shapes[0].size[0] = 2;
  shapes[1].kind = "wedge";
  shapes[1].size[1] = 3;
  shapes[2].kind = "cylinder";
  shapes[2].size[2] = 7;
  shapes[2].axis = 'z';
  shapes[3].kind = "cylinder";
  shapes[3].size[2] = 12;
  shapes[3].axis = 'x';
  for (ShapeParams& shape : shapes) {
    shape.at[0] = 5;
    shape.at[2] = -1;
    SCOPED_TRACE(shape.kind + " " + shape.axis);
    MeshRecord drawn, shadow;
    drawn.vertexFormat = 1;
    shadow.vertexFormat = 0;
    ASSERT_EQ("", appendShape(drawn, shape));
    ASSERT_EQ("", appendShape(shadow, shape));
    ASSERT_EQ(drawn.IndexCount(), shadow.IndexCount());
    // Format 1: every face's winding agrees with its vertex normals and points
    // away from the shape's middle.
    for (int t = 0; t < drawn.TriangleCount(); ++t) {
      const float* v[3];
      for (int k = 0; k < 3; ++k) v[k] = &drawn.vertices[drawn.indices[3 * t + k] * 8];
      float e1[3], e2[3], middle[3];
      for (int i = 0; i < 3; ++i) {
        e1[i] = v[1][i] - v[0][i];
        e2[i] = v[2][i] - v[0][i];
        middle[i] = (v[0][i] + v[1][i] + v[2][i]) / 3 - shape.at[i];
      }
      const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      for (int k = 0; k < 3; ++k) {
        const float* normal = v[k] + 3;
        EXPECT_NEAR(1.0f, std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]), 1e-5f);
        EXPECT_GT(n[0] * normal[0] + n[1] * normal[1] + n[2] * normal[2], 0) << "triangle " << t;
      }
      EXPECT_GT(n[0] * middle[0] + n[1] * middle[1] + n[2] * middle[2], 0) << "triangle " << t;
    }
    // Format 0: welded, and closed: each edge is met once in each direction.
    std::map<std::pair<int, int>, int> edges;
    for (int t = 0; t < shadow.TriangleCount(); ++t)
      for (int k = 0; k < 3; ++k) ++edges[{shadow.indices[3 * t + k], shadow.indices[3 * t + (k + 1) % 3]}];
    for (const auto& [edge, count] : edges) {
      EXPECT_EQ(1, count) << edge.first << "-" << edge.second;
      EXPECT_EQ(1, edges.count({edge.second, edge.first})) << "edge " << edge.first << "-" << edge.second << " is open";
    }
    std::vector<Corner> corners(shadow.VertexCount());
    for (int i = 0; i < shadow.VertexCount(); ++i) std::copy_n(&shadow.vertices[3 * i], 3, corners[i].p);
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners.end(), std::adjacent_find(corners.begin(), corners.end())) << "a corner is kept twice";
  }
}

// A negative uv factor mirrors within the cell: on the box's face toward -y (its v grows with
// z) a picture's top row comes to the top edge, and the cell's size is kept.
TEST_F(ModelWriterTest, ANegativeUvFactorMirrorsTheCoordinateWithinTheCell) {
  ShapeParams shape;
  shape.kind = "box";
  shape.size[0] = shape.size[1] = shape.size[2] = 2;
  shape.uvScale[0] = 0.5f;
  shape.uvScale[1] = -0.25f;
  MeshRecord mesh;
  mesh.vertexFormat = 1;
  ASSERT_EQ("", appendShape(mesh, shape));
  int seen = 0;
  for (int i = 0; i < mesh.VertexCount(); ++i) {
    const float* v = &mesh.vertices[size_t(i) * 8];
    if (v[4] > -0.5f) continue;  // the face whose normal points to -y
    ++seen;
    EXPECT_FLOAT_EQ(v[0] > 0 ? 0.5f : 0.0f, v[6]) << "u grows with x, scaled";
    EXPECT_FLOAT_EQ(v[2] > 0 ? 0.0f : 0.25f, v[7]) << "v falls with z: mirrored in its cell";
  }
  EXPECT_EQ(6, seen) << "two triangles";
}

}  // namespace
