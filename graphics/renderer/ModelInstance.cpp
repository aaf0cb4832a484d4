/*
 * Builds a model from loaded file data as a tree of nodes with meshes per detail level, then
 * animates, places and draws it. Setters change node or model state and mostly raise dirty flags;
 * UpdateTransforms turns these into world transforms and a bounding sphere. Drawing runs in a
 * fixed order: transforms, then ChooseLevel, then Draw, either at once or through the renderer's
 * queue. Positions are relative to the camera, so their squared length is the viewing distance.
 * Copies share texts and materials with their source, and a detached node becomes a small model of
 * its own.
 */
#include "ModelInstance.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MeshRenderer.h"
#include "ModelFileFormat.h"
#include "ModelFileLoader.h"
#include "ModelList.h"
#include "RendererClass.h"
#include "ShadowVolume.h"
#include "Shell.h"
#include "VertexRoutines.h"
#include "common/CollisionMeshClass.h"
#include "common/MaterialClass.h"
#include "common/VectorMath.h"
#include "interfaces/fmg.h"

namespace {

CameraClass* camera() { return g_Renderer.camera; }

// Calls f for the node, its later siblings and, through visible nodes only, their children.
template <typename F>
void walkVisible(ModelNodeClass* n, F&& f) {
  for (; n; n = n->next) {
    if (!(n->flags & NODE_VISIBLE)) continue;
    f(n);
    walkVisible(n->child, f);
  }
}

// A node's position is given in its parent's axes, so it is turned by the parent's rotation and
// added to the parent's position. With an unturned parent at (10,0,0), a node at (0,0,2) lands at
// (10,0,2). The node's result must be ready before the recursion, as its children build on it.
// Hidden nodes and everything below them keep their old world values, so making one visible calls
// for a new pass.
void transformTree(ModelNodeClass* n, const VectorClass& parentPos, const MatrixClass& parentRot) {
  for (; n; n = n->next) {
    if (!(n->flags & NODE_VISIBLE)) continue;
    // NODE_IDENTITY marks a node that adds no turn of its own, which saves a matrix product.
    n->worldOrientation = (n->flags & NODE_IDENTITY) ? parentRot : modelCompose(n->orientation, parentRot);
    VectorClass turned;
    fmatMulVector(&turned, &parentRot, &n->position);
    n->worldPosition = parentPos + turned;
    transformTree(n->child, n->worldPosition, n->worldOrientation);
  }
}

// Sets the two keep flags that Draw reads when MODEL_DRAW_ALL is off. They exclude each other:
// kept means drawn, shadow kept means only the shadow is cast, neither means skipped. With
// siblings false the start node's neighbours are left alone, but its whole subtree is changed,
// since the recursion always passes true. NODE_VISIBLE is not touched.
void setTreeState(ModelNodeClass* n, int state, bool siblings) {
  for (; n; n = siblings ? n->next : nullptr) {
    if (state == MODEL_NODE_HIDDEN)
      n->flags &= ~(NODE_KEPT | NODE_SHADOW_KEPT);
    else if (state == MODEL_NODE_SHADOW_ONLY)
      n->flags = (n->flags | NODE_SHADOW_KEPT) & ~NODE_KEPT;
    else
      n->flags = (n->flags | NODE_KEPT) & ~NODE_SHADOW_KEPT;
    setTreeState(n->child, state, true);
    if (!siblings) break;
  }
}

// The model sphere: in the model's axes, node orientations not applied.
BoundingSphereClass modelSphereOf(ModelNodeClass* n) {
  BoundingSphereClass s;
  MeshData* m = n->Mesh(0);
  if (m && m->vertices)
    s = m->sphere;
  else
    sphereClear(&s);
  // Centres climb one level per return. For a node at (0,0,5) with a child at (0,0,2), the child's
  // call gives (0,0,2) and this call shifts it to (0,0,7). A node without vertices starts from a
  // cleared sphere.
  s.centre = s.centre + n->position;
  for (ModelNodeClass* c = n->child; c; c = c->next) {
    if (!(c->flags & NODE_VISIBLE)) continue;
    BoundingSphereClass cs = modelSphereOf(c);
    // Children are relative to this node.
    cs.centre = cs.centre + n->position;
    sphereAddSphere(&s, &cs, 0);
  }
  // The merged sphere is also stored on the node, still in its parent's frame.
  n->sphere = s;
  return s;
}

// From the world transforms: the node's and its visible descendants'.
BoundingSphereClass worldSphereOf(ModelNodeClass* n) {
  BoundingSphereClass s;
  MeshData* m = n->Mesh(0);
  if (m && m->vertices)
    s = m->sphere;
  else
    sphereClear(&s);
  s.centre = s.centre + n->worldPosition;
  for (ModelNodeClass* c = n->child; c; c = c->next) {
    if (!(c->flags & NODE_VISIBLE)) continue;
    BoundingSphereClass cs = worldSphereOf(c);
    sphereAddSphere(&s, &cs, 0);
  }
  return s;
}

// Computed afresh on each call from the world transforms as they stand, so the transforms must be
// up to date. A node without a mesh box counts as a single point at its world position, which
// keeps the result valid for pure pivot nodes.
BoundingBoxClass worldBoxOf(ModelNodeClass* n) {
  BoundingBoxClass b;
  MeshData* level0 = n->Mesh(0);
  if (level0 && meshGetBoundingBox(level0, &b)) {
    // Turn first, then move: the rotation is about the node's own origin and would swing the box
    // away if it were already translated.
    boxTransform(&b, &n->worldOrientation);
    boxTranslate(&b, &n->worldPosition);
  } else {
    b.maximum = b.minimum = n->worldPosition;
  }
  for (ModelNodeClass* c = n->child; c; c = c->next) {
    if (!(c->flags & NODE_VISIBLE)) continue;
    BoundingBoxClass cb = worldBoxOf(c);
    boxAddBox(&b, &cb);
  }
  return b;
}

// Lists a node, its later siblings and all their descendants, hidden ones included. To take one
// node without its siblings, callers push it themselves and pass its child here.
void collectSubtree(ModelNodeClass* n, std::vector<ModelNodeClass*>& out) {
  for (; n; n = n->next) {
    out.push_back(n);
    collectSubtree(n->child, out);
  }
}

char* ownedCopy(const char* text) {
  size_t n = strlen(text);
  char* copy = new char[n + 1];
  memcpy(copy, text, n + 1);
  return copy;
}

}  // namespace

ModelInstanceClass::ModelInstanceClass() : texts(std::make_shared<ModelTexts>()) {}

