/*
 * Takes meshes during a render and draws them either at once or, in a queued render, from two
 * sorted trees when EndRender3D runs. BeginRender sets the mode and the shadow light, AddMesh
 * picks the list, and DrawMesh sends one mesh to the rasterizer with its local lights. Entries
 * live in fixed blocks, and tree nodes and caster lists hold plain pointers into them, so a block
 * is replaced in EndRender or Setup, never while meshes are being added. Setup has to come first,
 * because AddMesh refuses meshes without a rasterizer.
 */
#include "MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "RendererClass.h"
#include "Shell.h"
#include "VectorMath.h"

namespace {
MeshRendererClass* g_MeshRenderer = nullptr;
// Points into the light array given to RefreshLights, which this code does not own. BeginRender
// leaves the old value when a render has no directional light.
const LightData* g_ShadowLight = nullptr;
int g_LightFacing = 0;
int g_ShadowEffect = 0;

constexpr float kDegrees = 3.14159265f / 180.0f;

bool lit(const MaterialClass* m) { return m && (m->m_Flags & MAT_LIGHT_ENABLED); }
// Unlike lit, this needs a non-null material; AddMesh rejects meshes without one and the sentinel
// mesh carries its own.
bool inOrder(const MaterialClass* m) { return m->m_Flags & MAT_RENDERED_IN_ORDER; }

CameraClass* camera() { return g_Renderer.camera; }
}  // namespace

MeshRendererClass* rendererMeshRenderer() { return g_MeshRenderer; }
const LightData* meshRendererShadowLight() { return g_ShadowLight; }
int meshRendererLightFacing() { return g_LightFacing; }
int meshRendererShadowEffect() { return g_ShadowEffect; }

// ---- light lists ----------------------------------------------------------------------------

void LightList::Create(int n) {
  // A negative count becomes 0, which makes a list that refuses each Add; Release closes the lists
  // that way.
  room = std::max(n, 0);
  items.clear();
  items.reserve(size_t(room));
}

int LightList::Add(const LightData* light) {
  if (Count() >= room) return 0;
  items.push_back(light);
  return 1;
}

// ---- blocks and trees -----------------------------------------------------------------------

template <typename Entry>
int MeshRendererClass::Block<Entry>::Create(int n) {
  Free();
  if (n <= 0) {
    shellPrintf("Block memory of size %d not allocated...", n);
    return 0;
  }
  // The trailing () zeroes the records. Free has left capacity at 0, so after a failed allocation
  // the hand-in code sees a full block and drops its meshes.
  records.reset(new (std::nothrow) Entry[size_t(n)]());
  if (!records) {
    shellPrintf("Unable to allocate block memory of size %d!", n);
    return 0;
  }
  capacity = n;
  return 1;
}

template <typename Entry>
void MeshRendererClass::Block<Entry>::Free() {
  records.reset();
  capacity = 0;
}

int MeshRendererClass::Tree::Create(int nodes) {
  Free();
  if (nodes <= 0) return 0;
  pool.reset(new (std::nothrow) Node[size_t(nodes)]());
  order.reset(new (std::nothrow) Node*[size_t(nodes)]());
  // Both arrays or neither: room is set only after this check, so a half-made tree never looks
  // usable.
  if (!pool || !order) {
    Free();
    return 0;
  }
  room = nodes;
  Empty();
  return 1;
}

void MeshRendererClass::Tree::Free() {
  pool.reset();
  order.reset();
  root = freeList = nullptr;
  count = room = 0;
}

void MeshRendererClass::Tree::Empty() {
  root = freeList = nullptr;
  count = 0;
  // Runs from the back so that the pool's first node ends up at the head of the free list and
  // nodes are handed out in memory order.
  for (int i = room - 1; i >= 0; --i) {
    pool[size_t(i)].later = freeList;
    freeList = &pool[size_t(i)];
  }
}

// Free nodes are chained through later. Answers null when the pool is used up, and the callers
// then leave the entry out of the tree.
MeshRendererClass::Node* MeshRendererClass::Tree::Take(void* entry) {
  Node* n = freeList;
  if (!n) return nullptr;
  freeList = n->later;
  *n = {nullptr, nullptr, nullptr, entry};
  ++count;
  return n;
}

