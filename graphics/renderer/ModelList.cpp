/*
 * Keeps a renderer's loaded models, their texture-set copies, the instances made from them and one
 * pool of shared materials. Setup must run before models are added, since it sizes the model table
 * and sets the detail and device stage count that shape materials. Materials enter the pool
 * through Register, which adapts a copy, builds its passes and hands back an equal pooled material
 * if there is one. CreateInstanceEx finds or builds the copy for a texture set, where
 * PrepareVariant swaps textures and ApplyDecal projects decals onto the meshes.
 * ResolveDecalTextures later turns a node's decal name prefixes into numbered textures.
 */
#include "ModelList.h"

#include "RasterizerClass.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "IniFile.h"
#include "ModelFileLoader.h"
#include "ModelInstance.h"
#include "RendererClass.h"
#include "Shell.h"
#include "TextureList.h"
#include "interfaces/fmg.h"

namespace {

// Set by Setup and given up by Clear, so it is null until a list has been set up.
ModelListClass* g_Current = nullptr;

bool sameName(const char* a, const char* b) { return strncasecmp(a, b, MATERIAL_NAME_SIZE) == 0; }

// Closes the gap by moving later stages down one, so stage indices above s held elsewhere go
// stale. With three stages and s = 1, stage 2 moves to 1 and the count becomes 2.
void removeStage(MaterialClass& m, int s) {
  // A stage count from a damaged file may exceed the stages a material holds.
  const int n = std::min<int>(m.m_NumTextureStages, MATERIAL_MAX_STAGES);
  if (s < 0 || s >= n) return;
  for (int i = s; i + 1 < n; ++i) m.m_Stages[i] = m.m_Stages[i + 1];
  m.m_NumTextureStages = int16_t(n - 1);
  // The freed slot is blanked because sameMaterial compares unused stages too; leftovers there
  // would keep equal materials apart.
  memset(&m.m_Stages[m.m_NumTextureStages], 0, sizeof(MaterialStage));
  m.m_Stages[m.m_NumTextureStages].m_TextureId = -1;
}

// Level and power are zeroed along with the flag, so materials that differ only in unused specular
// values can share one pool entry.
void specularOff(MaterialClass& m) {
  m.m_Flags &= ~MAT_SPECULAR_ENABLED;
  m.m_Specular[0] = m.m_Specular[1] = m.m_Specular[2] = 0;
  m.m_SpecularLevel = m.m_SpecularPower = 0;
}

// Equal but for the texture ids and the renderer id (which the device assigns later).
bool sameMaterial(const MaterialClass& a, const MaterialClass& b) {
  // Works on copies, so the ids can be levelled without touching the materials themselves.
  MaterialClass x = a, y = b;
  for (int s = 0; s < MATERIAL_MAX_STAGES; ++s) x.m_Stages[s].m_TextureId = y.m_Stages[s].m_TextureId = -1;
  x.m_RendererId = y.m_RendererId = -1;
  // A byte comparison also covers unused stages, pass tables and the bytes after a name's
  // terminator, so materials must be built from zeroed memory or copied whole.
  return memcmp(&x, &y, sizeof x) == 0;
}

}  // namespace