// The node list owns the nodes when there is one; slots emptied by DetachNode are null and
// deleting them does nothing. Sequences go first, while the nodes their tracks are bound to still
// exist.
ModelInstanceClass::~ModelInstanceClass() {
  for (AnimationSequenceClass*& s : sequences) {
    delete s;
    s = nullptr;
  }
  if (!nodes.empty()) {
    for (ModelNodeClass* n : nodes) delete n;
  } else if (root) {
    // A detached subtree: the nodes are reachable only from its root.
    std::vector<ModelNodeClass*> all;
    // The pointers are gathered before the first delete because the links to follow live inside
    // the nodes being freed.
    all.push_back(root);
    collectSubtree(root->child, all);
    for (ModelNodeClass* n : all) delete n;
  }
}

// Only bit 0 frees the object. After that the caller must not touch the model again.
void ModelInstanceClass::Destroy(int destroyFlags) {
  if (destroyFlags & 1) delete this;
}

// ---- loading -----------------------------------------------------------------------------

int ModelInstanceClass::Load(const char* name, const char* altLodName, int mipMaps, ModelListClass& list) {
  modelfile::ModelFileData data;
  modelfile::ModelLoadOptions options;
  options.objectDetail = g_Renderer.options.objectDetail;
  options.shadowDetail = g_Renderer.options.shadowDetail;
  options.keepMipMaps = mipMaps;
  if (mipMaps) flags |= MODEL_MIP_MAPS;
  if (!modelfile::loadModelFiles(data, name, altLodName, options)) return 0;
  return Build(data, list);
}