// Walks in order without recursion or a stack, climbing by the parent links. With B at the root, A
// earlier and C later, it starts at A, climbs to B, goes down to C, then climbs past B to null and
// returns 3. The links are left unchanged; the draw methods relink the nodes afterwards from the
// pointers in order.
int MeshRendererClass::Tree::Walk() {
  int k = 0;
  Node* n = root;
  while (n && n->earlier) n = n->earlier;
  while (n && k < room) {
    order[size_t(k++)] = n;
    if (n->later) {
      n = n->later;
      while (n->earlier) n = n->earlier;
    } else {
      while (n->parent && n == n->parent->later) n = n->parent;
      n = n->parent;
    }
  }
  return k;
}

// Block and tree stand or fall together: when either cannot be allocated, both end up freed with a
// capacity of 0. EndRender then tries again, since the solid count is never below 0.
int MeshRendererClass::MakeSolid(int capacity) {
  int ok = m_Solid.Create(capacity);
  // The sentinel takes a node beside the capacity - 1 entries.
  if (ok && !m_SolidTree.Create(capacity)) {
    m_Solid.Free();
    ok = 0;
  }
  if (!ok) m_SolidTree.Free();
  return ok;
}

int MeshRendererClass::MakeAlpha(int capacity) {
  int ok = m_Alpha.Create(capacity);
  if (ok && !m_AlphaTree.Create(capacity)) {
    m_Alpha.Free();
    ok = 0;
  }
  if (!ok) m_AlphaTree.Free();
  return ok;
}

void MeshRendererClass::InsertSentinel() {
  // A fixed-order mesh of the last render may have pinned the sentinel; left set, the flag would
  // send each new entry to its later side whatever its material.
  m_Sentinel.flags = 0;
  Node* n = m_SolidTree.Take(&m_Sentinel);
  if (n) InsertSolid(n);
  m_SolidCount = 1;
}

// N sorts before E by material id, then vertex array, then nearer first; a fixed-
// order material goes after everything on its path and pins that path.
void MeshRendererClass::InsertSolid(Node* node) {
  auto* n = static_cast<SolidMeshEntry*>(node->entry);
  const bool fixed = inOrder(n->mesh->material);
  Node** link = &m_SolidTree.root;
  Node* parent = nullptr;
  while (*link) {
    parent = *link;
    auto* e = static_cast<SolidMeshEntry*>(parent->entry);
    bool before = false;
    if (fixed) {
      // Later arrivals turn to the later side at each pinned entry and so end up behind the fixed
      // one, even with a smaller material id. Example: ids 5, then a fixed 9, then 2. Adding 9
      // pins 5, so 2 passes both 5 and 9 and is drawn last.
      e->flags |= SOLID_FIXED_ORDER;
    } else if (!(e->flags & SOLID_FIXED_ORDER)) {
      int ni = n->mesh->material->m_RendererId, ei = e->mesh->material->m_RendererId;
      auto nv = reinterpret_cast<uintptr_t>(n->mesh->vertices), ev = reinterpret_cast<uintptr_t>(e->mesh->vertices);
      // A full tie leaves before false, so equal entries keep their hand-in order.
      before = ni < ei || (ni == ei && (nv < ev || (nv == ev && n->distance2 < e->distance2)));
    }
    link = before ? &parent->earlier : &parent->later;
  }
  node->parent = parent;
  *link = node;
}

// Farthest first; equal distances in arrival order.
void MeshRendererClass::InsertAlpha(Node* node) {
  auto* n = static_cast<AlphaMeshEntry*>(node->entry);
  Node** link = &m_AlphaTree.root;
  Node* parent = nullptr;
  while (*link) {
    parent = *link;
    auto* e = static_cast<AlphaMeshEntry*>(parent->entry);
    link = n->distance2 > e->distance2 ? &parent->earlier : &parent->later;
  }
  node->parent = parent;
  *link = node;
}

// ---- set-up and release ---------------------------------------------------------------------