// Splits the stages into passes of at most about k stages and writes the one table that belongs to
// k: 1, 2, 4 or 8 stages use tables 0 to 3. A device with three stages gets k = 2 and table 1.
// Materials with fewer than two stages keep what matInitPasses gave them.
void modelBuildPasses(MaterialClass* m, int deviceStages) {
  matInitPasses(m);
  const int count = m->m_NumTextureStages;
  if (count < 2) return;
  int k = deviceStages < 2 ? 1 : deviceStages < 4 ? 2 : deviceStages < 8 ? 4 : 8;
  MaterialPassTable& t = m->m_PassTables[k == 1 ? 0 : k == 2 ? 1 : k == 4 ? 2 : 3];
  // For decal materials, split is the first stage that must start a new pass: the one after the
  // reflection stage, or stage 1 without reflection. With base, reflection and decal as stages 0
  // to 2, split is 2. If nothing follows the split, it is dropped.
  int split = -1;
  if (m->m_Flags & MAT_DECAL) {
    split = 1;
    for (int s = 0; s < count; ++s)
      if (m->m_Stages[s].m_Flags & STAGE_REFLECTION_MAPPING) {
        split = s + 1;
        break;
      }
    if (split >= count) split = -1;
  }
  // The modulating stage is the last one; it is taken out of the loop and appended to each pass as
  // that pass closes.
  int last = count, finalStage = -1;
  if ((m->m_Flags & MAT_DECAL_MODULATE) && split >= 0) finalStage = --last;
  // Has to be read before the table is wiped on the next line.
  const int16_t firstBlend = t.m_Passes[0].m_BlendOp;
  memset(t.m_Passes, 0, sizeof t.m_Passes);
  for (MaterialPass& p : t.m_Passes) memset(p.m_Stages, MATERIAL_NO_STAGE, sizeof p.m_Stages);
  t.m_PassCount = 0;
  MaterialPass* open = nullptr;
  auto add = [](MaterialPass* p, int s) {
    if (p->m_StageCount < 8) p->m_Stages[p->m_StageCount++] = uint8_t(s);
  };
  auto close = [&] {
    if (!open) return;
    if (t.m_PassCount > 0) open->m_BlendOp = 9;
    if (finalStage >= 0) add(open, finalStage);
    // After the first pass k shrinks to leave room for the appended stage. With k = 4, base 0,
    // decals 1 to 3 and modulate stage 4, the passes become {0,4}, {0,1,2,4} and {0,3,4}.
    if (t.m_PassCount == 0 && (finalStage >= 0 || (k == 2 && split >= 0))) k = std::max(k - 1, 1);
    ++t.m_PassCount;
    open = nullptr;
  };
  for (int s = 0; s < last && t.m_PassCount < 4; ++s) {
    const MaterialStage& st = m->m_Stages[s];
    // A stage without a texture name is left out, except stage 0 and reflection stages, which may
    // have no name.
    if (s > 0 && !st.m_TextureName[0] && !(st.m_Flags & STAGE_REFLECTION_MAPPING)) continue;
    if (!open) {
      open = &t.m_Passes[t.m_PassCount];
      open->m_BlendOp = t.m_PassCount == 0 ? firstBlend : 9;
      // Later passes of a modulated material begin with stage 0 again, ahead of their decals.
      if (t.m_PassCount > 0 && finalStage >= 0) add(open, 0);
    }
    add(open, s);
    if (open->m_StageCount >= k || s == split - 1) close();
  }
  // Closes a pass that ended partly filled. The table takes four passes at most; stages beyond
  // them are left out.
  if (t.m_PassCount < 4) close();
}

ModelListClass::ModelListClass() = default;
ModelListClass::~ModelListClass() { Clear(); }

ModelListClass* ModelListClass::Current() { return g_Current; }

// Drops everything the list held before, so old model indices and material pointers are invalid
// afterwards. A capacity of zero or less gives an empty table, and AddLoaded then returns -1.
void ModelListClass::Setup(int capacity, int objectDetail, int deviceStages, TextureListClass* textures) {
  Clear();
  m_Loaded.assign(size_t(std::max(capacity, 0)), nullptr);
  m_ObjectDetail = objectDetail;
  m_DeviceStages = deviceStages;
  m_Textures = textures;
  g_Current = this;
}

void ModelListClass::DestroyModel(ModelInstanceClass* m) {
  if (m) m->Destroy(1);
}

void ModelListClass::Clear() {
  // Instances go first, then the texture-set copies, then the loaded models, because the later
  // ones own data that the earlier ones share. Materials follow last, once no model is left that
  // refers to them.
  for (ModelInstanceClass* i : m_Instances) {
    i->listed = false;
    DestroyModel(i);
  }
  m_Instances.clear();
  for (Variant& v : m_Variants) DestroyModel(v.copy);
  m_Variants.clear();
  for (ModelInstanceClass*& m : m_Loaded) {
    DestroyModel(m);
    m = nullptr;
  }
  m_Loaded.clear();
  m_Materials.clear();
  m_Default = nullptr;
  m_LoadedCursor = 0;
  // Another list may have become current since; its claim must stay.
  if (g_Current == this) g_Current = nullptr;
}

