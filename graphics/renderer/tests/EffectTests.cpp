// Effect files against the recording device: what is read from the text, how
// techniques are chosen, how the effect list finds files again, and which
// engine values the bindings hand to the programs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "FxEffect.h"
#include "ImageFile.h"
#include "MaterialClass.h"
#include "RasterizerClass.h"
#include "RecordingDevice.h"
#include "RendererTestSupport.h"
#include "TestTemp.h"
#include "core/CoreServices.h"

namespace {

using namespace raster;
using namespace rendertest;
using Lines = std::vector<std::string>;

// Matches a whole logged line exactly, so a call with one differing argument does not count. It
// says nothing of how often or in which order lines were logged, which is why the tests clear the
// log just before the step they look at.
bool has(const Lines& log, const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); }

// ---- reading effect files -------------------------------------------------------------------

const char* const kFullEffect = R"(
// Everything an effect file may hold that we read or pass over.
struct VertexOut { float4 position : POSITION; float2 uv : TEXCOORD0; };
static const float Pi = 3.14159;
float4x4 WorldViewProj : Sas.Camera.WorldViewProj;
float3 Colour < string UIName = "Colour"; float UIMin = -1; > = {0.5, 0.25, 1};
int Count = 3;
bool On = true;
float4 Table[2] = { 1, 2, 3, 4, 5, 6, 7, -8.5f };
string Note = "a" "b";
texture Tex;
sampler2D Picture = sampler_state { Texture = <Tex>; MinFilter = Linear; AddressU = Mirror; BorderColor = 0; };
float Unused : WIND_VELOCITY;
VertexOut vs_main(float4 p : POSITION) { VertexOut o; o.position = mul(p, WorldViewProj); { o.uv = 0; } return o; }
float4 ps_main() : COLOR { return float4(Colour, 1); }
technique Main < string VertexGlsl = "uniform mat4 WorldViewProj; uniform vec3 Colour; uniform int Count;
  uniform bool On; uniform vec4 Table[2];";
  string PixelGlsl = "uniform sampler2D Picture;"; >
{
  pass First
  {
    VertexShader = compile vs_2_0 vs_main();
    PixelShader = compile ps_2_0 ps_main();
    CullMode = None;
    ZFunc = LessEqual;
    AlphaBlendEnable = TRUE;
    DestBlend = InvSrcAlpha;
    Sampler[0] = (Picture);
  }
}
)";

// A new system and device for each test, so what one test logs or sets cannot show up in the next.
class FxEffectTest : public ::testing::Test {
 protected:
  // A failed Create is reported with the parser's message but does not stop the test, so a caller
  // that goes on to use the effect can assert the pointer first. The length passed is strlen's,
  // without the closing zero.
  std::unique_ptr<FxEffect> Make(const char* text, std::string* errors = nullptr) {
    std::unique_ptr<FxEffect> fx;
    std::string words;
    EXPECT_EQ(kOk, FxEffect::Create(&device, text, strlen(text), &fx, &words)) << words;
    if (errors) *errors = words;
    return fx;
  }
  RecordingSystem system;
  // Declared after system because its initialiser takes system's address; members are built in
  // this order and destroyed in reverse.
  RecordingDevice device{&system, PresentParams{}};
};

