// GFX: the graphics engine. Starts and stops the engine in a display mode, owns the frame
// protocol (scene, 3-D rendering, queued meshes and models, 2-D drawing, text, present) and
// the engine's objects, textures, materials and render targets.
//
// Operations marked "in scene" do nothing (and answer 0) outside gfxBeginScene..gfxEndScene.
// Fractions are screen coordinates 0..1, scaled by width - 1 and height - 1. Positions handed
// to the engine are relative to the camera.
#pragma once
#include <cstdint>
#include "forward.h"
#include "types.h"
#include "common/BoundingSphereClass.h"
#include "common/MeshData.h"
#include "common/MatrixClass.h"
#include "common/PositionClass.h"
#include "common/VectorClass.h"

class TiledImageClass;
class ModelClass;
class MeshClass;
class LightClass;
class CameraClass;
class ImageClass;
class MaterialClass;

// The display mode and capacities the engine starts with; copied whole.
struct GraphicsSettings {
  int32_t deviceId;          // display adapter; also the key of the MLT device list
  int32_t width, height;     // back buffer, pixels
  int32_t colourDepth;       // bits per pixel
  int32_t fullScreen;
  int32_t depthBuffer;       // 0: no depth-stencil buffer
  int32_t depthBufferBits;   // at most the colour depth
  int32_t maxVertexCount;    // per mesh and batch; clamped to 0..32767
  int32_t maxIndexCount;     // likewise
  int32_t maxTextureCount;   // room at start; the texture list grows
  int32_t maxModelType;
  int32_t maxMeshPerScene;
  int32_t maxModelPerScene;
  int32_t maxLightPerScene;
  int32_t antiAliasing;
};
static_assert(sizeof(GraphicsSettings) == 15 * 4);

struct RendererOptions {
  int32_t textureSizeLimit;  // 0 or less: none
  int32_t unused1, unused2;
  int32_t objectDetail;      // level-of-detail distance scaling of models
  int32_t shadowDetail;      // 0: no shadow volumes for the whole run
};

struct ColorRGBA {
  float red, green, blue, alpha;  // 0..1
};

// The per-view switches gfxBeginRender reads.
struct SceneEnvironment {
  int32_t lighting;
  int32_t fog;
  float backgroundColour[3];
  float ambientColour[3];
  float fogColour[3];
  float fogStart, fogEnd;  // metres
  int32_t unused;
  int32_t shadows;
};

struct LightData {
  int32_t type;           // 0 directional, 1 point, 2 spot
  float diffuse[3];
  float specular[3];
  float position[3];
  float direction[3];
  float range;
  int32_t specularOn;
  int16_t innerSpotAngle, outerSpotAngle;  // degrees
  float reciprocalRange;  // filled when the light is submitted
};

// Vertex format 4. Screen-space positions hold (x pixels, depth, y pixels).
struct ColorVertex {
  float position[3];
  float colour[4];  // r, g, b, a
  float uv[2];
};
static_assert(sizeof(ColorVertex) == 36);

// Vertex format 7.
struct LineVertex {
  float position[3];
  float colour[4];
};
static_assert(sizeof(LineVertex) == 28);

// ---- cameras: one view each (position, turn, viewport, field of view, near and far) ----------
// Camera space: x along the right row, y along the forward row (depth), z along the up row.
// Screen y grows downwards; projected points are (x, depth, y).

enum CameraKind : int32_t {
  CAMERA_PERSPECTIVE = 0,
  CAMERA_ORTHOGRAPHIC = 1,
};

// CameraParams flags.
constexpr int32_t CAMERA_TRIPLE_WIDTH = 0x1;  // three screens side by side: fov at most 60, slope x3
constexpr int32_t CAMERA_KEEP_4_3_VERTICAL = 0x2;  // keep the vertical angle of a 4:3 view

// The record callers fill through GetParams; the derived fields are valid after Update.
struct CameraParams {
  int32_t kind;
  int32_t left, top, right, bottom;  // viewport in pixels, all edges inclusive
  float fov;                         // degrees, horizontal
  float aspect;                      // picture width / height, 1.333 for 4:3
  float nearDistance, farDistance;
  float minPixelRadius;  // projected radius below which things are too small to draw
  int32_t flags;
  // Perspective: 1 / horizontal (culling) slope and 1 / vertical slope;
  // orthographic: half width and half height in pixels.
  float inverseSlopeX, inverseSlopeY;
  float pixelFactor;
  SceneEnvironment* environment;  // null: the engine's default one
};

