/*
 * Turns a height map into meshes of the graphics engine once, in Build, and afterwards only hands
 * those meshes to the scene at positions relative to the camera. Build settles the sampling steps
 * and the ring width first, because the layouts of the tiles, their pieces and the ring are cut
 * from them. Render queues the ground and stores the horizon it used; RenderAfterObjects picks the
 * water by that stored value, so it belongs after Render in the same pass. The meshes point at the
 * two materials held in the object, which must stay in place as long as they do. The map needs no
 * mesh, just its texture and the current camera.
 */
#include "TerrainDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "IniFile.h"
#include "Shell.h"

namespace {

constexpr int kWaterQuads = 8;  // per tile side: the plane is lit and fogged at its vertices
constexpr int kRingBands = 8;    // outward from the edge, for the same reason
// The ring's width when the settings set no horizon.
constexpr float kRingWidthWithoutHorizon = 100000.0f;  // metres

constexpr int16_t kBlendOpaque = 1;     // ONE
constexpr int16_t kBlendSrcAlpha = 9;  // BLEND_SRC_ALPHA
constexpr int16_t kCullNone = 0;

// Unlit and untextured: the vertex colours as they are.
void plainMaterial(MaterialClass* m, uint32_t flags, int16_t blend) {
  std::memset(m, 0, sizeof *m);
  m->m_Flags = flags;
  for (int c = 0; c < 3; ++c) m->m_Ambient[c] = m->m_Diffuse[c] = 1.0f;
  m->m_CullMode = kCullNone;
  m->m_BlendOp = blend;
  // Texture ids from 0 up count as loaded in this class, so the zeroes left by memset would name a
  // texture; -1 means none.
  for (MaterialStage& stage : m->m_Stages) stage.m_TextureId = -1;
  m->m_RendererId = -1;
  matInitPasses(m);
}

}  // namespace

// Fills m_Material in one of three ways: plain vertex colours without a [Material] section, the
// engine's own reader, or the common reader with the textures loaded here. Needs m_Gfx, so Build
// sets that first. Textures the engine's reader loads are not put on m_Textures, and Release
// therefore does not give them back.
void TerrainDrawingClass::ReadMaterial(IniFileClass* ini) {
  if (!ini || !ini->SectionExists("Material")) {
    plainMaterial(&m_Material, MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE | MAT_FOG_ENABLED, kBlendOpaque);
    return;
  }
  // The engine's reader loads the textures itself; the common one, while the engine has no
  // reader, leaves them to us.
  if (m_Gfx->gfxReadMaterial(&m_Material, ini, "Material", 0)) return;
  iniReadMaterial(&m_Material, ini, "Material", 0);
  // The stage count comes from the reader, so it is capped at the size of m_Stages before it is
  // used as an index.
  for (int s = 0; s < std::min(int(m_Material.m_NumTextureStages), MATERIAL_MAX_STAGES); ++s) {
    MaterialStage& stage = m_Material.m_Stages[s];
    if (!stage.m_TextureName[0]) continue;
    stage.m_TextureId = m_Gfx->gfxLoadTexture(stage.m_TextureName, 1, (stage.m_Flags & STAGE_MIP_MAP) ? 0 : 1, 1);
    // A texture that failed to load leaves its stage at -1 and is not listed, so Release never
    // hands -1 back to the engine.
    if (stage.m_TextureId != -1) m_Textures.push_back(stage.m_TextureId);
  }
}

