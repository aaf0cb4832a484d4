/*
 * Runs particle effects read from an ini file: bursts that appear at once and streams that emit
 * over time. The file's entries become m_Effects, whose indexes are the ids callers use; Start
 * makes an Instance per handle, and Spawn puts its particles into one shared pool. ptsUpdate ages
 * the pool, then lets the streams emit, and ptsRender turns the pool into camera-facing quads in
 * queued meshes. Particles find their instance by handle and their effect by index, so the pool,
 * the instances and the effects are cleared together. Loading must come first; until then the
 * calls that start, update or draw do nothing.
 */
#include "Sparkworks.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "IniFile.h"
#include "MeshData.h"
#include "VectorMath.h"
#include "IniValues.h"
#include "PathExtras.h"
#include "Shell.h"
#include "interfaces/gfx.h"
#include "Os.h"
#include "shell/Switches.h"

SparkworksClass g_Sparkworks;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDetailScale[4] = {0.25f, 0.5f, 0.75f, 1.0f};

// NaN and both infinities become lo, not the nearest bound: clampTo(infinity, 0, 1) is 0.
float clampTo(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

}  // namespace

void SparkworksClass::SetServices(GFXInterface* gfx) {
  m_Gfx = gfx;
  m_Fetched = false;
}

// Unloading needs m_Gfx to give back textures and meshes, so the pointer is cleared only
// afterwards.
void SparkworksClass::Release() {
  ptsUnloadData();
  m_Gfx = nullptr;
}

// ---- data -------------------------------------------------------------------------------

void SparkworksClass::ptsLoadSparkworksData(const char* file, int detail) {
  // A second load starts from nothing, but m_NextHandle runs on, so a handle kept from the load
  // before does not match a new instance.
  if (m_Loaded) ptsUnloadData();
  if (!m_Gfx) m_Fetched = shellGetInterface("GFX", &m_Gfx) && m_Gfx;
  if (const char* trace = switchText(KeshSwitch::PtsTrace); trace && *trace) m_Trace = os::osCreateWrite(trace);
  m_Time = 0;
  m_Seed = 1;
  m_Light = 1;
  m_Reported.clear();
  ReadFile(file, std::clamp(detail, 0, 3));
  // Set even if the file gave no effects; name lookups then return -1 and Start ignores such ids.
  m_Loaded = true;
  Trace("load %s %d", m_File.c_str(), int(m_Effects.size()));
}

// The order matters: the trace lines need the effect names, textures and meshes need m_Gfx to be
// released, and the trace file must stay open until the last end line is written.
void SparkworksClass::ptsUnloadData() {
  for (auto& [handle, in] : m_Instances) Trace("end %d %s", handle, m_Effects[size_t(in.effect)].name.c_str());
  m_Instances.clear();
  m_Pool.clear();
  if (m_Gfx)
    for (TextureSlot& t : m_Textures)
      if (t.id >= 0) m_Gfx->gfxReleaseTexture(t.id);
  m_Textures.clear();
  ReleaseMeshes();
  m_MeshShortTold = false;
  m_Effects.clear();
  m_Reported.clear();
  // Only a fetched interface is released; one handed in through SetServices stays set for the next
  // load.
  if (m_Fetched && m_Gfx) {
    shellReleaseInterface("GFX", &m_Gfx);
    m_Gfx = nullptr;
  }
  m_Fetched = false;
  if (m_Trace >= 0) os::osClose(m_Trace);
  m_Trace = -1;
  m_Loaded = false;
}