// Made by gfxCreateCamera, freed by gfxReleaseCamera (or Destroy with bit 0).
class CameraClass {
 public:
  virtual void GetParams(CameraParams** out) = 0;
  virtual void SetPosition(const PositionClass* p) = 0;
  virtual void SetOrientation(const MatrixClass* m) = 0;
  virtual PositionClass* GetPosition(PositionClass* out) = 0;
  virtual void GetOrientation(MatrixClass* out) = 0;
  virtual VectorClass* GetViewDirection(VectorClass* out) = 0;
  // Size of the view at distance d: w = d x view-size factor, h = w x aspect factor.
  virtual void GetViewSizeAt(float d, float* w, float* h) = 0;
  virtual float ScaleByLodFactor(float d) = 0;
  virtual float GetAspect() = 0;
  virtual float GetLodFactor() = 0;
  // The distance at which a sphere of radius r shrinks to the minimum pixel radius.
  virtual float ScaleByPixelFactor(float r) = 0;
  virtual int GetOctant(double a, double b) = 0;
  virtual int GetViewOctant() = 0;
  // Eight flags, one per octant around the view direction: world sectors in the
  // flagged octants may be seen. Valid while the camera lives.
  virtual int* GetClipRecord() = 0;
  virtual VectorClass* GetRelativePosition(VectorClass* out, const PositionClass* w) = 0;
  virtual VectorClass* ProjectWorldPoint(VectorClass* out, const PositionClass* w) = 0;
  virtual VectorClass* ProjectPoint(VectorClass* out, const VectorClass* p) = 0;
  // screen: (x, unused, y).
  virtual VectorClass* UnprojectPoint(VectorClass* out, const float* screen, float depth) = 0;
  virtual float GetDepth(const VectorClass* p) = 0;
  virtual int IsOnScreenMargin(const VectorClass* s, int margin) = 0;
  virtual int IsOnScreen(const VectorClass* s) = 0;
  // s: a projected point (x, depth, y); 1 when it was moved.
  virtual int ClipToScreenMargin(float* s, int margin) = 0;
  virtual int ClipToScreen(float* s) = 0;
  virtual int IsSphereVisible(const BoundingSphereClass* s, const VectorClass* pos, const MatrixClass* m) = 0;
  virtual int IsSphereVisibleAt(const BoundingSphereClass* s, const VectorClass* pos) = 0;
  virtual int ClassifySphere(const BoundingSphereClass* s, const VectorClass* pos, const MatrixClass* m) = 0;
  virtual int IsInDepthRange(const BoundingSphereClass* s, const VectorClass* pos) = 0;
  // box: maximum and minimum corner as BoundingBoxClass holds them. 0 when all
  // eight corners lie beyond one common frustum plane.
  virtual int GetBoxOutcode(const VectorClass box[2], const VectorClass* pos, const MatrixClass* m) = 0;
  virtual int GetSegmentOutcode(const VectorClass box[2], const VectorClass* pos) = 0;
  virtual void Update() = 0;
  // Camera-relative segment clipped to the frustum widened by margin; 0 when nothing is left.
  virtual int ClipLine(VectorClass* a, VectorClass* b, float margin) = 0;
  // Moves b towards a into the widened frustum.
  virtual int ClipPolygon(VectorClass* a, VectorClass* b, float margin) = 0;
  // Bit 0 frees the object.
  virtual void Destroy(int flags) = 0;
 protected:
  virtual ~CameraClass() = default;
};

// ---- user meshes, lights and tiled pictures ----------------------------------------------------
// Other modules get them from gfxCreateMesh, gfxCreateLight and gfxLoadImage and call them only
// through these operations, in this order.

// Mesh flags (MeshData::flags).
constexpr int16_t USERMESH_TEST_UNTURNED = 0x1;    // visibility of the sphere at the position only
constexpr int16_t USERMESH_TEST_VISIBLE = 0x2;     // visibility tested before queueing
constexpr int16_t USERMESH_SCENE_LIST_A = 0x4;     // queued in scene list A, else B
constexpr int16_t USERMESH_SHADOW_FOLLOWS = 0x10;  // the shadow is rebuilt as the vertices change
constexpr int16_t USERMESH_SHADOW_MIRROR = 0x20;   // the shadow mesh mirrors the mesh's arrays
constexpr int16_t USERMESH_COPY_POSITIONS = 0x1000;
constexpr int16_t USERMESH_COPY_INDICES = 0x2000;
constexpr int16_t USERMESH_CHANGED = 0x4000;  // the silhouette must be recomputed