TEST_F(FxEffectTest, ReadsParametersWithTheirShapesSemanticsAnnotationsAndValues) {
  auto fx = Make(kFullEffect);
  ASSERT_TRUE(fx);
  FxEffectDesc desc;
  ASSERT_EQ(kOk, fx->GetDesc(&desc));
  EXPECT_EQ(1, desc.techniques);
  // In the order of declaration in kFullEffect, since the loop below pairs entries by index. Zero
  // elements means no array. A numeric value takes rows x columns x 4 bytes, times the elements of
  // an array: Table is 1 x 4 x 4 x 2 = 32, WorldViewProj 4 x 4 x 4 = 64. Strings, textures and
  // samplers report 0 bytes.
  const struct {
    const char* name;
    const char* semantic;
    FxType type;
    FxClass cls;
    int rows, columns, elements, annotations;
    uint32_t bytes;
  } expected[] = {
      {"WorldViewProj", "Sas.Camera.WorldViewProj", FxType::Float, FxClass::Matrix, 4, 4, 0, 0, 64},
      {"Colour", "", FxType::Float, FxClass::Vector, 1, 3, 0, 2, 12},
      {"Count", "", FxType::Int, FxClass::Scalar, 1, 1, 0, 0, 4},
      {"On", "", FxType::Bool, FxClass::Scalar, 1, 1, 0, 0, 4},
      {"Table", "", FxType::Float, FxClass::Vector, 1, 4, 2, 0, 32},
      {"Note", "", FxType::String, FxClass::Object, 1, 1, 0, 0, 0},
      {"Tex", "", FxType::Texture, FxClass::Object, 1, 1, 0, 0, 0},
      {"Picture", "", FxType::Sampler, FxClass::Object, 1, 1, 0, 0, 0},
      {"Unused", "WIND_VELOCITY", FxType::Float, FxClass::Scalar, 1, 1, 0, 0, 4},
  };
  // Has to stop the test on a mismatch: the loop runs to desc.parameters and would read past
  // expected if the effect reported more.
  ASSERT_EQ(int(std::size(expected)), desc.parameters) << "the structure, the static and the functions are no parameters";
  for (int i = 0; i < desc.parameters; ++i) {
    FxParameterDesc d;
    // A null parent asks for the effect's own top-level parameters, by index.
    ASSERT_EQ(kOk, fx->GetParameterDesc(fx->GetParameter(nullptr, i), &d));
    const auto& e = expected[i];
    EXPECT_STREQ(e.name, d.name);
    EXPECT_STREQ(e.semantic, d.semantic) << e.name;
    EXPECT_EQ(e.type, d.type) << e.name;
    EXPECT_EQ(e.cls, d.cls) << e.name;
    EXPECT_EQ(e.rows, d.rows) << e.name;
    EXPECT_EQ(e.columns, d.columns) << e.name;
    EXPECT_EQ(e.elements, d.elements) << e.name;
    EXPECT_EQ(e.annotations, d.annotations) << e.name;
    EXPECT_EQ(e.bytes, d.bytes) << e.name;
  }
  float colour[3];
  ASSERT_EQ(kOk, fx->GetValue(fx->GetParameterByName(nullptr, "Colour"), colour, sizeof colour));
  EXPECT_EQ(0.25f, colour[1]);
  float table[8];
  ASSERT_EQ(kOk, fx->GetValue(fx->GetParameterByName(nullptr, "Table"), table, sizeof table));
  // The last of 2 x 4 floats, so both array elements were filled; its literal also carries a sign
  // and an f suffix. The value is an exact binary fraction, so it can be compared without a
  // tolerance.
  EXPECT_EQ(-8.5f, table[7]);
  // A bool parameter is four bytes wide like an int, with true stored as 1, so both are read into
  // int32_t.
  int32_t count = 0, on = 0;
  fx->GetValue(fx->GetParameterByName(nullptr, "Count"), &count, 4);
  fx->GetValue(fx->GetParameterByName(nullptr, "On"), &on, 4);
  EXPECT_EQ(3, count);
  EXPECT_EQ(1, on);
  const char* text = nullptr;
  ASSERT_EQ(kOk, fx->GetString(fx->GetParameterByName(nullptr, "Note"), &text));
  EXPECT_STREQ("ab", text) << "adjacent strings join";
  // Annotations are handles too, and go through the same GetParameterDesc and GetString as
  // parameters. Index 0 is UIName and 1 is UIMin, the order in which the text gives them.
  FxHandle ui = fx->GetAnnotation(fx->GetParameterByName(nullptr, "Colour"), 0);
  FxParameterDesc ad;
  ASSERT_EQ(kOk, fx->GetParameterDesc(ui, &ad));
  EXPECT_STREQ("UIName", ad.name);
  EXPECT_EQ(FxType::String, ad.type);
  ASSERT_EQ(kOk, fx->GetString(ui, &text));
  EXPECT_STREQ("Colour", text);
  ASSERT_EQ(kOk, fx->GetParameterDesc(fx->GetAnnotation(fx->GetParameterByName(nullptr, "Colour"), 1), &ad));
  EXPECT_EQ(FxType::Float, ad.type) << "UIMin is no string";
}