void SparkworksClass::ReadFile(const char* file, int detail) {
  m_File = file ? file : "";
  if (m_File.empty()) {
    shellPrintf("Sparkworks: no particle file named, no effects\n");
    return;
  }
  IniFileClass ini(file, 0, 0, 0);
  if (ini.IsNew()) {
    shellPrintf("Sparkworks: particle file %s not found, no effects\n", file);
    return;
  }
  for (int i = 1;; ++i) {
    char section[32];
    std::snprintf(section, sizeof section, "Effect%03d", i);
    // Numbering must have no gaps, as the first missing section ends the list. A section that
    // ReadEffect rejects is only skipped, so ids can differ from the section numbers.
    if (!ini.SectionExists(section)) break;
    Effect e;
    if (ReadEffect(ini, file, section, kDetailScale[detail], &e)) m_Effects.push_back(std::move(e));
  }
  if (m_Effects.empty()) shellPrintf("Sparkworks: particle file %s holds no usable effect\n", file);
  // Runs once m_Effects is complete, because the effect's id is worked out from its place in the
  // vector.
  for (Effect& e : m_Effects) {
    if (e.texture.empty()) continue;
    e.textureSlot = FindTexture(file, e.texture);
    if (GetTextureId(int(&e - m_Effects.data())) < 0 && m_Gfx)
      shellPrintf("Sparkworks: %s: texture %s of effect %s not loaded, drawn plain\n", file, e.texture.c_str(),
                  e.name.c_str());
  }
}

// False (reported) for an entry the system cannot use; the file's other effects still load.
bool SparkworksClass::ReadEffect(IniFileClass& ini, const char* file, const char* section, float scale,
                                 Effect* e) {
  char buf[260];
  e->name = ini.GetString(section, "Name", "", buf, sizeof buf);
  if (e->name.empty()) {
    shellPrintf("Sparkworks: %s [%s] has no Name, left out\n", file, section);
    return false;
  }
  // Names are compared without regard to case, as in FindId, which could never return a second
  // effect of the same name.
  for (const Effect& other : m_Effects)
    if (!strcasecmp(other.name.c_str(), e->name.c_str())) {
      shellPrintf("Sparkworks: %s [%s]: effect %s given twice, the first kept\n", file, section, e->name.c_str());
      return false;
    }
  const char* kind = ini.GetString(section, "Kind", "BURST", buf, sizeof buf);
  if (!strcasecmp(kind, "BURST")) {
    e->kind = KIND_BURST;
  } else if (!strcasecmp(kind, "STREAM")) {
    e->kind = KIND_STREAM;
  } else {
    shellPrintf("Sparkworks: %s [%s]: effect %s has unknown Kind %s, left out\n", file, section, e->name.c_str(),
                kind);
    return false;
  }
  e->life = ini.GetFloat(section, "Life", 1.0f);
  // Written as a negated test so that NaN fails too. ptsRender divides by the life, so 0 must not
  // get through.
  if (!(e->life > 0.0f) || !std::isfinite(e->life)) {
    shellPrintf("Sparkworks: %s [%s]: effect %s needs a Life above 0, left out\n", file, section, e->name.c_str());
    return false;
  }
  if (e->kind == KIND_BURST) {
    int count = ini.GetInt(section, "Count", 0);
    if (count < 1) {
      shellPrintf("Sparkworks: %s [%s]: burst %s needs a Count of 1 or more, left out\n", file, section,
                  e->name.c_str());
      return false;
    }
    // Low detail thins an effect but never removes it.
    e->count = std::max(1, int(std::lround(float(std::min(count, kPoolSize)) * scale)));
  } else {
    float rate = ini.GetFloat(section, "Rate", 0.0f);
    if (!(rate > 0.0f) || !std::isfinite(rate)) {
      shellPrintf("Sparkworks: %s [%s]: stream %s needs a Rate above 0, left out\n", file, section,
                  e->name.c_str());
      return false;
    }
    // The detail scale thins streams as well: a Rate of 40 at detail 1 becomes 20 particles a
    // second.
    e->rate = std::min(rate, 100000.0f) * scale;
  }
  e->texture = ini.GetString(section, "Texture", "", buf, sizeof buf);
  e->size = clampTo(ini.GetFloat(section, "Size", 1.0f), 0.01f, 10000.0f);
  e->growth = clampTo(ini.GetFloat(section, "Growth", 0.0f), -10000.0f, 10000.0f);
  e->speed = clampTo(ini.GetFloat(section, "Speed", 0.0f), 0.0f, 10000.0f);
  e->spread = clampTo(ini.GetFloat(section, "Spread", 0.0f), 0.0f, 180.0f) * kPi / 180.0f;  // degrees in the file
  // Without the key the effect keeps the colour it was created with.
  if (ini.KeyExists(section, "Color")) iniReadColor3(e->colour, &ini, section, "Color");
  e->alpha = clampTo(ini.GetFloat(section, "Alpha", 1.0f), 0.0f, 1.0f);
  e->gravity = clampTo(ini.GetFloat(section, "Gravity", 0.0f), -100.0f, 100.0f);
  e->windFactor = clampTo(ini.GetFloat(section, "WindFactor", 0.0f), -10.0f, 10.0f);
  e->drag = clampTo(ini.GetFloat(section, "Drag", 0.0f), 0.0f, 1000.0f);
  e->duration = clampTo(ini.GetFloat(section, "Duration", 0.0f), 0.0f, 1e6f);
  return true;
}