MeshRendererClass::MeshRendererClass() = default;
MeshRendererClass::~MeshRendererClass() { Release(); }

int MeshRendererClass::Setup(const GraphicsSettings& settings, const RendererOptions& options, RasterizerInterface* r) {
  Release();
  if (!r) return 0;
  m_Rasterizer = r;
  MakeSolid(kStartCapacity);
  MakeAlpha(kStartCapacity);
  m_Directional.Create(kDirectionalLights);
  m_Local.Create(settings.maxLightPerScene);
  m_MeshLights.Create(kLightsPerMesh);
  m_MeshLightStrength.assign(kLightsPerMesh, 0.0f);
  // Without a stencil buffer no mesh is filed as a caster, so no shadow volumes are drawn and
  // there is no shadowed re-draw.
  m_ShadowsAvailable = options.shadowDetail != 0 && r->HasStencilBuffer();
  g_ShadowEffect = 0;
  if (m_ShadowsAvailable) {
    m_EngineCasters.reserve(kCasterRoom);
    m_Scratch.Allocate(settings.maxVertexCount, settings.maxIndexCount);
    g_ShadowEffect = r->LoadShadowVolumeEffect("ShadowVolume.fx");
    if (g_ShadowEffect) m_EffectCasters.reserve(kCasterRoom);
  }
  shadowSetLimits(settings.maxVertexCount, settings.maxIndexCount, g_ShadowEffect);
  m_SentinelMaterial = {};
  m_SentinelMesh = {};
  // Must be linked before InsertSentinel, because InsertSolid reads the material of the mesh it
  // files.
  m_SentinelMesh.material = &m_SentinelMaterial;
  m_Sentinel = {};
  m_Sentinel.mesh = &m_SentinelMesh;
  InsertSentinel();
  m_AlphaCount = 0;
  m_EngineCasters.clear();
  m_EffectCasters.clear();
  m_Immediate = 1;
  m_SilhouetteRefresh = 1;
  g_ShadowLight = nullptr;
  g_LightFacing = 0;
  g_MeshRenderer = this;
  return 1;
}

void MeshRendererClass::Release() {
  // Only the registered renderer may clear the globals; destroying another instance must not
  // unhook the active one.
  if (g_MeshRenderer == this) {
    g_MeshRenderer = nullptr;
    // The shadow light lies in the renderer's light block, which goes too.
    g_ShadowLight = nullptr;
    g_ShadowEffect = 0;
  }
  m_Solid.Free();
  m_SolidTree.Free();
  m_Alpha.Free();
  m_AlphaTree.Free();
  m_Scratch.Free();
  m_EngineCasters = {};
  m_EffectCasters = {};
  m_Directional.Create(0);
  m_Local.Create(0);
  m_MeshLights.Create(0);
  m_ShadowsAvailable = 0;
  m_EngineCasters.clear();
  m_EffectCasters.clear();
  m_Rasterizer = nullptr;
}

// ---- render begin and lights ----------------------------------------------------------------

void MeshRendererClass::BeginRender(int immediate) {
  g_LightFacing = 0;
  if (m_Directional.Count() > 0) {
    g_ShadowLight = m_Directional.items[0];
    if (CameraClass* c = camera()) {
      MatrixClass m;
      c->GetOrientation(&m);
      const float* d = g_ShadowLight->direction;
      // Positive when row 1 of the camera's orientation and the light direction are less than 90
      // degrees apart. Without a camera or a directional light the value stays 0.
      g_LightFacing = m.row[1].Dot(VectorClass(d[0], d[1], d[2])) > 0;
    }
  }
  m_Immediate = immediate;
}

void MeshRendererClass::RefreshLights(const LightData* lights, int count) {
  m_Directional.Clear();
  m_Local.Clear();
  // The lists keep pointers, not copies, so the array must stay in place until the render has been
  // drawn. Type 0 is directional, other types go to the local list, and a null array just empties
  // both.
  for (int i = 0; lights && i < count; ++i) (lights[i].type == 0 ? m_Directional : m_Local).Add(&lights[i]);
  if (!m_Rasterizer) return;
  m_Rasterizer->ClearLights();
  m_Rasterizer->SetDirectionalLights(m_Directional.items.data(), m_Directional.Count());
}