class MeshClass {
 public:
  // The mesh data, for filling; *out and the answer point at it.
  virtual MeshData** GetData(MeshData** out) = 0;
  // Converts the vertices to the format the material's stage count needs.
  virtual void AdaptVertexFormat() = 0;
  // Bounding sphere from the vertex positions.
  virtual void UpdateBounds() = 0;
  // Builds the shadow record; nothing for a mesh without indices.
  virtual void CreateShadowVolume(float length, int followsChanges, int mirror) = 0;
  // The vertices or indices changed.
  virtual void Invalidate() = 0;
  virtual void SetPosition(const VectorClass* position) = 0;
  virtual void SetOrientation(const MatrixClass* orientation) = 0;
  // Queue for gfxRenderScene (valid for this frame: the mesh must outlive it).
  virtual void AddToSceneAt(const VectorClass* position, const MatrixClass* orientation) = 0;
  virtual void AddToSceneAtPosition(const VectorClass* position) = 0;
  virtual void AddToScene() = 0;
  // Visibility test, then the mesh renderer; 1 when it took the mesh.
  virtual int RenderAt(const VectorClass* position, const MatrixClass* orientation) = 0;
  virtual int RenderAtPosition(const VectorClass* position) = 0;
  virtual int Render() = 0;
  // The mesh renderer without a visibility test; 1 when it took the mesh.
  virtual int DrawAt(const VectorClass* position, const MatrixClass* orientation) = 0;
  virtual int DrawAtPosition(const VectorClass* position) = 0;
  virtual int Draw() = 0;
  // Centre (three floats, mesh axes) and radius.
  virtual void SetBoundingSphere(const float* sphere) = 0;
  virtual float GetRadius() = 0;
  // The current camera's depth of the position plus the (unturned) centre.
  virtual float GetViewDepth() = 0;
  // Frees the arrays and the shadow record; bit 0 frees the object too.
  virtual void Destroy(int flags) = 0;

 protected:
  virtual ~MeshClass() = default;
};

constexpr int LIGHT_DIRECTIONAL = 0;
constexpr int LIGHT_POINT = 1;
constexpr int LIGHT_SPOT = 2;

class LightClass {
 public:
  // The light data, for filling; *out and the answer point at it.
  virtual LightData** GetData(LightData** out) = 0;
  // Position, and the direction from the orientation's forward row; then Submit.
  virtual void SubmitAt(const VectorClass* position, const MatrixClass* orientation) = 0;
  virtual void SubmitAtPosition(const VectorClass* position) = 0;
  // Into this frame's light block (the light takes effect with gfxApplyLights);
  // a point or spot light out of view, or a full block, drops it.
  virtual void Submit() = 0;
  // Bit 0 frees the object.
  virtual void Destroy(int flags) = 0;

 protected:
  virtual ~LightClass() = default;
};

class TiledImageClass {
 public:
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  // Into a rectangle in screen fractions, each tile in its share of it.
  virtual void Draw(float x, float y, float w, float h) = 0;
  // Every tile at its own size, the picture's top left corner at (x, y) pixels.
  virtual void DrawPixels(int x, int y) = 0;
  // Releases the tiles' textures; bit 0 frees the object.
  virtual void Destroy(int flags) = 0;

 protected:
  virtual ~TiledImageClass() = default;
};

// ---- models: loaded models and their instances -----------------------------------------------
// gfxLoadModel's models and the instances made from them, placed, posed and queued through these
// operations in this order. Node numbers are 0-based; a number outside the node list (or a node
// detached) makes getters answer 0 or leave the output alone and setters do nothing. Positions
// are camera-relative; world positions add the current camera's position.

class CollisionMeshClass;

// SetNodeTreeState states.
constexpr int MODEL_NODE_HIDDEN = 0;       // neither drawn nor casting while draw-all is off
constexpr int MODEL_NODE_DRAWN = 1;        // drawn while draw-all is off
constexpr int MODEL_NODE_SHADOW_ONLY = 2;  // only casts its shadow while draw-all is off