// Textures are looked for beside the particle file first, then along the engine's texture paths.
int SparkworksClass::FindTexture(const char* file, const std::string& name) {
  // Effects naming the same texture share one slot, so it is loaded once and released once.
  for (size_t i = 0; i < m_Textures.size(); ++i)
    if (!strcasecmp(m_Textures[i].name.c_str(), name.c_str())) return int(i);
  TextureSlot slot;
  slot.name = name;
  if (m_Gfx) {
    char dir[260], joined[260], path[260];
    pathGetDirectory(file, dir, sizeof dir);
    pathJoin(name.c_str(), dir, joined, sizeof joined);
    pathAddDefaultExtension(joined, "tga", path, sizeof path);
    bool beside = g_Shell.fmg && g_Shell.fmg->fmgFileExists(path, 0);
    slot.id = m_Gfx->gfxLoadTexture(beside ? path : name.c_str(), 1, 1, 1);
  }
  // The slot is kept even if loading failed, so another effect with this name does not try again.
  m_Textures.push_back(slot);
  return int(m_Textures.size() - 1);
}

const SparkworksClass::Effect* SparkworksClass::GetEffect(int id) const {
  return id >= 0 && id < int(m_Effects.size()) ? &m_Effects[size_t(id)] : nullptr;
}

// Gives -1 for an unknown id or an effect without a texture; ptsRender groups such particles as
// untextured.
int SparkworksClass::GetTextureId(int id) const {
  const Effect* e = GetEffect(id);
  return e && e->textureSlot >= 0 ? m_Textures[size_t(e->textureSlot)].id : -1;
}

int SparkworksClass::CountParticles(int handle) const {
  auto in = m_Instances.find(handle);
  return in == m_Instances.end() ? 0 : in->second.alive;
}

// The id is an index into m_Effects and holds only until the next unload. Effect and emitter
// lookups share m_Reported, so a name unknown to both is reported once, with the word of the first
// caller.
int SparkworksClass::FindId(const char* name, const char* what) {
  if (!m_Loaded || !name || !*name) return -1;
  for (size_t i = 0; i < m_Effects.size(); ++i)
    if (!strcasecmp(m_Effects[i].name.c_str(), name)) return int(i);
  // Callers resolve names once; telling each unknown name once keeps the log readable.
  if (m_Reported.insert(name).second) shellPrintf("Sparkworks: unknown %s %s in %s\n", what, name, m_File.c_str());
  return -1;
}

// Effects and emitters are one name space.
int SparkworksClass::ptsGetEffectId(const char* name) { return FindId(name, "effect"); }
int SparkworksClass::ptsGetEmitterId(const char* name) { return FindId(name, "emitter"); }

// ---- effects and emitters ---------------------------------------------------------------

void SparkworksClass::ptsCreateEffect(int* handle, int effectId, const ParticleEffectParams* params, float extra) {
  Start(handle, effectId, params, extra, false);
}