TEST_F(FxEffectTest, APassSendsItsStatesSamplerAndValuesToTheDevice) {
  auto fx = Make(kFullEffect);
  FxHandle t = nullptr;
  ASSERT_EQ(kOk, fx->FindNextValidTechnique(nullptr, &t));
  ASSERT_EQ(kOk, fx->SetTechnique(t));
  // Neither GLSL source names Tex. It counts as used because Picture is a uniform of the pixel
  // source and its sampler_state refers to Tex; Unused is reached from nowhere.
  EXPECT_TRUE(fx->IsParameterUsed(fx->GetParameterByName(nullptr, "Tex"), t)) << "through the sampler";
  EXPECT_FALSE(fx->IsParameterUsed(fx->GetParameterByName(nullptr, "Unused"), t));
  int passes = 0;
  ASSERT_EQ(kOk, fx->Begin(&passes, kFxDoNotSaveState));
  EXPECT_EQ(1, passes);
  // Drops what Begin logged, so the lines checked next must come from BeginPass.
  system.log.clear();
  ASSERT_EQ(kOk, fx->BeginPass(0));
  // State names from the text arrive as the device's numbers, such as LessEqual as 4 and
  // InvSrcAlpha as 6. Both elements of Table go out in one call of eight floats, and the sampler
  // uniform Picture receives 0, the index of the sampler whose states are set.
  for (const char* line : {"SetProgram(program)", "SetRenderState(CULLMODE, 1)", "SetRenderState(ZFUNC, 4)",
                           "SetRenderState(ALPHABLENDENABLE, 1)", "SetRenderState(DESTBLEND, 6)",
                           "SetUniform(Colour, 0.5 0.25 1)", "SetUniform(Count, 3)", "SetUniform(On, 1)",
                           "SetUniform(Table, 1 2 3 4 5 6 7 -8.5)", "SetUniform(Picture, 0)",
                           "SetSamplerState(0, MINFILTER, 2)", "SetSamplerState(0, ADDRESSU, 2)"})
    EXPECT_TRUE(has(system.log, line)) << line;
  // A value set inside the pass reaches the program on CommitChanges.
  const float red[3] = {1, 0, 0};
  // The log is cleared after this call and before CommitChanges, so the new colour has to be sent
  // by CommitChanges itself.
  fx->SetValue(fx->GetParameterByName(nullptr, "Colour"), red, sizeof red);
  system.log.clear();
  ASSERT_EQ(kOk, fx->CommitChanges());
  EXPECT_TRUE(has(system.log, "SetUniform(Colour, 1 0 0)"));
  EXPECT_EQ(kOk, fx->EndPass());
  EXPECT_EQ(kOk, fx->End());
}

// Four techniques in file order: one without sources, one whose vertex source does not build, and
// two that work. Good takes its vertex source from the technique and its pixel source from the
// pass.
TEST_F(FxEffectTest, TheFirstTechniqueWhoseProgramsBuildIsChosen) {
  auto fx = Make(R"(
    technique NoSources { pass P { } }
    technique Broken < string VertexGlsl = "#error no"; string PixelGlsl = "x"; > { pass P { } }
    technique Good < string VertexGlsl = "v"; > { pass P < string PixelGlsl = "p"; > { } }
    technique Later < string VertexGlsl = "v"; string PixelGlsl = "p"; > { pass P { } })");
  FxHandle t = nullptr;
  // A null start searches from the first technique; a handle resumes the search behind it. The
  // same variable can be input and output, and it is set to null once no technique is left.
  ASSERT_EQ(kOk, fx->FindNextValidTechnique(nullptr, &t));
  EXPECT_EQ(fx->GetTechniqueByName("Good"), t) << "the pass's own source joins the technique's";
  ASSERT_EQ(kOk, fx->FindNextValidTechnique(t, &t));
  EXPECT_EQ(fx->GetTechniqueByName("Later"), t);
  EXPECT_EQ(kErrNotAvailable, fx->FindNextValidTechnique(t, &t));
  EXPECT_EQ(nullptr, t);
  // A technique that is passed over leaves its name and the pass at fault in the log, so a search
  // that succeeds in the end still tells why earlier ones were rejected.
  EXPECT_NE(std::string::npos, fx->GetLog().find("technique NoSources pass P"));
  EXPECT_NE(std::string::npos, fx->GetLog().find("technique Broken pass P"));
}