class ModelClass {
 public:
  // Does not mark the transforms dirty: a clean model is shifted, not recomputed.
  virtual void SetPosition(const VectorClass* position) = 0;
  virtual void SetOrientation(const MatrixClass* orientation) = 0;
  // The camera call's answer.
  virtual int GetWorldPosition(PositionClass* out) = 0;
  virtual void GetOrientation(MatrixClass* out) = 0;
  // Of the visible nodes of the root's subtree, from the current world transforms.
  virtual void GetBoundingBox(BoundingBoxClass* out) = 0;
  // Leaves out alone while the root is hidden.
  virtual void GetBoundingSphere(BoundingSphereClass* out) = 0;
  // Without regard to case; -1 when none.
  virtual int FindNode(const char* name) = 0;
  virtual int IsNodeVisible(int node) = 0;
  // A hidden node hides its subtree from transforms, bounds and drawing.
  virtual void SetNodeVisible(int node, int visible) = 0;
  // The node and its subtree: MODEL_NODE_HIDDEN, MODEL_NODE_SHADOW_ONLY, any other value drawn.
  virtual void SetNodeTreeState(int node, int state) = 0;
  // Node world position minus the model position.
  virtual void GetNodeOffset(int node, VectorClass* out) = 0;
  virtual void GetNodeWorldPosition(int node, PositionClass* out) = 0;
  virtual void GetNodeWorldOrientation(int node, MatrixClass* out) = 0;
  // Relative to the parent.
  virtual void GetNodePosition(int node, VectorClass* out) = 0;
  virtual void GetNodeOrientation(int node, MatrixClass* out) = 0;
  virtual void SetNodePosition(int node, const VectorClass* position) = 0;
  virtual void SetNodeOrientation(int node, const MatrixClass* orientation) = 0;
  // Composed onto the base orientation: an instance's base is the loaded model's node, so
  // repeated calls do not add up; on a loaded model they do.
  virtual void SetNodeRotation(int node, const MatrixClass* rotation) = 0;
  // Radians about the base's right, up and forward axes.
  virtual void SetNodePitch(int node, float angle) = 0;
  virtual void SetNodeHeading(int node, float angle) = 0;
  virtual void SetNodeRoll(int node, float angle) = 0;
  // Base position + offset.
  virtual void SetNodeDisplacement(int node, const VectorClass* offset) = 0;
  // Builds the node's damage (destroyed) mesh once; a non-zero state draws it.
  virtual void ApplyDamagedTexture(int node) = 0;
  virtual void SetNodeDamagedState(int node, int16_t state) = 0;
  virtual void ApplyDestroyedTexture(int node) = 0;
  virtual void SetNodeDestroyedState(int node, int16_t state) = 0;
  // Of the node and its subtree; out is cleared first.
  virtual void GetNodeBoundingBox(int node, BoundingBoxClass* out) = 0;
  virtual void GetNodeBoundingSphere(int node, BoundingSphereClass* out) = 0;
  // Animation sequences 0..9, each posed by a position from 0 to 1.
  virtual int GetAnimationCount() = 0;
  virtual int GetLastAnimation() = 0;  // -1 none
  virtual int HasAnimation(int sequence) = 0;
  virtual void SetAnimationPosition(int sequence, float position) = 0;
  virtual void SetTransformDirty(int dirty) = 0;
  // Cleared for the inside view: only kept nodes are drawn, shadow-kept ones only cast.
  virtual void SetDrawAllNodes(int all) = 0;
  virtual void ResetNodeStates() = 0;
  // Queue for gfxRenderScene. A non-zero outOfView skips the view test and treats the model as
  // out of view (it may still cast its shadow).
  virtual void AddToSceneWithTransform(const VectorClass* position, const MatrixClass* orientation,
                                       int outOfView) = 0;
  virtual void AddToSceneAt(const VectorClass* position) = 0;
  virtual void AddToScene() = 0;
  // Draw at once, inside gfxBeginRender .. gfxEndRender.
  virtual void RenderAt(const VectorClass* position, const MatrixClass* orientation) = 0;
  virtual void RenderAtPosition(const VectorClass* position) = 0;
  virtual void Render() = 0;
  virtual void UpdateTransforms() = 0;
  virtual int GetNodeCount() = 0;
  // The node's subtree as a model of its own (destroy it before this one); null for no node.
  virtual ModelClass* DetachNode(int node) = 0;
  virtual MaterialClass* GetNodeMaterial(int node) = 0;
  virtual int GetMaterialCount() = 0;
  // Null out of range.
  virtual MaterialClass* GetMaterial(int i) = 0;
  // 0 beyond the last level's distance or too small to see at that squared distance.
  virtual int IsVisibleAtDistance(float squaredDistance) = 0;
  virtual void SetCastShadow(int cast) = 0;
  // A new collision mesh of every node's coarsest level (the caller owns it); null without root.
  virtual CollisionMeshClass* CreateNodeList() = 0;
  // The model an instance was made from; a loaded model answers itself.
  virtual ModelClass* GetParentModel() = 0;
  // Instances: the node's level-0 texture coordinates shifted by uv[0], uv[1].
  virtual void SetNodeTextureOffset(int node, const float* uv) = 0;
  virtual void PrepareShadowVolumes() = 0;
  virtual void SetShadowRedrawMark(int16_t mark) = 0;
  virtual float GetRadius() = 0;
  // Depth of the model position along the current camera's view axis.
  virtual float GetViewDepth() = 0;
  // Bit 0 frees the object. Instances go through gfxReleaseModelInstance.
  virtual void Destroy(int flags) = 0;