// Meant to be called repeatedly with the same handle: each call moves the emitter and renews its
// time. A stream stops emitting once kEmitterTimeout has passed since the last call.
void SparkworksClass::ptsUpdateEmitter(int* handle, int emitterId, const ParticleEffectParams* params,
                                       float extra) {
  Start(handle, emitterId, params, extra, true);
}

// A live handle with the same effect is only moved and renewed, so a burst does not go off again.
// Otherwise a new instance starts and its handle is written back. Bad ids and null pointers leave
// the handle untouched.
void SparkworksClass::Start(int* handle, int id, const ParticleEffectParams* params, float extra, bool emitter) {
  if (!m_Loaded || !handle || !params || !GetEffect(id)) return;
  auto live = m_Instances.find(*handle);
  if (live != m_Instances.end() && live->second.effect == id) {
    Instance& in = live->second;
    Place(in, params, extra);
    in.emitter = in.emitter || emitter;
    in.refreshed = m_Time;
    return;
  }
  // Another id on a live handle: the old one stops emitting and its particles die out.
  if (live != m_Instances.end()) live->second.refreshed = -1e30;
  // Handle 0 marks a dead particle in ptsUpdate, so it must never be given out here.
  int h = m_NextHandle++;
  Instance& in = m_Instances[h];
  in.effect = id;
  in.emitter = emitter;
  Place(in, params, extra);
  // The first stretch of a stream starts where it was placed, not at some older point.
  std::copy(in.position, in.position + 3, in.emitFrom);
  in.refreshed = m_Time;
  *handle = h;
  const Effect& e = m_Effects[size_t(id)];
  Trace("%.3f start %d %s %.1f %.1f %.1f", m_Time, h, e.name.c_str(), in.position[0], in.position[1],
        in.position[2]);
  // A burst emits here and nowhere else; streams wait for ptsUpdate.
  if (e.kind == KIND_BURST) Emit(h, in, e.count, in.position, in.position, 0.0f);
}

// Replaces non-finite input with 0, or 1 for the size, so that it cannot spread into the
// particles. An extra of 0.25 gives an alpha scale of 0.75 for particles born from now on.
void SparkworksClass::Place(Instance& in, const ParticleEffectParams* p, float extra) {
  for (int i = 0; i < 3; ++i) {
    in.position[i] = std::isfinite(p->position[i]) ? p->position[i] : 0.0;
    in.velocity[i] = std::isfinite(p->velocity[i]) ? p->velocity[i] : 0.0f;
    in.direction[i] = std::isfinite(p->direction[i]) ? p->direction[i] : 0.0f;
  }
  in.size = std::isfinite(p->size) && p->size > 0.0f ? p->size : 1.0f;
  // A flare's age fraction: it fades as it burns down.
  in.alphaScale = 1.0f - clampTo(extra, 0.0f, 1.0f);
  // Tells the next ptsUpdate to emit up to this position instead of coasting on by velocity.
  in.moved = true;
}

// count particles spread evenly along from..to over the last stepSeconds, each moved
// on from its own birth time.
void SparkworksClass::Emit(int handle, Instance& in, int count, const double* from, const double* to,
                           float stepSeconds) {
  count = std::min(count, kPoolSize);
  for (int i = 0; i < count; ++i) {
    // Midpoints of equal parts: two particles between x = 0 and x = 4 start at 1 and 3. In a step
    // of 1 second their ages are 0.75 and 0.25, the older one nearer to from.
    float f = (float(i) + 0.5f) / float(count);
    double at[3];
    for (int k = 0; k < 3; ++k) at[k] = from[k] + (to[k] - from[k]) * f;
    Spawn(handle, in, at, stepSeconds * (1.0f - f));
  }
}

