/*
 * Draws two kinds of cloud: separate ones made of particles facing the camera, and a flat deck of
 * tiles. For the separate clouds, Allocate makes a pool of meshes, SetUp places and generates the
 * clouds, and Drift moves them within a square tile that repeats around the eye. NearPass and
 * FarPass divide them by distance and share the steps of locating, sorting and filling quads;
 * locating a cloud also stores the tile origin that LineOfSight reads. The deck needs ReadMaterial
 * and then Build, after which Position and Draw place its two meshes, and Draw leaves a flag that
 * tells Position whether to add the near one.
 */
#include "Clouds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "IniFile.h"
#include "interfaces/env.h"
#include "interfaces/rnd.h"

namespace skyworks {
namespace {

// Gives null for a null mesh, or when GetData leaves the pointer unset, so callers test the result
// before writing.
MeshData* dataOf(MeshClass* mesh) {
  MeshData* d = nullptr;
  if (mesh) mesh->GetData(&d);
  return d;
}

// A smooth bump sampled on a 16 x 16 grid: 2r^3 - 3r^2 + 1, which is 1 at the centre and 0 from
// radius 1 outwards. Samples sit at cell centres, so cells 7 and 8 are at -0.0625 and 0.0625 and
// the peak stored is about 0.98.
struct FalloffTable {
  float v[16][16];
  FalloffTable() {
    for (int j = 0; j < 16; ++j) {
      for (int i = 0; i < 16; ++i) {
        float ai = -0.9375f + 0.125f * static_cast<float>(i), aj = -0.9375f + 0.125f * static_cast<float>(j);
        float q = ai * ai + aj * aj;
        v[j][i] = q >= 1.0f ? 0.0f : 2.0f * q * std::sqrt(q) - 3.0f * q + 1.0f;
      }
    }
  }
};
// The table is built on the first call. Allocate makes that call, so the cost does not fall on the
// first cloud generated.
const FalloffTable& falloff() {
  static const FalloffTable table;
  return table;
}

// Corrects by one tile width at most: with t = 1000, -20 becomes 980. A value more than one width
// outside stays outside, so steps must be shorter than a tile.
double wrap(double v, double t) {
  if (v < 0.0) v += t;
  else if (v > t) v -= t;
  return v;
}

// Slab test of a segment against a box.
bool segmentHitsBox(const float* a, const float* b, const float* lo, const float* hi) {
  // t0 to t1 is the stretch of the segment inside the slabs tested so far. It starts as the whole
  // segment, and the box is missed once it becomes empty.
  float t0 = 0.0f, t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    float d = b[i] - a[i];
    // A segment parallel to this slab cannot be divided by d; it either lies between the two
    // planes throughout or misses the box.
    if (std::fabs(d) < 1e-12f) {
      if (a[i] < lo[i] || a[i] > hi[i]) return false;
      continue;
    }
    float u = (lo[i] - a[i]) / d, v = (hi[i] - a[i]) / d;
    // A segment running towards lower values meets the high plane first, so the two crossings are
    // put in order.
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

float CloudSetClass::Falloff(int j, int i) { return falloff().v[j][i]; }

// A sky distance of 10,000 gives a half width of 4000 and a tile of 8000. The inverse square
// scales the fade with distance, and is 0 for an empty tile to avoid dividing by zero.
void CloudSetClass::SetSkyDistance(float skyDistance) {
  m_Half = 0.4f * skyDistance;
  m_TileWidth = 2.0f * m_Half;
  m_InvHalf2 = m_Half > 0.0f ? 1.0f / (m_Half * m_Half) : 0.0f;
}

// The pool is sized for the largest cloud count among the covers present, so one pool can serve
// whichever cover SetUp picks. Without gfx the clouds get no mesh: both passes skip them, but
// LineOfSight can still use their particles.
void CloudSetClass::Allocate(GFXInterface* gfx, IniFileClass& ini, const DrawSettingsClass& d) {
  Release(gfx);
  int largest = 0;
  for (int k = 0; k < DrawSettingsClass::kCovers; ++k) {
    m_Definitions[k].s = d.m_CloudSets[k];
    clearMaterial(m_Definitions[k].material);
    if (d.m_CloudSets[k].m_Present) {
      readSkyMaterial(gfx, ini, d.m_CloudSets[k].m_Material, m_Definitions[k].material);
      largest = std::max(largest, d.m_CloudSets[k].m_MaxClouds);
    }
  }
  SetSkyDistance(d.m_SkyDistance);
  (void)falloff();
  m_Clouds.resize(static_cast<size_t>(largest));
  for (CloudClass& c : m_Clouds) {
    // Reserving the full particle count here spares Generate from growing the arrays.
    c.particles.reserve(CloudClass::kMaxParticles);
    c.order.reserve(CloudClass::kMaxParticles);
    if (!gfx) continue;
    c.mesh = gfx->gfxCreateMesh(4 * CloudClass::kMaxParticles, 6 * CloudClass::kMaxParticles, 4);
    MeshData* m = dataOf(c.mesh);
    if (!m || !m->indices) continue;
    for (int p = 0; p < CloudClass::kMaxParticles; ++p) {
      static const uint16_t kQuad[6] = {0, 1, 2, 0, 2, 3};
      // Two triangles share four vertices, so quad 1 gets 4, 5, 6, 4, 6, 7. The indices are
      // written once; later changes touch the counts and vertices.
      for (int i = 0; i < 6; ++i) m->indices[6 * p + i] = static_cast<uint16_t>(4 * p + kQuad[i]);
    }
    // With zero counts the mesh has nothing to draw until Generate sets the real ones.
    m->vertexCount = 0;
    m->indexCount = 0;
    m->primitiveCount = 0;
  }
}

void CloudSetClass::Release(GFXInterface* gfx) {
  for (CloudClass& c : m_Clouds)
    if (gfx && c.mesh) {
      // The counts go back to the arrays' own size before the engine frees them.
      if (MeshData* m = dataOf(c.mesh)) {
        m->vertexCount = 4 * CloudClass::kMaxParticles;
        m->indexCount = 6 * CloudClass::kMaxParticles;
      }
      gfx->gfxReleaseMesh(&c.mesh);
    }
  // Swapping with an empty vector gives the memory back, which clear would not do. Resetting
  // m_Built and m_Current then lets SetUp run again.
  std::vector<CloudClass>().swap(m_Clouds);
  m_Built = 0;
  m_Current = nullptr;
}

void CloudSetClass::SetUp(const WeatherParams& w, int cover, float fogAmount, RNDInterface* rnd) {
  if (m_Built || m_Current) return;
  const CloudDefinition& d = m_Definitions[std::clamp(cover, 0, DrawSettingsClass::kCovers - 1)];
  // Chosen before the checks that follow, so a cover without clouds also makes later SetUp calls
  // return at once.
  m_Current = &d;
  if (!d.s.m_Present || d.s.m_MaxClouds <= 0 || m_Clouds.empty()) return;
  float v = d.s.m_VerticalSize;
  if (cover == 4) {
    // Cover 4 takes its top from the weather, held so that the bottom stays within the base
    // altitudes. With bases 1000 to 2000 and size 500, a cloud altitude of 3000 less a thickness
    // of 400 gives 2600, cut to 2500, and the bottom becomes 2000.
    m_Top = std::clamp(w.cloudAltitude - w.cloudThickness, d.s.m_MinBaseAltitude + v, d.s.m_MaxBaseAltitude + v);
    m_Bottom = m_Top - v;
  } else {
    // Fog lowers the base: an amount of 0 gives the highest base altitude and 1 the lowest.
    m_Bottom = d.s.m_MaxBaseAltitude - (d.s.m_MaxBaseAltitude - d.s.m_MinBaseAltitude) * fogAmount;
    m_Top = m_Bottom + v;
  }
  // The clouds fill a square grid, so the count is rounded down to a square: 20 allowed clouds
  // make n = 4 and 16 are placed.
  int n = static_cast<int>(std::sqrt(static_cast<float>(std::min(d.s.m_MaxClouds, Allocated()))));
  if (n <= 0) return;
  float cell = m_TileWidth / static_cast<float>(n);
  // The spread passed to deviate shrinks as a cloud fills more of its cell: size 600 in a cell of
  // 1000 gives 0.4, and size 950 gives 0.05, raised to 0.1.
  float k = std::clamp(1.0f - d.s.m_HorizontalSize / cell, 0.1f, 0.5f);
  size_t next = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      CloudClass& c = m_Clouds[next++];
      // The first row and column start half a cell below zero, so a position can come out negative
      // and wrap brings it back into the tile.
      c.x = wrap(deviate(rnd, cell, k) + (static_cast<float>(i) - 0.5f) * cell, m_TileWidth);
      c.y = wrap(deviate(rnd, cell, k) + (static_cast<float>(j) - 0.5f) * cell, m_TileWidth);
      // Generation must precede the choice of height, because the room left in the band depends on
      // the top of the finished cloud's box. A cloud with no room to spare sits on the bottom.
      Generate(c, d, m_Top - m_Bottom, rnd);
      float room = m_Top - m_Bottom - c.boxMax[2];
      c.z = m_Bottom + (room > 0.0f ? rndFloat(rnd, room) : 0.0f);
    }
  }
  // Set last: Drift, both passes and LineOfSight treat the set as empty until then.
  m_Built = 1;
}

// Builds a cloud from one starting particle and then sweeps four levels of a 16 x 16 grid, filling
// cells by chance. Positions are relative to the cloud's own origin and stored as direction and
// distance. Everything left from an earlier cloud in the same slot is overwritten.
void CloudSetClass::Generate(CloudClass& cloud, const CloudDefinition& def, float band, RNDInterface* rnd) {
  const CloudSetSettings& D = def.s;
  std::fill(&cloud.occupancy[0][0][0], &cloud.occupancy[0][0][0] + sizeof cloud.occupancy, uint8_t{0});
  for (int i = 0; i < 3; ++i) {
    // The box starts inside out, so the first particle added sets both ends.
    cloud.boxMax[i] = -std::numeric_limits<float>::max();
    cloud.boxMin[i] = std::numeric_limits<float>::max();
  }
  cloud.particles.clear();
  float w1 = deviate(rnd, D.m_HorizontalSize, D.m_SizeDeviation);
  float w2 = deviate(rnd, D.m_HorizontalSize, D.m_SizeDeviation);
  float W = std::max(w1, w2);
  // The height is cut to the band between bottom and top, and one particle size is taken off to
  // limit which levels may be used.
  float h = std::min(deviate(rnd, D.m_VerticalSize, D.m_SizeDeviation), band);
  float usable = h - D.m_ParticleSize;
  size_t limit = static_cast<size_t>(std::clamp(D.m_MaxCloudParticles, 1, CloudClass::kMaxParticles));
  float s = D.m_ParticleSize;
  // The disturbance is relative to the cloud's width: particle size 100, W 500 and deviation 0.5
  // give 0.1. A draw of 1.5 then scales the distance by 1.05.
  float jitter = W != 0.0f ? D.m_ParticleSize / W * D.m_SizeDeviation : 0.0f;
  // A draw of 3.7 is cut to 3 and gives 8, which keeps the densest spot away from the edge of the
  // grid.
  int cx = static_cast<int>(rndFloat(rnd, 6.0f)) + 5;
  int cy = static_cast<int>(rndFloat(rnd, 6.0f)) + 5;

  auto add = [&](const VectorClass& p, float size, int type, float u, float v, int variant, bool disturb) {
    CloudParticle q{};
    float len = p.Length();
    // A particle at the origin has no direction, so straight up stands in and the division by zero
    // is avoided.
    q.direction = len > 0.0f ? p * (1.0f / len) : VectorClass{0, 0, 1};
    q.distance = len;
    // A jitter below 1 keeps the factor positive for draws from 0 to 2, so a particle cannot be
    // thrown to the far side of the origin.
    if (disturb && len > 0.0f && jitter > 0.0f && jitter < 1.0f)
      q.distance = len * ((rndFloat(rnd, 2.0f) - 1.0f) * jitter + 1.0f);
    q.size = size;
    q.type = static_cast<int16_t>(type);
    q.variant = static_cast<int16_t>(variant);
    q.u = u;
    q.v = v;
    cloud.particles.push_back(q);
    const float c[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i) {
      cloud.boxMax[i] = std::max(cloud.boxMax[i], c[i] + size);
      cloud.boxMin[i] = std::min(cloud.boxMin[i], c[i] - size);
    }
  };

  {
    float size, v;
    int type, variant;
    // The starting particle follows the same pairing of type, scale and texture row as the sweep:
    // type 0 has scale 1.25 and row 0.75, type 1 has scale 1 and row 0.5.
    if (D.m_UseBottomRow) {
      type = 0;
      size = deviate(rnd, D.m_ParticleSize, D.m_ParticleSizeDeviation) * 1.25f;
      v = 0.75f;
      variant = 0;
    } else {
      type = 1;
      size = deviate(rnd, D.m_ParticleSize, D.m_ParticleSizeDeviation);
      v = 0.5f;
      variant = static_cast<int>(rndFloat(rnd, 4.0f));
    }
    float u = static_cast<float>(static_cast<int>(rndFloat(rnd, 4.0f))) * 0.25f;
    VectorClass p{(static_cast<float>(cx) - 7.5f) * s, (static_cast<float>(cy) - 7.5f) * s, size};
    add(p, size, type, u, v, variant, false);
    cloud.occupancy[0][8][8] = 1;
  }

  // Indexed by particle type, not by level.
  static const float kTypeScale[4] = {1.25f, 1.0f, 0.75f, 0.5f};
  bool done = false;
  for (int L = 0; L < 4 && !done; ++L) {
    float hL = s * static_cast<float>(L) * 0.5f;
    // A level at or above the usable height is skipped, while level 0 is kept even in the thinnest
    // cloud. With s = 100 the levels lie at 0, 50, 100 and 150, so a usable height of 120 drops
    // the last.
    if (L > 0 && hL >= usable) continue;
    // The threshold rises by a quarter per level, so higher levels keep fewer cells and the cloud
    // narrows upwards.
    float t = 0.25f * static_cast<float>(L);
    for (int r = 0; r < 16 && !done; ++r) {
      for (int c = 0; c < 16 && !done; ++c) {
        if (cloud.occupancy[L][r][c]) continue;
        float X = (static_cast<float>(r) - 7.5f) * s, Y = (static_cast<float>(c) - 7.5f) * s;
        if (!(std::fabs(X) < w1 && std::fabs(Y) < w2)) continue;
        float f = falloff().v[std::clamp(r - cx, 0, 15)][std::clamp(c - cy, 0, 15)];
        int type = L;
        // True where a bottom-row particle lies in the same column; the levels above then get a
        // higher chance there.
        bool base = D.m_UseBottomRow && cloud.occupancy[0][r][c];
        if (L == 0) {
          // The floor of half the density keeps the lowest level from thinning out where the
          // falloff is zero.
          f = std::max(f, D.m_ParticleDensity * 0.5f);
          type = D.m_UseBottomRow ? (chance(rnd, f * 100.0f) ? 0 : 1) : 1;
        } else if (L == 1) {
          if (!chance(rnd, f * 75.0f)) type = 2;
          f = base ? D.m_ParticleDensity : std::max(f, D.m_ParticleDensity * 0.25f);
        } else if (base) {
          f = 2.0f * f;
        }
        // How far the cell exceeds its level's threshold. On level 2, f = 0.6 leaves 0.1: the cell
        // may be filled, but being under 0.2 it gets the smallest type, 3.
        float e = f - t;
        if (e <= 0.0f || !chance(rnd, f * D.m_ParticleDensity * 100.0f)) continue;
        if (e < 0.2f) type = 3;
        float size = deviate(rnd, D.m_ParticleSize, D.m_ParticleSizeDeviation) * kTypeScale[type];
        float u = static_cast<float>(static_cast<int>(rndFloat(rnd, 4.0f))) * 0.25f;
        // The texture row follows from the type: 0 gives 0.75 and 3 gives 0.
        float v = static_cast<float>(3 - type) * 0.25f;
        int variant = type != 0 ? static_cast<int>(rndFloat(rnd, 4.0f)) : 0;
        // Raising the centre by the particle's own size puts its lower edge on the level's height.
        add(VectorClass{X, Y, hL + size}, size, type, u, v, variant, true);
        cloud.occupancy[L][r][c] = 1;
        // Levels fill from the bottom up, so a low particle limit costs the cloud its upper part
        // first.
        if (cloud.particles.size() >= limit) done = true;
      }
    }
  }

  cloud.definition = &def;
  cloud.order.resize(cloud.particles.size());
  for (size_t i = 0; i < cloud.order.size(); ++i) cloud.order[i] = static_cast<uint16_t>(i);
  if (MeshData* m = dataOf(cloud.mesh)) {
    int n = cloud.Count();
    m->vertexCount = static_cast<int16_t>(4 * n);
    m->indexCount = static_cast<int16_t>(6 * n);
    m->primitiveCount = static_cast<int16_t>(2 * n);
    // The mesh points at the material inside the definition, so the definition must outlive its
    // use.
    m->material = const_cast<MaterialClass*>(&def.material);
    const float sphere[4] = {0.0f, 0.0f, D.m_ParticleSize, D.m_ParticleSize + W};
    cloud.mesh->SetBoundingSphere(sphere);
  }
  // A zero vector gives a dot product of 0, below the limits of both passes, so a new cloud is
  // sorted and gets its texture coordinates before it is first drawn.
  cloud.lastForward = {};
  cloud.active = 1;
}

void CloudSetClass::Drift(float dx, float dy) {
  if (!m_Built) return;
  for (CloudClass& c : m_Clouds) {
    if (!c.active) continue;
    c.x = wrap(c.x + dx, m_TileWidth);
    c.y = wrap(c.y + dy, m_TileWidth);
  }
}

// Finds the copy of the cloud nearest the eye in the repeating tiles and returns its offset. With
// a tile of 8000 and the eye at x = 9000, the origin is 8000; a cloud at 7000 in the tile is 6000
// ahead, more than half a tile, so it is placed 2000 behind instead.
VectorClass CloudSetClass::Relative(const CloudClass& c, const PositionClass& eye) {
  double t = m_TileWidth;
  m_OriginX = t > 0 ? static_cast<double>(static_cast<int>(eye.x / t)) * t : 0.0;
  m_OriginY = t > 0 ? static_cast<double>(static_cast<int>(eye.y / t)) * t : 0.0;
  double x = m_OriginX + c.x - eye.x, y = m_OriginY + c.y - eye.y;
  if (x > m_Half) x -= t;
  else if (x < -m_Half) x += t;
  if (y > m_Half) y -= t;
  else if (y < -m_Half) y += t;
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(c.z - eye.z)};
}