// A tile joins m_Tiles only when all its meshes are made. Until then Release cannot reach it, so a
// new step that can fail has to release the tile in hand before calling Release for the earlier
// ones.
int TerrainDrawingClass::Build(GFXInterface* gfx, IniFileClass* ini, const HeightMapClass& heights,
                               const GroundColoursClass& colours, float waterLevel, const TerrainSettings& settings,
                               const char* name, const char* mapPicture) {
  // Runs before m_Gfx is replaced, since the old meshes must go back to the engine that made them.
  // An empty height map thus also drops the previous terrain.
  Release();
  if (!gfx || heights.IsEmpty()) return 0;
  m_Gfx = gfx;
  m_SizeX = heights.GetSizeX();
  m_SizeY = heights.GetSizeY();
  m_WaterLevel = waterLevel;
  m_Horizon = settings.horizonDistance;
  // A far clip of 0 sets no limit, so this is the settings' distance alone, or 0 without one. A
  // later far clip can only shorten it, so a ring of this width stays wide enough.
  m_LastHorizon = HorizonFor(0);
  // From the edge itself the ring reaches the horizon, where the fog has hidden everything.
  m_RingWidth = m_LastHorizon > 0 ? m_LastHorizon : kRingWidthWithoutHorizon;

  GraphicsSettings engine{};
  gfx->gfxGetSettings(&engine);
  int wanted = TerrainTileBuilder::StepForDetail(settings.detailLevel);
  m_Step = TerrainTileBuilder::FitStep(wanted, engine.maxVertexCount, engine.maxIndexCount);
  if (m_Step != wanted)
    shellPrintf("...Landscape: tiles drawn at every %d samples, not %d: the engine takes %d vertices and %d indices "
                "a mesh.",
                m_Step, wanted, engine.maxVertexCount, engine.maxIndexCount);
  // The pieces get their own fit, starting from every sample, and are never coarser than the tile.
  // With a tile step of 4 and a fit of 1 the result is 1 and pieces are built; with a tile step of
  // 1 it stays 1 whatever the fit, and BuildPieces makes none.
  m_DetailStep = std::min(m_Step, TerrainTileBuilder::FitStep(1, engine.maxVertexCount, engine.maxIndexCount,
                                                              TERRAIN_PIECE_CELLS));

  ReadMaterial(ini);
  gfx->gfxRegisterMaterial(&m_Material);
  // Water checks the depth buffer but does not write it: hills in front still hide it, while the
  // surface itself blocks nothing drawn later.
  plainMaterial(&m_WaterMaterial, MAT_DEPTH_BUFFER_CHECK | MAT_FOG_ENABLED, kBlendSrcAlpha);
  gfx->gfxRegisterMaterial(&m_WaterMaterial);

  const int tilesX = TerrainTileBuilder::TilesAlong(heights.GetSamplesX());
  const int tilesY = TerrainTileBuilder::TilesAlong(heights.GetSamplesY());
  m_Tiles.reserve(size_t(tilesX) * size_t(tilesY));
  for (int ty = 0; ty < tilesY; ++ty) {
    for (int tx = 0; tx < tilesX; ++tx) {
      TileClass tile;
      tile.layout = TerrainTileBuilder::Layout(heights, tx, ty, m_Step);
      const TerrainTileLayout& layout = tile.layout;
      MeshData* data = nullptr;
      tile.ground = gfx->gfxCreateMesh(layout.VertexCount(), layout.IndexCount(), 4);
      if (tile.ground) tile.ground->GetData(&data);
      // data stays null when no mesh was made, so one test covers both failures. The counts must
      // match as well, because the fills below go by the layout's counts and not by the mesh's.
      if (!data || !data->vertices || !data->indices || data->vertexCount != layout.VertexCount() ||
          data->indexCount != layout.IndexCount()) {
        shellPrintf("...Landscape: the graphics engine made no mesh of %d vertices for tile %d,%d of terrain %s!",
                    layout.VertexCount(), tx, ty, name ? name : "");
        gfx->gfxReleaseMesh(&tile.ground);
        Release();
        return 0;
      }
      TerrainTileBuilder::FillVertices(heights, colours, waterLevel, layout, static_cast<ColorVertex*>(data->vertices));
      TerrainTileBuilder::FillIndices(layout, data->indices);
      data->material = &m_Material;
      tile.ground->UpdateBounds();
      if (!BuildPieces(tile, heights, colours, name)) {
        ReleaseTile(tile);
        Release();
        return 0;
      }

      // Tests every sample of the tile, not just the drawn ones: at a step of 4 a pond lying only
      // on samples 1 to 3 still gets its water. Ground exactly at the water level counts as dry.
      bool wet = false;
      for (int j = layout.rows.front(); j <= layout.rows.back() && !wet; ++j)
        for (int i = layout.columns.front(); i <= layout.columns.back() && !wet; ++i)
          wet = heights.GetSample(i, j) < waterLevel;
      if (wet) {
        // Eight quads a side take 9 x 9 = 81 vertices and 8 x 8 x 6 = 384 indices, whatever the
        // tile's step.
        const int vertices = (kWaterQuads + 1) * (kWaterQuads + 1), indices = 6 * kWaterQuads * kWaterQuads;
        MeshData* water = nullptr;
        tile.water = gfx->gfxCreateMesh(vertices, indices, 4);
        if (tile.water) tile.water->GetData(&water);
        if (!water || !water->vertices || !water->indices) {
          shellPrintf("...Landscape: the graphics engine made no water mesh for tile %d,%d of terrain %s!", tx, ty,
                      name ? name : "");
          gfx->gfxReleaseMesh(&tile.water);
          gfx->gfxReleaseMesh(&tile.ground);
          Release();
          return 0;
        }
        TerrainTileBuilder::FillWater(layout, waterLevel, kWaterQuads, static_cast<ColorVertex*>(water->vertices),
                                      water->indices);
        water->material = &m_WaterMaterial;
        tile.water->UpdateBounds();
      }
      if (!BuildRing(tile, heights, colours, name)) {
        ReleaseTile(tile);
        Release();
        return 0;
      }
      // TileClass has no destructor that releases meshes, so the copy takes over the pointers and
      // the local tile frees nothing when it goes out of scope.
      m_Tiles.push_back(tile);
    }
  }
  // The map shows the ground picture; a terrain coloured by height has no map.
  if (mapPicture && *mapPicture) m_MapTexture = gfx->gfxLoadTexture(mapPicture, 1, 1, 1);
  // A missing map is no failure: Build still returns 1, and RenderAlternate then draws nothing.
  if (m_MapTexture < 0) shellPrintf("...Landscape: terrain %s has no map picture: the map shows none.", name ? name : "");
  if (m_DetailStep < m_Step)
    shellPrintf("...Landscape: terrain %s drawn as %d tiles at every %d samples, at every %d within %.0f m of the eye.",
                name ? name : "", int(m_Tiles.size()), m_Step, m_DetailStep, double(kDetailRadius));
  else
    shellPrintf("...Landscape: terrain %s drawn as %d tiles at every %d samples.", name ? name : "",
                int(m_Tiles.size()), m_Step);
  return 1;
}