// Uses three random numbers per particle, in a fixed order; adding, removing or moving a call to
// Random changes all particles that follow.
void SparkworksClass::Spawn(int handle, Instance& in, const double* at, float age) {
  const Effect& e = m_Effects[size_t(in.effect)];
  // Makes room for exactly one more, so the pool never grows past kPoolSize.
  if (int(m_Pool.size()) >= kPoolSize) Drop(m_Pool.size() - kPoolSize + 1);
  // The axis: an effect's aim (straight up without one); behind an emitter's heading and pitch.
  VectorClass axis{in.direction[0], in.direction[1], in.direction[2]};
  if (in.emitter) {
    float p = in.direction[0], h = in.direction[1];
    // Here direction holds angles, not a vector: pitch and heading of 0 give the axis (0, -1, 0).
    axis = VectorClass{-std::cos(p) * std::sin(h), -std::cos(p) * std::cos(h), -std::sin(p)};
  } else if (axis.Length() < 1e-6f) {
    axis = VectorClass{0, 0, 1};
  }
  axis.Normalize();
  // The cross product with a nearly parallel vector would be close to zero and could not be
  // normalized, so a steep axis is crossed with x instead of z.
  VectorClass side = std::fabs(axis.z) < 0.9f ? fvecCrossByValue(axis, VectorClass{0, 0, 1}) : fvecCrossByValue(axis, VectorClass{1, 0, 0});
  side.Normalize();
  VectorClass other = fvecCrossByValue(axis, side);
  // Drawing the cosine evenly, not the angle, spreads directions evenly over the cone instead of
  // crowding them at its axis. A spread of 0 always gives the axis itself, and 180 degrees the
  // whole sphere.
  float cosTheta = 1.0f - Random() * (1.0f - std::cos(e.spread));
  float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
  float phi = 2.0f * kPi * Random();
  VectorClass d = axis * cosTheta + side * (sinTheta * std::cos(phi)) + other * (sinTheta * std::sin(phi));
  // Between half and the full speed of the effect.
  float speed = e.speed * (0.5f + 0.5f * Random());

  Particle q;
  for (int k = 0; k < 3; ++k) q.position[k] = at[k];
  q.velocity[0] = in.velocity[0] + d.x * speed;
  q.velocity[1] = in.velocity[1] + d.y * speed;
  q.velocity[2] = in.velocity[2] + d.z * speed;
  q.age = 0;
  q.life = e.life;
  q.size = e.size * in.size;
  q.growth = e.growth * in.size;
  q.alpha = e.alpha * in.alphaScale;
  q.effect = in.effect;
  q.handle = handle;
  // A particle born part way through a step is moved on by the rest of that step, so a stream does
  // not come out in clumps.
  if (age > 0.0f) {
    Advance(q, e, m_Wind, age);
    q.age = age;
  }
  m_Pool.push_back(q);
  // Must match the pool: Drop and ptsUpdate count down again, and an instance is erased only at 0.
  ++in.alive;
}

// A full pool gives up its oldest particles.
void SparkworksClass::Drop(size_t count) {
  // Spawn adds at the back, so the front holds the particles born first. Their owners are counted
  // down, or those instances would never end.
  for (size_t i = 0; i < count && !m_Pool.empty(); ++i) {
    auto owner = m_Instances.find(m_Pool.front().handle);
    if (owner != m_Instances.end()) --owner->second.alive;
    m_Pool.pop_front();
  }
}

// ---- simulation --------------------------------------------------------------------------

void SparkworksClass::Advance(Particle& p, const Effect& e, const VectorClass& wind, float dt) {
  const float g[3] = {0, 0, -kGravity * e.gravity};
  const float w[3] = {wind.x * e.windFactor, wind.y * e.windFactor, wind.z * e.windFactor};
  const double k = e.drag;
  for (int i = 0; i < 3; ++i) {
    double u0 = p.velocity[i];
    // Velocity decays towards the terminal speed gravity / drag. Without gravity and wind, a speed
    // of 10 with drag 2 falls to about 1.35 after 1 second, having covered about 4.32. Near-zero
    // drag takes the other branch, as dividing by it would fail.
    if (k > 1e-6) {
      double terminal = g[i] / k;
      double decay = std::exp(-k * dt);
      p.position[i] += (w[i] + terminal) * dt + (u0 - terminal) * (1.0 - decay) / k;
      p.velocity[i] = float(terminal + (u0 - terminal) * decay);
    } else {
      p.position[i] += (u0 + w[i]) * dt + 0.5 * g[i] * double(dt) * dt;
      p.velocity[i] = float(u0 + g[i] * dt);
    }
  }
}