// The box is stored around the cloud's origin, and seen from there the eye is at minus rel.
bool CloudSetClass::EyeInside(const CloudClass& c, const VectorClass& rel) const {
  const float e[3] = {-rel.x, -rel.y, -rel.z};
  for (int i = 0; i < 3; ++i)
    if (e[i] < c.boxMin[i] || e[i] > c.boxMax[i]) return false;
  return true;
}

// Orders the particles by depth along the view and writes texture coordinates in that order. The
// positions in the mesh still follow the old order afterwards, so BuildQuads must run before the
// mesh is drawn.
void CloudSetClass::Sort(CloudClass& c, const VectorClass& forward) {
  for (CloudParticle& p : c.particles) p.depth = forward.Dot(p.direction) * p.distance;
  // Back to front; equal depths keep their order, as a tree with equals on the near side.
  std::stable_sort(c.order.begin(), c.order.end(),
                   [&](uint16_t a, uint16_t b) { return c.particles[a].depth > c.particles[b].depth; });
  if (MeshData* m = dataOf(c.mesh); m && m->vertices) {
    auto* v = static_cast<ColorVertex*>(m->vertices);
    for (size_t i = 0; i < c.order.size(); ++i) {
      const CloudParticle& p = c.particles[c.order[i]];
      const float corner[4][2] = {{p.u, p.v + 0.25f}, {p.u, p.v}, {p.u + 0.25f, p.v}, {p.u + 0.25f, p.v + 0.25f}};
      for (int k = 0; k < 4; ++k) {
        // The variant shifts the starting corner, turning the picture by quarter turns: variant 1
        // gives the first vertex the second corner.
        const float* uv = corner[(k + p.variant) % 4];
        v[4 * i + static_cast<size_t>(k)].uv[0] = uv[0];
        v[4 * i + static_cast<size_t>(k)].uv[1] = uv[1];
      }
    }
  }
  c.lastForward = forward;
}