// Strongest first, equal strengths in list order; at most eight.
void MeshRendererClass::ChooseLocalLights(const float* centre, float radius) {
  const VectorClass c(centre[0], centre[1], centre[2]);
  for (const LightData* l : m_Local.items) {
    VectorClass v = c - VectorClass(l->position[0], l->position[1], l->position[2]);
    // Strength falls from 1 at the light to 0 where the light's range no longer touches the mesh's
    // sphere. Radius 2 and range 8 give a reach of 10; at distance 5 that is 1 - 25/100 = 0.75,
    // and a diffuse colour of 1, 1, 1 makes it 2.25.
    float d2 = v.Dot(v), reach = radius + l->range, r2 = reach * reach;
    float strength = 0;
    if (d2 < r2 && l->type == 1) {
      strength = 1 - d2 / r2;
    } else if (d2 < r2 && l->type == 2) {
      v.Normalize();
      float g = v.Dot(VectorClass(l->direction[0], l->direction[1], l->direction[2]));
      float co = std::cos(float(l->outerSpotAngle) * kDegrees), ci = std::cos(float(l->innerSpotAngle) * kDegrees);
      if (g > co) {
        strength = 1 - d2 / r2;
        // Fades between the outer and inner cone. With angles 60 and 30, co is 0.5 and ci about
        // 0.866, so g = 0.683 halves the strength. The divisor cannot be 0: this runs only when co
        // < g < ci.
        if (g < ci) strength *= (g - co) / (ci - co);
      }
    }
    strength *= l->diffuse[0] + l->diffuse[1] + l->diffuse[2];
    if (strength <= 0 || m_MeshLights.Count() >= m_MeshLights.room) continue;
    int at = 0;
    while (at < m_MeshLights.Count() && m_MeshLightStrength[size_t(at)] >= strength) ++at;
    m_MeshLights.items.insert(m_MeshLights.items.begin() + at, l);
    m_MeshLightStrength.insert(m_MeshLightStrength.begin() + at, strength);
    // The insert made nine values; the one dropped is an unused zero, since fewer than eight
    // lights were held. This keeps the strengths parallel to the lights.
    m_MeshLightStrength.pop_back();
  }
}

// ---- hand-in --------------------------------------------------------------------------------

int MeshRendererClass::AddMesh(MeshData* mesh, const float* position, const MatrixClass* orientation, int centreFlag,
                               int shadowKind, int shadowOnly) {
  // The list and draw methods use the mesh, its material and the position without testing them
  // again, so bad input has to stop here.
  if (!mesh || !position || !mesh->material || mesh->primitiveCount <= 0 || mesh->vertexCount <= 0 || !m_Rasterizer)
    return 0;
  VectorClass c(position[0], position[1], position[2]);
  if (centreFlag) {
    VectorClass turned = mesh->sphere.centre;
    if (orientation) fmatMulVector(&turned, orientation, &mesh->sphere.centre);
    c = c + turned;
  }
  const float centre[3] = {c.x, c.y, c.z};
  const float d2 = c.Dot(c);
  if (CameraClass* cam = camera()) {
    float f = cam->ScaleByPixelFactor(mesh->sphere.radius);
    // Written as a negated "less than" so that a NaN distance is rejected too. Positions are
    // camera-relative, which makes d2 the squared distance to the camera.
    if (!(d2 < f * f)) return 0;
  }
  const MaterialClass* m = mesh->material;
  // An immediate draw reads neither shadowKind nor shadowOnly.
  if (m_Immediate) {
    DrawMesh(mesh, position, orientation, centre);
  } else if (m->m_BlendOp <= 1) {
    AddToSolidList(mesh, position, orientation, centre, d2, shadowKind, shadowOnly);
  } else if (inOrder(m)) {
    // A blended fixed-order mesh joins the solid list because only that tree can hold hand-in
    // order; kind 0 keeps it from being filed as a caster.
    AddToSolidList(mesh, position, orientation, centre, d2, 0, shadowOnly);
  } else if (!shadowOnly) {
    // A shadow-only mesh of this kind is filed nowhere, yet it is still counted below and answered
    // with 1.
    AddToAlphaList(mesh, position, orientation, centre, d2);
  }
  m_LargestVertexCount = std::max<int>(m_LargestVertexCount, mesh->vertexCount);
  m_LargestIndexCount = std::max<int>(m_LargestIndexCount, mesh->indexCount);
  m_PrimitiveTotal += mesh->primitiveCount;
  return 1;
}