void SparkworksClass::ptsUpdate(float seconds) {
  if (!m_Loaded || !(seconds > 0.0f) || !std::isfinite(seconds)) return;
  // Ageing first, so particles born in this step are moved only from their own birth.
  for (Particle& p : m_Pool) {
    Advance(p, m_Effects[size_t(p.effect)], m_Wind, seconds);
    p.age += seconds;
    if (p.age >= p.life) {
      auto owner = m_Instances.find(p.handle);
      if (owner != m_Instances.end()) --owner->second.alive;
      // Only marked here; removal follows in one pass, so the loop does not change the pool it
      // walks through.
      p.handle = 0;
    }
  }
  // remove_if keeps the order of the survivors, which Drop relies on to find the oldest at the
  // front.
  m_Pool.erase(std::remove_if(m_Pool.begin(), m_Pool.end(), [](const Particle& p) { return p.handle == 0; }),
               m_Pool.end());

  double start = m_Time;
  m_Time += seconds;
  for (auto it = m_Instances.begin(); it != m_Instances.end();) {
    int handle = it->first;
    Instance& in = it->second;
    const Effect& e = m_Effects[size_t(in.effect)];
    double to[3];
    // Without a new placement since the last update the source coasts from where it last emitted,
    // at its last velocity.
    for (int k = 0; k < 3; ++k)
      to[k] = in.moved ? in.position[k] : in.emitFrom[k] + double(in.velocity[k]) * seconds;
    // An emitter lives on its refreshes, an effect for its duration after it was last placed.
    double closes = in.refreshed + (in.emitter ? kEmitterTimeout : double(e.duration));
    bool emitting = e.kind == KIND_STREAM && closes > start;
    if (emitting) {
      // Only the part of the step before the end counts: closing at 1.05 in a step from 1.0 to 1.1
      // leaves 0.05 seconds of emission.
      double open = std::min(m_Time, closes) - start;
      // A huge step owes more than the pool holds; the rest would be dropped anyway.
      float owed = float(e.rate * open) + in.carry;
      // The fraction is carried over so that slow rates are not lost: at a rate of 10 and steps of
      // 0.25 seconds, 2.5 are owed, 2 come out and 0.5 stays; the next step owes 3. When the pool
      // size caps the count, the carry is dropped too.
      int count = owed >= float(kPoolSize) ? kPoolSize : int(owed);
      in.carry = count == kPoolSize ? 0.0f : owed - float(count);
      Emit(handle, in, count, in.emitFrom, to, seconds);
    }
    std::copy(to, to + 3, in.emitFrom);
    in.moved = false;
    // An instance outlives its emission until its last particle is gone. After that the caller's
    // handle matches nothing, and using it in Start begins anew.
    if (!emitting && in.alive <= 0) {
      Trace("%.3f end %d %s", m_Time, handle, e.name.c_str());
      it = m_Instances.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- drawing ----------------------------------------------------------------------------

// The particles go into the current scene like the objects do: queued meshes that the
// scene draws after its far scenery, sky and ground, blended after the solid meshes.
// Drawn at once, the sky and the ground drawn after them covered them.
void SparkworksClass::ptsRender() {
  if (!m_Loaded || !m_Gfx || m_Pool.empty()) return;

  // Relative to the pass's own camera: the mirror and the TV display see from elsewhere.
  PositionClass eye = m_Eye;
  MatrixClass orientation = m_EyeOrientation;
  if (CameraClass* camera = m_Gfx->gfxGetCurrentCamera()) {
    camera->GetPosition(&eye);
    camera->GetOrientation(&orientation);
  }
  const VectorClass& right = orientation.Right();
  const VectorClass& forward = orientation.Forward();
  const VectorClass& up = orientation.Up();
  struct Item {
    float depth;
    size_t index;
  };
  // Grouped per texture (-1 first: untextured), far to near within each.
  std::map<int, std::vector<Item>> groups;
  for (size_t i = 0; i < m_Pool.size(); ++i) {
    const Particle& p = m_Pool[i];
    // The difference is taken in double and only then cut to float, so quads stay precise far from
    // the world's origin.
    VectorClass rel{float(p.position[0] - eye.x), float(p.position[1] - eye.y), float(p.position[2] - eye.z)};
    float depth = rel.x * forward.x + rel.y * forward.y + rel.z * forward.z;
    if (depth < -p.size) continue;
    // The sort key is the squared distance to the eye, not the depth along the view; it sorts the
    // same as the distance without a square root.
    groups[GetTextureId(p.effect)].push_back({rel.x * rel.x + rel.y * rel.y + rel.z * rel.z, i});
  }
  if (groups.empty()) return;

  // Runs on across the groups, so no two batches of this call fill the same mesh.
  size_t used = 0;
  for (auto& [texture, items] : groups) {
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
    // The batch's blended record for this texture, taken as the mesh's material: tested
    // against the depth of the scene, leaving it as it is.
    if (texture < 0 || !m_Gfx->gfxSetPrimitiveTexture(texture, 0, 1)) m_Gfx->gfxSetPrimitiveMaterial(nullptr);
    MaterialClass* blended = m_Gfx->gfxSetPrimitiveAlphaBlend(1);
    if (!blended) continue;
    // A copy, so that the flag changes stay out of the material the graphics engine returned.
    MaterialClass material = *blended;
    material.m_Flags = (material.m_Flags | MAT_DEPTH_BUFFER_CHECK) & ~MAT_DEPTH_BUFFER_WRITE;
    for (size_t first = 0; first < items.size(); first += kMeshQuads) {
      DrawMesh* draw = MeshAt(used);
      MeshData* d = nullptr;
      if (!draw || !draw->mesh->GetData(&d) || !d || !d->vertices) break;
      ++used;
      // The mesh is drawn later, after this call has returned, so its material must live in the
      // DrawMesh and not in the local copy.
      draw->material = material;
      auto* quads = static_cast<ColorVertex*>(d->vertices);
      size_t count = std::min(items.size() - first, size_t(kMeshQuads));
      float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f}, largest = 0;
      for (size_t n = 0; n < count; ++n) {
        const Particle& p = m_Pool[items[first + n].index];
        const Effect& e = m_Effects[size_t(p.effect)];
        VectorClass c{float(p.position[0] - eye.x), float(p.position[1] - eye.y), float(p.position[2] - eye.z)};
        // A shrinking particle stops at size 0 instead of turning inside out.
        float half = 0.5f * std::max(0.0f, p.size + p.growth * p.age);
        // Fades evenly to 0 over its life. One born early in a long step can already be past its
        // life, and the lower bound keeps its alpha from going negative.
        float fade = p.alpha * std::max(0.0f, 1.0f - p.age / p.life);
        float rgba[4] = {e.colour[0] * m_Light, e.colour[1] * m_Light, e.colour[2] * m_Light, fade};
        const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int k = 0; k < 4; ++k) {
          // Built from the camera's own right and up vectors, so the quad faces the view.
          VectorClass v = c + right * (corner[k][0] * half) + up * (corner[k][1] * half);
          quads[4 * n + size_t(k)] = {{v.x, v.y, v.z}, {rgba[0], rgba[1], rgba[2], rgba[3]}, {uv[k][0], uv[k][1]}};
        }
        const float at[3] = {c.x, c.y, c.z};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], at[k]), hi[k] = std::max(hi[k], at[k]);
        largest = std::max(largest, half);
      }
      // The last batch may be partly filled; these counts keep older quads further on in the mesh
      // from being drawn. They are 16-bit, so 6 * kMeshQuads must not exceed 32767.
      d->vertexCount = int16_t(4 * count);
      d->indexCount = int16_t(6 * count);
      d->primitiveCount = int16_t(2 * count);
      d->material = &draw->material;
      VectorClass extent{hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
      // The box holds only the centres. A corner lies about 1.414 times the half size from its
      // centre, so 1.5 times the largest half size covers the quads.
      const float sphere[4] = {0.5f * (lo[0] + hi[0]), 0.5f * (lo[1] + hi[1]), 0.5f * (lo[2] + hi[2]),
                               0.5f * extent.Length() + 1.5f * largest};
      draw->mesh->SetBoundingSphere(sphere);
      // The vertices are already relative to the camera, so the mesh is placed at zero.
      const VectorClass eye{0, 0, 0};
      draw->mesh->AddToSceneAtPosition(&eye);
    }
  }
  m_Gfx->gfxSetPrimitiveMaterial(nullptr);
}