// Fills positions and colours in sorted order and leaves the texture coordinates that Sort wrote.
// Vertices stay relative to the cloud; rel serves for the lighting alone.
void CloudSetClass::BuildQuads(CloudClass& c, const SkyFrame& f, const CloudLight& light, const VectorClass& rel,
                               float alpha) {
  MeshData* m = dataOf(c.mesh);
  if (!m || !m->vertices) return;
  auto* v = static_cast<ColorVertex*>(m->vertices);
  float g = light.level;
  float colour[3] = {g, g, g};
  VectorClass toCloud = rel;
  if (toCloud.Length() > 0.0f) toCloud.Normalize();
  // Negative when the cloud lies in the direction of light.sun. At -0.25 the colour becomes 0.75
  // of the grey level plus 0.25 of the scene light.
  float mm = (-light.sun).Dot(toCloud);
  // Seen against the sun the cloud takes the scene light.
  if (mm < 0.0f)
    for (int i = 0; i < 3; ++i) colour[i] = g * (1.0f + mm) - light.scene[i] * mm;
  const VectorClass& R = f.right;
  const VectorClass& U = f.up;
  for (size_t i = 0; i < c.order.size(); ++i) {
    const CloudParticle& p = c.particles[c.order[i]];
    VectorClass centre = p.direction * p.distance;
    VectorClass r = R * p.size, u = U * p.size;
    // This corner order must match the one in Sort, or the pictures would be twisted on their
    // quads.
    const VectorClass corner[4] = {centre - r - u, centre - r + u, centre + r + u, centre + r - u};
    for (int k = 0; k < 4; ++k) {
      ColorVertex& q = v[4 * i + static_cast<size_t>(k)];
      q.position[0] = corner[k].x;
      q.position[1] = corner[k].y;
      q.position[2] = corner[k].z;
      q.colour[0] = colour[0];
      q.colour[1] = colour[1];
      q.colour[2] = colour[2];
      q.colour[3] = alpha;
    }
  }
}

