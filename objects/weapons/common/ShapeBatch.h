// ShapeBatchClass: one mesh a module fills every frame with small shapes of a fixed pattern
// (the debris's shrapnel triangles, the shell cases' boxes), drawn with one material. The
// index pattern and texture coordinates are written once; each frame the shapes' vertices are
// placed relative to the camera.
#pragma once
#include <cstdint>

#include "MaterialClass.h"
#include "WeaponModule.h"

class IniFileClass;
class MeshClass;
struct MeshData;

// Vertex format 1: position, normal, one texture pair.
struct ShapeVertex {
  float position[3];
  float normal[3];
  float uv[2];
};
static_assert(sizeof(ShapeVertex) == 32);

class ShapeBatchClass {
 public:
  // The mesh (GFX) with the material of the section; every whole unit of unitVertices vertices
  // and unitIndexCount indices that fits gets the pattern. 0 without GFX or a mesh.
  int Create(IniFileClass& ini, const char* materialSection, int maxVertices, int maxIndices, int unitVertices,
             const uint16_t* unitIndices, int unitIndexCount, const float (*unitUv)[2]);
  void Release();
  // Empties the batch (the frame's start).
  void Begin();
  // The vertices of the next unit, or null when the batch is full or missing.
  ShapeVertex* AddUnit();
  // Into the scene when it holds shapes.
  void End();
  int UnitCount() const { return m_Units; }

 private:
  MeshClass* m_Mesh = nullptr;
  MeshData* m_Data = nullptr;
  MaterialClass m_Material{};
  int m_UnitVertices = 0, m_UnitIndices = 0, m_MaxUnits = 0, m_Units = 0;
};

// A factory whose objects draw into one shape batch: emptied at each frame's start, put into
// the scene at its end, released with the session.
class BatchedFactoryBase : public WeaponFactoryBase {
 public:
  void EndSession() override;
  void BeginFrame() override;
  void EndFrame() override;

  ShapeBatchClass batch;
};
