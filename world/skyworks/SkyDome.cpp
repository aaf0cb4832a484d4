/*
 * Builds, colours and draws a sky dome made of 45 degree sectors, each with an upper panel, a
 * lower panel and a band of horizon cloud. Build makes the panels, SelectCover then adds the bands
 * and gives them the material of the cover, FillColors writes vertex colours from the light, and
 * UpdateHorizon fits heights and draw position to the eye before DrawUpper and DrawLower. Geometry
 * and colour are written separately, so either can change without a rebuild. m_AppliedScale
 * remembers which horizon scale the vertices hold, and -1 there makes the next UpdateHorizon write
 * them again.
 */
#include "SkyDome.h"

#include <algorithm>
#include <cmath>

#include "DrawSettings.h"
#include "IniFile.h"

namespace skyworks {
namespace {

constexpr float kDegrees = 0.017453292f;

// Gives null both for a missing mesh and for one that hands out no data, so callers need to test
// only the result.
MeshData* dataOf(MeshClass* mesh) {
  MeshData* d = nullptr;
  if (mesh) mesh->GetData(&d);
  return d;
}

void setColour(ColorVertex& v, const float* c, float alpha) {
  v.colour[0] = c[0];
  v.colour[1] = c[1];
  v.colour[2] = c[2];
  v.colour[3] = alpha;
}

void toArray(const Rgb& c, float* out) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
}

// The triangles of the two bands of one segment; the diagonals alternate.
void bandTriangles(uint16_t*& out, int ringSize, int j, bool bothBands) {
  // Vertices are numbered ring by ring. With 4 segments a ring has 5 vertices, so ring 1, position
  // 2 is vertex 7.
  auto at = [&](int r, int s) { return static_cast<uint16_t>(r * ringSize + s); };
  // The output pointer is a reference to the caller's, so each triangle moves it on by three and
  // the next call appends after it.
  auto tri = [&](uint16_t a, uint16_t b, uint16_t c) {
    *out++ = a;
    *out++ = b;
    *out++ = c;
  };
  // For even j the diagonals of both bands start at the middle vertex on the left edge; for odd j
  // they end at the middle vertex on the right edge.
  if (j % 2 == 0) {
    // All triangles here run the same way round, as do the apex triangles in FillPanel. Swapping
    // two corners would turn a triangle's face to the other side.
    tri(at(0, j), at(1, j), at(0, j + 1));
    tri(at(1, j), at(1, j + 1), at(0, j + 1));
    // The horizon band has only rings 0 and 1; the next two triangles would index vertices it does
    // not own.
    if (!bothBands) return;
    tri(at(1, j), at(2, j + 1), at(1, j + 1));
    tri(at(1, j), at(2, j), at(2, j + 1));
  } else {
    tri(at(0, j), at(1, j), at(1, j + 1));
    tri(at(0, j), at(1, j + 1), at(0, j + 1));
    if (!bothBands) return;
    tri(at(1, j), at(2, j), at(1, j + 1));
    tri(at(2, j), at(2, j + 1), at(1, j + 1));
  }
}

}  // namespace

VectorClass SkyClass::RingPoint(int k, int j, float g, float panelHeight) const {
  float a = (static_cast<float>(k) + static_cast<float>(j) / static_cast<float>(m_Segments)) * 45.0f * kDegrees;
  return {std::sin(a) * m_Radius, std::cos(a) * m_Radius, g * panelHeight + m_HeightPosition};
}

// Built panels take the new radius at once (the flight engine sets it after the
// load), with the heights scaled as a later load would scale them.
void SkyClass::SetRadius(float radius) {
  m_Radius = radius;
  // Tells a later Build to keep this radius instead of taking the sky distance from the settings.
  m_RadiusSet = 1;
  // With no panels yet, or a zero distance to divide by, only the radius is stored.
  if (!m_Upper[0] || m_SkyDistance == 0.0f) return;
  float f = m_Radius / m_SkyDistance;
  // Scales the file's height, not the current one, so repeated calls do not multiply up. With a
  // distance of 10000 and a radius of 20000, f is 2 however often this runs.
  m_HeightPosition = m_FileHeightPosition * f;
  m_PanelHeight = m_FilePanelHeight * f;
  for (int k = 0; k < kSectors; ++k) {
    PlacePanel(m_Upper[k], k, true);
    PlacePanel(m_Lower[k], k, false);
    PlaceHorizonBand(m_Horizon[k], k);
  }
  // The panels were just placed at full height, so the horizon scale has to be applied again.
  m_AppliedScale = -1.0f;
}