void CloudSetClass::NearPass(const SkyFrame& f, const CloudLight& light) {
  if (!m_Built) return;
  const VectorClass& forward = f.orientation.Forward();
  for (CloudClass& c : m_Clouds) {
    if (!c.active || !c.mesh) continue;
    VectorClass rel = Relative(c, f.eye);
    // A cloud whose origin is behind the eye is skipped, unless the eye is inside its box and so
    // still surrounded by it.
    if (forward.Dot(rel) <= 0.0f && !EyeInside(c, rel)) continue;
    float d2 = rel.x * rel.x + rel.y * rel.y;
    if (d2 > kNearRadius2) continue;
    // The cloud fades with horizontal distance and reaches zero at half a tile, where it would
    // jump to the opposite side. At half that distance alpha is 0.75.
    float a = 1.0f - d2 * m_InvHalf2;
    if (a <= 0.0f) continue;
    // Sorting is repeated after the view has turned by more than about 45 degrees since the last
    // sort. The far pass waits for about 75.
    if (forward.Dot(c.lastForward) < 0.7f) Sort(c, forward);
    BuildQuads(c, f, light, rel, a);
    c.mesh->AddToSceneAtPosition(&rel);
  }
}

void CloudSetClass::FarPass(const SkyFrame& f, const CloudLight& light) {
  if (!m_Built) return;
  const VectorClass& forward = f.orientation.Forward();
  for (CloudClass& c : m_Clouds) {
    if (!c.active || !c.mesh) continue;
    VectorClass rel = Relative(c, f.eye);
    if (forward.Dot(rel) <= 0.0f) continue;
    float d2 = rel.x * rel.x + rel.y * rel.y;
    // The near limit is the exact complement of the test in NearPass, so no cloud passes both
    // distance checks.
    if (d2 <= kNearRadius2 || d2 >= m_Half * m_Half) continue;
    float a = 1.0f - d2 * m_InvHalf2;
    if (a <= 0.0f) continue;
    if (forward.Dot(c.lastForward) < 0.25f) Sort(c, forward);
    BuildQuads(c, f, light, rel, a);
    c.mesh->DrawAtPosition(&rel);
  }
}

