// The definition readers: alignment words, raw records read through the file
// manager, texture coordinates and vertex lists from INI sections, matEquals.
#include "DefinitionReaders.h"
#include "TextAlignment.h"
#include "IniFile.h"
#include "ModelTestSupport.h"
#include "Shell.h"

using namespace modeltest;

namespace {

// Feeds the readers real files through the file manager. Each Open rewrites the same records.bin,
// so a test finishes reading one image before it opens the next. The ids collect in m_Open and are
// closed before the base class tears down.
class DefinitionReaderTest : public ModelTest {
 protected:
  // An open FMG file holding bytes.
  int Open(const std::vector<uint8_t>& bytes) {
    std::string path = TempFolder() + "/records.bin";
    WriteFile(path, bytes);
    int id = g_Shell.fmg->fmgOpenFile(path.c_str(), 0);
    EXPECT_NE(-1, id);
    m_Open.push_back(id);
    return id;
  }
  void TearDown() override {
    for (int id : m_Open) g_Shell.fmg->fmgCloseFile(id);
    ModelTest::TearDown();
  }
  std::vector<int> m_Open;
};

// Unknown and empty words fall back to left (2) and top (0x20). Each reader treats the other
// axis's words as unknown, so RIGHT gives 0x20 vertically and Bottom gives 2 horizontally; only
// CENTER means something to both.
TEST_F(DefinitionReaderTest, AlignmentWords) {
  struct Case {
    const char* word;
    int horizontal, vertical;
  };
  const Case cases[] = {{"", 2, 0x20},       {"CENTER", 1, 0x10}, {"center", 1, 0x10}, {"RIGHT", 4, 0x20},
                        {"Bottom", 2, 0x40}, {"LEFT", 2, 0x20},   {"TOP", 2, 0x20},    {"middle", 2, 0x20}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.horizontal, iniReadHorizontalAlignment(c.word)) << c.word;
    EXPECT_EQ(c.vertical, iniReadVerticalAlignment(c.word)) << c.word;
  }
  auto ini = std::make_unique<IniFileClass>("align.ini", 0, 1, 4096);
  ini->SetString("Label", "HorizontalAlignment", "center");
  int flags = 0;
  EXPECT_EQ(1, iniReadTextAlignment(&flags, ini.get(), "Label"));
  // 1 for center joined with 0x20, the vertical default, as no VerticalAlignment is set yet.
  EXPECT_EQ(0x21, flags);
  ini->SetString("Label", "VerticalAlignment", "BOTTOM");
  ini->SetString("Label", "HorizontalAlignment", "right");
  iniReadTextAlignment(&flags, ini.get(), "Label");
  // 4 | 0x40. The 0x21 of the earlier call is gone, so the flags are replaced and not merged.
  EXPECT_EQ(0x44, flags);
}

TEST_F(DefinitionReaderTest, RawRecordsNeedAllTheirBytes) {
  Bytes b;
  // Four floats for the colour and two for the coordinates use up the file exactly, so the next
  // read of either kind must fail.
  b.floats({0.25f, 0.5f, 0.75f, 1.0f, -2.0f, 3.5f});
  int file = Open(b.data);
  float color[4] = {};
  ASSERT_EQ(1, fileReadColor4(color, file));
  EXPECT_EQ(0.25f, color[0]);
  EXPECT_EQ(1.0f, color[3]);
  float uv[2] = {};
  ASSERT_EQ(1, fileReadTexCoords(uv, file));
  EXPECT_EQ(-2.0f, uv[0]);
  EXPECT_EQ(3.5f, uv[1]);
  EXPECT_EQ(0, fileReadColor3(color, file));
  EXPECT_TRUE(capture.Contains("Error while reading color data!"));
  EXPECT_EQ(0, fileReadTexCoords(uv, file));
  EXPECT_TRUE(capture.Contains("Error while reading texture coordinates!"));

  Bytes vertices;
  // Each float holds its own index, so a value read back tells its offset. A vertex is 22 floats:
  // position 3, normal 3, eight UV pairs. Hence normal[0] is 3 and the last float of the second
  // vertex is 22 + 21.
  for (int v = 0; v < 2 * 22; ++v) vertices.f(static_cast<float>(v));
  DefinitionVertex read[2] = {};
  ASSERT_EQ(1, fileReadVertices(read, 2, Open(vertices.data)));
  EXPECT_EQ(3.0f, read[0].normal[0]);
  EXPECT_EQ(22.0f + 21, read[1].uv[7][1]);
  // One byte short is enough to refuse the whole list.
  vertices.data.pop_back();
  EXPECT_EQ(0, fileReadVertices(read, 2, Open(vertices.data)));
  EXPECT_TRUE(capture.Contains("Error while reading vertex list!"));
  EXPECT_EQ(0, fileReadVertices(read, -1, file));
}