// Turns the file records into live nodes, meshes, shadows and sequences. The order matters:
// materials are registered before they are assigned, nodes exist before they are linked, and
// sequences are bound once the nodes and their vertices are in place. Returns 0, with nothing
// changed, for data without nodes or levels.
int ModelInstanceClass::Build(modelfile::ModelFileData& data, ModelListClass& list) {
  if (data.nodes.empty() || data.levelCount <= 0) return 0;
  // The level count is capped to the fixed table size, so later loops over switchValues stay
  // within it.
  levelCount = int16_t(std::min(data.levelCount, MODEL_MAX_LEVELS));
  for (int i = 0; i < MODEL_MAX_LEVELS; ++i) switchValues[i] = data.switchValues[size_t(i)];
  flags |= MODEL_OWNS_TEXTS | MODEL_TRANSFORMS_DIRTY | MODEL_BOUNDS_DIRTY;
  texts->name = data.name;
  texts->directory = data.directory;
  texts->iniPath = data.iniPath;
  texts->damagedPostFix = data.damagedPostFix;
  texts->destroyedPostFix = data.destroyedPostFix;

  // One entry is pushed per file material, in file order, so that a node's materialIndex can index
  // this list directly.
  for (const MaterialClass& m : data.materials) materials.push_back(list.Register(m));

  const int n = int(data.nodes.size());
  nodes.reserve(size_t(n));
  hierarchy.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    modelfile::NodeRecord& r = data.nodes[size_t(i)];
    auto* node = new ModelNodeClass(levelCount);
    nodes.push_back(node);
    // The hierarchy runs parallel to the nodes: entry i holds the parent, sibling and child
    // indices of node i. LinkNodes and DetachNode depend on that match.
    hierarchy.push_back({r.hierarchyReserved, r.parent, r.sibling, r.child});
    // A name may fill its whole field without a terminator. The extra zeroed byte ends the string
    // in that case.
    char nameText[modelfile::kNameSize + 1] = {};
    memcpy(nameText, r.name, modelfile::kNameSize);
    node->name = ownedCopy(nameText);
    node->flags |= NODE_OWNS_NAME | NODE_OWNS_VERTICES | NODE_OWNS_INDICES;
    node->index = i;
    node->materialIndex = r.materialIndex;
    if (r.visible) node->flags |= NODE_VISIBLE;
    if (r.noShadow) node->flags |= NODE_NO_SHADOW;
    if (r.shadowRedraw) node->flags |= NODE_SHADOW_REDRAW;
    memcpy(&node->position, r.position, sizeof node->position);
    float rows[3][3];
    memcpy(rows, r.orientation, sizeof rows);
    // The axes are made perpendicular and of unit length before the matrix is used, since errors
    // in it would be carried down to every child.
    modelfile::orthonormalizeOrientation(rows);
    MatrixClass m;
    memcpy(&m, rows, sizeof m);
    node->SetOrientation(m);
    node->shadowLevelLimit = int16_t(r.shadowLevelLimit);
    for (int level = 0; level < int(r.levels.size()) && level < levelCount; ++level) {
      const modelfile::NodeLevelRecord& lr = r.levels[size_t(level)];
      // An absent or empty level leaves its mesh entry as the node created it, without vertices,
      // and the bounds and drawing code test for that.
      if (!lr.present || lr.mesh.Empty()) continue;
      MeshData& mesh = node->meshes[size_t(level)];
      const bool strip = lr.mesh.primitiveMode == modelfile::MESH_MODE_STRIP;
      mesh.kind = strip ? MESH_KIND_STRIP : MESH_KIND_INDEXED;
      mesh.vertexFormat = lr.mesh.vertexFormat;
      mesh.vertexCount = int16_t(lr.mesh.VertexCount());
      mesh.indexCount = int16_t(lr.mesh.IndexCount());
      mesh.vertices = meshAllocVertices(mesh.vertexFormat, mesh.vertexCount);
      if (mesh.vertices) memcpy(mesh.vertices, lr.mesh.vertices.data(), lr.mesh.vertices.size() * sizeof(float));
      if (mesh.indexCount > 0) {
        mesh.indices = new uint16_t[size_t(mesh.indexCount)];
        memcpy(mesh.indices, lr.mesh.indices.data(), size_t(mesh.indexCount) * 2);
      }
      // A strip draws its vertices whatever the index list holds.
      mesh.primitiveCount = int16_t(strip ? std::max(mesh.vertexCount - 2, 0) : mesh.indexCount / 3);
      mesh.flags = 2;
      mesh.shadowRedrawMark = r.shadowRedraw ? 1 : 0;
      modelMeshSphereAtOrigin(&mesh);
    }
  }
  LinkNodes();

  // Shadows: the file's meshes, else the node's own levels.
  const modelfile::ShadowSetupRecord& shadow = data.shadow;
  if (shadow.enabled) {
    flags |= MODEL_CASTS_SHADOW;
    shadowRange = shadow.rangeSquared;
    for (int i = 0; i < n; ++i) {
      modelfile::NodeRecord& r = data.nodes[size_t(i)];
      ModelNodeClass* node = nodes[size_t(i)];
      // With shadow meshes from the file, only nodes that carry one cast, and the shadow is
      // attached to level 0. Otherwise shadows are made from the drawn meshes, level by level.
      if (shadow.fromFile) {
        if (!r.shadowFromFile) continue;
        node->flags |= NODE_HAS_SHADOW_MESH;
        MeshData* level0 = node->Mesh(0);
        if (!level0 || r.shadowMesh.Empty()) continue;
        // This temporary mesh borrows the record's arrays, so it is only good during the call
        // below. The casts are there because the mesh fields are not const.
        MeshData temp{};
        temp.kind = MESH_KIND_INDEXED;
        temp.vertexFormat = r.shadowMesh.vertexFormat;
        temp.vertexCount = int16_t(r.shadowMesh.VertexCount());
        temp.indexCount = int16_t(r.shadowMesh.IndexCount());
        temp.vertices = const_cast<float*>(r.shadowMesh.vertices.data());
        temp.indices = const_cast<uint16_t*>(r.shadowMesh.indices.data());
        temp.primitiveCount = int16_t(temp.indexCount / 3);
        level0->shadowReserved = 1;
        level0->shadow = shadowCreateSeparateRecord(&temp, shadow.castDistance);
        if (level0->shadow) node->flags |= NODE_OWNS_SHADOW;
      } else if (!(node->flags & NODE_NO_SHADOW)) {
        // The smaller limit wins: with 2 levels from the setup and 3 on the node, levels 0 and 1
        // get shadows. Meshes that already have a shadow, or have no triangles or no index list,
        // are passed over.
        node->shadowLevelLimit = int16_t(std::min<int>(shadow.levelsFromMeshes, node->shadowLevelLimit));
        for (int level = 0; level < node->shadowLevelLimit; ++level) {
          MeshData* m = node->Mesh(level);
          if (!m || m->primitiveCount <= 0 || m->shadow || !m->indices) continue;
          m->shadow = shadowCreateRecord(m, shadow.castDistance, 0, 0, 1);
          if (m->shadow) node->flags |= NODE_OWNS_SHADOW;
        }
      }
    }
  }

  // Sequences own the tracks read from the file.
  if (data.animated) {
    flags |= MODEL_ANIMATED;
    for (int s = 0; s < ANIMATION_SEQUENCE_COUNT; ++s) {
      const modelfile::SequenceRecord& rec = data.sequences[size_t(s)];
      if (!rec.present) continue;
      auto* seq = new AnimationSequenceClass(s, int(rec.tracks.size()));
      for (const modelfile::TrackRecord& t : rec.tracks) {
        // The object's class follows from the track type, which is what makes the static casts in
        // the cases below valid. A type that yields no track is skipped, so a sequence can end up
        // with fewer tracks than the file lists.
        AnimationTrackClass* track = animCreateTrack(t.type);
        if (!track) continue;
        track->nodeIndex = t.nodeIndex;
        switch (t.type) {
          case TRACK_ROTATION:
            for (int k = 0; k < ANIMATION_KEY_COUNT; ++k) {
              const auto& q = t.rotations[size_t(k)];
              static_cast<RotationTrackClass*>(track)->keys[k] = {q.w, q.x, q.y, q.z};
            }
            break;
          case TRACK_POSITION:
            for (int k = 0; k < ANIMATION_KEY_COUNT; ++k) {
              const auto& p = t.positions[size_t(k)];
              static_cast<PositionTrackClass*>(track)->keys[k] = {p[0], p[1], p[2]};
            }
            break;
          case TRACK_TRANSFORM:
            for (int k = 0; k < ANIMATION_KEY_COUNT; ++k) {
              const auto& p = t.positions[size_t(k)];
              const auto& q = t.rotations[size_t(k)];
              auto* tt = static_cast<TransformTrackClass*>(track);
              tt->positions[k] = {p[0], p[1], p[2]};
              tt->rotations[k] = {q.w, q.x, q.y, q.z};
            }
            break;
          case TRACK_MORPH_TARGET: {
            // Sized as the file reader sizes them: the base is filled when the track is bound.
            auto* mt = static_cast<MorphTargetTrackClass*>(track);
            mt->vertexCount = t.morphVertexCount;
            mt->targets.assign(size_t(std::max(t.morphVertexCount, 0)), VectorClass{0, 0, 0});
            mt->base.assign(mt->targets.size(), VectorClass{0, 0, 0});
            // Vertices the file has no full triple for stay at zero. With 4 vertices but only 9
            // floats, vertex 2 reads floats 6 to 8, and vertex 3 would need float 11, so it is not
            // filled. A negative count gives empty lists.
            for (size_t v = 0; v < mt->targets.size() && 3 * v + 2 < t.morphTargets.size(); ++v)
              mt->targets[v] = {t.morphTargets[3 * v], t.morphTargets[3 * v + 1], t.morphTargets[3 * v + 2]};
            break;
          }
          case TRACK_MORPH_KEYS: {
            auto* mk = static_cast<MorphKeyTrackClass*>(track);
            mk->vertexCount = t.morphVertexCount;
            for (int k = 0; k < ANIMATION_KEY_COUNT; ++k) {
              const std::vector<float>& list = t.morphKeys[size_t(k)];
              mk->keys[k].assign(size_t(std::max(t.morphVertexCount, 0)), VectorClass{0, 0, 0});
              for (size_t v = 0; v < mk->keys[k].size() && 3 * v + 2 < list.size(); ++v)
                mk->keys[k][v] = {list[3 * v], list[3 * v + 1], list[3 * v + 2]};
            }
            break;
          }
          default:
            break;
        }
        // From here the sequence holds the track; nothing else in this function keeps the pointer.
        seq->AddTrack(track);
      }
      sequences[size_t(s)] = seq;
    }
    // Tracks name their nodes by index, so binding needs the complete node list.
    BindSequences();
  }

  MaterialClass* fallback = list.DefaultMaterial();
  for (ModelNodeClass* node : nodes) {
    int mi = node->materialIndex;
    // An index outside the material list, such as -1, selects the list's default material, so each
    // node has one assigned.
    node->AssignMaterial(mi >= 0 && mi < int(materials.size()) ? materials[size_t(mi)] : fallback);
  }
  position = {0, 0, 0};
  orientation = MatrixClass::Identity();
  // Both dirty flags were set above, so this first pass computes the bounding sphere along with
  // the node transforms.
  UpdateTransforms();
  return 1;
}

