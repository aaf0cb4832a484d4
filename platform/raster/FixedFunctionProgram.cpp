#include "FixedFunctionProgram.h"

#include <cstdio>
#include <vector>

namespace raster {

namespace {

// Matrices arrive as the row-vector bytes; GLSL reads them column by column, so
// M * v here is the row vector v times the original matrix.
const char* const kVertexSource = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 3) in vec4 aSpecular;
layout(location = 4) in vec2 aTex[8];

uniform mat4 uWorld, uView, uProjection;
uniform mat3 uNormalMatrix;
uniform bool uPreTransformed;
uniform vec4 uViewport;
uniform bool uLighting, uSpecularEnable, uLocalViewer, uNormalize, uColorVertex, uHasDiffuse, uHasSpecular;
uniform vec4 uAmbient, uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
uniform float uMatPower;
uniform int uLightCount;
uniform int uLightType[8];
uniform vec3 uLightPosition[8], uLightDirection[8];
uniform vec4 uLightDiffuse[8], uLightSpecular[8], uLightAmbient[8], uLightAttenuation[8], uLightSpot[8];
uniform bool uFogEnable, uRangeFog;
uniform int uFogVertexMode;
uniform float uFogStart, uFogEnd;
uniform int uTexCoordIndex[8], uTexGen[8], uTexTransformCount[8];
uniform mat4 uTexMatrix[8];

out vec4 vDiffuse;
flat out vec4 vDiffuseFlat;
out vec4 vSpecular;
flat out vec4 vSpecularFlat;
out float vFog;
out vec2 vTex[8];

vec2 texSet(int i) {
  if (i == 0) return aTex[0];
  if (i == 1) return aTex[1];
  if (i == 2) return aTex[2];
  if (i == 3) return aTex[3];
  if (i == 4) return aTex[4];
  if (i == 5) return aTex[5];
  if (i == 6) return aTex[6];
  return aTex[7];
}

void light(vec3 P, vec3 N, out vec4 diffuse, out vec4 specular) {
  vec4 md = (uColorVertex && uHasDiffuse) ? aDiffuse : uMatDiffuse;
  vec4 ms = (uColorVertex && uHasSpecular) ? aSpecular : uMatSpecular;
  vec3 ambient = uAmbient.rgb;
  vec3 dif = vec3(0.0);
  vec3 spe = vec3(0.0);
  vec3 toEye = uLocalViewer ? normalize(-P) : vec3(0.0, 0.0, -1.0);
  for (int i = 0; i < uLightCount; ++i) {
    vec3 L;
    float atten = 1.0;
    if (uLightType[i] == 3) {
      L = -uLightDirection[i];
    } else {
      vec3 d = uLightPosition[i] - P;
      float dist = length(d);
      if (dist > uLightAttenuation[i].w) continue;
      L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);
      vec3 a = uLightAttenuation[i].xyz;
      float denom = a.x + a.y * dist + a.z * dist * dist;
      atten = denom > 0.0 ? 1.0 / denom : 1.0;
      if (uLightType[i] == 2) {
        float rho = dot(-L, uLightDirection[i]);
        float inner = uLightSpot[i].x, outer = uLightSpot[i].y;
        if (rho <= outer) atten = 0.0;
        else if (rho < inner) atten *= pow(clamp((rho - outer) / (inner - outer), 0.0, 1.0), uLightSpot[i].z);
      }
    }
    ambient += atten * uLightAmbient[i].rgb;
    float ndl = dot(N, L);
    if (ndl > 0.0) {
      dif += atten * ndl * uLightDiffuse[i].rgb;
      if (uSpecularEnable) {
        vec3 H = normalize(toEye + L);
        float ndh = max(dot(N, H), 0.0);
        spe += atten * (uMatPower > 0.0 ? pow(ndh, uMatPower) : 1.0) * uLightSpecular[i].rgb;
      }
    }
  }
  diffuse = clamp(vec4(uMatEmissive.rgb + ambient * uMatAmbient.rgb + dif * md.rgb, md.a), 0.0, 1.0);
  specular = clamp(vec4(spe * ms.rgb, ms.a), 0.0, 1.0);
}

