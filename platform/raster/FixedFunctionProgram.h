// The GLSL programs that stand in for the fixed-function pipeline. Each set of
// states that changes the code (vertex layout, lighting and the kinds of the
// lights, fog, the stages in use with their operations and coordinates, alpha
// test, flat shading) is a key; the program for a key is generated with only
// that code, compiled on first use and kept in a cache. Values that do not
// change the code (matrices, colours, light places, fog range) are uniforms,
// sent again only when the device has changed them since that program last
// took them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "GlFunctions.h"
#include "RasterTypes.h"

namespace raster {

// Operations and arguments are Direct3D's values as the device holds them; stages
// the pipeline does not reach and fields an operation does not read are zero, so
// that states that draw alike share a key.
struct FixedFunctionStage {
  uint8_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  uint8_t textured;     // a texture is bound and the stage reads it
  uint8_t texCoordSet;  // which set of the vertex; 8 and above: the set is not in the vertex
  uint8_t texGen;       // 0 the set, 1 normal, 2 position, 3 reflection (camera space)
  uint8_t transform;    // the stage's texture matrix applies
};

struct FixedFunctionKey {
  uint8_t preTransformed, hasNormal, hasDiffuse, hasSpecular;
  uint8_t lighting, specular, localViewer, normalize, diffuseFromVertex, specularFromVertex;
  uint8_t lightCount;
  uint8_t lightTypes[kMaxLights];  // LightType values of the enabled lights, packed from 0
  uint8_t fog, fogLinear, rangeFog;  // fogLinear 0: the fog factor is the specular alpha
  uint8_t flatShade;
  uint8_t alphaFunc;  // 0: no alpha test, else the compare function
  uint8_t stageCount;
  FixedFunctionStage stages[kMaxStages];

  bool operator==(const FixedFunctionKey& other) const;
};

struct FixedFunctionKeyHash {
  size_t operator()(const FixedFunctionKey& key) const;
};

// Clears what the code does not depend on: arguments an operation does not read,
// coordinates of stages that sample nothing, lights while lighting is off.
void normalizeFixedFunctionKey(FixedFunctionKey* key);
std::string fixedFunctionVertexSource(const FixedFunctionKey& key);
std::string fixedFunctionPixelSource(const FixedFunctionKey& key);

// Light records as the programs read them: seven vec4 per enabled light.
constexpr int kLightVectors = 7;

// The uniform values, in groups; the device gives a group a new serial whenever a
// value in it changes.
enum class UniformGroup : int { World, Projection, Viewport, Material, Ambient, Lights, Fog, TextureFactor, AlphaRef,
                                TexMatrices, Count };

struct FixedFunctionValues {
  // World then view as one matrix: a vertex costs one product, not two. Both
  // are in the World group.
  float worldView[16], projection[16];
  float normalMatrix[9];  // of world then view, as GLSL's columns
  float viewport[4];      // x, y, width, height in pixels
  float matDiffuse[4], matAmbient[4], matSpecular[4], matEmissive[4], matPower;
  float ambient[4];
  // Per light: position (view space) and range, direction (view space), diffuse,
  // specular, ambient, attenuation 0..2, then cos(theta / 2), cos(phi / 2), falloff.
  float lights[kMaxLights * kLightVectors][4];
  float fogStart, fogEnd, fogColor[3];
  float textureFactor[4];
  float alphaRef;  // 0..255
  float texMatrix[kMaxStages][16];
  uint64_t serial[int(UniformGroup::Count)];
};

// With a current context: the shader, or 0 with the compiler's words in *error.
GLuint compileGlShader(GLenum kind, const char* source, std::string* error);
// Links the two and deletes them; 0 with the linker's words in *error.
GLuint linkGlProgram(GLuint vertex, GLuint pixel, std::string* error);

class FixedFunctionProgram {
 public:
  // With a current context; false and the compiler's words in *error on failure.
  bool Build(const FixedFunctionKey& key, std::string* error);
  ~FixedFunctionProgram();
  GLuint Id() const { return m_Program; }
  // The groups whose serial differs from what this program last took; the program must be in use.
  void Upload(const FixedFunctionValues& values);

 private:
  GLint Loc(const char* name) const { return gl::glGetUniformLocation(m_Program, name); }

  GLuint m_Program = 0;
  int m_LightCount = 0;
  struct Locations {
    GLint worldView, projection, normalMatrix, viewport;
    GLint matDiffuse, matAmbient, matSpecular, matEmissive, matPower, ambient, lights;
    GLint fogStart, fogEnd, fogColor, textureFactor, alphaRef;
    GLint texMatrix[kMaxStages];
  } m_Loc = {};
  uint64_t m_Taken[int(UniformGroup::Count)] = {};
};

// Programs by key, the least recently used going first when the cache is full.
class FixedFunctionCache {
 public:
  explicit FixedFunctionCache(size_t capacity = 256) : m_Capacity(capacity) {}
  // The key's program, built now when it is not held; null (and *error) when it does
  // not build. *evicted gets the GL name of a program dropped to make room, or 0.
  FixedFunctionProgram* Get(const FixedFunctionKey& key, std::string* error, GLuint* evicted);
  // Deletes every program; with a current context.
  void Clear();
  size_t Size() const { return m_Entries.size(); }
  int Built() const { return m_Built; }

 private:
  using Entry = std::pair<FixedFunctionKey, std::unique_ptr<FixedFunctionProgram>>;
  size_t m_Capacity;
  std::list<Entry> m_Entries;  // most recently used first
  std::unordered_map<FixedFunctionKey, std::list<Entry>::iterator, FixedFunctionKeyHash> m_Index;
  int m_Built = 0;
};

}  // namespace raster