// Rebuilds the child and next pointers from the index table, which lets a copied model be wired to
// its own nodes. Node 0 becomes the root. Empty slots are allowed and are neither linked nor
// followed.
void ModelInstanceClass::LinkNodes() {
  const int n = int(nodes.size());
  for (ModelNodeClass* node : nodes)
    if (node) node->next = node->child = nullptr;
  root = n > 0 ? nodes[0] : nullptr;
  // Every node is linked in once at most and the root never: bad files cannot make loops.
  std::vector<char> linked(size_t(n), 0);
  if (n > 0) linked[0] = 1;
  // Hands out a node once and then refuses it, as it does for indices out of range and empty
  // slots; a refused link simply ends the chain. The child is claimed before the sibling, so if a
  // record names the same node for both, it becomes the child.
  auto take = [&](int i) -> ModelNodeClass* {
    if (i < 0 || i >= n || linked[size_t(i)] || !nodes[size_t(i)]) return nullptr;
    linked[size_t(i)] = 1;
    return nodes[size_t(i)];
  };
  for (int i = 0; i < n; ++i) {
    if (!nodes[size_t(i)]) continue;
    nodes[size_t(i)]->child = take(hierarchy[size_t(i)].child);
    nodes[size_t(i)]->next = take(hierarchy[size_t(i)].sibling);
  }
}

void ModelInstanceClass::BindSequences() {
  auto lookup = [this](int i) -> AnimationNodeInterface* { return nodes[size_t(i)]; };
  for (AnimationSequenceClass* s : sequences)
    if (s) s->BindTargets(lookup, int(nodes.size()));
}

ModelInstanceClass* ModelInstanceClass::MakeVariant(ModelInstanceClass* parent) {
  auto* v = MakeInstance(parent, nullptr, nullptr);
  for (ModelNodeClass* n : v->nodes) n->CopyVertices(n->LevelCount() - 1);
  return v;
}

// Makes a model with its own nodes, sequences and placement, while texts and materials are shared
// with the source. Passing no list skips all texture and program preparation.
ModelInstanceClass* ModelInstanceClass::MakeInstance(ModelInstanceClass* from, const int16_t* textureKey,
                                                     ModelListClass* list) {
  auto* m = new ModelInstanceClass();
  m->parent = from;
  // Texts are held by a shared pointer, so the copy drops the ownership flag. Both dirty flags are
  // set because the copied nodes still need their own transforms and bounds. MODEL_DRAW_ALL makes
  // Draw ignore the keep flags until someone turns it off.
  m->flags = (from->flags & ~MODEL_OWNS_TEXTS) | MODEL_TRANSFORMS_DIRTY | MODEL_BOUNDS_DIRTY | MODEL_DRAW_ALL;
  m->nodes.reserve(from->nodes.size());
  // Empty slots are copied as empty so that node indices mean the same in the copy as in the
  // source; tracks and the hierarchy table rely on them.
  for (ModelNodeClass* n : from->nodes) m->nodes.push_back(n ? ModelNodeClass::CopyOf(n) : nullptr);
  m->levelCount = from->levelCount;
  memcpy(m->switchValues, from->switchValues, sizeof m->switchValues);
  m->currentLevel = 0;
  m->hierarchy = from->hierarchy;
  m->LinkNodes();
  m->materials = from->materials;
  for (int s = 0; s < ANIMATION_SEQUENCE_COUNT; ++s) {
    AnimationSequenceClass* src = from->sequences[size_t(s)];
    if (!src) continue;
    // Targets are looked up in the new model, so that playing an animation here moves these nodes
    // and not the source's.
    auto lookup = [m](int i) -> AnimationNodeInterface* { return m->nodes[size_t(i)]; };
    m->sequences[size_t(s)] = new AnimationSequenceClass(*src, lookup, int(m->nodes.size()));
  }
  m->texts = from->texts;
  m->shadowRange = from->shadowRange;
  m->position = from->position;
  m->orientation = from->orientation;
  m->sphere = from->sphere;
  // Variants pass no list: they prepare nothing here.
  if (list) {
    FMGInterface* fmg = g_Shell.fmg;
    bool pushed = fmg && fmg->fmgPushDirectory();
    if (textureKey)
      for (ModelNodeClass* n : m->nodes)
        if (n) list->ResolveDecalTextures(n, textureKey);
    // Texture names are resolved against the model's directory. The change is made only if the old
    // directory could be pushed, since otherwise it could not be restored at the end.
    if (pushed && !m->texts->directory.empty()) fmg->fmgChangeDirectory(m->texts->directory.c_str());
    for (ModelNodeClass* n : m->nodes) {
      if (!n) continue;
      for (MeshData& mesh : n->meshes) {
        MaterialClass* mat = mesh.material;
        // A first stage with a texture name but id -1 has not been loaded yet and needs full
        // preparation. Other materials only need their programs.
        if (mat && mat->m_NumTextureStages > 0 && mat->m_Stages[0].m_TextureId == -1 &&
            mat->m_Stages[0].m_TextureName[0])
          list->Prepare(mat);
        else if (mat)
          list->PreparePrograms(mat);
      }
    }
    if (pushed) fmg->fmgPopDirectory();
  }
  return m;
}

// ---- placement -----------------------------------------------------------------------------

void ModelInstanceClass::SetPosition(const VectorClass* p) {
  if (p) position = *p;
}
void ModelInstanceClass::SetOrientation(const MatrixClass* m) {
  if (!m) return;
  orientation = *m;
  flags |= MODEL_TRANSFORMS_DIRTY;
}
// Adds the camera's position to the camera-relative one. The return value is 1 only when the
// camera supplied its position, so callers can tell a true world position from a relative one.
int ModelInstanceClass::GetWorldPosition(PositionClass* out) {
  if (!out) return 0;
  PositionClass c{};
  int got = camera() && camera()->GetPosition(&c) ? 1 : 0;
  out->x = c.x + position.x;
  out->y = c.y + position.y;
  out->z = c.z + position.z;
  return got;
}
void ModelInstanceClass::GetOrientation(MatrixClass* out) {
  if (out) *out = orientation;
}

// The box is camera-relative and reflects the last transform pass; pending changes must be applied
// by UpdateTransforms first. With no visible root the result is a cleared box.
void ModelInstanceClass::GetBoundingBox(BoundingBoxClass* out) {
  if (!out) return;
  boxClear(out);
  if (root && (root->flags & NODE_VISIBLE)) *out = worldBoxOf(root);
}
void ModelInstanceClass::GetBoundingSphere(BoundingSphereClass* out) {
  if (out && root && (root->flags & NODE_VISIBLE)) *out = worldSphereOf(root);
}