void MeshRendererClass::AddToSolidList(MeshData* mesh, const float* position, const MatrixClass* orientation,
                                       const float* centre, float distance2, int kind, int shadowOnly) {
  // Record 0 stays unused: one render files at most capacity - 1 entries.
  if (m_SolidCount < m_Solid.capacity) {
    SolidMeshEntry& e = m_Solid.records[size_t(m_SolidCount)];
    // Mesh, position and orientation are kept as pointers, so the caller's data must stay valid
    // and unchanged until the end of the render.
    e = {mesh, position, orientation, {centre[0], centre[1], centre[2]}, distance2, int16_t(kind), 0};
    if (shadowOnly) e.flags |= SOLID_SHADOW_ONLY;
    // Set before the insert: InsertSolid pins the entries on the path but not the new one itself.
    if (inOrder(mesh->material)) e.flags |= SOLID_FIXED_ORDER;
    if (Node* n = m_SolidTree.Take(&e)) InsertSolid(n);
    if (g_Renderer.shadowEnable && kind > 0 && m_ShadowsAvailable && mesh->shadow && mesh->shadow->mesh.vertices) {
      // A caster without extruded data takes the engine path even when the effect loaded.
      bool effect = g_ShadowEffect && mesh->shadow->extrudedCount > 0;
      std::vector<SolidMeshEntry*>& list = effect ? m_EffectCasters : m_EngineCasters;
      // Past this room a mesh is still drawn but casts no volume.
      if (int(list.size()) < kCasterRoom) list.push_back(&e);
    }
  } else {
    shellPrintf("_AddToSolidMeshList():: m_SolidMeshList is full!");
  }
  // Counted even when dropped: the end of the render sizes the next block by it.
  ++m_SolidCount;
}

void MeshRendererClass::AddToAlphaList(MeshData* mesh, const float* position, const MatrixClass* orientation,
                                       const float* centre, float distance2) {
  if (m_AlphaCount < m_Alpha.capacity) {
    AlphaMeshEntry& e = m_Alpha.records[size_t(m_AlphaCount)];
    e = {mesh, position, orientation, {centre[0], centre[1], centre[2]}, distance2};
    if (Node* n = m_AlphaTree.Take(&e)) InsertAlpha(n);
  } else {
    shellPrintf("_AddToAlphaMeshList():: m_AlphaMeshList is full!");
  }
  ++m_AlphaCount;
}

// ---- drawing --------------------------------------------------------------------------------

void MeshRendererClass::DrawMesh(MeshData* mesh, const float* position, const MatrixClass* orientation,
                                 const float* centre) {
  MaterialClass* material = mesh->material;
  m_MeshLights.Clear();
  m_MeshLightStrength.assign(kLightsPerMesh, 0.0f);
  // Other meshes leave the rasterizer's local lights as the previous draw set them.
  if (lit(material) && mesh->vertexFormat >= 1 && mesh->vertexFormat <= 3) {
    ChooseLocalLights(centre, mesh->sphere.radius);
    if (m_MeshLights.Count() > 0)
      m_Rasterizer->AddLocalLights(m_MeshLights.items.data(), m_MeshLights.Count());
    else
      m_Rasterizer->ClearLocalLights();
  }
  VectorClass p(position[0], position[1], position[2]);
  MatrixClass m = orientation ? *orientation : MatrixClass::Identity();
  if (material->m_ZBufferOffset >= 1) {
    // Pulls the mesh towards the camera so that it wins the depth test over what it lies on.
    float nearDistance = 0;
    if (CameraClass* c = camera()) {
      CameraParams* params = nullptr;
      c->GetParams(&params);
      if (params) nearDistance = params->nearDistance;
    }
    // Position and axes shrink by the same factor about the camera at the origin, so the mesh
    // covers the same pixels at a smaller depth. Offset 4 with a near distance of 1 gives s =
    // 0.99: a mesh at 100 moves to 99. The 0.1 floor avoids a division by zero when there is no
    // camera.
    float s = 1 - float(material->m_ZBufferOffset) / std::max(nearDistance, 0.1f) * 0.0025f;
    p = p * s;
    for (VectorClass& row : m.row) row = row * s;
  }
  m_Rasterizer->SetWorldTransform(&p, &m);
  m_Rasterizer->SetMaterial(material);
  const bool indexed = mesh->kind != MESH_KIND_STRIP;
  m_Rasterizer->DrawIndexedPrimitives(mesh->vertexFormat, mesh->primitiveCount, mesh->vertices, mesh->vertexCount,
                                      indexed ? reinterpret_cast<const int16_t*>(mesh->indices) : nullptr,
                                      indexed ? mesh->indexCount : 0);
}