TEST_F(DefinitionReaderTest, MaterialRecordsGetFreshTextureIdsAndAValidStageCount) {
  struct Case {
    int16_t stages, expected;
  };
  // 1 and 8 are accepted; 9 and -1 lie just outside the range. A bad count is set to 0 with a
  // message, yet the read still succeeds.
  for (Case c : {Case{1, 1}, Case{8, 8}, Case{9, 0}, Case{-1, 0}}) {
    MaterialClass written = material("a.tga", 0, 0);
    written.m_NumTextureStages = c.stages;
    int file = Open(imageOf(written));
    MaterialClass read;
    // Cleared for each case, so a message from the one before cannot satisfy the check below.
    capture.Clear();
    ASSERT_EQ(1, fileReadMaterial(&read, file));
    EXPECT_EQ(c.expected, read.m_NumTextureStages);
    EXPECT_EQ(c.stages != c.expected,
              capture.Contains("Error while rading material data, it has invalid element count " +
                               std::to_string(c.stages) + "!"));
    for (const MaterialStage& s : read.m_Stages) EXPECT_EQ(-1, s.m_TextureId);
    EXPECT_EQ(3, read.m_RendererId) << "the renderer id is left as stored";
    EXPECT_EQ(0, fileReadMaterial(&read, file)) << "nothing left to read";
    EXPECT_TRUE(capture.Contains("Error while reading material data!"));
  }
}

TEST_F(DefinitionReaderTest, TextureCoordinatesAndVertexListsFromAnIni) {
  auto ini = std::make_unique<IniFileClass>("vertices.ini", 0, 1, 1 << 14);
  ini->SetString("Coords", "Spaced", "0.25 ,  0.75");
  ini->SetString("Coords", "Single", "0.5");
  // The 9s are markers: a failed read must leave them as they were.
  float uv[2] = {9, 9};
  EXPECT_EQ(0, iniReadTexCoords(uv, ini.get(), "Coords", "Single"));
  EXPECT_EQ(9.0f, uv[0]);
  EXPECT_EQ(0, iniReadTexCoords(uv, ini.get(), "Coords", "Missing"));
  EXPECT_EQ(1, iniReadTexCoords(uv, ini.get(), "Coords", "Spaced"));
  EXPECT_EQ(0.25f, uv[0]);
  EXPECT_EQ(0.75f, uv[1]);

  // Keys count from 1 and the array from 0, so UV[1] lands in uv[0] and UV[2] in uv[1].
  ini->SetString("Quad", "V01.Position", "1, 2, 3");
  ini->SetString("Quad", "V01.Normal", "0,0,1");
  ini->SetString("Quad", "V01.NumCoordinates", "2");
  ini->SetString("Quad", "V01.UV[1]", "0.5,1");
  ini->SetString("Quad", "V01.UV[2]", "1,0");
  ini->SetString("Quad", "V02.NumCoordinates", "9");
  ini->SetString("Quad", "V02.UV[1]", "0.5,1");
  DefinitionVertex vertices[2];
  // Zeroed so that a coordinate never read can be told from V02's 0.5.
  memset(vertices, 0, sizeof vertices);
  // The call answers 0, yet V01 is stored in full, so a failed list may still have changed the
  // array.
  EXPECT_EQ(0, iniReadVertexList(vertices, 2, ini.get(), "Quad", "V%02d"));
  EXPECT_EQ(3.0f, vertices[0].position[2]);
  EXPECT_EQ(1.0f, vertices[0].normal[2]);
  EXPECT_EQ(0.5f, vertices[0].uv[0][0]);
  EXPECT_EQ(1.0f, vertices[0].uv[1][0]);
  EXPECT_TRUE(capture.Contains("Vertex 2 in Quad has invalid texture coordinate count 9!"));
  EXPECT_EQ(0.0f, vertices[1].uv[0][0]) << "a bad count reads no coordinates";

  // 42 replaces the 1 read from V01, so any later write to the position would show.
  vertices[0].position[0] = 42;
  iniReadVertexList(vertices, 2, ini.get(), "NoSuchSection", "V%02d");
  EXPECT_EQ(42.0f, vertices[0].position[0]);
  iniReadVertexList(vertices, 2, ini.get(), "Quad", "V%s");
  EXPECT_EQ(42.0f, vertices[0].position[0]) << "a pattern that takes no number reads nothing";
  EXPECT_TRUE(capture.Contains("Vertex key pattern V%s takes no vertex number!"));
}

TEST_F(DefinitionReaderTest, MatEqualsIgnoresOnlyTheRendererIds) {
  MaterialClass a = material("hull.tga", 0, STAGE_MIP_MAP);
  MaterialClass b = a;
  b.m_RendererId = 12;
  EXPECT_EQ(1, matEquals(&a, &b));
  // Both ids must come through the comparison unchanged.
  EXPECT_EQ(3, a.m_RendererId);
  EXPECT_EQ(12, b.m_RendererId);
  b.m_Stages[0].m_TextureName[40] = 'x';  // past the terminator: still a different record
  EXPECT_EQ(0, matEquals(&a, &b));
  // Copying a again before each change leaves a single difference, so each check tests one field
  // alone.
  b = a;
  b.m_Stages[5].m_TextureId = 0;
  EXPECT_EQ(0, matEquals(&a, &b)) << "texture ids take part";
  b = a;
  b.m_PassTables[3].m_Passes[2].m_Stages[7] = 1;
  EXPECT_EQ(0, matEquals(&a, &b));
}

}  // namespace