void SkyClass::Build(GFXInterface* gfx, IniFileClass& ini, const DrawSettingsClass& d, const std::string& workDir) {
  // Must come first: it gives back the meshes and textures of an earlier build, and it also
  // empties m_WorkDir and m_HorizonTexture, which are set below.
  Release(gfx);
  m_WorkDir = workDir;
  m_SkyDistance = d.m_SkyDistance;
  m_FileHeightPosition = m_HeightPosition = d.m_SkyHeightPosition;
  m_FilePanelHeight = m_PanelHeight = d.m_SkyPanelHeight;
  m_HorizonVertexHeight = d.m_HorizonVertexHeight;
  // RingPoint divides by the segment count, so it may not be zero.
  m_Segments = std::max(1, d.m_SkyPanelCount);
  m_HorizonTexture = d.m_HorizonCloudTexture;
  if (m_RadiusSet && m_SkyDistance != 0.0f) {
    float f = m_Radius / m_SkyDistance;
    m_HeightPosition *= f;
    m_PanelHeight *= f;
  } else {
    m_Radius = m_SkyDistance;
  }
  // The sky is behind everything: no depth test, no depth write.
  readSkyMaterial(gfx, ini, d.m_SkyMaterial, m_SkyMaterial);
  readSkyMaterial(gfx, ini, d.m_HorizonCloud, m_HorizonCloudMaterial);
  m_SkyMaterial.m_Flags &= ~(MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE);
  m_HorizonCloudMaterial.m_Flags &= ~(MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE);
  m_AppliedScale = -1.0f;
  m_HorizonAlpha = 1.0f;
  m_HorizonShown = 1;
  m_Cover = -1;
  // Without graphics the dimensions and materials are still set, but the mesh pointers stay null
  // and the later passes skip them.
  if (!gfx) return;
  int ring = m_Segments + 1;
  for (int k = 0; k < kSectors; ++k) {
    // Three rings plus one apex, and five triangles a segment: four for the two bands and one to
    // the apex. With 8 segments that is 28 vertices, 120 indices and 40 triangles.
    m_Upper[k] = gfx->gfxCreateMesh(3 * ring + 1, 15 * m_Segments, 4);
    m_Lower[k] = gfx->gfxCreateMesh(3 * ring + 1, 15 * m_Segments, 4);
    FillPanel(m_Upper[k], k, true);
    FillPanel(m_Lower[k], k, false);
  }
}

// Writes positions and texture coordinates only, so SetRadius can call it on finished panels
// without losing colours or indices.
void SkyClass::PlacePanel(MeshClass* mesh, int k, bool upper) {
  MeshData* d = dataOf(mesh);
  if (!d || !d->vertices) return;
  auto* v = static_cast<ColorVertex*>(d->vertices);
  int n = m_Segments, ring = n + 1;
  float mid = m_HorizonVertexHeight + (1.0f - m_HorizonVertexHeight) * 0.5f;
  // The last ring of the upper panel and the first of the lower share m_HorizonVertexHeight, which
  // closes the dome at the horizon. With 0.2 there, the middle ring of the upper panel sits at
  // 0.6.
  const float heights[2][3] = {{1.0f, mid, m_HorizonVertexHeight}, {m_HorizonVertexHeight, 0.0f, -1.0f}};
  const float* g = heights[upper ? 0 : 1];
  // Only the upper panel is tinted towards the sun, so only its directions are kept, in the same
  // order as its ring vertices.
  if (upper) m_Directions[k].assign(static_cast<size_t>(3 * ring), VectorClass{0, 0, 1});
  for (int r = 0; r < 3; ++r) {
    for (int j = 0; j <= n; ++j) {
      ColorVertex& c = v[r * ring + j];
      VectorClass p = RingPoint(k, j, g[r], m_PanelHeight);
      c.position[0] = p.x;
      c.position[1] = p.y;
      c.position[2] = p.z;
      c.uv[0] = static_cast<float>(j) / static_cast<float>(n);
      c.uv[1] = 1.0f - g[r];
      if (upper) {
        // A zero vector has no direction and is left as it is. The others become unit length, so
        // that the dot product in FillColors is a usable weight.
        if (p.Length() > 0.0f) p.Normalize();
        m_Directions[k][static_cast<size_t>(r * ring + j)] = p;
      }
    }
  }
  ColorVertex& apex = v[3 * ring];
  apex.position[0] = 0.0f;
  apex.position[1] = 0.0f;
  // The upper apex stands at the height of the radius. The lower one is level with its ring at g =
  // -1, so the bottom is a flat cap.
  apex.position[2] = upper ? m_Radius : m_HeightPosition - m_PanelHeight;
  apex.uv[0] = 0.0f;
  apex.uv[1] = upper ? 0.0f : 1.0f;
  // The positions have changed, and DrawLower culls with the mesh's sphere, so the bounds have to
  // follow.
  mesh->UpdateBounds();
}