// The search ignores case and begins at the last hit, so repeated queries for one name, or for
// neighbouring nodes, end early. With 5 nodes and the cursor at 3 the order is 3, 4, 0, 1, 2. If
// names repeat, the result therefore depends on the previous search. A miss returns -1 and leaves
// the cursor where it was.
int ModelInstanceClass::FindNode(const char* name) {
  if (!name || nodes.empty()) return -1;
  const size_t n = nodes.size();
  for (size_t k = 0; k < n; ++k) {
    size_t i = (m_FindCursor + k) % n;
    if (nodes[i] && nodes[i]->name && strcasecmp(nodes[i]->name, name) == 0) {
      m_FindCursor = i;
      return int(i);
    }
  }
  return -1;
}

int ModelInstanceClass::IsNodeVisible(int i) {
  ModelNodeClass* n = Node(i);
  return n && (n->flags & NODE_VISIBLE) ? 1 : 0;
}
void ModelInstanceClass::SetNodeVisible(int i, int visible) {
  ModelNodeClass* n = Node(i);
  if (!n) return;
  if (visible)
    n->flags |= NODE_VISIBLE;
  else
    n->flags &= ~NODE_VISIBLE;
  // Hidden nodes are left out of both the transform pass and the sphere, so a change of visibility
  // outdates both.
  flags |= MODEL_TRANSFORMS_DIRTY | MODEL_BOUNDS_DIRTY;
}
void ModelInstanceClass::SetNodeTreeState(int i, int state) {
  if (ModelNodeClass* n = Node(i)) setTreeState(n, state, false);
}
// Clears the keep flags on the whole tree, the root's siblings included. Typical use is to reset,
// then mark the wanted subtrees with SetNodeTreeState and draw with MODEL_DRAW_ALL off.
void ModelInstanceClass::ResetNodeStates() { setTreeState(root, MODEL_NODE_HIDDEN, true); }

// Subtracting the model's position leaves the offset from the model's origin, along world axes and
// free of the camera's position.
void ModelInstanceClass::GetNodeOffset(int i, VectorClass* out) {
  ModelNodeClass* n = Node(i);
  if (n && out) *out = n->worldPosition - position;
}
void ModelInstanceClass::GetNodeWorldPosition(int i, PositionClass* out) {
  ModelNodeClass* n = Node(i);
  if (!n || !out) return;
  PositionClass c{};
  if (camera()) camera()->GetPosition(&c);
  out->x = c.x + n->worldPosition.x;
  out->y = c.y + n->worldPosition.y;
  out->z = c.z + n->worldPosition.z;
}
void ModelInstanceClass::GetNodeWorldOrientation(int i, MatrixClass* out) {
  ModelNodeClass* n = Node(i);
  if (n && out) *out = n->worldOrientation;
}
void ModelInstanceClass::GetNodePosition(int i, VectorClass* out) {
  ModelNodeClass* n = Node(i);
  if (n && out) *out = n->position;
}
void ModelInstanceClass::GetNodeOrientation(int i, MatrixClass* out) {
  ModelNodeClass* n = Node(i);
  if (n && out) *out = n->orientation;
}
void ModelInstanceClass::SetNodePosition(int i, const VectorClass* p) {
  ModelNodeClass* n = Node(i);
  if (!n || !p) return;
  n->position = *p;
  // A node's position enters the model sphere, so the bounds are outdated too. The orientation
  // setters leave the bounds flag alone because the sphere does not take orientations into
  // account.
  flags |= MODEL_TRANSFORMS_DIRTY | MODEL_BOUNDS_DIRTY;
}
void ModelInstanceClass::SetNodeOrientation(int i, const MatrixClass* m) {
  ModelNodeClass* n = Node(i);
  if (!n || !m) return;
  n->SetOrientation(*m);
  flags |= MODEL_TRANSFORMS_DIRTY;
}
void ModelInstanceClass::SetNodeRotation(int i, const MatrixClass* m) {
  ModelNodeClass* n = Node(i);
  if (!n || !m) return;
  // The turn is applied to the base orientation, not the current one, so calls replace each other
  // instead of adding up. Pitch, heading and roll below work the same way: setting a pitch of 0.1
  // twice leaves 0.1, and setting a heading afterwards drops the pitch.
  n->SetOrientation(modelCompose(*m, n->BaseOrientation()));
  flags |= MODEL_TRANSFORMS_DIRTY;
}
void ModelInstanceClass::SetNodePitch(int i, float a) {
  ModelNodeClass* n = Node(i);
  if (!n) return;
  n->SetOrientation(modelRotateAboutX(n->BaseOrientation(), a));
  flags |= MODEL_TRANSFORMS_DIRTY;
}
void ModelInstanceClass::SetNodeHeading(int i, float a) {
  ModelNodeClass* n = Node(i);
  if (!n) return;
  n->SetOrientation(modelRotateAboutZ(n->BaseOrientation(), a));
  flags |= MODEL_TRANSFORMS_DIRTY;
}
void ModelInstanceClass::SetNodeRoll(int i, float a) {
  ModelNodeClass* n = Node(i);
  if (!n) return;
  n->SetOrientation(modelRotateAboutY(n->BaseOrientation(), a));
  flags |= MODEL_TRANSFORMS_DIRTY;
}
void ModelInstanceClass::SetNodeDisplacement(int i, const VectorClass* d) {
  ModelNodeClass* n = Node(i);
  if (!n || !d) return;
  // Measured from the base position, so a displacement of zero puts the node back.
  n->position = n->BasePosition() + *d;
  flags |= MODEL_TRANSFORMS_DIRTY;
}

// ---- damage ------------------------------------------------------------------------------------