// Ignores case and starts at the last hit, wrapping round, so repeated lookups of one model end at
// once. With five slots and the cursor at 3 the order is 3, 4, 0, 1, 2. Returns -1 if nothing
// matches.
int ModelListClass::FindLoaded(const char* name) {
  if (!name || m_Loaded.empty()) return -1;
  const size_t n = m_Loaded.size();
  for (size_t k = 0; k < n; ++k) {
    size_t i = (m_LoadedCursor + k) % n;
    if (m_Loaded[i] && strcasecmp(m_Loaded[i]->Texts().name.c_str(), name) == 0) {
      m_LoadedCursor = i;
      return int(i);
    }
  }
  return -1;
}

// The first free slot's index becomes the model's number. On -1 the list has not taken the model,
// and it remains the caller's.
int ModelListClass::AddLoaded(ModelInstanceClass* model) {
  for (size_t i = 0; i < m_Loaded.size(); ++i)
    if (!m_Loaded[i]) {
      m_Loaded[i] = model;
      return int(i);
    }
  return -1;
}

ModelInstanceClass* ModelListClass::Loaded(int index) const {
  return index >= 0 && index < int(m_Loaded.size()) ? m_Loaded[size_t(index)] : nullptr;
}

// Instances of this model or of its copies are not released here, so they must be gone before the
// call. A bad index or an empty slot does nothing.
void ModelListClass::Unload(int index) {
  ModelInstanceClass* m = Loaded(index);
  if (!m) return;
  // Its variants go with it: they share its meshes.
  for (auto it = m_Variants.begin(); it != m_Variants.end();) {
    // Copies are found by slot number, and AddLoaded reuses slots: one left behind would be handed
    // out for the next model placed there.
    if (it->model == index) {
      DestroyModel(it->copy);
      it = m_Variants.erase(it);
    } else {
      ++it;
    }
  }
  DestroyModel(m);
  m_Loaded[size_t(index)] = nullptr;
}

ModelInstanceClass* ModelListClass::CreateInstance(int model) {
  ModelInstanceClass* parent = Loaded(model);
  if (!parent) return nullptr;
  ModelInstanceClass* m = ModelInstanceClass::MakeInstance(parent, nullptr, this);
  // A std::list keeps this iterator valid while other instances come and go, which is what lets
  // ReleaseInstance erase directly.
  m->listEntry = m_Instances.insert(m_Instances.end(), m);
  m->listed = true;
  return m;
}

// Falls back from the requested set to set 0, and from there to the loaded model itself, so a
// missing set still yields an instance. It returns null only if the model index is not loaded.
ModelInstanceClass* ModelListClass::CreateInstanceEx(int model, int set, const int16_t* key) {
  ModelInstanceClass* loaded = Loaded(model);
  if (!loaded) return nullptr;
  ModelInstanceClass* from = nullptr;
  for (Variant& v : m_Variants)
    if (v.model == model && v.set == set) from = v.copy;
  if (!from) {
    from = PrepareVariant(loaded, set);
    if (!from && set != 0) from = PrepareVariant(loaded, 0);
    // Stored under the requested set number even when set 0 supplied it, so the fallback is
    // settled once. If both attempts fail nothing is stored, and the next call tries again.
    if (from) m_Variants.push_back({set, model, from});
  }
  if (!from) from = loaded;
  ModelInstanceClass* m = ModelInstanceClass::MakeInstance(from, key, this);
  m->listEntry = m_Instances.insert(m_Instances.end(), m);
  m->listed = true;
  return m;
}

void ModelListClass::ReleaseInstance(ModelInstanceClass* instance) {
  if (!instance) return;
  // Loaded models and texture-set copies belong to the list: releasing one
  // (a pointer from gfxGetModel or GetParentModel) would free it twice.
  if (instance->Parent() == instance) return;
  for (const Variant& v : m_Variants)
    if (v.copy == instance) return;
  if (instance->listed) m_Instances.erase(instance->listEntry);
  instance->listed = false;
  DestroyModel(instance);
}