 protected:
  virtual ~ModelClass() = default;
};

// Objects made here are destroyed by their release operation, which also nulls the caller's
// pointer (null is accepted). Models and instances stay valid until unloaded or released.
class GFXInterface {
 public:
  // Start, stop and search paths.
  // 1 on success; a second call while started answers 1 and changes nothing.
  virtual int gfxInitialize(const GraphicsSettings* settings, const RendererOptions* options) = 0;
  virtual void gfxGetSettings(GraphicsSettings* out) = 0;
  // Application activation: restores or releases the device.
  virtual void gfxSetActive(int active) = 0;
  virtual void gfxShutdown() = 0;
  virtual void gfxClearTexturePaths() = 0;
  virtual void gfxAddTexturePath(const char* directory) = 0;
  virtual void gfxAddModelFolder(const char* folder) = 0;
  virtual int gfxLoadNameMap(const char* file) = 0;

  // Objects made by the engine.
  // Null only when memory runs out; a file that cannot be loaded gives a picture without tiles.
  virtual TiledImageClass* gfxLoadImage(const char* name) = 0;
  virtual void gfxReleaseImage(TiledImageClass** image) = 0;
  // Model index, or -1. Without a folder a model already loaded under the name is reused.
  virtual int gfxLoadModel(const char* name, const char* folder, int flags) = 0;
  virtual void gfxUnloadModel(int model) = 0;
  // -1 for a bad model index or an unknown node.
  virtual int gfxFindModelNode(int model, const char* node) = 0;
  // Owned by the model list; null for a bad index.
  virtual ModelClass* gfxGetModel(int model) = 0;
  // Null for a bad model index.
  virtual ModelClass* gfxCreateModelInstanceEx(int model, int textureSet, const int16_t* textureKey) = 0;
  virtual ModelClass* gfxCreateModelInstance(int model) = 0;
  virtual void gfxReleaseModelInstance(ModelClass** instance) = 0;
  virtual MeshClass* gfxCreateMesh(int vertexCount, int indexCount, int vertexFormat) = 0;
  virtual void gfxReleaseMesh(MeshClass** mesh) = 0;
  // 0 directional, 1 point, 2 spot.
  virtual LightClass* gfxCreateLight(int type) = 0;
  virtual void gfxReleaseLight(LightClass** light) = 0;
  // Kinds 0 and 1; null for any other.
  virtual CameraClass* gfxCreateCamera(int kind) = 0;
  virtual void gfxReleaseCamera(CameraClass** camera) = 0;
  // The scene environment now current: the camera's own, else the engine's default one.
  virtual SceneEnvironment* gfxSetCurrentCamera(CameraClass* camera) = 0;
  virtual CameraClass* gfxGetCurrentCamera() = 0;