void SkyClass::FillPanel(MeshClass* mesh, int k, bool upper) {
  MeshData* d = dataOf(mesh);
  if (!d || !d->vertices || !d->indices) return;
  auto* v = static_cast<ColorVertex*>(d->vertices);
  int n = m_Segments, ring = n + 1;
  static const float kWhite[3] = {1, 1, 1};
  // White is a placeholder until FillColors runs.
  for (int i = 0; i < 3 * ring + 1; ++i) setColour(v[i], kWhite, 1.0f);
  uint16_t* out = d->indices;
  for (int j = 0; j < n; ++j) bandTriangles(out, ring, j, true);
  auto apexIndex = static_cast<uint16_t>(3 * ring);
  for (int j = 0; j < n; ++j) {
    // The upper panel closes from ring 0, the lower from ring 2. The lower lists the apex second
    // because it lies on the other side of its ring, which keeps the winding equal.
    if (upper) {
      *out++ = static_cast<uint16_t>(j);
      *out++ = static_cast<uint16_t>(j + 1);
      *out++ = apexIndex;
    } else {
      *out++ = static_cast<uint16_t>(2 * ring + j);
      *out++ = apexIndex;
      *out++ = static_cast<uint16_t>(2 * ring + j + 1);
    }
  }
  d->primitiveCount = static_cast<int16_t>(5 * n);
  // The mesh keeps the address of a member, so this object must stay where it is while the panels
  // exist.
  d->material = &m_SkyMaterial;
  PlacePanel(mesh, k, upper);
}

// Places the band at its full height, from g = 1 down to 0; UpdateHorizon later lowers the upper
// ring.
void SkyClass::PlaceHorizonBand(MeshClass* mesh, int k) {
  MeshData* d = dataOf(mesh);
  if (!d || !d->vertices) return;
  auto* v = static_cast<ColorVertex*>(d->vertices);
  int n = m_Segments, ring = n + 1;
  for (int r = 0; r < 2; ++r) {
    float g = r == 0 ? 1.0f : 0.0f;
    for (int j = 0; j <= n; ++j) {
      ColorVertex& c = v[r * ring + j];
      VectorClass p = RingPoint(k, j, g, m_PanelHeight);
      c.position[0] = p.x;
      c.position[1] = p.y;
      c.position[2] = p.z;
      c.uv[0] = static_cast<float>(j) / static_cast<float>(n);
      c.uv[1] = 1.0f - g;
    }
  }
  mesh->UpdateBounds();
}