// Makes two meshes for each piece, at m_DetailStep and at m_Step, so that Render can swap one for
// the other without rebuilding. Returns 1 without pieces when the steps are equal. On 0 the meshes
// already made stay on the tile, for the caller to pass to ReleaseTile.
int TerrainDrawingClass::BuildPieces(TileClass& tile, const HeightMapClass& heights, const GroundColoursClass& colours,
                                     const char* name) {
  if (m_DetailStep >= m_Step) return 1;
  const TerrainTileLayout& at = tile.layout;
  std::vector<TerrainTileLayout> detail = TerrainTileBuilder::PieceLayouts(heights, at, m_DetailStep, true);
  std::vector<TerrainTileLayout> thinned = TerrainTileBuilder::PieceLayouts(heights, at, m_Step, false);
  // The two lists are paired by index, so detail[k] and thinned[k] have to cover the same quarter
  // of the tile.
  for (size_t k = 0; k < detail.size() && k < thinned.size(); ++k) {
    // Kept on the tile at once, so that a failure below releases what was made.
    tile.pieces.push_back({detail[k], nullptr, thinned[k], nullptr});
    // Taken anew each round, since the next push_back may move the vector's elements.
    PieceClass& kept = tile.pieces.back();
    auto make = [&](const TerrainTileLayout& layout, int edgeStep, const char* what) -> MeshClass* {
      MeshClass* mesh = MakeMesh(layout.VertexCount(), layout.IndexCount(), what, at.tileX, at.tileY, name);
      if (!mesh) return nullptr;
      MeshData* data = nullptr;
      // MakeMesh has already checked the buffers and counts, so data is used without a test.
      mesh->GetData(&data);
      TerrainTileBuilder::FillVertices(heights, colours, m_WaterLevel, layout, static_cast<ColorVertex*>(data->vertices),
                                       edgeStep);
      TerrainTileBuilder::FillIndices(layout, data->indices);
      data->material = &m_Material;
      mesh->UpdateBounds();
      return mesh;
    };
    // A detail piece can lie beside ground drawn at m_Step, so it is given that step for its
    // edges; the thinned piece has that step throughout and passes 0.
    if (!(kept.detail = make(kept.layout, m_Step, "detail"))) return 0;
    if (!(kept.thinned = make(kept.thinnedLayout, 0, "piece"))) return 0;
  }
  return 1;
}