void main() {
  vec3 P = vec3(0.0);
  vec3 N = vec3(0.0, 0.0, 1.0);
  vec4 diffuse = uHasDiffuse ? aDiffuse : vec4(1.0);
  vec4 specular = uHasSpecular ? aSpecular : vec4(0.0);
  if (uPreTransformed) {
    // Screen pixels with Direct3D's centres on the integers; GL's are at +0.5.
    float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;
    vec2 ndc = (aPosition.xy + 0.5 - uViewport.xy) / uViewport.zw * 2.0 - 1.0;
    gl_Position = vec4(ndc * w, (2.0 * aPosition.z - 1.0) * w, w);
    vFog = specular.a;
  } else {
    vec4 view = uView * (uWorld * vec4(aPosition.xyz, 1.0));
    vec4 clip = uProjection * view;
    P = view.xyz;
    N = uNormalMatrix * aNormal;
    if (uNormalize) N = normalize(N);
    if (uLighting) light(P, N, diffuse, specular);
    // Depth 0..w to GL's -w..w; rows counted from the top; pixel centres as above.
    clip.z = 2.0 * clip.z - clip.w;
    clip.y = -clip.y;
    clip.xy += clip.w / uViewport.zw;
    gl_Position = clip;
    if (uFogVertexMode == 3) {
      float d = uRangeFog ? length(P) : abs(P.z);
      vFog = uFogEnd != uFogStart ? clamp((uFogEnd - d) / (uFogEnd - uFogStart), 0.0, 1.0) : 1.0;
    } else {
      vFog = specular.a;
    }
  }
  vDiffuse = diffuse;
  vDiffuseFlat = diffuse;
  vSpecular = specular;
  vSpecularFlat = specular;
  vec3 Nn = length(N) > 0.0 ? normalize(N) : N;
  for (int i = 0; i < 8; ++i) {
    vec4 tc;
    if (uTexGen[i] == 1) tc = vec4(Nn, 1.0);
    else if (uTexGen[i] == 2) tc = vec4(P, 1.0);
    else if (uTexGen[i] == 3) tc = vec4(reflect(normalize(P), Nn), 1.0);
    else tc = vec4(texSet(uTexCoordIndex[i]), 1.0, 0.0);
    if (uTexTransformCount[i] != 0) tc = uTexMatrix[i] * tc;
    vTex[i] = tc.xy;
  }
}
)";

const char* const kFragmentHead = R"(#version 330 core
in vec4 vDiffuse;
flat in vec4 vDiffuseFlat;
in vec4 vSpecular;
flat in vec4 vSpecularFlat;
in float vFog;
in vec2 vTex[8];

uniform sampler2D uTex0, uTex1, uTex2, uTex3, uTex4, uTex5, uTex6, uTex7;
uniform bool uTexBound[8];
uniform int uColorOp[8], uColorArg1[8], uColorArg2[8], uAlphaOp[8], uAlphaArg1[8], uAlphaArg2[8];
uniform vec4 uTextureFactor;
uniform bool uFlatShade, uSpecularEnable, uAlphaTest, uFogEnable;
uniform int uAlphaFunc;
uniform float uAlphaRef;
uniform vec3 uFogColor;

out vec4 oColor;

vec4 arg(int a, vec4 diffuse, vec4 current, vec4 tex, vec4 specular) {
  if (a == 0) return diffuse;
  if (a == 1) return current;
  if (a == 2) return tex;
  if (a == 3) return uTextureFactor;
  return specular;
}

vec4 op(int o, vec4 a1, vec4 a2, vec4 diffuse, vec4 current, vec4 tex) {
  if (o == 2) return a1;
  if (o == 3) return a2;
  if (o == 4) return a1 * a2;
  if (o == 7) return a1 + a2;
  if (o == 12) return mix(a2, a1, diffuse.a);
  if (o == 13) return mix(a2, a1, tex.a);
  if (o == 14) return mix(a2, a1, uTextureFactor.a);
  if (o == 16) return mix(a2, a1, current.a);
  return current;
}

bool passes(float a) {
  float v = floor(clamp(a, 0.0, 1.0) * 255.0 + 0.5);
  if (uAlphaFunc == 1) return false;
  if (uAlphaFunc == 2) return v < uAlphaRef;
  if (uAlphaFunc == 3) return v == uAlphaRef;
  if (uAlphaFunc == 4) return v <= uAlphaRef;
  if (uAlphaFunc == 5) return v > uAlphaRef;
  if (uAlphaFunc == 6) return v != uAlphaRef;
  if (uAlphaFunc == 7) return v >= uAlphaRef;
  return true;
}

void main() {
  vec4 diffuse = uFlatShade ? vDiffuseFlat : vDiffuse;
  vec4 specular = uFlatShade ? vSpecularFlat : vSpecular;
  vec4 current = diffuse;
  bool on = true;
)";

const char* const kFragmentTail = R"(
  if (uSpecularEnable) current.rgb = min(current.rgb + specular.rgb, vec3(1.0));
  if (uAlphaTest && !passes(current.a)) discard;
  if (uFogEnable) current.rgb = mix(uFogColor, current.rgb, clamp(vFog, 0.0, 1.0));
  oColor = current;
}
)";