// Returns 1 for a clear line and 0 for a blocked one. Cloud positions use the tile origin last
// stored by Relative, so the answer depends on the eye position of the latest pass.
int CloudSetClass::LineOfSight(const PositionClass& a, const PositionClass& b) const {
  if (!m_Built) return 1;
  // Both ends below the band, or both above it, means the line cannot cross it, so the clouds need
  // not be searched.
  if (a.z < m_Bottom && b.z < m_Bottom) return 1;
  if (a.z > m_Top && b.z > m_Top) return 1;
  for (const CloudClass& c : m_Clouds) {
    if (!c.active) continue;
    const float pa[3] = {static_cast<float>(a.x - m_OriginX - c.x), static_cast<float>(a.y - m_OriginY - c.y),
                         static_cast<float>(a.z - c.z)};
    const float pb[3] = {static_cast<float>(b.x - m_OriginX - c.x), static_cast<float>(b.y - m_OriginY - c.y),
                         static_cast<float>(b.z - c.z)};
    if (!segmentHitsBox(pa, pb, c.boxMin, c.boxMax)) continue;
    VectorClass u{pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]};
    if (u.Length() > 0.0f) u.Normalize();
    VectorClass base{pb[0], pb[1], pb[2]};
    float sum = 0.0f;
    for (const CloudParticle& p : c.particles) {
      VectorClass w = p.direction * p.distance - base;
      float along = w.Dot(u);
      // The squared distance from the particle's centre to the line, by Pythagoras.
      float q = w.Dot(w) - along * along;
      float s2 = p.size * p.size;
      if (q < s2) {
        // A line through a particle's centre adds 1, one at half its radius adds 0.75, and one at
        // its edge adds nothing. A single central hit therefore blocks, as do several grazing ones
        // in the same cloud; the sum starts again for the next cloud.
        sum += 1.0f - q / s2;
        if (sum > 0.7f) return 0;
      }
    }
  }
  return 1;
}

