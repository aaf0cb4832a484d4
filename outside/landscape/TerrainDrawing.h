// TerrainDrawingClass: the terrain of a flight as user meshes of the graphics engine, one per
// tile of 64 x 64 height cells, with one material, and a transparent water plane over every
// tile that has ground below the water level. A tile thinned by the detail level or by the
// engine's mesh limits is also cut into four pieces, each both in detail (at every sample the
// limits allow) and thinned as the tile: while some of the tile lies within the detail radius
// of the eye its pieces stand in for it, those within the radius in detail, so that near the
// eye the ground drawn is the one the heights answer for. Beyond the extent a far ring carries
// the edge outward to the horizon, so the view never shows where the terrain ends: the fog
// does. Meshes are placed relative to the current camera each time they are drawn. The map is
// the ground picture as a texture.
#pragma once
#include <vector>

#include "MaterialClass.h"
#include "TerrainTiles.h"
#include "interfaces/gfx.h"
#include "interfaces/ter.h"

class IniFileClass;

class TerrainDrawingClass {
 public:
  // The far ring beyond one side of an edge tile.
  struct RingPieceClass {
    TerrainRingLayout layout;
    MeshClass* ground = nullptr;
    MeshClass* water = nullptr;  // null where the edge has no ground below the water
  };
  // A quarter of a tile, in detail and thinned as the tile.
  struct PieceClass {
    TerrainTileLayout layout;  // in detail
    MeshClass* detail = nullptr;
    TerrainTileLayout thinnedLayout;
    MeshClass* thinned = nullptr;
  };
  struct TileClass {
    TerrainTileLayout layout;
    MeshClass* ground = nullptr;
    MeshClass* water = nullptr;  // null where the tile has no ground below the water
    std::vector<RingPieceClass> ring;  // empty inside the terrain
    std::vector<PieceClass> pieces;  // none when the tile is drawn at every sample already
  };
  // Metres from the eye to a piece's ground track within which it is drawn in detail.
  static constexpr float kDetailRadius = 4000.0f;

  TerrainDrawingClass() = default;
  TerrainDrawingClass(const TerrainDrawingClass&) = delete;
  TerrainDrawingClass& operator=(const TerrainDrawingClass&) = delete;
  ~TerrainDrawingClass() { Release(); }

  // Builds every tile; the material from the INI's [Material] section, else an unlit one of
  // the vertex colours; the map's picture from mapPicture (null: no map). 1 on success; 0 with
  // a message, nothing kept.
  int Build(GFXInterface* gfx, IniFileClass* ini, const HeightMapClass& heights, const GroundColoursClass& colours,
            float waterLevel, const TerrainSettings& settings, const char* name, const char* mapPicture = nullptr);
  // Releases the meshes and the textures the material loaded.
  void Release();

  // The ground tiles within the horizon into the current scene.
  void Render(float farClip);
  // The water of the tiles within the horizon of the last Render, drawn now.
  void RenderAfterObjects();
  // The map for the current top-down camera, drawn now: the ground picture over the
  // terrain's extent.
  void RenderAlternate();
  int GetMapTexture() const { return m_MapTexture; }

  // The horizon a scene pass uses: the settings' distance, no further than the far clip
  // (either 0 or less: no limit from it); 0 when neither limits.
  float HorizonFor(float farClip) const;
  const std::vector<TileClass>& Tiles() const { return m_Tiles; }
  float GetRingWidth() const { return m_RingWidth; }
  int GetStep() const { return m_Step; }
  // The pieces' step; the tiles' own when there are no pieces.
  int GetDetailStep() const { return m_DetailStep; }
  const MaterialClass& GetMaterial() const { return m_Material; }
  const MaterialClass& GetWaterMaterial() const { return m_WaterMaterial; }

 private:
  void ReadMaterial(IniFileClass* ini);
  // The rectangle minX..maxX, minY..maxY within the horizon of the eye.
  template <class Layout>
  static int WithinHorizon(const Layout& layout, const PositionClass& eye, float horizon);
  template <class Layout>
  static VectorClass RelativeTo(const Layout& layout, const PositionClass& eye);
  // A mesh of the engine for counts; null with a message.
  MeshClass* MakeMesh(int vertices, int indices, const char* what, int tileX, int tileY, const char* name);
  void ReleaseTile(TileClass& tile);
  int BuildRing(TileClass& tile, const HeightMapClass& heights, const GroundColoursClass& colours, const char* name);
  int BuildPieces(TileClass& tile, const HeightMapClass& heights, const GroundColoursClass& colours, const char* name);
  // The current camera's position; 0 when there is no camera.
  int CameraPosition(PositionClass* eye) const;

  GFXInterface* m_Gfx = nullptr;
  std::vector<TileClass> m_Tiles;
  MaterialClass m_Material{};
  MaterialClass m_WaterMaterial{};
  std::vector<int> m_Textures;  // loaded here, released with the tiles
  float m_Horizon = 0;          // from the settings
  float m_LastHorizon = 0;      // of the last Render
  int m_Step = 1;
  int m_DetailStep = 1;
  int m_MapTexture = -1;
  float m_SizeX = 0, m_SizeY = 0, m_WaterLevel = 0;
  float m_RingWidth = 0;  // metres beyond the extent
};