TEST_F(FxEffectTest, SyntaxErrorsNameTheirLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"float a = 1;\nfloat b = ;\nfloat c", "line 3: ';' expected at the end"},
      {"technique T {\n  pass P { CullMode = None }\n}", "line 2: ';' expected before '}'"},
      {"float4 f() {\n return 1;\n", "line 3: unbalanced '{' at the end"},
      {"string s = \"open", "line 1: unterminated string"},
      {"float a;\n/* open\n", "line 2: unterminated comment"},
      // Array sizes are held to what an effect can use, not allocated as written.
      {"float a;\nfloat4x4 m[100000000];", "line 2: array size too large before '100000000'"},
      {"float4x4 m[99999999999999999999];", "line 1: array size too large before '99999999999999999999'"},
      {"float4 a[40000];\nfloat4 b[40000];", "line 2: parameter values too large before ';'"},
  };
  // The whole message is compared, so a change of wording in the parser needs a change here. A
  // failed Create must also leave the pointer null.
  for (const auto& c : cases) {
    std::unique_ptr<FxEffect> fx;
    std::string errors;
    EXPECT_EQ(kErrInvalidCall, FxEffect::Create(&device, c.text, strlen(c.text), &fx, &errors)) << c.text;
    EXPECT_EQ(c.error, errors) << c.text;
    EXPECT_FALSE(fx);
  }
}

TEST_F(FxEffectTest, WholeNumbersKeepTheirBitsAndSaturateBeyondTheirRange) {
  auto fx = Make(R"(
    dword Colour = 0xFF00FF00; dword White = 0xFFFFFFFFu; int Cut = -2.75;
    int Below = -1e20; int Above = 1e20; int Far = 0x1FFFFFFFFFFFFFFFFFFFF; float Huge = 1e39;
    technique T < string VertexGlsl = "v"; string PixelGlsl = "p"; > { pass P { TextureFactor = 0xFFFFFFFF; } })");
  ASSERT_TRUE(fx);
  // Cut drops its fraction towards zero: -2.75 becomes -2, which is 0xFFFFFFFE. Below stops at the
  // lowest int, 0x80000000. Above and Far stop at the largest 32-bit pattern, not at the largest
  // signed int, because dword values such as White need the full range. 1e39 is beyond a float's
  // largest value of about 3.4e38 and becomes infinity, 0x7F800000.
  const struct {
    const char* name;
    uint32_t bits;
  } cases[] = {{"Colour", 0xFF00FF00u}, {"White", 0xFFFFFFFFu}, {"Cut", 0xFFFFFFFEu}, {"Below", 0x80000000u},
               {"Above", 0xFFFFFFFFu},  {"Far", 0xFFFFFFFFu},   {"Huge", 0x7F800000u}};
  for (const auto& c : cases) {
    // Four raw bytes are read whatever the declared type, so one table serves dword, int and
    // float.
    uint32_t bits = 0;
    ASSERT_EQ(kOk, fx->GetValue(fx->GetParameterByName(nullptr, c.name), &bits, 4)) << c.name;
    EXPECT_EQ(c.bits, bits) << c.name;
  }
  FxHandle t = nullptr;
  ASSERT_EQ(kOk, fx->FindNextValidTechnique(nullptr, &t));
  ASSERT_EQ(kOk, fx->SetTechnique(t));
  // The pass count may be left out by passing null.
  ASSERT_EQ(kOk, fx->Begin(nullptr, 0));
  system.log.clear();
  ASSERT_EQ(kOk, fx->BeginPass(0));
  // A float holds 24 significant bits and would turn 4294967295 into 4294967296, so this line
  // shows that the state's value was not carried as a float.
  EXPECT_TRUE(has(system.log, "SetRenderState(TEXTUREFACTOR, 4294967295)"));
  fx->EndPass();
  fx->End();
}