void SkyClass::Release(GFXInterface* gfx) {
  for (int k = 0; k < kSectors; ++k) {
    // With a null pointer the meshes and textures are only forgotten, not given back.
    if (gfx) {
      gfx->gfxReleaseMesh(&m_Upper[k]);
      gfx->gfxReleaseMesh(&m_Lower[k]);
      gfx->gfxReleaseMesh(&m_Horizon[k]);
    }
    m_Upper[k] = m_Lower[k] = m_Horizon[k] = nullptr;
    // Swapping with an empty vector also gives up the capacity, which clear() would keep.
    std::vector<VectorClass>().swap(m_Directions[k]);
  }
  for (int c = 0; c < kCovers; ++c) {
    for (int k = 0; k < kSectors; ++k) {
      // Only materials that were made and have a texture id of 0 or more own something to release;
      // -1 stands for no texture.
      if (m_HorizonMade[c][k] && gfx && m_HorizonMaterials[c][k].m_Stages[0].m_TextureId >= 0)
        gfx->gfxReleaseTexture(m_HorizonMaterials[c][k].m_Stages[0].m_TextureId);
      m_HorizonMade[c][k] = 0;
    }
  }
  m_Cover = -1;
  std::string().swap(m_WorkDir);
  std::string().swap(m_HorizonTexture);
}

void SkyClass::SelectCover(GFXInterface* gfx, int cover) {
  // Repeating the current cover costs nothing, and a number out of range leaves the old cover in
  // place. Build and Release reset m_Cover to -1, so the same cover can be chosen again
  // afterwards.
  if (cover == m_Cover || cover < 0 || cover >= kCovers) return;
  m_Cover = cover;
  if (!gfx) return;
  int n = m_Segments, ring = n + 1;
  for (int k = 0; k < kSectors; ++k) {
    // The band mesh of a sector is made on first use and serves all covers; changing the cover
    // only changes its material.
    if (!m_Horizon[k]) {
      m_Horizon[k] = gfx->gfxCreateMesh(2 * ring, 6 * n, 4);
      MeshData* d = dataOf(m_Horizon[k]);
      if (d && d->vertices && d->indices) {
        auto* v = static_cast<ColorVertex*>(d->vertices);
        static const float kWhite[3] = {1, 1, 1};
        for (int i = 0; i < 2 * ring; ++i) setColour(v[i], kWhite, 1.0f);
        uint16_t* out = d->indices;
        for (int j = 0; j < n; ++j) bandTriangles(out, ring, j, false);
        d->primitiveCount = static_cast<int16_t>(2 * n);
        PlaceHorizonBand(m_Horizon[k], k);
      }
    }
    MaterialClass& m = m_HorizonMaterials[cover][k];
    // Each pair of cover and sector loads its texture once and keeps it until Release, so going
    // back to an earlier cover loads nothing.
    if (!m_HorizonMade[cover][k]) {
      m = m_HorizonCloudMaterial;
      m.m_RendererId = -1;
      // The numbers in the texture names start at 1: cover 0, sector 2 asks for 1 and 3.
      std::string name = patternName(m_WorkDir, m_HorizonTexture, cover + 1, k + 1);
      setFirstTexture(m, name, m_HorizonTexture.empty() ? -1 : gfx->gfxLoadTexture(name.c_str(), 1, 2, 1));
      gfx->gfxRegisterMaterial(&m);
      m_HorizonMade[cover][k] = 1;
    }
    if (MeshData* d = dataOf(m_Horizon[k])) d->material = &m;
  }
  m_AppliedScale = -1.0f;  // the new band takes the current height and alpha
}

