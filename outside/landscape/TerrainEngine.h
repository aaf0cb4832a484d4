// TerrainEngineClass: the TER service. Finds the installed terrains (a folder per terrain
// holding <Name>.INI), makes one current, and answers height, water and segment questions on
// it in menus and flights alike; in flights it draws it through the graphics engine.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "HeightMap.h"
#include "TerrainDrawing.h"
#include "interfaces/gfx.h"
#include "interfaces/ter.h"

class IniFileClass;

// One terrain read whole from its INI: the record, the seasons and the heights.
struct TerrainClass {
  TerrainInfo info{};
  std::vector<TerrainSeason> seasons;
  std::vector<int> seasonStarts;  // month * 100 + day of each season's first day
  HeightMapClass heights;
  float waterLevel = 0;  // metres
  float clipDemands[2] = {0, 0};  // normal-scene far clip, far-scene near clip; metres, 0 = none
};

class TerrainEngineClass final : public TERInterface {
 public:
  void terSetDirectory(const char* path) override;
  void terStart() override;
  void terUnload() override;
  int terGetTerrainCount() override;
  const char* terGetTerrainName(int index) override;
  const char* terGetTerrainDisplayName(int index) override;
  int terIsTerrainHidden(int index) override;
  int terFindTerrain(const char* name) override;
  int terSelectTerrain(const char* name) override;
  const TerrainInfo* terGetTerrainInfo(const TerrainInfo** out) override;
  const TerrainSeason* terGetSeasonRecord(const DateClass* date) override;
  int terInitTerrainSystem(const TerrainSettings* settings, const DateClass* date) override;
  void terGetClipDistances(float out[3]) override;
  void terRender(float farClip) override;
  void terRenderAfterObjects() override;
  void terRenderAlternate() override;
  void terUnloadTerrain() override;
  float terGetSizeX() override;
  float terGetSizeY() override;
  float terGetHeight(double x, double y) override;
  float terGetElevation(double x, double y) override;
  float terGetMaxHeight(double x, double y) override;
  float terGetAltHeight(double x, double y) override;
  float terGetHeightEx(double x, double y, VectorClass* normal) override;
  float terGetWaterHeight(double x, double y) override;
  int terIsWater(double x, double y) override;
  int terIntersectSegment(const PositionClass* a, const PositionClass* b, TerrainHit* hit) override;
  int terIsSegmentClear(const PositionClass* a, const PositionClass* b) override;

  // Reads a terrain's INI and height map; null with a message naming the file on failure.
  static std::unique_ptr<TerrainClass> LoadTerrain(const char* folder, const char* name);
  // For tests: the graphics engine to draw with instead of the one registered as GFX.
  void SetGraphics(GFXInterface* gfx) { m_Gfx = gfx; }
  const TerrainDrawingClass& GetDrawing() const { return m_Drawing; }

 private:
  struct EntryClass {
    std::string name;         // the folder's name, as the disk spells it
    std::string displayName;  // DisplayName, or the name
    int hidden = 0;
  };

  std::string FolderOf(const std::string& name) const;
  // The graphics engine, fetched as GFX once; null when none is registered.
  GFXInterface* Graphics();
  void ReleaseGraphics();

  std::string m_Directory;
  std::vector<EntryClass> m_Terrains;
  std::unique_ptr<TerrainClass> m_Current;
  int m_CurrentIndex = -1;
  TerrainDrawingClass m_Drawing;
  GFXInterface* m_Gfx = nullptr;
  int m_GfxFetched = 0;  // m_Gfx came from shellGetInterface
};