int MeshRendererClass::DrawSolidList() {
  // A count of 1 is the sentinel alone.
  if (m_SolidCount < 2 || !m_Rasterizer) return 0;
  const int n = m_SolidTree.Walk();
  // Entries that stay for the shadowed re-draw are chained in drawing order.
  Node* previous = nullptr;
  m_SolidTree.root = nullptr;
  int drawn = 0;
  for (int i = 0; i < n; ++i) {
    // Walk has already copied the node pointers, so relinking nodes in this loop cannot upset the
    // order.
    Node* node = m_SolidTree.order[size_t(i)];
    auto* e = static_cast<SolidMeshEntry*>(node->entry);
    bool stays = false;
    if (e != &m_Sentinel && !(e->flags & SOLID_SHADOW_ONLY)) {
      DrawMesh(e->mesh, e->position, e->orientation, e->centre);
      ++drawn;
      // Lit meshes stay for the re-draw, which runs this same method again: the chain hangs on the
      // later links, so Walk returns it in the same order. The sentinel and shadow-only entries go
      // back to the pool on the first call.
      stays = g_Renderer.shadowEnable && lit(e->mesh->material);
    }
    if (stays) {
      *node = {nullptr, nullptr, previous, e};
      (previous ? previous->later : m_SolidTree.root) = node;
      previous = node;
    } else {
      node->later = m_SolidTree.freeList;
      m_SolidTree.freeList = node;
      --m_SolidTree.count;
    }
  }
  return drawn;
}

int MeshRendererClass::DrawAlphaList() {
  if (!m_Rasterizer) return 0;
  const int n = m_AlphaTree.Walk();
  Node* previous = nullptr;
  m_AlphaTree.root = nullptr;
  for (int i = 0; i < n; ++i) {
    Node* node = m_AlphaTree.order[size_t(i)];
    auto* e = static_cast<AlphaMeshEntry*>(node->entry);
    DrawMesh(e->mesh, e->position, e->orientation, e->centre);
    // Unlike in the solid list, being lit is not enough here; the mesh must also carry the re-draw
    // mark.
    if (g_Renderer.shadowEnable && e->mesh->shadowRedrawMark && lit(e->mesh->material)) {
      *node = {nullptr, nullptr, previous, e};
      (previous ? previous->later : m_AlphaTree.root) = node;
      previous = node;
    } else {
      node->later = m_AlphaTree.freeList;
      m_AlphaTree.freeList = node;
      --m_AlphaTree.count;
    }
  }
  return n;
}

int MeshRendererClass::DrawCasters(std::vector<SolidMeshEntry*>& list, int useEffect, const VectorClass& light) {
  ShadowDrawContext context = {m_Rasterizer, camera(), light, &m_Scratch, &m_SilhouetteRefresh};
  int drawn = 0;
  for (SolidMeshEntry* e : list) {
    // Shadow-only wins over the kind; otherwise kind 2 and above is capped and lower kinds are
    // open.
    int form = (e->flags & SOLID_SHADOW_ONLY) ? SHADOW_CLOSED : e->shadowKind >= 2 ? SHADOW_CAPPED : SHADOW_OPEN;
    drawn += shadowDrawCaster(context, {e->mesh, e->position, e->orientation, form}, useEffect);
  }
  return drawn;
}