// ---- the cloud deck ---------------------------------------------------------------------

void CloudLayerClass::ReadMaterial(GFXInterface* gfx, IniFileClass& ini, const DrawSettingsClass& d,
                                   const std::string& workDir) {
  // Must come first, since Release clears the texture names that are assigned next.
  Release(gfx);
  m_TopTexture = d.m_TopTexture;
  m_BottomTexture = d.m_BottomTexture;
  m_WorkDir = workDir;
  m_TileCount = d.m_TileCount;
  m_NearTileCount = d.m_NearTileCount;
  m_TileSize = d.m_TileSize;
  readSkyMaterial(gfx, ini, d.m_CloudLayerMaterial, m_Above);
  // Both sides start from the same material; Build then gives each its own texture.
  m_Below = m_Above;
}

void CloudLayerClass::Release(GFXInterface* gfx) {
  if (gfx) {
    gfx->gfxReleaseMesh(&m_Far);
    gfx->gfxReleaseMesh(&m_Near);
  }
  m_Far = m_Near = nullptr;
  // No light level is negative in normal use, so -1 makes the next Draw write the vertex colours
  // again.
  m_AppliedLight = -1.0f;
  m_AppliedMaterial = nullptr;
  std::string().swap(m_TopTexture);
  std::string().swap(m_BottomTexture);
  std::string().swap(m_WorkDir);
}