void SkyClass::FillColors(const SkyLightClass& light, const VectorClass& sun) {
  const LightStateClass& s = light.GetCurrent();
  float sky[3], horizon[3], fog[3], mid[3], skyTint[3], horizonTint[3], tintMid[3];
  toArray(s.m_SkyColor, sky);
  toArray(s.m_HorizonColor, horizon);
  toArray(s.m_FogColor, fog);
  toArray(light.GetSkyTint(), skyTint);
  toArray(light.GetHorizonTint(), horizonTint);
  for (int i = 0; i < 3; ++i) {
    mid[i] = (sky[i] + horizon[i]) * 0.5f;
    tintMid[i] = (skyTint[i] + horizonTint[i]) * 0.5f;
  }
  toArray(s.m_HorizonCloudColor, m_HorizonCloudColor);
  // Kept because UpdateHorizon computes the band's alpha from it between two calls of this method.
  m_CloudFactor = s.m_CloudFactor;
  int n = m_Segments, ring = n + 1;
  bool twilight = light.IsTwilight() != 0;
  for (int k = 0; k < kSectors; ++k) {
    MeshData* up = dataOf(m_Upper[k]);
    MeshData* low = dataOf(m_Lower[k]);
    if (up && up->vertices) {
      auto* v = static_cast<ColorVertex*>(up->vertices);
      for (int j = 0; j <= n; ++j) {
        setColour(v[j], sky, 1.0f);
        float cm[3] = {mid[0], mid[1], mid[2]}, ch[3] = {horizon[0], horizon[1], horizon[2]};
        // The directions exist only once PlacePanel has filled them, and their count must match
        // the rings before they are indexed.
        if (twilight && m_Directions[k].size() == static_cast<size_t>(3 * ring)) {
          // Towards the sun the sky near the horizon takes the sun's tint.
          float vm = sun.Dot(m_Directions[k][static_cast<size_t>(j)]);
          float vh = sun.Dot(m_Directions[k][static_cast<size_t>(ring + j)]);
          for (int i = 0; i < 3; ++i) {
            // The dot product is the share of the tint: from 0.2 towards 0.8 at a weight of 0.5
            // gives 0.5. Negative values, facing away from the sun, are left out, as they would
            // push the colour away from the tint.
            if (vm > 0.0f) cm[i] += (tintMid[i] - cm[i]) * vm;
            if (vh > 0.0f) ch[i] += (horizonTint[i] - ch[i]) * vh;
          }
        }
        setColour(v[ring + j], cm, 1.0f);
        setColour(v[2 * ring + j], ch, 1.0f);
        if (low && low->vertices) {
          auto* w = static_cast<ColorVertex*>(low->vertices);
          // The same colour as the last ring of the upper panel, tint included, so that no seam
          // shows at the horizon.
          setColour(w[j], ch, 1.0f);
          setColour(w[ring + j], fog, 1.0f);
          setColour(w[2 * ring + j], fog, 1.0f);
        }
      }
      setColour(v[3 * ring], sky, 1.0f);
    }
    if (low && low->vertices) setColour(static_cast<ColorVertex*>(low->vertices)[3 * ring], fog, 1.0f);
    if (MeshData* h = dataOf(m_Horizon[k]); h && h->vertices) {
      auto* v = static_cast<ColorVertex*>(h->vertices);
      // A cloud factor of 0.25 with a full horizon alpha gives 0.75. UpdateHorizon uses the same
      // formula, and the two must stay alike.
      float alpha = (1.0f - m_CloudFactor) * m_HorizonAlpha;
      for (int i = 0; i < 2 * ring; ++i) setColour(v[i], m_HorizonCloudColor, alpha);
    }
  }
}

// Changes only the height of one ring; the horizontal position and texture coordinates stay valid.
void SkyClass::PlaceRing(MeshClass* mesh, int k, int r, float g, float panelHeight) {
  MeshData* d = dataOf(mesh);
  if (!d || !d->vertices) return;
  auto* v = static_cast<ColorVertex*>(d->vertices);
  int ring = m_Segments + 1;
  for (int j = 0; j <= m_Segments; ++j) v[r * ring + j].position[2] = g * panelHeight + m_HeightPosition;
}