// Meshes are made as the particles need them and kept for the flight.
SparkworksClass::DrawMesh* SparkworksClass::MeshAt(size_t index) {
  while (m_Meshes.size() <= index) {
    MeshClass* mesh = m_Gfx->gfxCreateMesh(4 * kMeshQuads, 6 * kMeshQuads, 4);
    MeshData* d = nullptr;
    if (!mesh || !mesh->GetData(&d) || !d || !d->indices) {
      if (mesh) m_Gfx->gfxReleaseMesh(&mesh);
      if (!m_MeshShortTold) shellPrintf("Sparkworks: no mesh for %d particles, some not drawn\n", kMeshQuads);
      m_MeshShortTold = true;
      return nullptr;
    }
    // The indices are the same for any particles, so they are written once; ptsRender fills only
    // vertices and counts. Quad 1 gets 4, 5, 6, 4, 6, 7.
    for (int q = 0; q < kMeshQuads; ++q) {
      const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
      for (int k = 0; k < 6; ++k) d->indices[6 * q + k] = uint16_t(4 * q + order[k]);
    }
    auto draw = std::make_unique<DrawMesh>();
    draw->mesh = mesh;
    m_Meshes.push_back(std::move(draw));
  }
  return m_Meshes[index].get();
}

// Needs m_Gfx, so it must run before the interface is given back.
void SparkworksClass::ReleaseMeshes() {
  for (auto& draw : m_Meshes)
    if (m_Gfx && draw->mesh) m_Gfx->gfxReleaseMesh(&draw->mesh);
  m_Meshes.clear();
}