// ---- materials -----------------------------------------------------------------------------

void ModelListClass::ColourTexture(MaterialClass& m) {
  // Clamps to 0..1 and cuts off the fraction, so 0.5 becomes 127.
  auto byte = [](float v) { return unsigned(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
  unsigned r = byte(m.m_Ambient[0]), g = byte(m.m_Ambient[1]), b = byte(m.m_Ambient[2]), a = byte(m.m_Transparency);
  MaterialStage& s = m.m_Stages[0];
  // The colour itself is the texture's name: ambient 1, 0, 0.5 with transparency 1 gives
  // "ff007fff". Equal colours therefore get equal names.
  snprintf(s.m_TextureName, sizeof s.m_TextureName, "%02x%02x%02x%02x", r, g, b, a);
  s.m_Flags = 0;
  s.m_ColorOp = 8;
  s.m_AlphaOp = 1;
  m.m_NumTextureStages = 1;
  // Without a texture list or device the stage is still described by name, but its id stays -1 as
  // Register left it.
  if (!m_Textures || !g_Renderer.rasterizer) return;
  int id = m_Textures->Create(s.m_TextureName, 1, 1, 32, 1);
  if (id < 0) return;
  void* bits = nullptr;
  if (m_Textures->Lock(id, &bits) && bits) {
    *static_cast<uint32_t*>(bits) = (a << 24) | (r << 16) | (g << 8) | b;
    m_Textures->Unlock(id, &bits);
  }
  s.m_TextureId = id;
}

// Returns a pointer owned by the pool and valid until Clear. Since several nodes may share the
// result, change a material by copying it, editing the copy and registering that. The result can
// have fewer stages than the input, so look up stage indices again afterwards.
MaterialClass* ModelListClass::Register(const MaterialClass& in) {
  MaterialClass c = in;
  if (m_ObjectDetail == 0) specularOff(c);
  if (m_ObjectDetail <= 1 || m_DeviceStages < 2) {
    c.m_Reflectivity = 0;
    for (int s = 0; s < c.m_NumTextureStages; ++s)
      if (c.m_Stages[s].m_Flags & STAGE_REFLECTION_MAPPING) {
        removeStage(c, s);
        break;
      }
  }
  // Stage 0 loses its texture id here, while ids already found for later stages are kept.
  c.m_Stages[0].m_TextureId = -1;
  c.m_RendererId = -1;
  // Has to come before the passes are built, because it changes the stage count.
  if (c.m_NumTextureStages == 0 && c.m_Transparency != 0) ColourTexture(c);
  modelBuildPasses(&c, m_DeviceStages);
  c.m_Flags |= MAT_PRIORITY_1;
  for (auto& shared : m_Materials) {
    if (!sameMaterial(*shared, c)) continue;
    // The comparison ignored texture ids, so a match may lack ids that the new copy has. Only
    // empty ones are filled; an id already present is never replaced.
    for (int s = 0; s < MATERIAL_MAX_STAGES; ++s)
      if (c.m_Stages[s].m_TextureId != -1 && shared->m_Stages[s].m_TextureId == -1)
        shared->m_Stages[s].m_TextureId = c.m_Stages[s].m_TextureId;
    return shared.get();
  }
  m_Materials.push_back(std::make_unique<MaterialClass>(c));
  return m_Materials.back().get();
}

MaterialClass* ModelListClass::DefaultMaterial() {
  if (m_Default) return m_Default;
  MaterialClass m;
  // Zeroing also leaves transparency at 0, so Register makes no colour texture for this material
  // and it stays without stages.
  memset(&m, 0, sizeof m);
  m.m_Flags = MAT_LIGHT_ENABLED | MAT_FOG_ENABLED | MAT_DEPTH_BUFFER_CHECK | MAT_DEPTH_BUFFER_WRITE;
  for (int c = 0; c < 3; ++c) m.m_Ambient[c] = m.m_Diffuse[c] = 0.7f;
  for (MaterialStage& s : m.m_Stages) s.m_TextureId = -1;
  m.m_RendererId = -1;
  m_Default = Register(m);
  return m_Default;
}

void ModelListClass::Prepare(MaterialClass* m) {
  if (g_Renderer.current && m) g_Renderer.current->gfxPrepareMaterial(m);
}

void ModelListClass::PreparePrograms(const MaterialClass* m) {
  // The cast gives null for a missing rasterizer or one of another class, and then nothing is
  // prepared.
  if (auto* r = dynamic_cast<RasterizerClass*>(g_Renderer.rasterizer)) r->PrepareMaterialPrograms(m);
}

// ---- texture sets and decals ---------------------------------------------------------------

ModelInstanceClass* ModelListClass::PrepareVariant(ModelInstanceClass* model, int set) {
  FMGInterface* fmg = g_Shell.fmg;
  if (!model || !fmg) return nullptr;
  // Files are looked up relative to the model's own folder, so the working directory is changed
  // and restored. Each way out after a successful push must pop it.
  bool pushed = fmg->fmgPushDirectory();
  if (pushed && !model->Texts().directory.empty()) fmg->fmgChangeDirectory(model->Texts().directory.c_str());
  ModelInstanceClass* v = nullptr;
  modelfile::TextureSetRecord rec;
  {
    IniFileClass ini(model->Texts().iniPath.c_str(), 0, 0, 0);
    if (!modelfile::readTextureSet(ini, set, rec)) {
      if (pushed) fmg->fmgPopDirectory();
      return nullptr;
    }
  }
  // Made only after the set's record was read, so a missing set leaves no copy to clean up.
  v = ModelInstanceClass::MakeVariant(model);
  const bool haveDir = !rec.directory.empty() && fmg->fmgDirectoryExists(rec.directory.c_str());
  v->materials.clear();
  // Starts from the loaded model's materials and keeps their order, so the nodes' materialIndex
  // still fits and other sets are unaffected.
  for (MaterialClass* original : model->materials) {
    MaterialClass c = *original;
    if (!(c.m_Flags & MAT_KEEP_SPECULAR)) {
      if (rec.specular > 0) {
        c.m_SpecularLevel = rec.specular;
        c.m_Flags |= MAT_SPECULAR_ENABLED;
        c.m_SpecularPower = rec.specularPower;
      } else {
        specularOff(c);
      }
    }
    if (m_ObjectDetail == 0) specularOff(c);
    // A reflecting set appends a reflection stage if detail is above 1 and a stage is free.
    // Otherwise low detail, or a set without reflection, removes a trailing reflection stage.
    // MAT_KEEP_REFLECTION shields a material from the set's choice but not from low detail.
    if (!(c.m_Flags & MAT_KEEP_REFLECTION) && rec.reflection > 0 && m_ObjectDetail > 1 &&
        c.m_NumTextureStages < MATERIAL_MAX_STAGES) {
      c.m_Reflectivity = rec.reflection;
      MaterialStage& s = c.m_Stages[c.m_NumTextureStages++];
      memset(&s, 0, sizeof s);
      s.m_TextureId = -1;
      s.m_Flags = STAGE_FILTER_ENABLED | STAGE_REFLECTION_MAPPING;
      s.m_ColorOp = 10;
      s.m_AlphaOp = 2;
    } else if (m_ObjectDetail <= 1 || (!(c.m_Flags & MAT_KEEP_REFLECTION) && rec.reflection <= 0)) {
      c.m_Reflectivity = 0;
      int lastStage = c.m_NumTextureStages - 1;
      if (lastStage >= 0 && (c.m_Stages[lastStage].m_Flags & STAGE_REFLECTION_MAPPING)) removeStage(c, lastStage);
    }
    if (haveDir && c.m_NumTextureStages > 0 && c.m_Stages[0].m_TextureName[0]) {
      std::string path = rec.directory + "\\" + c.m_Stages[0].m_TextureName;
      for (char& ch : path) ch = char(toupper(static_cast<unsigned char>(ch)));
      // The set's own texture is used only if the file exists and its path fits with a terminator;
      // otherwise the original name stays.
      if (path.size() < MATERIAL_NAME_SIZE && fmg->fmgFileExists(path.c_str(), 1)) {
        strncpy(c.m_Stages[0].m_TextureName, path.c_str(), MATERIAL_NAME_SIZE - 1);
        c.m_Stages[0].m_TextureId = -1;
      }
    }
    v->materials.push_back(Register(c));
  }
  MaterialClass* fallback = DefaultMaterial();
  for (ModelNodeClass* n : v->nodes) {
    if (!n) continue;
    int mi = n->materialIndex;
    n->AssignMaterial(mi >= 0 && mi < int(v->materials.size()) ? v->materials[size_t(mi)] : fallback);
  }
  if (haveDir) {
    modelfile::DecalSetRecord decals;
    std::string path = rec.directory + "\\Decals.ini";
    if (modelfile::readDecals(path.c_str(), decals)) {
      // Decals are projected in world space, so the copy is first put into the pose that the decal
      // file asks for.
      bool posed[ANIMATION_SEQUENCE_COUNT] = {};
      for (int s = 0; s < ANIMATION_SEQUENCE_COUNT; ++s)
        if (decals.animationTimes[size_t(s)] > 0 && v->HasAnimation(s)) {
          v->SetAnimationPosition(s, decals.animationTimes[size_t(s)]);
          posed[s] = true;
        }
      // ApplyDecal reads the nodes' world positions and orientations, which must match the pose by
      // then.
      v->UpdateTransforms();
      for (const modelfile::DecalRecord& d : decals.decals) {
        if (d.level != 0 && m_ObjectDetail <= 0) continue;
        if (d.filenameFormat.empty() || d.inverseScale <= 0) continue;
        int node = v->FindNode(d.meshName.c_str());
        if (node >= 0) ApplyDecal(v, node, d);
      }
      // Returns the posed sequences to 0; the texture coordinates written meanwhile stay in the
      // vertices.
      for (int s = 0; s < ANIMATION_SEQUENCE_COUNT; ++s)
        if (posed[s]) v->SetAnimationPosition(s, 0);
      v->UpdateTransforms();
    }
  }
  if (pushed) fmg->fmgPopDirectory();
  return v;
}

// Adds a texture stage for the decal to the node's material, then writes that stage's texture
// coordinates into the vertices of triangles facing the decal. It changes vertices in place, so
// the node must own its vertex data, as the nodes of a texture-set copy do.
void ModelListClass::ApplyDecal(ModelInstanceClass* model, int nodeIndex, const modelfile::DecalRecord& d) {
  ModelNodeClass* n = model->Node(nodeIndex);
  if (!n || !n->material || d.level < 0 || d.level > 3) return;
  n->decalLevelLimit = int16_t(std::max<int>(n->decalLevelLimit, d.maxLevel));
  const char* prefix = d.filenameFormat.c_str();
  int slot = -1, stage = -1;
  bool reused = false;
  // A record with the same level and name as an earlier one on this node shares its stage, so one
  // decal texture can be projected from several sides.
  for (int s = 0; s < NODE_DECAL_SLOTS; ++s) {
    int idx = n->decalStages[s];
    if (idx >= 0 && idx < MATERIAL_MAX_STAGES && n->decalLevels[s] == d.level &&
        sameName(n->material->m_Stages[idx].m_TextureName, prefix)) {
      slot = s, stage = idx, reused = true;
      break;
    }
  }
  if (slot < 0) {
    // With no free decal slot or texture stage the decal is skipped.
    for (int s = 0; s < NODE_DECAL_SLOTS && slot < 0; ++s)
      if (n->decalStages[s] < 0) slot = s;
    if (slot < 0 || n->material->m_NumTextureStages >= MATERIAL_MAX_STAGES) return;
    MaterialClass c = *n->material;
    MaterialStage& st = c.m_Stages[c.m_NumTextureStages++];
    memset(&st, 0, sizeof st);
    strncpy(st.m_TextureName, prefix, MATERIAL_NAME_SIZE - 1);
    st.m_TextureId = -1;
    st.m_Flags = STAGE_FILTER_ENABLED;
    st.m_ColorOp = 8;
    st.m_AlphaOp = 1;
    MaterialClass* shared = Register(c);
    // Registration may drop a reflection stage: find the decal's stage again.
    for (int s = shared->m_NumTextureStages - 1; s >= 0 && stage < 0; --s)
      if (sameName(shared->m_Stages[s].m_TextureName, prefix)) stage = s;
    if (stage < 0) return;
    n->AssignMaterial(shared, n->decalLevelLimit);
    n->decalStages[slot] = int16_t(stage);
    n->decalLevels[slot] = int16_t(d.level);
  }
  // The remainder of facing by 6 picks the axis and its direction. Facing 7 gives 1: axis x,
  // negative side. It still uses facing 0's coordinates below, so 6 to 11 pair a side with the
  // opposite side's mapping.
  const int axis = (d.facing % 6) / 2;
  const float sign = (d.facing % 6) % 2 == 0 ? 1.0f : -1.0f;
  const float eps = 1.1920929e-7f;
  const float cr = std::cos(d.rotation), sr = std::sin(d.rotation);
  for (MeshData& mesh : n->meshes) {
    const int f = mesh.vertexFormat;
    // Formats 1, 2 and 3 carry one, two and eight coordinate pairs; a mesh without a pair for this
    // stage is skipped.
    const bool hasPair = (f == 1 && stage == 0) || (f == 2 && stage <= 1) || (f == 3 && stage <= 7);
    // A strip's index list still names its triangles, though it is not drawn with it.
    if (!hasPair || !mesh.vertices || !mesh.indices) continue;
    const size_t size = size_t(meshVertexSize(f));
    auto* base = static_cast<uint8_t*>(mesh.vertices);
    auto at = [&](int i) { return reinterpret_cast<float*>(base + size * size_t(i)); };
    for (int t = 0; t + 2 < mesh.indexCount; t += 3) {
      int i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
      if (i0 >= mesh.vertexCount || i1 >= mesh.vertexCount || i2 >= mesh.vertexCount) continue;
      VectorClass v0(at(i0)[0], at(i0)[1], at(i0)[2]), v1(at(i1)[0], at(i1)[1], at(i1)[2]),
          v2(at(i2)[0], at(i2)[1], at(i2)[2]);
      VectorClass e1 = v1 - v0, e2 = v2 - v0;
      // The cross product is not normalised, since only its sign along the decal's axis counts.
      VectorClass normal(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
      VectorClass turned = n->worldOrientation.row[0] * normal.x + n->worldOrientation.row[1] * normal.y +
                           n->worldOrientation.row[2] * normal.z;
      float c = sign * (axis == 0 ? turned.x : axis == 1 ? turned.y : turned.z);
      // A new decal takes only triangles clearly facing it. A reused one also takes edge-on
      // triangles, whose value is about 0.
      if (reused ? c < -eps : c <= eps) continue;
      for (int i : {i0, i1, i2}) {
        float* v = at(i);
        VectorClass local(v[0], v[1], v[2]);
        VectorClass p = n->worldPosition + n->worldOrientation.row[0] * local.x + n->worldOrientation.row[1] * local.y +
                        n->worldOrientation.row[2] * local.z;
        const float U = d.position[0], V = d.position[1];
        float a = 0, b = 0;
        // Picks the two world axes that span the decal's plane: y and z, x and z, or x and y.
        // Opposite sides flip the horizontal offset a.
        switch (d.facing) {
          case 0:
          case 7:
            a = -(U - p.y), b = V - p.z;
            break;
          case 1:
          case 6:
            a = U - p.y, b = V - p.z;
            break;
          case 2:
          case 8:
            a = U - p.x, b = V - p.z;
            break;
          case 3:
          case 9:
            a = -(U - p.x), b = V - p.z;
            break;
          case 4:
          case 11:
            a = -(U - p.x), b = V - p.y;
            break;
          default:
            a = U - p.x, b = V - p.y;
            break;  // 5 and 10
        }
        // The pairs start after six floats, so stage 2 writes floats 10 and 11 of the vertex.
        float* uv = v + 6 + 2 * stage;
        // Rotates the offset, scales it and puts the decal's centre at 0.5. Unrotated with
        // inverseScale 0.5, an offset of a = 1, b = 0 gives 1.0 and 0.5, so the decal covers two
        // units.
        uv[0] = (a * cr - b * sr) * d.inverseScale + 0.5f;
        uv[1] = (a * sr + b * cr) * d.inverseScale + 0.5f;
      }
    }
  }
}

void ModelListClass::ResolveDecalTextures(ModelNodeClass* n, const int16_t* key) {
  if (!n || !n->material || !key) return;
  bool any = false;
  for (int s = 0; s < NODE_DECAL_SLOTS; ++s) any |= n->decalStages[s] >= 0;
  if (!any) return;
  // Edits a copy, because other nodes may share this material and need other numbers.
  MaterialClass c = *n->material;
  auto isDecalStage = [&](int idx) {
    for (int s = 0; s < NODE_DECAL_SLOTS; ++s)
      if (n->decalStages[s] == idx) return true;
    return false;
  };
  int found = 0;
  bool changed = false;
  for (int s = 0; s < NODE_DECAL_SLOTS; ++s) {
    int idx = n->decalStages[s], level = n->decalLevels[s];
    if (idx < 0 || idx >= c.m_NumTextureStages || level < 0 || level > 3) continue;
    MaterialStage& st = c.m_Stages[idx];
    if (st.m_TextureId != -1) continue;
    char resolved[TextureSearchClass::kNameSize] = {};
    // The decal's level selects which of the four key numbers completes the name. A stage whose
    // texture is not found keeps its prefix and id -1.
    int id = m_Search.FindNumbered(st.m_TextureName, key[level], resolved);
    if (id < 0) continue;
    st.m_TextureId = id;
    // The resolved name must be stored along with the id: Register ignores ids when comparing, so
    // without it nodes with different numbers would end up sharing one material.
    memcpy(st.m_TextureName, resolved, MATERIAL_NAME_SIZE - 1);
    st.m_TextureName[MATERIAL_NAME_SIZE - 1] = 0;
    ++found;
    changed = true;
  }
  // Unresolved decals are cut from the end only; taking one from the middle would shift later
  // stages away from the indices in decalStages. Stage 0 always stays.
  while (c.m_NumTextureStages > 1 && isDecalStage(c.m_NumTextureStages - 1) &&
         c.m_Stages[c.m_NumTextureStages - 1].m_TextureId == -1) {
    removeStage(c, c.m_NumTextureStages - 1);
    changed = true;
  }
  c.m_Flags &= ~MAT_DECAL;
  if (!changed) return;
  if (found > 0) {
    // Several decals on a device with more than two stages are combined: the first found gets its
    // own alpha operation, the rest another, and an extra last stage is added. Otherwise the
    // decals get the plain settings that ApplyDecal uses.
    if (found > 1 && m_DeviceStages > 2 && c.m_NumTextureStages < MATERIAL_MAX_STAGES) {
      bool first = true;
      for (int s = 0; s < c.m_NumTextureStages; ++s) {
        if (!isDecalStage(s) || c.m_Stages[s].m_TextureId == -1) continue;
        c.m_Stages[s].m_ColorOp = 10;
        c.m_Stages[s].m_AlphaOp = int16_t(first ? 1 : 4);
        first = false;
      }
      MaterialStage& fin = c.m_Stages[c.m_NumTextureStages++];
      memset(&fin, 0, sizeof fin);
      strcpy(fin.m_TextureName, "modulate_decal");
      fin.m_TextureId = -1;
      fin.m_Flags = STAGE_FILTER_ENABLED;
      fin.m_ColorOp = 14;
      fin.m_AlphaOp = 2;
      // Tells modelBuildPasses to append that last stage to each pass.
      c.m_Flags |= MAT_DECAL_MODULATE;
    } else {
      for (int s = 0; s < c.m_NumTextureStages; ++s)
        if (isDecalStage(s) && c.m_Stages[s].m_TextureId != -1)
          c.m_Stages[s].m_ColorOp = 8, c.m_Stages[s].m_AlphaOp = 1;
    }
    // Makes modelBuildPasses separate the decals from the base stages, so it must be set before
    // Register builds the passes.
    c.m_Flags |= MAT_DECAL;
  }
  n->AssignMaterial(Register(c), n->decalLevelLimit);
}
