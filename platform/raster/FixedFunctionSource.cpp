// The GLSL of one fixed-function key. Matrices arrive as the row-vector bytes;
// GLSL reads them column by column, so M * v here is the row vector v times the
// original matrix. Inputs sit where the device binds the vertex fields: 0
// position, 1 normal, 2 diffuse, 3 specular, 4 to 11 the texture sets; fields the
// vertex lacks read the constants the device gives those inputs.
#include <cstring>
#include <string>
#include <type_traits>

#include "FixedFunctionProgram.h"

namespace raster {

// The key is hashed and compared byte by byte. Padding would let two keys with equal fields
// differ, so a new field that opens a gap stops the build here.
static_assert(std::has_unique_object_representations_v<FixedFunctionKey>, "keys are compared as bytes");

bool FixedFunctionKey::operator==(const FixedFunctionKey& other) const {
  return memcmp(this, &other, sizeof *this) == 0;
}

// Runs over the same bytes that operator== compares, so equal keys get equal hashes. Keys that
// differ only in fields the shaders ignore meet only after normalizeFixedFunctionKey.
size_t FixedFunctionKeyHash::operator()(const FixedFunctionKey& key) const {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  const auto* p = reinterpret_cast<const uint8_t*>(&key);
  for (size_t i = 0; i < sizeof key; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return size_t(h);
}

namespace {

std::string n(int value) { return std::to_string(value); }

bool isKind(int type, LightType kind) { return type == int(kind); }

// Whether the stage's texture coordinates reach the pixel stage.
bool sampled(const FixedFunctionStage& s) { return s.textured != 0; }

// Lighting needs a normal, and so do the texture generators 1 and 3, which build coordinates from
// it. The vertex source overrides this answer for pre-transformed vertices, where N is a constant.
bool needsNormal(const FixedFunctionKey& k) {
  if (k.lighting) return true;
  for (int i = 0; i < k.stageCount; ++i)
    if (sampled(k.stages[i]) && (k.stages[i].texGen == 1 || k.stages[i].texGen == 3)) return true;
  return false;
}

// The arguments' names in the pixel stage: 0 diffuse, 1 current, 2 texture, 3 factor, 4 specular.
const char* argument(int a) {
  static const char* const names[] = {"diffuse", "current", "t", "uTextureFactor", "specular"};
  return names[a <= 4 ? a : 4];
}

// Which arguments an operation reads: bit 0 the first, bit 1 the second.
int operands(int op) {
  switch (op) {
    case top::SelectArg1: return 1;
    case top::SelectArg2: return 2;
    case top::Modulate:
    case top::Add:
    case top::BlendDiffuseAlpha:
    case top::BlendTextureAlpha:
    case top::BlendFactorAlpha:
    case top::BlendCurrentAlpha: return 3;
    // Disable and unknown operations read nothing, which matches operation() answering "current"
    // for them. The two switches must stay in step, because normalizeFixedFunctionKey zeroes each
    // argument this one calls unread.
    default: return 0;
  }
}

// With Modulate, arguments 2 and 0 and which = 0, the mask is 3 and the second test holds.
// SelectArg1 with the same arguments has mask 1, so the 0 in second place is ignored.
bool readsArgument(int op, int a1, int a2, int which) {
  int used = operands(op);
  return ((used & 1) && a1 == which) || ((used & 2) && a2 == which);
}

// Yields a vec4 expression to which the caller appends .rgb or .a, so one text serves colour and
// alpha. The products and sums carry parentheses so that the suffix applies to the whole result.
std::string operation(int op, int a1, int a2) {
  std::string x = argument(a1), y = argument(a2);
  switch (op) {
    case top::SelectArg1: return x;
    case top::SelectArg2: return y;
    case top::Modulate: return "(" + x + " * " + y + ")";
    case top::Add: return "(" + x + " + " + y + ")";
    // mix(y, x, a) is y * (1 - a) + x * a, so the alpha weighs the first argument: at 0.25 the
    // result is a quarter of x and three quarters of y.
    case top::BlendDiffuseAlpha: return "mix(" + y + ", " + x + ", diffuse.a)";
    case top::BlendTextureAlpha: return "mix(" + y + ", " + x + ", t.a)";
    case top::BlendFactorAlpha: return "mix(" + y + ", " + x + ", uTextureFactor.a)";
    case top::BlendCurrentAlpha: return "mix(" + y + ", " + x + ", current.a)";
    default: return "current";
  }
}

bool stageReads(const FixedFunctionStage& s, int which) {
  return readsArgument(s.colorOp, s.colorArg1, s.colorArg2, which) ||
         (s.alphaOp != top::Disable && readsArgument(s.alphaOp, s.alphaArg1, s.alphaArg2, which));
}

// The blend by texture alpha names t even if neither argument is the texture, so operands() alone
// would leave t undeclared in the shader.
bool stageReadsTexture(const FixedFunctionStage& s) {
  return stageReads(s, 2) || s.colorOp == top::BlendTextureAlpha || s.alphaOp == top::BlendTextureAlpha;
}

// Decides whether uTextureFactor is declared. As with the texture, the blend by its alpha uses it
// without listing it as an argument.
bool readsFactor(const FixedFunctionKey& k) {
  for (int i = 0; i < k.stageCount; ++i) {
    const FixedFunctionStage& s = k.stages[i];
    if (stageReads(s, 3) || s.colorOp == top::BlendFactorAlpha || s.alphaOp == top::BlendFactorAlpha) return true;
  }
  return false;
}

// Both sources ask this before they declare vSpecular, so the output and the input appear
// together.
bool readsSpecular(const FixedFunctionKey& k) {
  if (k.specular) return true;
  for (int i = 0; i < k.stageCount; ++i)
    if (stageReads(k.stages[i], 4)) return true;
  return false;
}

// Writes the block that replaces the diffuse and specular variables of main. It works in view
// space with P and N already in scope. Each light owns kLightVectors vectors: 0 position and
// range, 1 direction, 2 diffuse, 3 specular, 4 ambient, 5 attenuation, 6 the spot's inner and
// outer limits and exponent. A $ in the text stands for the light's first vector.
void lightCode(const FixedFunctionKey& k, std::string& s) {
  s += k.diffuseFromVertex ? "    vec4 md = aDiffuse;\n" : "    vec4 md = uMatDiffuse;\n";
  s += k.specularFromVertex ? "    vec4 ms = aSpecular;\n" : "    vec4 ms = uMatSpecular;\n";
  s += "    vec3 ambient = uAmbient.rgb;\n"
       "    vec3 dif = vec3(0.0);\n"
       "    vec3 spe = vec3(0.0);\n";
  // The eye is the origin of view space, so -P points at it. Without a local viewer, one fixed
  // direction serves every vertex.
  if (k.specular) s += k.localViewer ? "    vec3 toEye = normalize(-P);\n" : "    vec3 toEye = vec3(0.0, 0.0, -1.0);\n";
  // Shared by all light kinds; the code placed before it must define L and atten. Ambient is added
  // outside the ndl test, so surfaces turned away from the light still receive it.
  std::string body =
      "      ambient += atten * uLight[$ + 4].rgb;\n"
      "      float ndl = dot(N, L);\n"
      "      if (ndl > 0.0) {\n"
      "        dif += atten * ndl * uLight[$ + 2].rgb;\n";
  // GLSL leaves pow(0, 0) undefined, hence the separate 1.0 for a power of zero.
  if (k.specular)
    body +=
        "        vec3 H = normalize(toEye + L);\n"
        "        float ndh = max(dot(N, H), 0.0);\n"
        "        spe += atten * (uMatPower > 0.0 ? pow(ndh, uMatPower) : 1.0) * uLight[$ + 3].rgb;\n";
  body += "      }\n";
  for (int i = 0; i < k.lightCount; ++i) {
    std::string code;
    if (isKind(k.lightTypes[i], LightType::Directional)) {
      code = "    {\n      vec3 L = -uLight[$ + 1].xyz;\n      float atten = 1.0;\n" + body + "    }\n";
    } else {
      // Beyond its range the light adds nothing, not even ambient. A vertex exactly at the light
      // gets a fixed L instead of a division by zero. With attenuation (1, 0, 0.25) and distance
      // 2, denom is 2 and atten 0.5.
      code =
          "    {\n"
          "      vec3 d = uLight[$].xyz - P;\n"
          "      float dist = length(d);\n"
          "      if (!(dist > uLight[$].w)) {\n"
          "      vec3 L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);\n"
          "      vec3 a = uLight[$ + 5].xyz;\n"
          "      float denom = a.x + a.y * dist + a.z * dist * dist;\n"
          "      float atten = denom > 0.0 ? 1.0 / denom : 1.0;\n";
      // The division runs only when rho lies strictly between outer and inner, so its divisor is
      // positive. With inner 0.9, outer 0.7, exponent 1 and rho 0.8, atten is halved.
      if (isKind(k.lightTypes[i], LightType::Spot))
        code +=
            "      float rho = dot(-L, uLight[$ + 1].xyz);\n"
            "      float inner = uLight[$ + 6].x, outer = uLight[$ + 6].y;\n"
            "      if (rho <= outer) atten = 0.0;\n"
            "      else if (rho < inner) atten *= pow(clamp((rho - outer) / (inner - outer), 0.0, 1.0), uLight[$ + 6].z);\n";
      code += body + "      }\n    }\n";
    }
    // The highest offset used above is 6, so kLightVectors must be at least 7 or neighbouring
    // lights would overlap.
    std::string base = n(i * kLightVectors);
    // The search resumes where the digits went in; they hold no $, so the loop ends.
    for (size_t at = code.find('$'); at != std::string::npos; at = code.find('$', at)) code.replace(at, 1, base);
    s += code;
  }
  s += "    diffuse = clamp(vec4(uMatEmissive.rgb + ambient * uMatAmbient.rgb + dif * md.rgb, md.a), 0.0, 1.0);\n"
       "    specular = clamp(vec4(spe * ms.rgb, ms.a), 0.0, 1.0);\n";
}

}  // namespace

// Brings keys that yield the same shaders to the same bytes, so that comparison and hash see one
// key. The order matters: a field is cleared before the fields that depend on it are tested.
void normalizeFixedFunctionKey(FixedFunctionKey* k) {
  if (!k->lighting) {
    k->specularFromVertex = k->diffuseFromVertex = k->localViewer = k->lightCount = 0;
    memset(k->lightTypes, 0, sizeof k->lightTypes);
  }
  if (!k->specular) k->localViewer = 0;
  // Pre-transformed vertices use a constant normal and take their fog from the specular alpha, so
  // neither flag changes the shader.
  if (k->preTransformed) k->normalize = k->fogLinear = 0;
  if (!k->fog) k->fogLinear = k->rangeFog = 0;
  // Range only selects how linear fog measures distance, so this has to follow both lines that may
  // clear fogLinear.
  if (!k->fogLinear) k->rangeFog = 0;
  for (int i = 0; i < kMaxStages; ++i) {
    FixedFunctionStage& s = k->stages[i];
    // Leftovers in stages past the count never reach the source but would still make keys differ.
    if (i >= k->stageCount) {
      s = {};
      continue;
    }
    // argument() already reads larger values as specular, so clamping changes the key and not the
    // shader.
    for (uint8_t* a : {&s.colorArg1, &s.colorArg2, &s.alphaArg1, &s.alphaArg2})
      if (*a > ta::Specular) *a = ta::Specular;
    int colour = operands(s.colorOp), alpha = s.alphaOp == top::Disable ? 0 : operands(s.alphaOp);
    // For SelectArg1 the mask is 1: the first argument stays and whatever the second held becomes
    // 0.
    if (!(colour & 1)) s.colorArg1 = 0;
    if (!(colour & 2)) s.colorArg2 = 0;
    if (!(alpha & 1)) s.alphaArg1 = 0;
    if (!(alpha & 2)) s.alphaArg2 = 0;
    // A texture nobody reads needs no sampler and no coordinates, so this comes before the
    // coordinate fields are cleared.
    if (!stageReadsTexture(s)) s.textured = 0;
    if (!s.textured) s.texCoordSet = s.texGen = s.transform = 0;
    if (s.texGen) s.texCoordSet = 0;
  }
  // Zero means no alpha test, which is also the effect of a test that always passes.
  if (k->alphaFunc >= cmp::Always) k->alphaFunc = 0;
}

// Declares inputs, uniforms and outputs first, then writes main. Each declaration's condition has
// to cover the condition of its use further down, and the outputs have to match the inputs of
// fixedFunctionPixelSource.
std::string fixedFunctionVertexSource(const FixedFunctionKey& k) {
  const bool normal = needsNormal(k) && !k.preTransformed;
  bool diffuseInput = k.hasDiffuse != 0, specularInput = k.hasSpecular != 0;
  std::string s = "#version 330 core\nlayout(location = 0) in vec4 aPosition;\n";
  if (normal) s += "layout(location = 1) in vec3 aNormal;\n";
  if (diffuseInput || (k.lighting && k.diffuseFromVertex)) s += "layout(location = 2) in vec4 aDiffuse;\n";
  if (specularInput || (k.lighting && k.specularFromVertex)) s += "layout(location = 3) in vec4 aSpecular;\n";
  // Several stages may share a set, yet its input may be declared only once: stages 0 and 1 both
  // on set 0 give a single aTex0 at location 4.
  bool setRead[kMaxStages] = {};
  for (int i = 0; i < k.stageCount; ++i) {
    const FixedFunctionStage& st = k.stages[i];
    if (sampled(st) && st.texGen == 0 && st.texCoordSet < kMaxStages) setRead[st.texCoordSet] = true;
  }
  for (int set = 0; set < kMaxStages; ++set)
    if (setRead[set]) s += "layout(location = " + n(4 + set) + ") in vec2 aTex" + n(set) + ";\n";
  s += "uniform vec4 uViewport;\n";
  if (!k.preTransformed) s += "uniform mat4 uWorldView, uProjection;\nuniform mat3 uNormalMatrix;\n";
  if (k.lighting) {
    s += "uniform vec4 uAmbient, uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;\nuniform float uMatPower;\n";
    // GLSL has no arrays of size zero, so without lights the array is left out; lightCode then
    // never names it.
    if (k.lightCount > 0) s += "uniform vec4 uLight[" + n(k.lightCount * kLightVectors) + "];\n";
  }
  if (k.fog && k.fogLinear && !k.preTransformed) s += "uniform float uFogStart, uFogEnd;\n";
  for (int i = 0; i < k.stageCount; ++i)
    if (sampled(k.stages[i]) && k.stages[i].transform) s += "uniform mat4 uTexMatrix" + n(i) + ";\n";
  const char* interpolation = k.flatShade ? "flat " : "";
  s += std::string(interpolation) + "out vec4 vDiffuse;\n";
  if (readsSpecular(k)) s += std::string(interpolation) + "out vec4 vSpecular;\n";
  if (k.fog) s += "out float vFog;\n";
  for (int i = 0; i < k.stageCount; ++i)
    if (sampled(k.stages[i])) s += "out vec2 vTex" + n(i) + ";\n";

  s += "void main() {\n";
  s += diffuseInput ? "  vec4 diffuse = aDiffuse;\n" : "  vec4 diffuse = vec4(1.0);\n";
  s += specularInput ? "  vec4 specular = aSpecular;\n" : "  vec4 specular = vec4(0.0);\n";
  // The fourth position component holds 1/w. Multiplying ndc by w cancels the later perspective
  // divide while keeping interpolation perspective-correct. In a 640 wide viewport at 0, x = 319.5
  // gives 320 / 640 * 2 - 1 = 0.
  if (k.preTransformed) {
    // Screen pixels with Direct3D's centres on the integers; GL's are at +0.5.
    s += "  float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n"
         "  vec2 ndc = (aPosition.xy + 0.5 - uViewport.xy) / uViewport.zw * 2.0 - 1.0;\n"
         "  gl_Position = vec4(ndc * w, (2.0 * aPosition.z - 1.0) * w, w);\n"
         "  vec3 P = vec3(0.0);\n"
         "  vec3 N = vec3(0.0, 0.0, 1.0);\n";
    if (k.fog) s += "  vFog = specular.a;\n";
  } else {
    s += "  vec4 view = uWorldView * vec4(aPosition.xyz, 1.0);\n"
         "  vec4 clip = uProjection * view;\n"
         "  vec3 P = view.xyz;\n";
    if (normal) {
      s += "  vec3 N = uNormalMatrix * aNormal;\n";
      if (k.normalize) s += "  N = normalize(N);\n";
    }
    // The braces keep lightCode's locals out of main, while its assignments to diffuse and
    // specular last. Lighting makes needsNormal true, so N exists here.
    if (k.lighting) {
      s += "  {\n";
      lightCode(k, s);
      s += "  }\n";
    }
    // Depth 0..w to GL's -w..w; rows counted from the top; pixel centres as above.
    s += "  clip.z = 2.0 * clip.z - clip.w;\n"
         "  clip.y = -clip.y;\n"
         "  clip.xy += clip.w / uViewport.zw;\n"
         "  gl_Position = clip;\n";
    if (k.fog && k.fogLinear) {
      s += k.rangeFog ? "  float d = length(P);\n" : "  float d = abs(P.z);\n";
      // With start 10, end 50 and d = 20 the factor is 30 / 40 = 0.75. Equal limits would divide
      // by zero, so they give 1.0, which is no fog.
      s += "  vFog = uFogEnd != uFogStart ? clamp((uFogEnd - d) / (uFogEnd - uFogStart), 0.0, 1.0) : 1.0;\n";
    } else if (k.fog) {
      s += "  vFog = specular.a;\n";
    }
  }
  s += "  vDiffuse = diffuse;\n";
  if (readsSpecular(k)) s += "  vSpecular = specular;\n";
  bool normalGen = false;
  for (int i = 0; i < k.stageCount; ++i)
    normalGen |= sampled(k.stages[i]) && (k.stages[i].texGen == 1 || k.stages[i].texGen == 3);
  // A zero normal is kept as it is, since normalizing it would divide by zero.
  if (normalGen) s += "  vec3 Nn = length(N) > 0.0 ? normalize(N) : N;\n";
  for (int i = 0; i < k.stageCount; ++i) {
    const FixedFunctionStage& st = k.stages[i];
    if (!sampled(st)) continue;
    std::string tc;
    // Generated coordinates carry w = 1, so a matrix translates them by its fourth row.
    // Coordinates from the vertex are (u, v, 1, 0), so the third row of the original matrix
    // translates them.
    if (st.texGen == 1) tc = "vec4(Nn, 1.0)";
    else if (st.texGen == 2) tc = "vec4(P, 1.0)";
    else if (st.texGen == 3) tc = "vec4(reflect(normalize(P), Nn), 1.0)";
    else if (st.texCoordSet < kMaxStages) tc = "vec4(aTex" + n(st.texCoordSet) + ", 1.0, 0.0)";
    else tc = "vec4(0.0, 0.0, 1.0, 0.0)";
    if (st.transform) tc = "uTexMatrix" + n(i) + " * " + tc;
    s += "  vTex" + n(i) + " = (" + tc + ").xy;\n";
  }
  s += "}\n";
  return s;
}

// Current starts as the diffuse colour and passes through the stages in order; the specular sum,
// the alpha test and fog follow.
std::string fixedFunctionPixelSource(const FixedFunctionKey& k) {
  const char* interpolation = k.flatShade ? "flat " : "";
  const bool specular = readsSpecular(k);
  std::string s = "#version 330 core\n";
  s += std::string(interpolation) + "in vec4 vDiffuse;\n";
  if (specular) s += std::string(interpolation) + "in vec4 vSpecular;\n";
  if (k.fog) s += "in float vFog;\nuniform vec3 uFogColor;\n";
  for (int i = 0; i < k.stageCount; ++i)
    if (sampled(k.stages[i])) s += "in vec2 vTex" + n(i) + ";\nuniform sampler2D uTex" + n(i) + ";\n";
  if (readsFactor(k)) s += "uniform vec4 uTextureFactor;\n";
  if (k.alphaFunc > cmp::Never && k.alphaFunc < cmp::Always) s += "uniform float uAlphaRef;\n";
  s += "out vec4 oColor;\nvoid main() {\n  vec4 diffuse = vDiffuse;\n";
  if (specular) s += "  vec4 specular = vSpecular;\n";
  s += "  vec4 current = diffuse;\n";
  for (int i = 0; i < k.stageCount; ++i) {
    const FixedFunctionStage& st = k.stages[i];
    // A block per stage lets each one declare its own t, c and a.
    s += "  {\n";
    if (stageReadsTexture(st))
      s += sampled(st) ? "    vec4 t = texture(uTex" + n(i) + ", vTex" + n(i) + ");\n"
                       : std::string("    vec4 t = vec4(0.0, 0.0, 0.0, 1.0);\n");
    // Colour and alpha are both computed from the old current, which is replaced only once both
    // are known.
    s += "    vec3 c = " + operation(st.colorOp, st.colorArg1, st.colorArg2) + ".rgb;\n";
    s += st.alphaOp == top::Disable ? std::string("    float a = current.a;\n")
                                    : "    float a = " + operation(st.alphaOp, st.alphaArg1, st.alphaArg2) + ".a;\n";
    s += "    current = clamp(vec4(c, a), 0.0, 1.0);\n  }\n";
  }
  if (k.specular) s += "  current.rgb = min(current.rgb + specular.rgb, vec3(1.0));\n";
  if (k.alphaFunc) {
    // Indexed by alphaFunc; entry 0 is never looked up because zero skips the test.
    static const char* const tests[] = {"", "false", "v < uAlphaRef", "v == uAlphaRef", "v <= uAlphaRef",
                                        "v > uAlphaRef", "v != uAlphaRef", "v >= uAlphaRef"};
    if (k.alphaFunc < cmp::Always) {
      // Compares in whole steps of 0 to 255, so uAlphaRef has to be on that scale: alpha 0.5 gives
      // floor(128.0) = 128. Rounding is what lets the equality tests match.
      s += "  float v = floor(clamp(current.a, 0.0, 1.0) * 255.0 + 0.5);\n";
      s += "  if (!(" + std::string(tests[k.alphaFunc]) + ")) discard;\n";
    }
  }
  // A factor of 1 keeps the colour and 0 gives pure fog. Alpha is left alone.
  if (k.fog) s += "  current.rgb = mix(uFogColor, current.rgb, clamp(vFog, 0.0, 1.0));\n";
  s += "  oColor = current;\n}\n";
  return s;
}

}  // namespace raster