// ---- view -------------------------------------------------------------------------------

void SparkworksClass::ptsSetViewPosition(const PositionClass* position) {
  if (position) m_Eye = *position;
}

// Particles are drawn from where the eye is; its motion changes nothing.
void SparkworksClass::ptsSetViewVelocity(const VectorClass*) {}

void SparkworksClass::ptsSetViewOrientation(const MatrixClass* orientation) {
  if (orientation) m_EyeOrientation = *orientation;
}

void SparkworksClass::ptsSetWindVelocity(const VectorClass* velocity) {
  // A non-finite wind is ignored and the last one kept, since Advance adds it to the particle
  // positions.
  if (velocity && std::isfinite(velocity->x) && std::isfinite(velocity->y) && std::isfinite(velocity->z))
    m_Wind = *velocity;
}

void SparkworksClass::ptsSetLightLevel(float level) { m_Light = clampTo(level, 0.0f, 1.0f); }

// ---- helpers ----------------------------------------------------------------------------

// Our own generator, seeded at each load, so a flight's particles repeat exactly.
float SparkworksClass::Random() {
  m_Seed = m_Seed * 1664525u + 1013904223u;
  // Dropping the low 8 bits of a 32-bit seed leaves 24, which a float holds exactly, so the result
  // is at least 0 and always below 1.
  return float(m_Seed >> 8) / 16777216.0f;
}

void SparkworksClass::Trace(const char* format, ...) {
  if (m_Trace < 0) return;
  char line[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the length the full text would have had, which can exceed the buffer. At
  // most 510 characters are kept, and the newline takes the place of the terminating null, which
  // osWrite does not need as it is given the length.
  n = std::min(n, int(sizeof line) - 2);
  line[n++] = '\n';
  os::osWrite(m_Trace, line, uint32_t(n));
}