void ModelInstanceClass::BuildSpecialMesh(int i, bool destroyed) {
  ModelNodeClass* n = Node(i);
  const std::string& suffix = destroyed ? texts->destroyedPostFix : texts->damagedPostFix;
  const uint32_t built = destroyed ? NODE_DESTROYED_BUILT : NODE_DAMAGE_BUILT;
  // The built flag makes this a one-time job per node and kind. It is set only after success, so a
  // node whose texture file was not found is tried again on the next call.
  if (!n || suffix.empty() || (n->flags & built) || !ModelListClass::Current()) return;
  MeshData* base = n->GetLevel0Mesh();
  // A copied node may have no level 0 mesh of its own to offer; the node it was copied from then
  // supplies the base.
  if (!base && n->source) base = n->source->GetLevel0Mesh();
  if (!base || !base->material || base->material->m_NumTextureStages < 1 ||
      !base->material->m_Stages[0].m_TextureName[0])
    return;
  if (destroyed && base->vertexFormat != 1) return;
  // The suffix goes between the stem and the extension: HULL.TGA with suffix _D becomes
  // HULL_D.TGA. A name without a dot just gets both appended.
  std::string texture = base->material->m_Stages[0].m_TextureName;
  size_t dot = texture.find_last_of('.');
  if (dot != std::string::npos) texture.resize(dot);
  texture += suffix + ".TGA";
  FMGInterface* fmg = g_Shell.fmg;
  if (!fmg) return;
  bool pushed = fmg->fmgPushDirectory();
  if (pushed && !texts->directory.empty()) fmg->fmgChangeDirectory(texts->directory.c_str());
  if (fmg->fmgFileExists(texture.c_str(), 0)) {
    auto* mesh = new MeshData(*base);
    // The overlay needs its own vertices because its format may be adapted below. The copied
    // shadow pointer is cleared, as the overlay is drawn without a shadow.
    mesh->vertices = meshAllocVertices(base->vertexFormat, base->vertexCount);
    if (mesh->vertices)
      memcpy(mesh->vertices, base->vertices, size_t(base->vertexCount) * size_t(meshVertexSize(base->vertexFormat)));
    mesh->shadow = nullptr;
    MaterialClass m;
    // Zeroing the whole material also guarantees the terminator after the strncpy below, which
    // copies at most MATERIAL_NAME_SIZE - 1 characters.
    memset(&m, 0, sizeof m);
    m.m_Flags = MAT_LIGHT_ENABLED | MAT_FOG_ENABLED | MAT_DEPTH_BUFFER_CHECK;
    for (int c = 0; c < 3; ++c) m.m_Ambient[c] = m.m_Diffuse[c] = 1;
    m.m_BlendOp = 9;
    m.m_CullMode = base->material->m_CullMode;
    m.m_NumTextureStages = 1;
    strncpy(m.m_Stages[0].m_TextureName, texture.c_str(), MATERIAL_NAME_SIZE - 1);
    m.m_Stages[0].m_Flags = base->material->m_Stages[0].m_Flags;
    m.m_Stages[0].m_ColorOp = 8;
    m.m_Stages[0].m_AlphaOp = 1;
    // An id of -1 means not loaded. Registration may return a material that is already in use, and
    // the test after it avoids preparing that one again.
    for (MaterialStage& s : m.m_Stages) s.m_TextureId = -1;
    m.m_RendererId = -1;
    MaterialClass* shared = ModelListClass::Current()->Register(m);
    if (shared->m_Stages[0].m_TextureId == -1) ModelListClass::Current()->Prepare(shared);
    mesh->material = shared;
    if (mesh->vertexFormat != 1) meshAdaptVertexFormat(mesh);
    modelMeshSphereAtOrigin(mesh);
    mesh->flags = 2;
    (destroyed ? n->destroyedMesh : n->damageMesh) = mesh;
    n->flags |= built;
  }
  if (pushed) fmg->fmgPopDirectory();
}

void ModelInstanceClass::ApplyDamagedTexture(int i) { BuildSpecialMesh(i, false); }
void ModelInstanceClass::ApplyDestroyedTexture(int i) { BuildSpecialMesh(i, true); }
void ModelInstanceClass::SetNodeDamagedState(int i, int16_t state) {
  if (ModelNodeClass* n = Node(i)) n->damagedState = state;
}
void ModelInstanceClass::SetNodeDestroyedState(int i, int16_t state) {
  if (ModelNodeClass* n = Node(i)) n->destroyedState = state;
}

void ModelInstanceClass::GetNodeBoundingBox(int i, BoundingBoxClass* out) {
  if (!out) return;
  boxClear(out);
  ModelNodeClass* n = Node(i);
  if (n && (n->flags & NODE_VISIBLE)) *out = worldBoxOf(n);
}
void ModelInstanceClass::GetNodeBoundingSphere(int i, BoundingSphereClass* out) {
  if (!out) return;
  sphereClear(out);
  ModelNodeClass* n = Node(i);
  if (n && (n->flags & NODE_VISIBLE)) *out = worldSphereOf(n);
}

// ---- animation ---------------------------------------------------------------------------------

int ModelInstanceClass::GetAnimationCount() {
  if (!(flags & MODEL_ANIMATED)) return 0;
  return int(std::count_if(sequences.begin(), sequences.end(), [](auto* s) { return s != nullptr; }));
}
// Returns the highest filled slot, not a count. With sequences in slots 0 and 3 this gives 3 while
// GetAnimationCount gives 2.
int ModelInstanceClass::GetLastAnimation() {
  if (!(flags & MODEL_ANIMATED)) return -1;
  for (int s = ANIMATION_SEQUENCE_COUNT - 1; s >= 0; --s)
    if (sequences[size_t(s)]) return s;
  return -1;
}
int ModelInstanceClass::HasAnimation(int s) {
  return s >= 0 && s < ANIMATION_SEQUENCE_COUNT && sequences[size_t(s)] ? 1 : 0;
}
void ModelInstanceClass::SetAnimationPosition(int s, float t) {
  if (!(flags & MODEL_ANIMATED) || !HasAnimation(s)) return;
  sequences[size_t(s)]->SetPosition(t);
  // The sequence moves its bound nodes only; their world transforms follow on the next update.
  flags |= MODEL_TRANSFORMS_DIRTY;
}
void ModelInstanceClass::SetTransformDirty(int dirty) {
  if (dirty)
    flags |= MODEL_TRANSFORMS_DIRTY;
  else
    flags &= ~MODEL_TRANSFORMS_DIRTY;
}
void ModelInstanceClass::SetDrawAllNodes(int all) {
  if (all)
    flags |= MODEL_DRAW_ALL;
  else
    flags &= ~MODEL_DRAW_ALL;
}

// ---- transforms and bounds ---------------------------------------------------------------------

void ModelInstanceClass::UpdateSphere() {
  sphereClear(&sphere);
  for (ModelNodeClass* n = root; n; n = n->next) {
    if (!(n->flags & NODE_VISIBLE)) continue;
    BoundingSphereClass s = modelSphereOf(n);
    sphereAddSphere(&sphere, &s, 0);
  }
}

// Walks the tree from the model's placement and clears the dirty flags. The sphere is rebuilt only
// when the bounds are marked, so a model that merely turns or plays rotations avoids that cost.
void ModelInstanceClass::UpdateTransforms() {
  transformTree(root, position, orientation);
  if (flags & MODEL_BOUNDS_DIRTY) {
    UpdateSphere();
    flags &= ~(MODEL_TRANSFORMS_DIRTY | MODEL_BOUNDS_DIRTY);
  } else {
    flags &= ~MODEL_TRANSFORMS_DIRTY;
  }
}