// Returns a mesh only when both buffers exist and the counts match exactly; callers rely on this
// and fill without checking. Any other mesh is released here. The text in what serves the message
// alone.
MeshClass* TerrainDrawingClass::MakeMesh(int vertices, int indices, const char* what, int tileX, int tileY,
                                         const char* name) {
  MeshData* data = nullptr;
  MeshClass* mesh = m_Gfx->gfxCreateMesh(vertices, indices, 4);
  if (mesh) mesh->GetData(&data);
  if (data && data->vertices && data->indices && data->vertexCount == vertices && data->indexCount == indices)
    return mesh;
  shellPrintf("...Landscape: the graphics engine made no %s mesh of %d vertices for tile %d,%d of terrain %s!", what,
              vertices, tileX, tileY, name ? name : "");
  m_Gfx->gfxReleaseMesh(&mesh);
  return nullptr;
}

// Adds one strip for each layout RingLayouts returns; with none the loop does nothing and the
// result is 1. On 0 the strips made so far stay on the tile, for Build to release.
int TerrainDrawingClass::BuildRing(TileClass& tile, const HeightMapClass& heights, const GroundColoursClass& colours,
                                   const char* name) {
  const TerrainTileLayout& at = tile.layout;
  for (const TerrainRingLayout& layout : TerrainTileBuilder::RingLayouts(heights, at, m_RingWidth, kRingBands)) {
    RingPieceClass piece;
    piece.layout = layout;
    // Kept on the tile at once, so that a failure below releases what was made.
    tile.ring.push_back(piece);
    RingPieceClass& kept = tile.ring.back();
    kept.ground = MakeMesh(layout.VertexCount(), layout.IndexCount(), "ring", at.tileX, at.tileY, name);
    if (!kept.ground) return 0;
    MeshData* data = nullptr;
    kept.ground->GetData(&data);
    TerrainTileBuilder::FillRing(heights, colours, m_WaterLevel, layout, m_Step, false,
                                 static_cast<ColorVertex*>(data->vertices), data->indices);
    data->material = &m_Material;
    kept.ground->UpdateBounds();

    bool wet = false;
    for (const TerrainRingLayout::Point& p : layout.points) {
      // A ring point stores one sample index, along its side; the other index is fixed by the
      // side. With 257 samples along x, sample 40 on the east side reads (256, 40), and on the
      // south side (40, 0).
      bool acrossX = layout.side == TerrainSide::South || layout.side == TerrainSide::North;
      int i = acrossX ? p.sample : layout.side == TerrainSide::West ? 0 : heights.GetSamplesX() - 1;
      int j = acrossX ? (layout.side == TerrainSide::South ? 0 : heights.GetSamplesY() - 1) : p.sample;
      wet = wet || heights.GetSample(i, j) < m_WaterLevel;
    }
    // Leaves water null, which RenderAfterObjects takes as nothing to draw.
    if (!wet) continue;
    kept.water = MakeMesh(layout.VertexCount(true), layout.IndexCount(true), "ring water", at.tileX, at.tileY, name);
    if (!kept.water) return 0;
    kept.water->GetData(&data);
    TerrainTileBuilder::FillRing(heights, colours, m_WaterLevel, layout, m_Step, true,
                                 static_cast<ColorVertex*>(data->vertices), data->indices);
    data->material = &m_WaterMaterial;
    kept.water->UpdateBounds();
  }
  return 1;
}

