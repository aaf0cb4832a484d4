/*
 * Reads small fixed-layout records from an open file and texture coordinates and vertex lists from
 * INI sections, and compares materials. The file readers take in all the bytes of a record before
 * they decode any, so a short read prints a message, returns 0 and leaves the output as it was.
 * Colours, texture coordinates and vertices go through one float reader, while materials are
 * decoded by MaterialClass itself. The INI vertex reader builds its keys from a caller's printf
 * pattern, which is checked before use.
 */
#include "DefinitionReaders.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ByteOrder.h"
#include "IniFile.h"
#include "IniValues.h"
#include "MaterialClass.h"
#include "Shell.h"
#include "Text.h"

namespace {

// n floats from the file, decoded from their little-endian image.
bool readFloats(float* out, int n, int file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(n) * 4);
  if (!g_Shell.fmg || g_Shell.fmg->fmgReadFile(file, bytes.data(), n * 4) != n * 4) return false;
  for (int i = 0; i < n; ++i) out[i] = getLEFloat(bytes.data() + 4 * i);
  return true;
}

// The pattern is a printf format applied to one int: anything but a single
// integer conversion would read arguments that are not there.
bool isIntegerPattern(const char* pattern) {
  // A count of zero passes as well: printf ignores the extra int, and every vertex then reads the
  // same keys.
  int conversions = strCountConversions(pattern, "diuxX");
  return conversions >= 0 && conversions <= 1;
}

}  // namespace

int fileReadColor3(float* out, int file) {
  if (readFloats(out, 3, file)) return 1;
  shellPrintf("Error while reading color data!");
  return 0;
}

int fileReadColor4(float* out, int file) {
  if (readFloats(out, 4, file)) return 1;
  shellPrintf("Error while reading color data!");
  return 0;
}

int fileReadTexCoords(float* out, int file) {
  if (readFloats(out, 2, file)) return 1;
  shellPrintf("Error while reading texture coordinates!");
  return 0;
}

int fileReadMaterial(MaterialClass* out, int file) {
  uint8_t record[MaterialClass::kRecordSize];
  if (!out || !g_Shell.fmg ||
      g_Shell.fmg->fmgReadFile(file, record, static_cast<int>(sizeof record)) != static_cast<int>(sizeof record)) {
    shellPrintf("Error while reading material data!");
    return 0;
  }
  out->ReadRecord(record);
  // A bad count does not fail the read. It is reported and set to 0, and the rest of the material
  // is kept.
  if (out->m_NumTextureStages < 0 || out->m_NumTextureStages > MATERIAL_MAX_STAGES) {
    shellPrintf("Error while rading material data, it has invalid element count %d!", out->m_NumTextureStages);
    out->m_NumTextureStages = 0;
  }
  // Textures are loaded again by the renderer.
  for (MaterialStage& stage : out->m_Stages) stage.m_TextureId = -1;
  return 1;
}

int fileReadVertices(DefinitionVertex* out, int count, int file) {
  // An empty list succeeds without touching the file or the output pointer, which may be null
  // here.
  if (count == 0) return 1;
  // 88 bytes a vertex: a count past this would overflow the byte count.
  constexpr int kMaxCount = 0x7FFFFFFF / kDefinitionVertexSize;
  std::vector<float> floats;
  // kMaxCount is 2147483647 / 88 = 24403223, so both count * 22 here and n * 4 in readFloats stay
  // within an int.
  if (out && count > 0 && count <= kMaxCount) {
    floats.resize(static_cast<size_t>(count) * 22);
    if (readFloats(floats.data(), count * 22, file)) {
      for (int i = 0; i < count; ++i) {
        // A vertex is 22 floats in a row: 3 for the position, 3 for the normal and 16 for the
        // eight texture pairs.
        const float* v = floats.data() + 22 * i;
        memcpy(out[i].position, v, 3 * sizeof(float));
        memcpy(out[i].normal, v + 3, 3 * sizeof(float));
        memcpy(out[i].uv, v + 6, 16 * sizeof(float));
      }
      return 1;
    }
  }
  shellPrintf("Error while reading vertex list!");
  return 0;
}

int iniReadTexCoords(float* out, IniFileClass* ini, const char* section, const char* key) {
  char text[INI_VALUE_SIZE] = "";
  if (!out || !ini) return 0;
  ini->GetString(section, key, "", text, sizeof text);
  char* comma = strchr(text, ',');
  if (!comma) return 0;
  *comma = 0;
  // The comma has been replaced by a terminator, so atof sees one number at a time. Text that is
  // no number becomes 0.
  out[0] = static_cast<float>(atof(text));
  out[1] = static_cast<float>(atof(comma + 1));
  return 1;
}

int iniReadVertexList(DefinitionVertex* vertices, int count, IniFileClass* ini, const char* section,
                      const char* keyPattern) {
  if (!vertices || !ini || !keyPattern || !ini->SectionExists(section)) return 0;
  if (!isIntegerPattern(keyPattern)) {
    shellPrintf("Vertex key pattern %s takes no vertex number!", keyPattern);
    return 0;
  }
  for (int n = 1; n <= count; ++n) {
    // Keys count from 1 and the array from 0.
    DefinitionVertex& vertex = vertices[n - 1];
    char prefix[INI_VALUE_SIZE], key[INI_VALUE_SIZE + 32];
    snprintf(prefix, sizeof prefix, keyPattern, n);
    // All keys share one buffer, so a result holds only until the next call and must be used at
    // once. With the pattern "V%d" and n = 3, "Normal" becomes "V3.Normal".
    auto keyOf = [&](const char* name) {
      snprintf(key, sizeof key, "%s.%s", prefix, name);
      return key;
    };
    VectorClass position = iniGetVector3(ini, section, keyOf("Position"));
    VectorClass normal = iniGetVector3(ini, section, keyOf("Normal"));
    vertex.position[0] = position.x;
    vertex.position[1] = position.y;
    vertex.position[2] = position.z;
    vertex.normal[0] = normal.x;
    vertex.normal[1] = normal.y;
    vertex.normal[2] = normal.z;
    int coordinates = ini->GetInt(section, keyOf("NumCoordinates"), 0);
    // The limit is the size of the uv array. Without it the loop below would write past the
    // vertex.
    if (coordinates < 0 || coordinates > 8) {
      shellPrintf("Vertex %d in %s has invalid texture coordinate count %d!", n, section, coordinates);
      coordinates = 0;
    }
    for (int i = 1; i <= coordinates; ++i) {
      char uvKey[16];
      snprintf(uvKey, sizeof uvKey, "UV[%d]", i);
      // The result is ignored: a pair without a comma, like the pairs past the count, keeps what
      // the caller had there.
      iniReadTexCoords(vertex.uv[i - 1], ini, section, keyOf(uvKey));
    }
  }
  return 0;
}

int matEquals(const MaterialClass* a, const MaterialClass* b) {
  // Two null pointers are equal, and a null pointer never equals a material.
  if (!a || !b) return a == b;
  // The file images, so padding never takes part.
  uint8_t imageA[MaterialClass::kRecordSize], imageB[MaterialClass::kRecordSize];
  // The ids are changed in copies, so the caller's materials keep theirs.
  MaterialClass copyA = *a, copyB = *b;
  copyA.m_RendererId = -1;
  copyB.m_RendererId = -1;
  copyA.WriteRecord(imageA);
  copyB.WriteRecord(imageB);
  return memcmp(imageA, imageB, sizeof imageA) == 0;
}