int MeshRendererClass::DrawShadowVolumes() {
  int drawn = 0;
  if (m_ShadowsAvailable && g_ShadowLight && GetCasterCount() > 0 && m_Rasterizer) {
    VectorClass light(g_ShadowLight->direction[0], g_ShadowLight->direction[1], g_ShadowLight->direction[2]);
    light.Normalize();
    m_Rasterizer->BeginShadowVolumes(0);
    drawn += DrawCasters(m_EngineCasters, 0, light);
    if (g_ShadowEffect && !m_EffectCasters.empty()) {
      m_Rasterizer->BeginShadowVolumes(1);
      drawn += DrawCasters(m_EffectCasters, 1, light);
    }
    m_Rasterizer->EndShadowVolumes();
  }
  // Cleared even when nothing was drawn, so a second call in the same render cannot draw the
  // volumes twice.
  m_EngineCasters.clear();
  m_EffectCasters.clear();
  return drawn;
}

void MeshRendererClass::ShadowedPass(int (MeshRendererClass::*draw)()) {
  RendererClass* renderer = g_Renderer.current;
  // Set before gfxApplyLights so that both the lights and the draws of this pass run with it at 1.
  // It drops to 0 before the second call, which sets up the lights for ordinary drawing again.
  g_Renderer.shadowPass = 1;
  if (renderer) renderer->gfxApplyLights();
  m_Rasterizer->BeginShadowedPass();
  (this->*draw)();
  g_Renderer.shadowPass = 0;
  m_Rasterizer->EndShadowedPass();
  if (renderer) renderer->gfxApplyLights();
}

void MeshRendererClass::EndRender3D() {
  if (!m_Rasterizer) return;
  g_Renderer.shadowPass = 0;
  if (!g_Renderer.shadowEnable) {
    DrawSolidList();
    DrawAlphaList();
  } else {
    DrawSolidList();
    RendererClass* renderer = g_Renderer.current;
    bool shadows = renderer && renderer->CurrentEnvironment().shadows && g_Renderer.options.shadowDetail;
    // With no volume drawn there is nothing to shade, so the entries kept by DrawSolidList are
    // left for EndRender to discard.
    if (shadows && DrawShadowVolumes() > 0) {
      if (m_SolidTree.count > 0) ShadowedPass(&MeshRendererClass::DrawSolidList);
      // Alpha meshes wait until the solid re-draw is done, so that they blend over the shadowed
      // surfaces.
      DrawAlphaList();
      if (m_AlphaTree.count > 0) ShadowedPass(&MeshRendererClass::DrawAlphaList);
    } else {
      DrawAlphaList();
    }
  }
  EndRender();
  m_Rasterizer->SetMaterial(nullptr);
}

void MeshRendererClass::EndRender() {
  // The count starts at 1 and includes dropped meshes. With capacity 4096, 5000 hand-ins leave
  // 5001, so the new block has 5005 records and the same load fits next time. Growing during the
  // render instead would leave nodes and casters pointing into freed records.
  if (m_SolidCount < m_Solid.capacity)
    m_SolidTree.Empty();
  else
    MakeSolid(m_SolidCount + 4);
  // Needed after either branch, since both leave the tree without nodes in use; it also puts the
  // solid count back to 1.
  InsertSentinel();
  if (m_AlphaCount > 0) {
    if (m_AlphaCount < m_Alpha.capacity)
      m_AlphaTree.Empty();
    else
      MakeAlpha(m_AlphaCount + 4);
  }
  m_AlphaCount = 0;
  // Casters point into this render's entries: none may be drawn in the next.
  m_EngineCasters.clear();
  m_EffectCasters.clear();
  // ShadowDrawContext passes this flag by address to the caster drawing, so it is raised again for
  // the next render.
  m_SilhouetteRefresh = 1;
}