// ---- the parameter block ----------------------------------------------------------------------

TEST(EffectParameterBlockTest, NamesFindTheirValuesWithoutRegardToCase) {
  // The block is one global shared by all the tests, hence the reset before anything is set.
  g_EffectParameters.Reset();
  // Two calls, because the second moves the first one's time to Sas.Time.Last: now is 2.5, last is
  // 1.5 and the frame number is 11.
  g_EffectParameters.SetTime(1.5f, 10);
  g_EffectParameters.SetTime(2.5f, 11);
  // The engine's values outlive a reset, so earlier tests may have left some.
  const float wind[3] = {3, 7, 0};
  memcpy(g_EffectParameters.windVelocity, wind, sizeof wind);
  raster::Light spot = {};
  spot.type = LightType::Spot, spot.range = 30, spot.phi = 0.5f;
  g_EffectParameters.AddLight(spot);
  // Names of single values, of a whole group and of array elements. SAS.TIME covers 12 bytes and
  // begins with the current time, so its first float is 2.5 as well. Lights and joints are marked
  // perDraw, whereas time, camera and wind are not. The camera position is expected to be 0
  // because the reset cleared it.
  const struct {
    const char* name;
    uint32_t bytes;
    bool perDraw;
    float first;  // the first float of the value
  } cases[] = {
      {"sas.time.now", 4, false, 2.5f},     {"Sas.Time.Last", 4, false, 1.5f},
      {"SAS.TIME", 12, false, 2.5f},        {"Sas.SpotLight[0].Range", 4, true, 30},
      {"Sas.SpotLight[0].Phi", 4, true, 0.5f}, {"Sas.Camera.Position", 12, false, 0},
      {"wind_velocity", 12, false, 3},      {"Sas.Skeleton.MeshToJointToWorld[0]", 64, true, 0},
  };
  for (const auto& c : cases) {
    const EffectValueEntry* e = effectFindValue(c.name);
    // Must be fatal, as the entry is dereferenced in the lines below.
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(c.bytes, e->bytes) << c.name;
    EXPECT_EQ(c.perDraw, e->perDraw) << c.name;
    float first;
    memcpy(&first, effectValueAddress(*e), 4);
    EXPECT_EQ(c.first, first) << c.name;
  }
  int32_t frame;
  // The frame number is an integer, so it cannot go through the table above, which compares
  // floats.
  memcpy(&frame, effectValueAddress(*effectFindValue("Sas.Time.FrameNumber")), 4);
  EXPECT_EQ(11, frame);
  // An index beyond the array gives null and is not clamped to the last light.
  EXPECT_EQ(nullptr, effectFindValue("Sas.PointLight[8]"));
  EXPECT_EQ(nullptr, effectFindValue(""));
  // A reset clears the standard values and keeps the engine's.
  g_EffectParameters.Reset();
  EXPECT_EQ(0.0f, g_EffectParameters.timeNow);
  // Both counts come out of a reset as 1, not 0; code that reads the block after a reset can rely
  // on one ambient light and one joint.
  EXPECT_EQ(1, g_EffectParameters.numAmbientLights);
  EXPECT_EQ(1, g_EffectParameters.numJoints);
  EXPECT_EQ(7.0f, g_EffectParameters.windVelocity[1]);
}

// ---- the effect list and the bindings -----------------------------------------------------------

class EffectListTest : public RecordedDeviceFixture {
 protected:
  // A fatal failure in the base SetUp returns from that function alone, so the wrapper is needed
  // to stop here as well. mkdtemp replaces the XXXXXX in place, which is why it gets the string's
  // own buffer, and dir is set once the directory exists.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(RecordedDeviceFixture::SetUp());
    std::string pattern = testTempPath("effect-list-XXXXXX");
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir = pattern;
    MakeRasterizer();
  }
  // r can be null when SetUp stopped early. The texture hooks and the system factory are
  // process-wide, so they are cleared for the next test. The files go before the directory, since
  // rmdir removes an empty one only.
  void TearDown() override {
    if (r) r->Destroy(1);
    effectSetTextureHooks(nullptr);
    rasterizerSetSystemFactory(nullptr);
    coreShutdown(core);
    for (const std::string& f : files) unlink(f.c_str());
    rmdir(dir.c_str());
  }
  // The file is closed before the path is returned, so LoadEffect can read all of it at once.
  // Recording the path is what lets TearDown delete it.
  std::string Write(const char* name, const char* text) {
    std::string path = dir + "/" + name;
    FILE* f = fopen(path.c_str(), "w");
    fputs(text, f);
    fclose(f);
    files.push_back(path);
    return path;
  }
  Lines& Log() { return g_System->log; }

  std::string dir;
  std::vector<std::string> files;
};