// A shortcut for moves without a turn: when the transforms are current, adding the same step to
// every visible node gives what a full pass would. When they are not, shifting would preserve
// outdated values, so the full pass is run.
void ModelInstanceClass::Move(const VectorClass& to) {
  if (flags & MODEL_TRANSFORMS_DIRTY) {
    position = to;
    UpdateTransforms();
    return;
  }
  // The step must be taken before position is overwritten.
  const VectorClass d = to - position;
  walkVisible(root, [&](ModelNodeClass* n) { n->worldPosition = n->worldPosition + d; });
  position = to;
}

// ---- level choice, queueing and drawing -------------------------------------------------------

void ModelInstanceClass::ChooseLevel() {
  // Resets the per-frame results first, so nothing from the last frame survives. A level of -1
  // means too far away to draw, and Draw returns at once on it.
  flags &= ~MODEL_CAMERA_INSIDE;
  currentLevel = -1;
  shadowThisFrame = 0;
  // Position is relative to the camera, so this is the squared distance to it. The switch values
  // and the shadow range are compared with squares too, which avoids a square root.
  const float d2 = position.Dot(position);
  if (levelCount <= 0) return;
  float used = d2;
  if (levelCount == 1) {
    currentLevel = 0;
  } else if (d2 < sphere.radius * sphere.radius) {
    currentLevel = 0;
    flags |= MODEL_CAMERA_INSIDE;
  } else {
    float f = camera() ? camera()->GetLodFactor() : 1.0f;
    // The first level whose switch value reaches the scaled distance wins. With switch values 100,
    // 400 and 900, a squared distance of 1600 and a factor of 2, the scaled value is 1600 / 4 =
    // 400 and level 1 is chosen. At more than 900 none fits and the level stays -1.
    used = d2 / (f * f);
    for (int i = 0; i < levelCount; ++i)
      if (switchValues[i] >= used) {
        currentLevel = int16_t(i);
        break;
      }
  }
  if ((flags & MODEL_CASTS_SHADOW) && used <= shadowRange) shadowThisFrame = 1;
}

// Hands the model to the current renderer, which draws it later through the state left here. The
// level must be chosen first, since that also decides whether an unseen model still has a shadow
// to cast.
void ModelInstanceClass::Queue(int outOfView) {
  if (!root || levelCount <= 0) return;
  ChooseLevel();
  flags &= ~MODEL_SHADOW_ONLY;
  bool inView = !outOfView && camera() && camera()->IsSphereVisible(&sphere, &position, &orientation);
  if (!inView) {
    if (!shadowThisFrame) return;
    flags |= MODEL_SHADOW_ONLY;
    // An unseen caster uses a coarser mesh, two levels down but no further than the last: with 3
    // levels, 0 becomes 2 and 1 becomes 2 as well. When the camera is inside the sphere the level
    // is kept.
    if (!(flags & MODEL_CAMERA_INSIDE) && levelCount > 1)
      currentLevel = int16_t(std::min(currentLevel + 2, levelCount - 1));
  }
  if (RendererClass* r = g_Renderer.current) r->QueueSceneModel(this);
}

// A new orientation affects every node, so the full transform pass always runs here. AddToSceneAt
// takes only a position and can use the cheaper Move.
void ModelInstanceClass::AddToSceneWithTransform(const VectorClass* p, const MatrixClass* m, int outOfView) {
  if (p) position = *p;
  if (m) orientation = *m;
  UpdateTransforms();
  Queue(outOfView);
}
void ModelInstanceClass::AddToSceneAt(const VectorClass* p) {
  if (p) Move(*p);
  Queue(0);
}
void ModelInstanceClass::AddToScene() {
  if (flags & MODEL_TRANSFORMS_DIRTY) UpdateTransforms();
  Queue(0);
}

void ModelInstanceClass::RenderAt(const VectorClass* p, const MatrixClass* m) {
  if (p) position = *p;
  if (m) orientation = *m;
  UpdateTransforms();
  ChooseLevel();
  // An earlier Queue may have left the shadow-only flag set. Clearing it makes this direct draw
  // show the model itself.
  flags &= ~MODEL_SHADOW_ONLY;
  Draw();
}
void ModelInstanceClass::RenderAtPosition(const VectorClass* p) {
  if (p) Move(*p);
  ChooseLevel();
  flags &= ~MODEL_SHADOW_ONLY;
  Draw();
}
void ModelInstanceClass::Render() {
  if (flags & MODEL_TRANSFORMS_DIRTY) UpdateTransforms();
  ChooseLevel();
  flags &= ~MODEL_SHADOW_ONLY;
  Draw();
}

// Submits the visible nodes at the level and with the shadow state that ChooseLevel and Queue left
// behind, so one of the entry points above must have run for this frame.
void ModelInstanceClass::Draw() {
  MeshRendererClass* mr = rendererMeshRenderer();
  if (!root || !mr || currentLevel < 0) return;
  // Kind 0 means no shadow. It stays 0 when shadows are off or the model is out of shadow range.
  int kind = 0;
  if (g_Renderer.shadowEnable && shadowThisFrame) {
    const LightData* light = meshRendererShadowLight();
    VectorClass direction =
        light ? VectorClass(light->direction[0], light->direction[1], light->direction[2]) : VectorClass(0, 0, 0);
    kind = shadowModelKind(position, sphere.radius, light ? &direction : nullptr);
  }
  bool shadowOnly = (flags & MODEL_SHADOW_ONLY) != 0;
  const bool detail = g_Renderer.options.shadowDetail >= 2;
  // Capped volumes, or open ones while the camera faces the light, cast from out of view as they are.
  const bool castAsIs = kind > 0 && detail && (kind != 1 || meshRendererLightFacing());
  // An out-of-view model whose volume cannot be cast as it is has two ways out. An open volume at
  // full shadow detail is drawn as an ordinary model, provided it passes the sphere test below;
  // everything else is dropped.
  if (shadowOnly && !castAsIs) {
    if (!(kind == 1 && detail)) return;
    shadowOnly = false;
  }
  if (!shadowOnly && camera() && !camera()->ClassifySphere(&sphere, &position, &orientation)) return;
  const bool all = (flags & MODEL_DRAW_ALL) != 0;
  const int level = currentLevel;
  walkVisible(root, [&](ModelNodeClass* n) {
    // Returning here skips just this node. Its children are still visited, so a kept child is
    // drawn even below a parent that is not kept.
    if (!all && !(n->flags & (NODE_KEPT | NODE_SHADOW_KEPT))) return;
    MeshData* mesh = n->Mesh(level);
    if (!mesh || !mesh->material || !mesh->vertices) return;
    int only = shadowOnly || (!all && (n->flags & NODE_SHADOW_KEPT)) ? 1 : 0;
    int took = mr->AddMesh(mesh, &n->worldPosition.x, &n->worldOrientation, 0, kind, only);
    // Damage overlays are added only on top of a level 0 mesh that was accepted and is itself
    // visible. They carry no shadow, because the base mesh already casts it.
    if (!took || level != 0 || only) return;
    if (n->damagedState && n->damageMesh)
      mr->AddMesh(n->damageMesh, &n->worldPosition.x, &n->worldOrientation, 0, 0, 0);
    if (n->destroyedState && n->destroyedMesh)
      mr->AddMesh(n->destroyedMesh, &n->worldPosition.x, &n->worldOrientation, 0, 0, 0);
  });
}