// Needs m_Gfx still set. Build also calls it for a tile that failed half-way, so some of the
// pointers passed on are null, as water is for a dry tile.
void TerrainDrawingClass::ReleaseTile(TileClass& tile) {
  m_Gfx->gfxReleaseMesh(&tile.ground);
  m_Gfx->gfxReleaseMesh(&tile.water);
  for (PieceClass& piece : tile.pieces) {
    m_Gfx->gfxReleaseMesh(&piece.detail);
    m_Gfx->gfxReleaseMesh(&piece.thinned);
  }
  for (RingPieceClass& piece : tile.ring) {
    m_Gfx->gfxReleaseMesh(&piece.ground);
    m_Gfx->gfxReleaseMesh(&piece.water);
  }
}

// Talks to the engine only while m_Gfx is set and clears it at the end, so a repeated call, such
// as the destructor's after a failed Build, releases nothing twice.
void TerrainDrawingClass::Release() {
  if (m_Gfx) {
    for (TileClass& tile : m_Tiles) ReleaseTile(tile);
    for (int texture : m_Textures) m_Gfx->gfxReleaseTexture(texture);
    if (m_MapTexture >= 0) m_Gfx->gfxReleaseTexture(m_MapTexture);
  }
  m_MapTexture = -1;
  m_Horizon = 0;
  m_Tiles.clear();
  m_Textures.clear();
  m_Gfx = nullptr;
}

// The smaller of the two limits that are set. Settings of 60000 with a far clip of 40000 give
// 40000, and with 80000 give 60000; settings of 0 with 40000 give 40000.
float TerrainDrawingClass::HorizonFor(float farClip) const {
  float horizon = m_Horizon > 0 ? m_Horizon : 0;
  if (farClip > 0 && (horizon <= 0 || farClip < horizon)) horizon = farClip;
  return horizon;
}

template <class Layout>
int TerrainDrawingClass::WithinHorizon(const Layout& layout, const PositionClass& eye, float horizon) {
  // No horizon means no limit, so everything counts as within it.
  if (!(horizon > 0)) return 1;
  // From the eye to the nearest point of the tile's ground track.
  double dx = std::max({layout.minX - eye.x, 0.0, eye.x - layout.maxX});
  // The maximum is the gap to the nearer side, or 0 between the sides: for a tile from 0 to 6400,
  // an eye at -300 gives 300 and one at 3000 gives 0.
  double dy = std::max({layout.minY - eye.y, 0.0, eye.y - layout.maxY});
  // Compares squares, which needs no root. The eye's height is left out, so a tile straight below
  // is at distance 0 from any altitude and is drawn in detail if it has pieces.
  return dx * dx + dy * dy <= double(horizon) * horizon;
}

template <class Layout>
VectorClass TerrainDrawingClass::RelativeTo(const Layout& layout, const PositionClass& eye) {
  // Subtracts before narrowing to float, so the float holds just the offset from the eye: near
  // 1000000 m a float moves in steps of about 6 cm. No origin height enters z, so the vertices
  // carry full heights.
  return VectorClass(float(layout.origin[0] - eye.x), float(layout.origin[1] - eye.y), float(-eye.z));
}

int TerrainDrawingClass::CameraPosition(PositionClass* eye) const {
  CameraClass* camera = m_Gfx ? m_Gfx->gfxGetCurrentCamera() : nullptr;
  if (!camera) return 0;
  camera->GetPosition(eye);
  return 1;
}