// Gives both sources, because a technique lacking one is passed over and the load would find
// nothing to use.
const char* const kTiny = "technique T < string VertexGlsl = \"v\"; string PixelGlsl = \"p\"; > { pass P { } }";

TEST_F(EffectListTest, AFileIsLoadedOnceWhateverTheCaseOfItsExtension) {
  Write("Glow.fx", kTiny);
  Write("Other.fx", kTiny);
  // The extension added to a bare name is .FX, as the failure message below shows, yet the file on
  // disk is Glow.fx; finding it must not depend on the extension's case.
  EXPECT_EQ(0, r->LoadEffect((dir + "/Glow").c_str()));
  EXPECT_EQ(1, r->LoadEffect((dir + "/Other.fx").c_str()));
  EXPECT_EQ(0, r->LoadEffect((dir + "/Glow.FX").c_str())) << "the default extension makes the paths equal";
  EXPECT_EQ(2, r->GetEffectList().Count());
  EXPECT_EQ(-1, r->LoadEffect(""));
  EXPECT_EQ(-1, r->LoadEffect((dir + "/Missing").c_str()));
  bool reported = false;
  // rfind with position 0 tests for a prefix. The temporary directory in the middle of the message
  // differs from run to run, so just the start and the file name are compared; Missing.FX shows
  // that the extension was added before the attempt.
  for (const std::string& l : capture.lines)
    reported |= l.rfind("D3DXCreateEffectFromFile failed for effect ", 0) == 0 && l.find("Missing.FX") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_EQ(2, r->GetEffectList().Count()) << "a failed load takes no place";
}