int ModelInstanceClass::IsVisibleAtDistance(float s) {
  if (levelCount < 1 || levelCount > MODEL_MAX_LEVELS) return 0;
  float f = camera() ? camera()->GetLodFactor() : 1.0f;
  // The last switch value is scaled by the squared factor, since s is a squared distance. With a
  // value of 900 and a factor of 2 the limit is 3600, and s must be below it. A negative value
  // means there is no limit.
  float far = f * f * switchValues[levelCount - 1];
  if (far >= 0 && s >= far) return 0;
  // Only the sphere is refreshed, because the size test needs nothing else. The transform flag
  // stays set for the next update.
  if (flags & MODEL_BOUNDS_DIRTY) {
    UpdateSphere();
    flags &= ~MODEL_BOUNDS_DIRTY;
  }
  float r = camera() ? camera()->ScaleByPixelFactor(sphere.radius) : sphere.radius;
  return s < r * r ? 1 : 0;
}

// ---- nodes, materials and the rest -------------------------------------------------------------

int ModelInstanceClass::GetNodeCount() { return int(nodes.size()); }

// Moves a node and its subtree into a new model at the same place, and returns null for an unknown
// node. The caller receives the new model, which keeps a pointer to this one as its parent.
ModelClass* ModelInstanceClass::DetachNode(int i) {
  ModelNodeClass* n = Node(i);
  if (!n) return nullptr;
  // Unlink from the parent's child chain, or from beside the root.
  int p = i < int(hierarchy.size()) ? hierarchy[size_t(i)].parent : -1;
  ModelNodeClass* parentNode = Node(p);
  if (n == root) {
    root = nullptr;
  } else {
    ModelNodeClass** link = parentNode ? &parentNode->child : &root->next;
    while (*link && *link != n) link = &(*link)->next;
    if (*link) *link = n->next;
  }
  flags |= MODEL_BOUNDS_DIRTY;
  if (flags & MODEL_TRANSFORMS_DIRTY) UpdateTransforms();
  const VectorClass worldPos = n->worldPosition;
  const MatrixClass worldRot = n->worldOrientation;
  n->next = nullptr;
  // The node's world placement becomes the new model's own, so the local transform is reset;
  // otherwise it would be applied twice.
  n->position = {0, 0, 0};
  n->SetOrientation(MatrixClass::Identity());
  std::vector<ModelNodeClass*> subtree{n};
  collectSubtree(n->child, subtree);
  // Tracks are cut off first, so this model's animations no longer write to nodes that now belong
  // to the part. The slots are emptied and not erased, which keeps all other indices valid and
  // stops the destructor from freeing these nodes.
  for (ModelNodeClass* d : subtree) {
    for (AnimationSequenceClass* s : sequences)
      if (s) s->RemoveTarget(d);
    for (ModelNodeClass*& entry : nodes)
      if (entry == d) entry = nullptr;
  }
  auto* part = new ModelInstanceClass();
  part->parent = this;
  part->texts = texts;
  // The part has no node list, only this root. Its destructor therefore walks the tree to free the
  // nodes, and lookups by index find nothing in it.
  part->root = n;
  part->levelCount = levelCount;
  memcpy(part->switchValues, switchValues, sizeof switchValues);
  part->currentLevel = 0;
  part->position = worldPos;
  part->orientation = worldRot;
  part->flags = MODEL_TRANSFORMS_DIRTY | MODEL_BOUNDS_DIRTY | MODEL_DRAW_ALL;
  return part;
}

MaterialClass* ModelInstanceClass::GetNodeMaterial(int i) {
  ModelNodeClass* n = Node(i);
  return n ? n->material : nullptr;
}
int ModelInstanceClass::GetMaterialCount() { return int(materials.size()); }
MaterialClass* ModelInstanceClass::GetMaterial(int i) {
  return i >= 0 && i < int(materials.size()) ? materials[size_t(i)] : nullptr;
}
void ModelInstanceClass::SetCastShadow(int cast) {
  if (cast)
    flags |= MODEL_CASTS_SHADOW;
  else
    flags &= ~MODEL_CASTS_SHADOW;
}

// Collects each node's last, coarsest level for collision use. The model keeps no pointer to the
// new object, so it belongs to the caller.
CollisionMeshClass* ModelInstanceClass::CreateNodeList() {
  if (!root) return nullptr;
  auto* c = new CollisionMeshClass();
  for (ModelNodeClass* n : nodes)
    if (n && n->LevelCount() > 0) c->AddMesh(n->Mesh(n->LevelCount() - 1));
  return c;
}

ModelClass* ModelInstanceClass::GetParentModel() { return parent; }

void ModelInstanceClass::SetNodeTextureOffset(int i, const float* uv) {
  ModelNodeClass* n = Node(i);
  if (!n || !uv || !n->source) return;
  // The node gets its own vertices before they are changed, so that the texture shift does not
  // show on other models using the same source. Nodes without a source are ignored.
  n->CopyVertices(n->LevelCount() - 1);
  MeshData* mine = n->Mesh(0);
  MeshData* theirs = n->source->Mesh(0);
  if (mine && theirs && mine->vertexCount == theirs->vertexCount) meshShiftTexCoords(mine, theirs, uv[0], uv[1]);
}

void ModelInstanceClass::PrepareShadowVolumes() {
  for (ModelNodeClass* n : nodes)
    if (n) n->PrepareShadowVolumes();
}

// Overwrites the mark on every level of every node, including marks that Build took from the file.
void ModelInstanceClass::SetShadowRedrawMark(int16_t mark) {
  for (ModelNodeClass* n : nodes)
    if (n)
      for (MeshData& m : n->meshes) m.shadowRedrawMark = mark;
}

// Gives the radius from the last sphere update, so changes still marked as dirty are not in it
// yet.
float ModelInstanceClass::GetRadius() { return sphere.radius; }
float ModelInstanceClass::GetViewDepth() { return camera() ? camera()->GetDepth(&position) : 0.0f; }