// One block per stage: samplers may only be indexed by constants.
std::string fragmentSource() {
  std::string s = kFragmentHead;
  for (int i = 0; i < 8; ++i) {
    char block[1024];
    snprintf(block, sizeof block,
             "  if (on && uColorOp[%d] == 1) on = false;\n"
             "  if (on) {\n"
             "    vec4 t = uTexBound[%d] ? texture(uTex%d, vTex[%d]) : vec4(0.0, 0.0, 0.0, 1.0);\n"
             "    vec3 c = op(uColorOp[%d], arg(uColorArg1[%d], diffuse, current, t, specular),\n"
             "                arg(uColorArg2[%d], diffuse, current, t, specular), diffuse, current, t).rgb;\n"
             "    float a = uAlphaOp[%d] == 1 ? current.a\n"
             "        : op(uAlphaOp[%d], arg(uAlphaArg1[%d], diffuse, current, t, specular),\n"
             "             arg(uAlphaArg2[%d], diffuse, current, t, specular), diffuse, current, t).a;\n"
             "    current = clamp(vec4(c, a), 0.0, 1.0);\n"
             "  }\n",
             i, i, i, i, i, i, i, i, i, i, i);
    s += block;
  }
  s += kFragmentTail;
  return s;
}

}  // namespace

GLuint compileGlShader(GLenum kind, const char* source, std::string* error) {
  GLuint shader = gl::glCreateShader(kind);
  gl::glShaderSource(shader, 1, &source, nullptr);
  gl::glCompileShader(shader);
  GLint ok = 0;
  gl::glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex program: " : "fragment program: ") + log;
    gl::glDeleteShader(shader);
    return 0;
  }
  return shader;
}



bool FixedFunctionProgram::Build(std::string* error) {
  std::string fragment = fragmentSource();
  GLuint vs = compileGlShader(GL_VERTEX_SHADER, kVertexSource, error);
  if (!vs) return false;
  GLuint fs = compileGlShader(GL_FRAGMENT_SHADER, fragment.c_str(), error);
  if (!fs) {
    gl::glDeleteShader(vs);
    return false;
  }
  m_Program = gl::glCreateProgram();
  gl::glAttachShader(m_Program, vs);
  gl::glAttachShader(m_Program, fs);
  gl::glLinkProgram(m_Program);
  gl::glDeleteShader(vs);
  gl::glDeleteShader(fs);
  GLint ok = 0;
  gl::glGetProgramiv(m_Program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::glGetProgramInfoLog(m_Program, sizeof log, nullptr, log);
    if (error) *error = std::string("link: ") + log;
    Destroy();
    return false;
  }
  Locations& l = m_Loc;
  l.world = Loc("uWorld"), l.view = Loc("uView"), l.projection = Loc("uProjection");
  l.normalMatrix = Loc("uNormalMatrix"), l.preTransformed = Loc("uPreTransformed"), l.viewport = Loc("uViewport");
  l.lighting = Loc("uLighting"), l.specularEnable = Loc("uSpecularEnable"), l.localViewer = Loc("uLocalViewer");
  l.normalizeNormals = Loc("uNormalize"), l.colorVertex = Loc("uColorVertex");
  l.hasDiffuse = Loc("uHasDiffuse"), l.hasSpecular = Loc("uHasSpecular");
  l.ambient = Loc("uAmbient"), l.matDiffuse = Loc("uMatDiffuse"), l.matAmbient = Loc("uMatAmbient");
  l.matSpecular = Loc("uMatSpecular"), l.matEmissive = Loc("uMatEmissive"), l.matPower = Loc("uMatPower");
  l.lightCount = Loc("uLightCount"), l.lightType = Loc("uLightType"), l.lightPosition = Loc("uLightPosition");
  l.lightDirection = Loc("uLightDirection"), l.lightDiffuse = Loc("uLightDiffuse");
  l.lightSpecular = Loc("uLightSpecular"), l.lightAmbient = Loc("uLightAmbient");
  l.lightAttenuation = Loc("uLightAttenuation"), l.lightSpot = Loc("uLightSpot");
  l.fogEnable = Loc("uFogEnable"), l.fogVertexMode = Loc("uFogVertexMode"), l.rangeFog = Loc("uRangeFog");
  l.fogStart = Loc("uFogStart"), l.fogEnd = Loc("uFogEnd"), l.fogColor = Loc("uFogColor");
  l.texCoordIndex = Loc("uTexCoordIndex"), l.texGen = Loc("uTexGen"), l.texTransformCount = Loc("uTexTransformCount");
  l.texMatrix = Loc("uTexMatrix"), l.texBound = Loc("uTexBound");
  l.colorOp = Loc("uColorOp"), l.colorArg1 = Loc("uColorArg1"), l.colorArg2 = Loc("uColorArg2");
  l.alphaOp = Loc("uAlphaOp"), l.alphaArg1 = Loc("uAlphaArg1"), l.alphaArg2 = Loc("uAlphaArg2");
  l.textureFactor = Loc("uTextureFactor"), l.flatShade = Loc("uFlatShade");
  l.alphaTest = Loc("uAlphaTest"), l.alphaFunc = Loc("uAlphaFunc"), l.alphaRef = Loc("uAlphaRef");
  gl::glUseProgram(m_Program);
  for (int i = 0; i < 8; ++i) {
    char name[8] = "uTex0";
    name[4] = char('0' + i);
    gl::glUniform1i(Loc(name), i);
  }
  return true;
}