void SkyClass::UpdateHorizon(float eyeAltitude, float h) {
  // Below sea level the ratio would exceed 1, where acos has no result; the clamp turns that into
  // a dip of zero.
  float ratio = std::clamp(kEarthRadius / (kEarthRadius + eyeAltitude), -1.0f, 1.0f);
  float dip = std::acos(ratio);
  // Sinks the dome by the angle at which the horizon falls below eye level. It is set before the
  // early return, since it changes with altitude even when the scale does not.
  m_DrawPosition = {0.0f, 0.0f, -std::tan(dip) * m_Radius};
  float scale = 1.0f;
  if (h > 0.0f) {
    float x = std::sin(dip) * kEarthRadius;
    // Shrinks once the horizon lies beyond the sky distance: 100000 against 50000 gives 0.5. The
    // next line blends that by h, so h = 0.5 gives 0.75.
    scale = x > m_SkyDistance ? m_SkyDistance / x : 1.0f;
    scale = 1.0f - (1.0f - scale) * h;
  }
  // Spares rewriting the vertices for a change too small to matter.
  if (std::fabs(scale - m_AppliedScale) <= 0.0005f) return;
  m_AppliedScale = scale;
  // The panel never shrinks to nothing through the scale: 0.5 leaves 0.55 of the height and 0
  // still leaves a tenth.
  float panel = (scale * 0.9f + 0.1f) * m_PanelHeight;
  float mid = m_HorizonVertexHeight + (1.0f - m_HorizonVertexHeight) * 0.5f;
  // The band goes twice as fast as the scale: at 0.75, b is 0.5 and the alpha 1 - 0.25 = 0.75.
  // From a scale of about 0.505 downwards it is hidden.
  float b = 1.0f - (1.0f - scale) * 2.0f;
  m_HorizonAlpha = 1.0f - (1.0f - b) * (1.0f - b);
  m_HorizonShown = b > 0.01f;
  for (int k = 0; k < kSectors; ++k) {
    // Only the two higher rings move. The horizon ring stays put, so the join with the lower panel
    // holds.
    PlaceRing(m_Upper[k], k, 0, 1.0f, panel);
    PlaceRing(m_Upper[k], k, 1, mid, panel);
    if (m_HorizonShown) {
      PlaceRing(m_Horizon[k], k, 0, b, m_PanelHeight);
      if (MeshData* d = dataOf(m_Horizon[k]); d && d->vertices) {
        auto* v = static_cast<ColorVertex*>(d->vertices);
        float alpha = (1.0f - m_CloudFactor) * m_HorizonAlpha;
        for (int i = 0; i < 2 * (m_Segments + 1); ++i) v[i].colour[3] = alpha;
      }
    }
  }
}

bool SkyClass::SectorSeen(const SkyFrame& f, int k, bool pointOnScreen) const {
  // The sectors all meet at the zenith and the nadir, so with such a point in view none may be
  // ruled out.
  if (pointOnScreen) return true;
  int* octants = f.camera->GetClipRecord();
  // Without a clip record the sector counts as unseen.
  return octants && octants[k];
}

void SkyClass::DrawUpper(const SkyFrame& f) {
  if (!f.camera) return;
  VectorClass zenith{0.0f, 0.0f, m_PanelHeight}, s{};
  f.camera->ProjectPoint(&s, &zenith);
  bool onScreen = f.camera->IsOnScreen(&s) != 0;
  for (int k = 0; k < kSectors; ++k)
    if (m_Upper[k] && SectorSeen(f, k, onScreen)) m_Upper[k]->DrawAtPosition(&m_DrawPosition);
}

void SkyClass::DrawLower(const SkyFrame& f, int eyeBelowDeck) {
  if (!f.camera) return;
  VectorClass zenith{0.0f, 0.0f, m_PanelHeight}, s{};
  f.camera->ProjectPoint(&s, &zenith);
  bool onScreen = f.camera->IsOnScreen(&s) != 0;
  // The nadir matters only if the zenith is off screen, since one of them in view is enough to
  // accept all sectors.
  if (!onScreen) {
    VectorClass nadir{0.0f, 0.0f, -m_PanelHeight};
    f.camera->ProjectPoint(&s, &nadir);
    onScreen = f.camera->IsOnScreen(&s) != 0;
  }
  for (int k = 0; k < kSectors; ++k) {
    if (!SectorSeen(f, k, onScreen)) continue;
    // Even an accepted sector is tested by its bounding sphere, shifted to the position at which
    // it will be drawn.
    auto visible = [&](MeshClass* mesh) {
      MeshData* d = dataOf(mesh);
      return d && f.camera->IsSphereVisibleAt(&d->sphere, &m_DrawPosition);
    };
    if (m_Lower[k] && visible(m_Lower[k])) m_Lower[k]->DrawAtPosition(&m_DrawPosition);
    // The cloud band is drawn only for an eye below the deck, and after the lower panel: with no
    // depth test, the later drawing covers the earlier.
    if (m_HorizonShown && eyeBelowDeck && m_Horizon[k] && visible(m_Horizon[k]))
      m_Horizon[k]->DrawAtPosition(&m_DrawPosition);
  }
}

}  // namespace skyworks