TEST_F(EffectListTest, BindingsHandTheEngineValuesToTheProgram) {
  // The ways a parameter finds its value: a semantic in any case, the SasBindAddress annotation
  // for Sun, and the parameter's own name for MaterialTexture1. NO_SUCH_VALUE matches nothing, so
  // Default keeps its initial 0.75.
  const char* text = R"(
    float Time : sas.time.now;
    float3 Eye : Sas.Camera.Position;
    float3 Sun < string UIName = "sun"; string SasBindAddress = "Sas.DirectionalLight[0].Color"; >;
    int Spots : Sas.NumSpotLights;
    float Default : NO_SUCH_VALUE = 0.75;
    texture MaterialTexture1;
    sampler2D Second = sampler_state { Texture = <MaterialTexture1>; };
    technique T < string VertexGlsl = "uniform float Time; uniform vec3 Eye, Sun; uniform int Spots;
      uniform float Default;"; string PixelGlsl = "uniform sampler2D Second;"; > { pass P { } })";
  int id = r->LoadEffect(Write("Bound.fx", text).c_str());
  ASSERT_EQ(0, id);
  r->SetEffectTime(2.5f, 4);
  CameraView camera = {};
  camera.orientation.row[0] = {1, 0, 0}, camera.orientation.row[1] = {0, 1, 0}, camera.orientation.row[2] = {0, 0, 1};
  camera.xScale = camera.yScale = 1, camera.nearDistance = 1, camera.farDistance = 10, camera.perspective = 1;
  camera.viewport[2] = 63, camera.viewport[3] = 47;
  // Sas.Camera.Position is still expected to read 0 0 0 afterwards; the world position goes to
  // cameraGlobalPosition instead, where 300 is checked below.
  camera.position = VectorClass(100, 200, 300);
  r->SetCamera(&camera);
  LightData sun = {};
  sun.diffuse[0] = 0.5f, sun.diffuse[1] = 0.25f, sun.diffuse[2] = 0.125f;
  sun.direction[2] = -1;
  const LightData* suns[1] = {&sun};
  r->SetDirectionalLights(suns, 1);
  LightData spot = {};
  spot.type = 2, spot.range = 10;
  // Three spots are added, but the Spots uniform is expected to read 2: the count stops there.
  const LightData* spots[3] = {&spot, &spot, &spot};
  r->AddLocalLights(spots, 3);

  MaterialClass m;
  memset(&m, 0, sizeof m);
  m.m_Flags = MAT_USE_EFFECT_SHADER;
  m.m_NumTextureStages = 1;
  // -1 stands for no texture. The memset above left 0 here, which is an id like any other.
  m.m_Stages[0].m_TextureId = -1;
  m.m_Stages[1].m_TextureId = -1;
  // With MAT_USE_EFFECT_SHADER set, the last stage's texture id holds the index that LoadEffect
  // returned, not a texture.
  m.m_Stages[MATERIAL_MAX_STAGES - 1].m_TextureId = id;
  m.m_RendererId = -1;
  Log().clear();
  r->SetMaterial(&m);
  ColorVertex v[4] = {};
  // Without an index array the draw becomes a plain DrawPrimitive of 2 triangles from 4 vertices.
  // The log was cleared before SetMaterial, so the uniforms may be sent by either call.
  r->DrawIndexedPrimitives(RVK_COLOR_1, 2, v, 4, nullptr, 0);
  for (const char* line : {"SetUniform(Time, 2.5)", "SetUniform(Eye, 0 0 0)", "SetUniform(Sun, 0.5 0.25 0.125)",
                           "SetUniform(Spots, 2)", "SetUniform(Default, 0.75)", "SetUniform(Second, 0)",
                           "DrawPrimitive(5, 0, 2)"})
    EXPECT_TRUE(has(Log(), line)) << line;
  // MaterialTexture1 counts from zero and so means m_Stages[1], whose id is still -1.
  EXPECT_FALSE(has(Log(), "SetTexture(0, texture)")) << "the second stage has no texture";
  EXPECT_EQ(1.0f, g_EffectParameters.nearFar[0]);
  EXPECT_EQ(10.0f, g_EffectParameters.nearFar[1]);
  EXPECT_EQ(300.0f, g_EffectParameters.cameraGlobalPosition[2]) << "the camera's world position";

  // The second stage's texture once it has one.
  BmpImageClass image(4, 4, 24);
  ASSERT_EQ(1, r->RegisterTexture(2, &image, 1));
  // Changed in place with no new SetMaterial. The next draw must see it, so the rasterizer reads
  // the material through the pointer it was given, and m has to outlive the draws. The log was not
  // cleared, but the check above proved the line absent until now.
  m.m_Stages[1].m_TextureId = 2;
  r->DrawIndexedPrimitives(RVK_COLOR_1, 2, v, 4, nullptr, 0);
  EXPECT_TRUE(has(Log(), "SetTexture(0, texture)"));

  // The same effect stays begun; a fixed-function material ends it.
  Log().clear();
  r->SetMaterial(&m);
  // The message is evaluated on failure only, so front() is not reached with an empty log.
  EXPECT_TRUE(Log().empty()) << Log().front();
  MaterialClass plain = m;
  // The copy still has the effect's id in its last stage; clearing the flag alone makes it a
  // fixed-function material.
  plain.m_Flags = 0;
  plain.m_RendererId = -1;
  r->SetMaterial(&plain);
  EXPECT_TRUE(has(Log(), "SetVertexShader(null)"));
}

// The hooks are plain function pointers without a context argument, so the rasterizer and the
// records of the calls have to be globals.
RasterizerClass* g_Loader = nullptr;
std::vector<std::string> g_Loaded;
std::vector<int> g_Released;
// Starts at -1 so that a loader that was not called can be told from one that saw compression 0.
int g_CompressionSeen = -1;
// Succeeds for noise.bmp alone, putting a small image in slot 5 and returning that id; for other
// names it returns -1 and registers nothing. The compression setting is noted at the moment of the
// call, since LoadEffect changes it back afterwards.
int loadIntoSlot5(const char* name) {
  g_Loaded.push_back(name);
  g_CompressionSeen = g_Loader->GetTextureCompression();
  BmpImageClass image(4, 4, 24);
  return strcmp(name, "noise.bmp") == 0 && g_Loader->RegisterTexture(5, &image, 1) ? 5 : -1;
}
void release(int id) { g_Released.push_back(id); }

