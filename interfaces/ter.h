// TER: the terrain engine. The installed terrains, the current one, height, water and segment
// questions (in menus and flights alike) and the terrain drawing of a flight.
#pragma once
#include <cstdint>
#include "forward.h"
#include "types.h"

// The current terrain. Texts are file names relative to the folder unless said.
struct TerrainInfo {
  char folder[KESH_MAX_PATH];
  char name[64];
  char environmentFile[KESH_MAX_PATH];  // may be empty
  float rotation;                       // degrees; the sky takes it as the latitude
  char targetsFile[KESH_MAX_PATH];
  char targetTypesFile[KESH_MAX_PATH];
  char frontLineFile[KESH_MAX_PATH];
  char theaterFile[KESH_MAX_PATH];
  char briefingFile[KESH_MAX_PATH];
  char mapPicture[KESH_MAX_PATH];       // one %d, levels from 1
  int32_t mapLevels;
  float sizeX, sizeY;                   // metres; the world spans 0..size
  char targetTextureFolder[KESH_MAX_PATH];
  int16_t gridFlag;                     // 1: the planning map draws a grid
  float gridStep;                       // metres
  int32_t seasonCount;
  int16_t weather[4];                   // percent SCATTERED, BROKEN, OVERCAST, INCLEMENT
  // [0] the terrain INI (folder + name + ".INI"), [1] the height file, [2] the colour file.
  char dataFiles[3][KESH_MAX_PATH];
};

struct TerrainSeason {
  int16_t weather[4];                   // as TerrainInfo::weather
  char textureFolder[KESH_MAX_PATH];    // may be empty
};

// What the flight engine asks of the terrain drawing.
struct TerrainSettings {
  float horizonDistance;  // metres
  int32_t detailLevel;
  int32_t detailMeshSize;
  int32_t waterDetail;
  int32_t constantOne;
  int32_t noiseTexture;
  int32_t groundObjectDensity;
  int32_t shadows;
};

// Where a segment meets the ground. Callers read the point only.
struct TerrainHit {
  double point[3];    // world metres
  float normal[3];    // unit ground normal
  float fraction;     // along the segment from a
};

class TERInterface {
 public:
  // Before terStart.
  virtual void terSetDirectory(const char* path) = 0;
  // Finds the installed terrains.
  virtual void terStart() = 0;
  virtual void terUnload() = 0;
  virtual int terGetTerrainCount() = 0;
  // Owned by the engine; valid until terUnload. Null for an index out of range.
  virtual const char* terGetTerrainName(int index) = 0;
  // Null: the terrain is not listed.
  virtual const char* terGetTerrainDisplayName(int index) = 0;
  // Non-zero: left out of the normal lists.
  virtual int terIsTerrainHidden(int index) = 0;
  // Names compare without case; -1 when not installed.
  virtual int terFindTerrain(const char* name) = 0;
  // Non-zero when made current. The selection survives flights.
  virtual int terSelectTerrain(const char* name) = 0;
  // Owned by the engine; valid until the next terSelectTerrain or terUnload. Also stored in
  // *out (which may be null). Null when no terrain is current.
  virtual const TerrainInfo* terGetTerrainInfo(const TerrainInfo** out) = 0;
  // The season of the current terrain at the date; owned as terGetTerrainInfo. Null: none.
  virtual const TerrainSeason* terGetSeasonRecord(const DateClass* date) = 0;
  // 0 ends the flight load.
  virtual int terInitTerrainSystem(const TerrainSettings* settings, const DateClass* date) = 0;
  // [0] wanted normal-scene far clip, [1] wanted far-scene near clip, [2] unused; metres,
  // 0 = no demand.
  virtual void terGetClipDistances(float out[3]) = 0;
  virtual void terRender(float farClip) = 0;
  virtual void terRenderAfterObjects() = 0;
  // As the top-down map camera sees it.
  virtual void terRenderAlternate() = 0;
  virtual void terUnloadTerrain() = 0;
  // Extents in metres.
  virtual float terGetSizeX() = 0;
  virtual float terGetSizeY() = 0;
  // Outside 0..size: the nearest edge.
  virtual float terGetHeight(double x, double y) = 0;
  // Coarse and cheaper; never below terGetHeight.
  virtual float terGetElevation(double x, double y) = 0;
  // Upper bound of the ground near the point.
  virtual float terGetMaxHeight(double x, double y) = 0;
  virtual float terGetAltHeight(double x, double y) = 0;
  // Height; *normal gets the unit ground normal (may be null).
  virtual float terGetHeightEx(double x, double y, VectorClass* normal) = 0;
  virtual float terGetWaterHeight(double x, double y) = 0;
  virtual int terIsWater(double x, double y) = 0;
  // 0 when the segment meets the ground (the first hit from a in *hit); non-zero when clear.
  virtual int terIntersectSegment(const PositionClass* a, const PositionClass* b, TerrainHit* hit) = 0;
  // Non-zero when clear.
  virtual int terIsSegmentClear(const PositionClass* a, const PositionClass* b) = 0;

 protected:
  ~TERInterface() = default;
};