  // Textures, materials and render targets. Texture ids are -1 for none.
  virtual int gfxGetMaxTextureSize() = 0;
  virtual int gfxGetMaxTextureStages() = 0;
  // For textures registered from now on; 0 or less: no limit.
  virtual void gfxSetMaxTextureSize(int size) = 0;
  virtual void gfxSetTextureCompression(int enable) = 0;
  virtual int gfxLoadTexture(const char* name, int discardImage, int mipOption, int applySizeLimit) = 0;
  virtual int gfxCreateTextureFromImage(ImageClass* image, int mipOption) = 0;
  // A blank square texture.
  virtual int gfxCreateTexture(int size, int depth, int mipOption) = 0;
  // Drops one reference.
  virtual int gfxReleaseTexture(int texture) = 0;
  virtual void gfxReleaseAllTextures() = 0;
  virtual void gfxSetTexturePriority(int texture, int priority, int preload) = 0;
  // 0 for a bad id or a texture that keeps no image.
  virtual int gfxGetTextureDepth(int texture) = 0;
  // Outputs untouched for a bad id.
  virtual void gfxGetTextureSize(int texture, int* width, int* height) = 0;
  // *bits is the texture's memory until gfxUnlockTexture, which nulls it. 1 on success.
  virtual int gfxLockTexture(int texture, void** bits) = 0;
  virtual void gfxUnlockTexture(int texture, void** bits) = 0;
  virtual int gfxPackTextureColor(int texture, int colour) = 0;
  virtual uint32_t gfxUnpackTextureColor(int texture, int pixel) = 0;
  virtual int gfxReadMaterial(MaterialClass* material, IniFileClass* ini, const char* section, int allowShader) = 0;
  virtual int gfxPrepareMaterial(MaterialClass* material) = 0;
  // A material whose renderer id is -1 gets the next id; one with an id keeps it.
  virtual void gfxRegisterMaterial(MaterialClass* material) = 0;
  virtual void gfxSetReflectionTextures(int level, int count, const int* textures) = 0;
  virtual int gfxCreateRenderTarget(int width, int height, int depth) = 0;
  // -1 returns to the back buffer.
  virtual int gfxSetRenderTarget(int texture) = 0;

  // Primitive batch. The materials answered are the batch's own, valid while it exists.
  virtual int gfxBeginPrimitives(int mode) = 0;
  virtual void gfxFlushPrimitives() = 0;
  // Null selects the batch's untextured opaque material.
  virtual MaterialClass* gfxSetPrimitiveMaterial(MaterialClass* material) = 0;
  // Null (and nothing changed) for an unknown texture.
  virtual MaterialClass* gfxSetPrimitiveTexture(int texture, int tile, int filter) = 0;
  virtual void gfxSetPrimitive3D(int enable) = 0;
  virtual MaterialClass* gfxSetPrimitiveAlphaBlend(int enable) = 0;
  virtual int gfxAddLineVertex(const LineVertex* vertex) = 0;
  virtual int gfxAddVertex(const ColorVertex* vertex) = 0;
  virtual int gfxAddLineVertices(int count, const LineVertex* vertices) = 0;
  virtual int gfxAddVertices(int count, const ColorVertex* vertices) = 0;
  // Four vertices per quad.
  virtual int gfxAddQuads(int count, const ColorVertex* vertices) = 0;

  // Viewport and 2-D drawing.
  // Pixels left, top, right, bottom, both ends inclusive; null: the whole screen.
  virtual int gfxSetViewport(const int* rectangle) = 0;
  virtual void gfxDrawLine3D(const VectorClass* a, const VectorClass* b, const ColorRGBA* colour) = 0;
  // In scene; a and b are (x, y) fractions.
  virtual void gfxDrawLine(const float* a, const float* b, const ColorRGBA* colour) = 0;
  virtual void gfxDrawLinePixels(const int* a, const int* b, const ColorRGBA* colour) = 0;
  virtual void gfxDrawRect(const float* a, const float* b, const ColorRGBA* colour) = 0;
  virtual void gfxDrawRectPixels(const int* a, const int* b, const ColorRGBA* colour) = 0;
  virtual void gfxFillRect(const float* a, const float* b, const ColorRGBA* colour) = 0;
  virtual void gfxFillRectPixels(const int* a, const int* b, const ColorRGBA* colour) = 0;
  // In scene; culled and clipped to the screen.
  virtual void gfxDrawImageAlpha(float x, float y, float w, float h, int texture, float alpha, int filter) = 0;
  // In scene; not clipped.
  virtual void gfxDrawImageAlphaPixels(int x, int y, int w, int h, int texture, float alpha, int filter) = 0;
  virtual void gfxDrawImage(float x, float y, float w, float h, int texture, int filter) = 0;
  virtual void gfxDrawImagePixels(int x, int y, int w, int h, int texture, int filter) = 0;
  // Turned by angle (radians) about the quad's centre.
  virtual void gfxDrawRotatedImageAlpha(float x, float y, float w, float h, int texture, float alpha,
                                        float angle) = 0;
  virtual void gfxDrawRotatedImageAlphaPixels(int x, int y, int w, int h, int texture, float alpha,
                                              float angle) = 0;
  virtual void gfxDrawRotatedImage(float x, float y, float w, float h, int texture, float angle) = 0;
  virtual void gfxDrawRotatedImagePixels(int x, int y, int w, int h, int texture, float angle) = 0;