TEST_F(EffectListTest, ATextureTheEffectNamesIsLoadedUncompressedAndReleasedWithIt) {
  const EffectTextureHooks hooks = {&loadIntoSlot5, &release};
  effectSetTextureHooks(&hooks);
  g_Loader = r;
  g_Loaded.clear(), g_Released.clear();
  // Switched on first, so that the 0 seen by the hook proves the effect list turned it off for the
  // load and the 1 afterwards proves it was restored.
  r->SetTextureCompression(1);
  const char* text = R"(
    texture Noise < string SasResourceAddress = "noise.bmp"; >;
    texture Missing < string SasResourceAddress = "missing.bmp"; >;
    technique T < string VertexGlsl = "v"; string PixelGlsl = "uniform sampler2D Noise, Missing;"; > { pass P { } })";
  int id = r->LoadEffect(Write("Noise.fx", text).c_str());
  ASSERT_EQ(0, id);
  EXPECT_EQ((std::vector<std::string>{"noise.bmp", "missing.bmp"}), g_Loaded);
  EXPECT_EQ(0, g_CompressionSeen);
  EXPECT_EQ(1, r->GetTextureCompression()) << "set back";
  MaterialClass m;
  memset(&m, 0, sizeof m);
  m.m_Flags = MAT_USE_EFFECT_SHADER;
  m.m_Stages[MATERIAL_MAX_STAGES - 1].m_TextureId = id;
  m.m_RendererId = -1;
  Log().clear();
  r->SetMaterial(&m);
  ColorVertex v[4] = {};
  r->DrawIndexedPrimitives(RVK_COLOR_1, 2, v, 4, nullptr, 0);
  EXPECT_TRUE(has(Log(), "SetTexture(0, texture)"));
  EXPECT_TRUE(has(Log(), "SetTexture(1, null)")) << "nothing was found for the second";
  // Makes the effects give up their textures while the hooks are still set. The id -1 of the
  // missing texture must not reach the release hook.
  r->ReleaseDevice();
  EXPECT_EQ(std::vector<int>{5}, g_Released) << "only the texture that was found is released";
}

// A Direct3D 9 style Reset fails while default-pool resources are alive, and an effect parameter
// that refers to the target's texture could keep it alive.
TEST_F(EffectListTest, AnEffectHoldingTheRenderTargetLetsALostDeviceReset) {
  const char* text = R"(
    texture RenderTarget;
    technique T < string VertexGlsl = "v"; string PixelGlsl = "uniform sampler2D RenderTarget;"; > { pass P { } })";
  int id = r->LoadEffect(Write("Mirror.fx", text).c_str());
  ASSERT_EQ(0, id);
  ASSERT_EQ(1, r->CreateRenderTarget(1, 32, 32, 32));
  MaterialClass m;
  memset(&m, 0, sizeof m);
  m.m_Flags = MAT_USE_EFFECT_SHADER;
  m.m_Stages[MATERIAL_MAX_STAGES - 1].m_TextureId = id;
  m.m_RendererId = -1;
  r->SetRenderTarget(1);
  Log().clear();
  r->SetMaterial(&m);
  ColorVertex v[4] = {};
  r->DrawIndexedPrimitives(RVK_COLOR_1, 2, v, 4, nullptr, 0);
  EXPECT_TRUE(has(Log(), "SetTexture(0, texture)")) << "the target's texture is bound";
  // Back to the screen before the loss, so the reference left to drop is the one the effect took
  // while drawing.
  r->SetRenderTarget(-1);
  r->GetDevice()->SimulateLoss();
  // Present is where the loss is noticed and repaired; 1 means the device is usable again.
  EXPECT_EQ(1, r->Present());
  EXPECT_TRUE(has(Log(), "Reset(live default-pool resources 0)"));
}

}  // namespace
