// The one GLSL program that stands in for the fixed-function pipeline: world,
// view and projection as row-vector matrices, eight lights with the material
// colours and specular, vertex and range fog, eight texture stages with their
// colour and alpha operations, texture factor and alpha test. The device fills
// FixedFunctionUniforms from its states before each draw.
#pragma once
#include <string>

#include "GlFunctions.h"

namespace raster {

struct FixedFunctionUniforms {
  float world[16], view[16], projection[16];
  float normalMatrix[9];  // column-major, GLSL's order
  int preTransformed;
  float viewport[4];  // x, y, width, height in pixels
  int lighting, specularEnable, localViewer, normalizeNormals, colorVertex;
  int hasDiffuse, hasSpecular;
  float ambient[4];
  float matDiffuse[4], matAmbient[4], matSpecular[4], matEmissive[4];
  float matPower;
  int lightCount;  // the enabled lights, packed from index 0
  int lightType[8];
  float lightPosition[8][3], lightDirection[8][3];  // view space
  float lightDiffuse[8][4], lightSpecular[8][4], lightAmbient[8][4];
  float lightAttenuation[8][4];  // a0, a1, a2, range
  float lightSpot[8][4];         // cos(theta / 2), cos(phi / 2), falloff
  int fogEnable, fogVertexMode, rangeFog;
  float fogStart, fogEnd;
  float fogColor[3];
  int texCoordIndex[8], texGen[8], texTransformCount[8];
  float texMatrix[8][16];
  int texBound[8];
  int colorOp[8], colorArg1[8], colorArg2[8], alphaOp[8], alphaArg1[8], alphaArg2[8];
  float textureFactor[4];
  int flatShade;
  int alphaTest, alphaFunc;
  float alphaRef;  // 0..255
};

// With a current context: the shader, or 0 with the compiler's words in *error.
GLuint compileGlShader(GLenum kind, const char* source, std::string* error);

class FixedFunctionProgram {
 public:
  // With a current context; false and the compiler's words in *error on failure.
  bool Build(std::string* error);
  void Destroy();
  void Use() const { gl::glUseProgram(m_Program); }
  void Upload(const FixedFunctionUniforms& u) const;
  GLuint Id() const { return m_Program; }

 private:
  GLint Loc(const char* name) const { return gl::glGetUniformLocation(m_Program, name); }

  GLuint m_Program = 0;
  struct Locations {
    GLint world, view, projection, normalMatrix, preTransformed, viewport;
    GLint lighting, specularEnable, localViewer, normalizeNormals, colorVertex, hasDiffuse, hasSpecular;
    GLint ambient, matDiffuse, matAmbient, matSpecular, matEmissive, matPower;
    GLint lightCount, lightType, lightPosition, lightDirection, lightDiffuse, lightSpecular, lightAmbient,
        lightAttenuation, lightSpot;
    GLint fogEnable, fogVertexMode, rangeFog, fogStart, fogEnd, fogColor;
    GLint texCoordIndex, texGen, texTransformCount, texMatrix, texBound;
    GLint colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    GLint textureFactor, flatShade, alphaTest, alphaFunc, alphaRef;
  } m_Loc = {};
};

}  // namespace raster