// Lays grid x grid tiles around the origin, with an optional hole for the near mesh. For a grid of
// 8 and 4 near tiles the hole covers indices 2 to 5, leaving 48 tiles. The two tile counts must
// differ by an even number for the hole to be centred.
MeshClass* CloudLayerClass::BuildMesh(GFXInterface* gfx, int grid, bool skipCentre) {
  int n = m_NearTileCount, lo = (grid - n) / 2, hi = lo + n - 1;
  auto skipped = [&](int i, int j) { return skipCentre && i >= lo && i <= hi && j >= lo && j <= hi; };
  int tiles = 0;
  for (int i = 0; i < grid; ++i)
    for (int j = 0; j < grid; ++j) tiles += skipped(i, j) ? 0 : 1;
  if (tiles <= 0) return nullptr;
  MeshClass* mesh = gfx->gfxCreateMesh(4 * tiles, 6 * tiles, 4);
  MeshData* d = dataOf(mesh);
  if (!d || !d->vertices || !d->indices) return mesh;
  auto* v = static_cast<ColorVertex*>(d->vertices);
  float ts = m_TileSize;
  // Taken from the full tile count for both meshes, so the fade runs on without a step where they
  // meet. With 8 tiles of 1000 it reaches zero at 3500.
  float edge = (static_cast<float>(m_TileCount) - 1.0f) * ts * 0.5f;
  float r2 = edge * edge;
  int t = 0;
  for (int i = 0; i < grid; ++i) {
    for (int j = 0; j < grid; ++j) {
      if (skipped(i, j)) continue;
      float x0 = static_cast<float>(i) * ts - static_cast<float>(grid) * ts / 2.0f;
      float y0 = static_cast<float>(j) * ts - static_cast<float>(grid) * ts / 2.0f;
      const float corner[4][4] = {{x0, y0, 0, 0}, {x0, y0 + ts, 0, 1}, {x0 + ts, y0 + ts, 1, 1}, {x0 + ts, y0, 1, 0}};
      for (int k = 0; k < 4; ++k) {
        ColorVertex& q = v[4 * t + k];
        float x = corner[k][0], y = corner[k][1];
        q.position[0] = x;
        q.position[1] = y;
        q.position[2] = 0.0f;
        q.colour[0] = q.colour[1] = q.colour[2] = 1.0f;
        // The deck fades out towards the edge of its tiles.
        q.colour[3] = r2 > 0.0f ? std::clamp(1.0f - (x * x + y * y) / r2, 0.0f, 1.0f) : 0.0f;
        q.uv[0] = corner[k][2];
        q.uv[1] = corner[k][3];
      }
      static const uint16_t kQuad[6] = {0, 1, 2, 0, 2, 3};
      for (int k = 0; k < 6; ++k) d->indices[6 * t + k] = static_cast<uint16_t>(4 * t + kQuad[k]);
      ++t;
    }
  }
  d->material = &m_Above;
  mesh->UpdateBounds();
  return mesh;
}