// Draws a tile either whole or as its pieces, never both, as the two would overlap. With the eye
// 3000 m from a tile, its pieces within 4000 m go in detail and the rest thinned.
void TerrainDrawingClass::Render(float farClip) {
  PositionClass eye;
  if (m_Tiles.empty() || !CameraPosition(&eye)) return;
  // Kept for RenderAfterObjects, which is given no far clip of its own.
  m_LastHorizon = HorizonFor(farClip);
  for (TileClass& tile : m_Tiles) {
    if (!WithinHorizon(tile.layout, eye, m_LastHorizon)) continue;
    if (tile.pieces.empty() || !WithinHorizon(tile.layout, eye, kDetailRadius)) {
      VectorClass at = RelativeTo(tile.layout, eye);
      tile.ground->AddToSceneAtPosition(&at);
      continue;
    }
    for (PieceClass& piece : tile.pieces) {
      // A tile reaching into the horizon can still have pieces wholly beyond it.
      if (!WithinHorizon(piece.layout, eye, m_LastHorizon)) continue;
      VectorClass at = RelativeTo(piece.layout, eye);
      (WithinHorizon(piece.layout, eye, kDetailRadius) ? piece.detail : piece.thinned)->AddToSceneAtPosition(&at);
    }
  }
  // Ring strips are tested apart from their tiles: from far outside the terrain a strip can be
  // within the horizon while its tile is not.
  for (TileClass& tile : m_Tiles)
    for (RingPieceClass& piece : tile.ring) {
      if (!WithinHorizon(piece.layout, eye, m_LastHorizon)) continue;
      VectorClass at = RelativeTo(piece.layout, eye);
      piece.ground->AddToSceneAtPosition(&at);
    }
}

// Water has no pieces: a tile's single plane is used even where Render drew the ground in pieces.
void TerrainDrawingClass::RenderAfterObjects() {
  PositionClass eye;
  if (m_Tiles.empty() || !CameraPosition(&eye)) return;
  for (TileClass& tile : m_Tiles) {
    if (!tile.water || !WithinHorizon(tile.layout, eye, m_LastHorizon)) continue;
    VectorClass at = RelativeTo(tile.layout, eye);
    // Queued like the ground: the flight engine's scene render draws the ground first and the
    // blended water after it, whatever the order the two were handed in.
    tile.water->AddToSceneAtPosition(&at);
  }
  for (TileClass& tile : m_Tiles)
    for (RingPieceClass& piece : tile.ring) {
      if (!piece.water || !WithinHorizon(piece.layout, eye, m_LastHorizon)) continue;
      VectorClass at = RelativeTo(piece.layout, eye);
      piece.water->AddToSceneAtPosition(&at);
    }
}

// The map: the ground picture laid over the terrain's extent as the current (top-down,
// north-up) camera projects its corners. A picture rather than the tiles, because the map
// camera is orthographic: its size culling would drop every tile it does not stand inside.
void TerrainDrawingClass::RenderAlternate() {
  CameraClass* camera = m_Gfx ? m_Gfx->gfxGetCurrentCamera() : nullptr;
  if (!camera || m_MapTexture < 0) return;
  CameraParams* params = nullptr;
  camera->GetParams(&params);
  if (!params) return;
  // The right and bottom edges are inclusive, so 0 to 639 is 640 pixels wide. The image is placed
  // in fractions of this size: a corner at pixel 160 becomes 0.25.
  float width = float(params->right - params->left + 1), height = float(params->bottom - params->top + 1);
  if (width <= 0 || height <= 0) return;
  // y runs north, so the picture's top left corner is (0, sizeY) and its bottom right (sizeX, 0).
  PositionClass northWest{0.0, double(m_SizeY), double(m_WaterLevel)}, southEast{double(m_SizeX), 0.0, double(m_WaterLevel)};
  VectorClass a{}, b{};
  camera->ProjectWorldPoint(&a, &northWest);
  camera->ProjectWorldPoint(&b, &southEast);
  // Screen positions come back as (x pixels, depth, y pixels).
  m_Gfx->gfxDrawImage((a.x - float(params->left)) / width, (a.z - float(params->top)) / height, (b.x - a.x) / width,
                      (b.z - a.z) / height, m_MapTexture, 1);
}