  // Scene environment (the engine's default one), shadows, statistics and frame.
  virtual void gfxSetLightingEnable(int enable) = 0;
  virtual void gfxSetAmbientColor(const VectorClass* rgb) = 0;
  virtual void gfxSetBackgroundColor(const VectorClass* rgb) = 0;
  virtual void gfxSetFogEnable(int enable) = 0;
  virtual void gfxSetFogColor(const VectorClass* rgb) = 0;
  virtual void gfxSetFogRange(float start, float end) = 0;
  virtual void gfxSetShadowEnable(int enable) = 0;
  virtual void gfxSetShadowDarkness(float light) = 0;
  // Swaps the culling of every material (mirror views).
  virtual void gfxSetReverseCulling(int enable) = 0;
  virtual int gfxGetShadowEnable() = 0;
  virtual void gfxNop84(int a, int b) = 0;
  // Primitives handed to the mesh renderer since gfxBeginScene.
  virtual int gfxGetMeshCount() = 0;
  virtual int gfxGetPrimitiveCount() = 0;
  // A 24-bit BMP of the front buffer; 1 on success.
  virtual int gfxTakeScreenShot(const char* file) = 0;
  // Outside a scene: a whole frame that only clears.
  virtual int gfxClearScreen(const ColorRGBA* colour) = 0;
  virtual void gfxSetAntialias(int enable) = 0;
  // 100 no fade .. 0.
  virtual void gfxSetFadeLevel(int percent) = 0;
  virtual void gfxSetFadeColor(const ColorRGBA* colour) = 0;
  // In scene, as the following clears.
  virtual void gfxClearBackground() = 0;
  virtual void gfxClearDepth() = 0;
  virtual void gfxClearStencil() = 0;
  virtual void gfxBeginScene() = 0;
  virtual void gfxEndScene() = 0;
  virtual int gfxPresent() = 0;
  virtual void gfxRestoreFpuControl() = 0;
  // Empties the scene lists; grows a list that ran full for the next frame.
  virtual void gfxClearSceneLists() = 0;
  // immediate non-zero draws each mesh as it is handed in; 0 queues until gfxEndRender.
  virtual void gfxBeginRender(int immediate) = 0;
  virtual int gfxEndRender() = 0;
  virtual void gfxRenderScene() = 0;
  virtual void gfxNop103() = 0;
  virtual void gfxApplyLights() = 0;
  virtual void gfxClearLights() = 0;

  // Text.
  // Font id, -1 on failure.
  virtual int gfxCreateFont(const TextStyleClass* style) = 0;
  virtual void gfxSetFont(int font) = 0;
  virtual void gfxSetTextColor(const ColorRGBA* colour) = 0;
  virtual void gfxBeginText() = 0;
  virtual void gfxEndText() = 0;
  virtual void gfxDrawText(const char* text, float x, float y, int ignored, int flags) = 0;
  virtual void gfxDrawTextPixels(const char* text, int x, int y, int ignored, int flags) = 0;
  // In fractions of the screen.
  virtual void gfxGetTextExtent(const char* text, float* w, float* h) = 0;
  virtual void gfxGetTextExtentPixels(const char* text, int* w, int* h) = 0;

  // Effects.
  // Null: the device's own window.
  virtual void gfxSetPresentWindow(WindowHandle window) = 0;
  // now: elapsed seconds.
  virtual void gfxSetEffectTime(float now, int frame) = 0;
  virtual void gfxSetWindVelocity(const VectorClass* velocity) = 0;
  virtual void gfxSetEffectShaders(int enable) = 0;

 protected:
  ~GFXInterface() = default;
};
