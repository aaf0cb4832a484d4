// The engine's small definition readers: raw records read from a file the
// caller opened through FMG, texture coordinates and vertex lists from INI
// sections, and the material comparison. The material, text-style and
// alignment readers are common/MaterialClass.h, TextStyleClass.h and
// TextAlignment.h.
#pragma once
#include <cstdint>

class IniFileClass;
class MaterialClass;

// The 88-byte vertex of the vertex lists: position, normal, eight texture pairs.
struct DefinitionVertex {
  float position[3];
  float normal[3];
  float uv[8][2];
};
constexpr int kDefinitionVertexSize = 88;

// Records read from an open file through fmgReadFile: 1 when all bytes were
// there, else the message and 0.
int fileReadColor3(float* out, int file);
int fileReadColor4(float* out, int file);
int fileReadTexCoords(float* out, int file);
// The 896-byte record; a stage count outside 0..8 becomes 0, every texture id -1.
int fileReadMaterial(MaterialClass* out, int file);
int fileReadVertices(DefinitionVertex* out, int count, int file);

// "u,v" into out[0], out[1]; 0 and out untouched when the value has no comma.
int iniReadTexCoords(float* out, IniFileClass* ini, const char* section, const char* key);
// Vertices 1..count from the keys keyPattern(n) + ".Position", ".Normal",
// ".NumCoordinates" and ".UV[i]"; nothing when the section is missing. 0.
int iniReadVertexList(DefinitionVertex* vertices, int count, IniFileClass* ini, const char* section,
                      const char* keyPattern);

// 1 when the records are equal byte for byte, both renderer ids taken as -1.
int matEquals(const MaterialClass* a, const MaterialClass* b);