void FixedFunctionProgram::Destroy() {
  if (m_Program) gl::glDeleteProgram(m_Program);
  m_Program = 0;
}

void FixedFunctionProgram::Upload(const FixedFunctionUniforms& u) const {
  const Locations& l = m_Loc;
  gl::glUniformMatrix4fv(l.world, 1, GL_FALSE, u.world);
  gl::glUniformMatrix4fv(l.view, 1, GL_FALSE, u.view);
  gl::glUniformMatrix4fv(l.projection, 1, GL_FALSE, u.projection);
  gl::glUniformMatrix3fv(l.normalMatrix, 1, GL_FALSE, u.normalMatrix);
  gl::glUniform1i(l.preTransformed, u.preTransformed);
  gl::glUniform4fv(l.viewport, 1, u.viewport);
  gl::glUniform1i(l.lighting, u.lighting);
  gl::glUniform1i(l.specularEnable, u.specularEnable);
  gl::glUniform1i(l.localViewer, u.localViewer);
  gl::glUniform1i(l.normalizeNormals, u.normalizeNormals);
  gl::glUniform1i(l.colorVertex, u.colorVertex);
  gl::glUniform1i(l.hasDiffuse, u.hasDiffuse);
  gl::glUniform1i(l.hasSpecular, u.hasSpecular);
  gl::glUniform4fv(l.ambient, 1, u.ambient);
  gl::glUniform4fv(l.matDiffuse, 1, u.matDiffuse);
  gl::glUniform4fv(l.matAmbient, 1, u.matAmbient);
  gl::glUniform4fv(l.matSpecular, 1, u.matSpecular);
  gl::glUniform4fv(l.matEmissive, 1, u.matEmissive);
  gl::glUniform1f(l.matPower, u.matPower);
  gl::glUniform1i(l.lightCount, u.lightCount);
  if (u.lightCount > 0) {
    int n = u.lightCount;
    gl::glUniform1iv(l.lightType, n, u.lightType);
    gl::glUniform3fv(l.lightPosition, n, &u.lightPosition[0][0]);
    gl::glUniform3fv(l.lightDirection, n, &u.lightDirection[0][0]);
    gl::glUniform4fv(l.lightDiffuse, n, &u.lightDiffuse[0][0]);
    gl::glUniform4fv(l.lightSpecular, n, &u.lightSpecular[0][0]);
    gl::glUniform4fv(l.lightAmbient, n, &u.lightAmbient[0][0]);
    gl::glUniform4fv(l.lightAttenuation, n, &u.lightAttenuation[0][0]);
    gl::glUniform4fv(l.lightSpot, n, &u.lightSpot[0][0]);
  }
  gl::glUniform1i(l.fogEnable, u.fogEnable);
  gl::glUniform1i(l.fogVertexMode, u.fogVertexMode);
  gl::glUniform1i(l.rangeFog, u.rangeFog);
  gl::glUniform1f(l.fogStart, u.fogStart);
  gl::glUniform1f(l.fogEnd, u.fogEnd);
  gl::glUniform3fv(l.fogColor, 1, u.fogColor);
  gl::glUniform1iv(l.texCoordIndex, 8, u.texCoordIndex);
  gl::glUniform1iv(l.texGen, 8, u.texGen);
  gl::glUniform1iv(l.texTransformCount, 8, u.texTransformCount);
  gl::glUniformMatrix4fv(l.texMatrix, 8, GL_FALSE, &u.texMatrix[0][0]);
  gl::glUniform1iv(l.texBound, 8, u.texBound);
  gl::glUniform1iv(l.colorOp, 8, u.colorOp);
  gl::glUniform1iv(l.colorArg1, 8, u.colorArg1);
  gl::glUniform1iv(l.colorArg2, 8, u.colorArg2);
  gl::glUniform1iv(l.alphaOp, 8, u.alphaOp);
  gl::glUniform1iv(l.alphaArg1, 8, u.alphaArg1);
  gl::glUniform1iv(l.alphaArg2, 8, u.alphaArg2);
  gl::glUniform4fv(l.textureFactor, 1, u.textureFactor);
  gl::glUniform1i(l.flatShade, u.flatShade);
  gl::glUniform1i(l.alphaTest, u.alphaTest);
  gl::glUniform1i(l.alphaFunc, u.alphaFunc);
  gl::glUniform1f(l.alphaRef, u.alphaRef);
}

}  // namespace raster