void CloudLayerClass::Build(GFXInterface* gfx, int cover, float deckAltitude) {
  // Stored before the early return, so a later call can move the deck without rebuilding the
  // meshes.
  m_Deck = deckAltitude;
  if (m_Near || !gfx) return;
  m_Near = BuildMesh(gfx, m_NearTileCount, false);
  m_Far = BuildMesh(gfx, m_TileCount, true);
  std::string below = patternName(m_WorkDir, m_BottomTexture, cover + 1);
  std::string above = patternName(m_WorkDir, m_TopTexture, cover + 1);
  setFirstTexture(m_Below, below, m_BottomTexture.empty() ? -1 : gfx->gfxLoadTexture(below.c_str(), 1, 3, 1));
  setFirstTexture(m_Above, above, m_TopTexture.empty() ? -1 : gfx->gfxLoadTexture(above.c_str(), 1, 3, 1));
  // The id was copied along with m_Above, so it is dropped before this material is registered as
  // one of its own.
  m_Below.m_RendererId = -1;
  gfx->gfxRegisterMaterial(&m_Above);
  gfx->gfxRegisterMaterial(&m_Below);
  m_AppliedLight = -1.0f;
}

// With tiles of 1000 and the eye at 2300, the offset is -300: the mesh follows the eye in whole
// tiles, so its pattern does not slide over the ground.
VectorClass CloudLayerClass::Offset(const PositionClass& eye) const {
  double ts = m_TileSize;
  // Truncated snapping keeps the tiles fixed on the ground grid.
  double x = static_cast<double>(static_cast<int>(eye.x / ts)) * ts - eye.x;
  double y = static_cast<double>(static_cast<int>(eye.y / ts)) * ts - eye.y;
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(m_Deck - eye.z)};
}

// An eye level with the deck gets the upper material.
MaterialClass* CloudLayerClass::Choose(const PositionClass& eye) {
  return m_Deck > eye.z ? &m_Below : &m_Above;
}

void CloudLayerClass::Position(const SkyFrame& f) {
  if (!m_Near) return;
  VectorClass offset = Offset(f.eye);
  if (MeshData* d = dataOf(m_Far)) {
    d->material = Choose(f.eye);
    m_Far->DrawAtPosition(&offset);
  }
  // The flag comes from the latest Draw; when it is clear, Draw adds the near mesh itself.
  if (m_NearInPrepare) m_Near->AddToSceneAtPosition(&offset);
}

void CloudLayerClass::Draw(const SkyFrame& f, float viewRange, float level) {
  if (!m_Near) return;
  VectorClass offset = Offset(f.eye);
  MaterialClass* m = Choose(f.eye);
  if (MeshData* d = dataOf(m_Near)) d->material = m;
  // Rewriting the colours of both meshes is put off until the light has moved by more than 0.01 or
  // the eye has changed sides.
  if (m != m_AppliedMaterial || std::fabs(level - m_AppliedLight) > 0.01f) {
    for (MeshClass* mesh : {m_Near, m_Far}) {
      MeshData* d = dataOf(mesh);
      if (!d || !d->vertices) continue;
      auto* v = static_cast<ColorVertex*>(d->vertices);
      // Alpha is left alone, because it holds the edge fade written by BuildMesh.
      for (int i = 0; i < d->vertexCount; ++i) v[i].colour[0] = v[i].colour[1] = v[i].colour[2] = level;
    }
    m_AppliedLight = level;
    m_AppliedMaterial = m;
  }
  float ts = m_TileSize, n = static_cast<float>(m_NearTileCount);
  float a = viewRange - 1.4f * ts, b = ts * (n - 1.0f);
  float o = std::sqrt(a * a + b * b);
  // Held between two tiles and the view range less one tile. For tiles of 1000, n = 4 and a range
  // of 5000, o is about 4686 and is cut to 4000; an eye more than 4000 above the deck then hands
  // the near mesh to Position.
  m_SwitchDistance = o <= 2.0f * ts ? 2.0f * ts : std::min(o, viewRange - ts);
  m_NearInPrepare = m_SwitchDistance < static_cast<float>(f.eye.z) - m_Deck;
  if (!m_NearInPrepare) m_Near->AddToSceneAtPosition(&offset);
}

}  // namespace skyworks
