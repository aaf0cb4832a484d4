// Do-nothing stand-ins of the flight services the outside modules fetch; tests override
// the few operations they watch.
#pragma once
#include "TextStyleClass.h"
#include "interfaces/ctl.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"
#include "interfaces/wld.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

class FakeObjBase : public OBJInterface {
 public:
  void objLoadObjectList(const char* path) override {}
  void objUnload() override {}
  void objSetDirectory(const char* path) override {}
  const char* objGetDataDirectory() override { return nullptr; }
  void objBeginFlight() override {}
  void objEndFlight() override {}
  int objGetGroupID(const char* groupName) override { return 0; }
  int objGetClassID(const char* className) override { return 0; }
  void** objGetTypeList(int classId, void** out) override { return nullptr; }
  int objGetNamedValue(const char* name) override { return 0; }
  int objCreateObject(int classId, int groupId, void* creationRecord) override { return 0; }
  int objCreateObjectUngrouped(int classId, void* creationRecord) override { return 0; }
  void objRemoveObject(int id) override {}
  int objEnumerateObjects(int startId, int direction, ObjectEnumerationRecord* record) override { return 0; }
  int objGetPlayerObjectID() override { return 0; }
  void objSetPlayerObjectID(int id) override {}
  void objSetPlayerControl(int flag) override {}
  int objGetEventControlId(const char* controlName) override { return 0; }
  int objGetStateControlId(const char* controlName) override { return 0; }
  void objUpdateObjects(float seconds) override {}
  void objDrawObjects(float seconds) override {}
  void objDrawObjectsLate() override {}
  void objEndFrame() override {}
};

class FakeCtlBase : public CTLInterface {
 public:
  void ctlSetDirectory(const char* directory) override {}
  void ctlGetDirectory(char* buffer, int length) override {}
  int ctlLoadControlFile(const char* file, int fixed) override { return 0; }
  void ctlClearControls() override {}
  int ctlSaveControlFile(const char* file) override { return 0; }
  void ctlActivate(int on) override {}
  int ctlGetControlForEvent(const DeviceEventClass* event) override { return 0; }
  void ctlSetCallback(const char* name, ControlCallback callback, int userValue) override {}
  void ctlDispatchEvent(const DeviceEventClass* event) override {}
  int ctlIsControlDown(int id) override { return 0; }
  void ctlUpdate(float seconds) override {}
  void ctlSetKeyRepeat(float rate, float delay) override {}
  void ctlSetTextEntry(int on) override {}
  int ctlIsTextEntry() override { return 0; }
  void ctlClearEntryText() override {}
  void ctlSetEntryText(const char* text) override {}
  void ctlGetEntryText(char* buffer, int length) override {}
  void ctlSetControlCallback(ControlCallback callback) override {}
  int ctlGetRangedControl(int id, RangedControlSettings* out) override { return 0; }
  int ctlSetRangedControl(int id, const RangedControlSettings* settings) override { return 0; }
  void ctlSetSaturation(int id, int percent) override {}
  void ctlSetDeadZone(int id, int percent) override {}
  int ctlGetSaturation(int id) override { return 0; }
  int ctlGetDeadZone(int id) override { return 0; }
  int ctlIsBoundEvent(const DeviceEventClass* event) override { return 0; }
  int ctlAddBinding(int id, const DeviceEventClass* event) override { return 0; }
  void ctlRemoveBinding(int id, const DeviceEventClass* event) override {}
  int ctlGetControlCount() override { return 0; }
  int ctlAddControl(const char* name) override { return 0; }
  void ctlDeleteControl(int id) override {}
  const char* ctlGetControlName(int id) override { return nullptr; }
  const DeviceEventClass* ctlGetFirstBinding(int id) override { return nullptr; }
  void ctlAddRangedControl(const RangedControlSettings* settings) override {}
  void ctlEnableTrackIR(int on) override {}
  int ctlUsesTrackIR(int id) override { return 0; }
  void ctlResetRangedControl(int id) override {}
};

class FakeWldBase : public WLDInterface {
 public:
  void wldSetWorldBounds(float border, float ceiling, float clearance) override {}
  void wldCreateGrid(int nx, int ny, int cellCapacity) override {}
  void wldDestroyGrid() override {}
  int wldUpdateObjectCell(BaseObjectClass* object, const PositionClass* position, int* handle) override { return 0; }
  int wldRemoveObject(BaseObjectClass* object, int* handle) override { return 0; }
  void wldUpdate(float seconds) override {}
  int wldIsInsideBounds2D(const Position2Class* position) override { return 0; }
  int wldClampToBounds2D(Position2Class* position) override { return 0; }
  int wldIsInsideBounds3D(const PositionClass* position) override { return 0; }
  int wldClampToBounds3D(PositionClass* position) override { return 0; }
  void wldGetWorldCenter(PositionClass* out) override {}
  void wldGetGroundOrientation(const Position2Class* position, float heading, MatrixClass* out) override {}
  int wldCheckPointCollision(const PositionClass* position, CollisionResult* out, int ignoreId) override { return 0; }
  int wldCheckSegmentCollision(const PositionClass* a, const PositionClass* b, CollisionResult* out,
                               int ignoreId) override {
    return 0;
  }
  int wldGetLineOfSight(const PositionClass* a, const PositionClass* b, int throughClouds,
                        CollisionResult* out) override {
    return 0;
  }
  int wldIsLineOfSightClear(const PositionClass* a, const PositionClass* b, int throughClouds) override { return 0; }
  void wldAddEvent(WorldEvent* event) override {}
  float wldGetGroundHeightEx(double x, double y, VectorClass* normal) override { return 0; }
  void wldAddHeightProvider(BaseObjectClass* object) override {}
  void wldRemoveHeightProvider(BaseObjectClass* object) override {}
  int wldIsOverHeightProvider(double x, double y) override { return 0; }
  int wldGetProviderObject(void** out) override { return 0; }
  float wldGetMaxProviderHeight() override { return 0; }
};

#pragma GCC diagnostic pop

#include <map>
#include <string>
#include <vector>

#include "MatrixClass.h"
#include "PositionClass.h"
#include "VectorClass.h"

// An object with motion and, when asked, a seat (player view).
class FakeBody : public BaseObjectClass, public ObjectMotionClass, public PlayerViewClass {
 public:
  PositionClass position{0.0, 0.0, 100.0};
  VectorClass velocity{0.0f, 0.0f, 0.0f};
  MatrixClass orientation = MatrixClass::Identity();
  bool hasSeat = false;
  PositionClass seat{0.0, 1.0, 101.0};
  int blocksOutside = 0;
  float maxYaw = 1.0f, minYaw = -1.0f, maxPitch = 0.5f, minPitch = -0.5f;
  int cockpitUpdates = 0;

  int GetInterface(int kind, void** out) override {
    if (!out) return 0;
    *out = nullptr;
    if (kind == OBJECT_KIND_MOTION) *out = static_cast<ObjectMotionClass*>(this);
    if (kind == OBJECT_KIND_PLAYER_VIEW && hasSeat) *out = static_cast<PlayerViewClass*>(this);
    if (kind == OBJECT_KIND_OBJECT) *out = static_cast<BaseObjectClass*>(this);
    return *out != nullptr;
  }
  void GetPosition(PositionClass* out) override { *out = position; }
  void GetVelocity(VectorClass* out) override { *out = velocity; }
  void GetOrientation(MatrixClass* out) override { *out = orientation; }
  void GetForward(VectorClass* out) override { *out = orientation.Forward(); }
  void GetAngles(VectorClass* out) override { *out = {0.0f, 0.0f, 0.0f}; }
  void SetPosition(const PositionClass* p) override { position = *p; }
  void SetVelocity(const VectorClass* v) override { velocity = *v; }
  void SetOrientation(const MatrixClass* m) override { orientation = *m; }
  void SetAngles(const VectorClass*) override {}

  void GetViewOrientation(MatrixClass* out) override { *out = orientation; }
  void GetViewPosition(PositionClass* out) override { *out = seat; }
  void DrawCockpit(int, int) override {}
  void UpdateCockpitView() override { ++cockpitUpdates; }
  int GetClipDistances(float*, float*, float*) override { return 0; }
  int GetHeadLimits(const VectorClass*, float* a, float* b, float* c, float* d) override {
    *a = maxYaw, *b = minYaw, *c = maxPitch, *d = minPitch;
    return 1;
  }
  int GetMovementLimits(VectorClass*, VectorClass*) override { return 0; }
  int IsOpenCockpit() override { return 0; }
  int IsExternalViewBlocked() override { return blocksOutside; }
};

class FakeObj final : public FakeObjBase {
 public:
  std::map<int, FakeBody*> bodies;
  int playerId = -1;
  BaseObjectClass* objGetObject(int id) override {
    auto it = bodies.find(id);
    return it == bodies.end() ? nullptr : it->second;
  }
  int objGetObjectInterface(int id, int kind, void** out) override {
    auto it = bodies.find(id);
    if (it == bodies.end()) return out ? (*out = nullptr, 0) : 0;
    return it->second->GetInterface(kind, out);
  }
  int objGetPlayerObjectID() override { return playerId; }
};

class FakeCtl final : public FakeCtlBase {
 public:
  std::vector<std::string> names;
  std::map<int, std::pair<ControlCallback, int>> callbacks;
  std::map<int, float> axes;
  std::map<int, KeyCallback> keys;
  int ctlGetControlId(const char* name) override {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int>(i);
    return -1;
  }
  void ctlSetCallbackById(int id, ControlCallback cb, int user) override {
    if (id < 0 || id >= static_cast<int>(names.size())) {
      invalidIds.push_back(id);
      return;
    }
    if (cb)
      callbacks[id] = {cb, user};
    else
      callbacks.erase(id);
  }
  int ctlGetControlCount() override { return static_cast<int>(names.size()); }
  const char* ctlGetControlName(int id) override {
    return id >= 0 && id < static_cast<int>(names.size()) ? names[size_t(id)].c_str() : nullptr;
  }
  std::vector<int> invalidIds;  // ids asked for that the map does not have
  float ctlGetAxisValue(int id) override { return axes.count(id) ? axes[id] : 0.0f; }
  void ctlAddKeyCallback(int code, KeyCallback cb) override { keys[code] = cb; }
  void ctlRemoveKeyCallback(int code, KeyCallback) override { keys.erase(code); }
  // Presses a control as the control map would.
  void Press(const char* name) {
    int id = ctlGetControlId(name);
    auto it = callbacks.find(id);
    if (it != callbacks.end()) it->second.first(id, 1, it->second.second);
  }
};

class FakeWld final : public FakeWldBase {
 public:
  float ground = 0.0f;
  float wldGetGroundHeight(double, double) override { return ground; }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// An object with orders: takes them down and names its target.
class FakeLeader : public FakeBody, public ObjectOrdersClass {
 public:
  std::vector<std::vector<int>> orders;
  int targetId = -1;
  int GetInterface(int kind, void** out) override {
    if (out && kind == OBJECT_KIND_ORDERS) return (*out = static_cast<ObjectOrdersClass*>(this), 1);
    return FakeBody::GetInterface(kind, out);
  }
  int GiveOrder(int order, int targetId, int value) override {
    orders.push_back({order, targetId, value});
    return 1;
  }
  int OrdersReserved1() override { return 0; }
  int GiveOrder(int type, int value) override { return 0; }
  int GetOrder() override { return 0; }
  int SendMessage(int code, int a, int b) override { return 0; }
  int GetState() override { return 0; }
  void SetParameter(int value) override {}
  int GetParameter() override { return 0; }
  int AssignTarget(int id) override { return 0; }
  int ChangeThreat(int id, int force) override { return 0; }
  int GetTargetID() override { return targetId; }
  int GetThreatID() override { return 0; }
  int OrdersReserved13() override { return 0; }
  int GetWaypointCount() override { return 0; }
  void SetCurrentWaypoint(int index) override {}
  int GetCurrentWaypoint() override { return 0; }
  int IsAtWaypoint(int index, const PositionClass* position) override { return 0; }
  int GetWaypointPosition(int index, PositionClass* out) override { return 0; }
  int GetWaypoint(int index, void** out) override { return 0; }
  float GetWaypointFloat(int index) override { return 0; }
  float GetWaypointValue(int index) override { return 0; }
  int GetCurrentWaypointPosition(PositionClass* out) override { return 0; }
  int GetCurrentWaypointRecord(void** out) override { return 0; }
  float GetRouteFloat() override { return 0; }
  float GetCurrentWaypointValue() override { return 0; }
  int GetLinkedObjectID() override { return 0; }
  void SetLinkedObject(int id) override {}
  void SetGoalPoint(const VectorClass* point) override {}
  void SetGoalValue(float value) override {}
  float GetEngageRange() override { return 0; }
  float GetSecondRange() override { return 0; }
  int GetTargetScoreByID(int id) override { return 0; }
  int GetThreatScoreByID(int id) override { return 0; }
};
#pragma GCC diagnostic pop

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
class FakeGfxBase : public GFXInterface {
 public:
  int gfxInitialize(const GraphicsSettings* settings, const RendererOptions* options) override { return 0; }
  void gfxGetSettings(GraphicsSettings* out) override {}
  void gfxSetActive(int active) override {}
  void gfxShutdown() override {}
  void gfxClearTexturePaths() override {}
  void gfxAddTexturePath(const char* directory) override {}
  void gfxAddModelFolder(const char* folder) override {}
  int gfxLoadNameMap(const char* file) override { return 0; }
  TiledImageClass* gfxLoadImage(const char* name) override { return nullptr; }
  void gfxReleaseImage(TiledImageClass** image) override {}
  int gfxLoadModel(const char* name, const char* folder, int flags) override { return 0; }
  void gfxUnloadModel(int model) override {}
  int gfxFindModelNode(int model, const char* node) override { return 0; }
  ModelClass* gfxGetModel(int model) override { return nullptr; }
  ModelClass* gfxCreateModelInstanceEx(int model, int textureSet, const int16_t* textureKey) override {
    return nullptr;
  }
  ModelClass* gfxCreateModelInstance(int model) override { return nullptr; }
  void gfxReleaseModelInstance(ModelClass** instance) override {}
  MeshClass* gfxCreateMesh(int vertexCount, int indexCount, int vertexFormat) override { return nullptr; }
  void gfxReleaseMesh(MeshClass** mesh) override {}
  LightClass* gfxCreateLight(int type) override { return nullptr; }
  void gfxReleaseLight(LightClass** light) override {}
  CameraClass* gfxCreateCamera(int kind) override { return nullptr; }
  void gfxReleaseCamera(CameraClass** camera) override {}
  SceneEnvironment* gfxSetCurrentCamera(CameraClass* camera) override { return nullptr; }
  CameraClass* gfxGetCurrentCamera() override { return nullptr; }
  int gfxGetMaxTextureSize() override { return 0; }
  int gfxGetMaxTextureStages() override { return 0; }
  void gfxSetMaxTextureSize(int size) override {}
  void gfxSetTextureCompression(int enable) override {}
  int gfxLoadTexture(const char* name, int discardImage, int mipOption, int applySizeLimit) override { return 0; }
  int gfxCreateTextureFromImage(ImageClass* image, int mipOption) override { return 0; }
  int gfxCreateTexture(int size, int depth, int mipOption) override { return 0; }
  int gfxReleaseTexture(int texture) override { return 0; }
  void gfxReleaseAllTextures() override {}
  void gfxSetTexturePriority(int texture, int priority, int preload) override {}
  int gfxGetTextureDepth(int texture) override { return 0; }
  void gfxGetTextureSize(int texture, int* width, int* height) override {}
  int gfxLockTexture(int texture, void** bits) override { return 0; }
  void gfxUnlockTexture(int texture, void** bits) override {}
  int gfxPackTextureColor(int texture, int colour) override { return 0; }
  uint32_t gfxUnpackTextureColor(int texture, int pixel) override { return 0; }
  int gfxReadMaterial(MaterialClass* material, IniFileClass* ini, const char* section, int allowShader) override {
    return 0;
  }
  int gfxPrepareMaterial(MaterialClass* material) override { return 0; }
  void gfxRegisterMaterial(MaterialClass* material) override {}
  void gfxSetReflectionTextures(int level, int count, const int* textures) override {}
  int gfxCreateRenderTarget(int width, int height, int depth) override { return 0; }
  int gfxSetRenderTarget(int texture) override { return 0; }
  int gfxBeginPrimitives(int mode) override { return 0; }
  void gfxFlushPrimitives() override {}
  MaterialClass* gfxSetPrimitiveMaterial(MaterialClass* material) override { return nullptr; }
  MaterialClass* gfxSetPrimitiveTexture(int texture, int tile, int filter) override { return nullptr; }
  void gfxSetPrimitive3D(int enable) override {}
  MaterialClass* gfxSetPrimitiveAlphaBlend(int enable) override { return nullptr; }
  int gfxAddLineVertex(const LineVertex* vertex) override { return 0; }
  int gfxAddVertex(const ColorVertex* vertex) override { return 0; }
  int gfxAddLineVertices(int count, const LineVertex* vertices) override { return 0; }
  int gfxAddVertices(int count, const ColorVertex* vertices) override { return 0; }
  int gfxAddQuads(int count, const ColorVertex* vertices) override { return 0; }
  int gfxSetViewport(const int* rectangle) override { return 0; }
  void gfxDrawLine3D(const VectorClass* a, const VectorClass* b, const ColorRGBA* colour) override {}
  void gfxDrawLine(const float* a, const float* b, const ColorRGBA* colour) override {}
  void gfxDrawLinePixels(const int* a, const int* b, const ColorRGBA* colour) override {}
  void gfxDrawRect(const float* a, const float* b, const ColorRGBA* colour) override {}
  void gfxDrawRectPixels(const int* a, const int* b, const ColorRGBA* colour) override {}
  void gfxFillRect(const float* a, const float* b, const ColorRGBA* colour) override {}
  void gfxFillRectPixels(const int* a, const int* b, const ColorRGBA* colour) override {}
  void gfxDrawImageAlpha(float x, float y, float w, float h, int texture, float alpha, int filter) override {}
  void gfxDrawImageAlphaPixels(int x, int y, int w, int h, int texture, float alpha, int filter) override {}
  void gfxDrawImage(float x, float y, float w, float h, int texture, int filter) override {}
  void gfxDrawImagePixels(int x, int y, int w, int h, int texture, int filter) override {}
  void gfxDrawRotatedImageAlpha(float x, float y, float w, float h, int texture, float alpha, float angle) override {}
  void gfxDrawRotatedImageAlphaPixels(int x, int y, int w, int h, int texture, float alpha, float angle) override {}
  void gfxDrawRotatedImage(float x, float y, float w, float h, int texture, float angle) override {}
  void gfxDrawRotatedImagePixels(int x, int y, int w, int h, int texture, float angle) override {}
  void gfxSetLightingEnable(int enable) override {}
  void gfxSetAmbientColor(const VectorClass* rgb) override {}
  void gfxSetBackgroundColor(const VectorClass* rgb) override {}
  void gfxSetFogEnable(int enable) override {}
  void gfxSetFogColor(const VectorClass* rgb) override {}
  void gfxSetFogRange(float start, float end) override {}
  void gfxSetShadowEnable(int enable) override {}
  void gfxSetShadowDarkness(float light) override {}
  void gfxSetReverseCulling(int enable) override {}
  int gfxGetShadowEnable() override { return 0; }
  void gfxNop84(int a, int b) override {}
  int gfxGetMeshCount() override { return 0; }
  int gfxGetPrimitiveCount() override { return 0; }
  int gfxTakeScreenShot(const char* file) override { return 0; }
  int gfxClearScreen(const ColorRGBA* colour) override { return 0; }
  void gfxSetAntialias(int enable) override {}
  void gfxSetFadeLevel(int percent) override {}
  void gfxSetFadeColor(const ColorRGBA* colour) override {}
  void gfxClearBackground() override {}
  void gfxClearDepth() override {}
  void gfxClearStencil() override {}
  void gfxBeginScene() override {}
  void gfxEndScene() override {}
  int gfxPresent() override { return 0; }
  void gfxRestoreFpuControl() override {}
  void gfxClearSceneLists() override {}
  void gfxBeginRender(int immediate) override {}
  int gfxEndRender() override { return 0; }
  void gfxRenderScene() override {}
  void gfxNop103() override {}
  void gfxApplyLights() override {}
  void gfxClearLights() override {}
  int gfxCreateFont(const TextStyleClass* style) override { return 0; }
  void gfxSetFont(int font) override {}
  void gfxDrawTextPixels(const char* text, int x, int y, int ignored, int flags) override {}
  void gfxGetTextExtent(const char* text, float* w, float* h) override {}
  void gfxGetTextExtentPixels(const char* text, int* w, int* h) override {}
  void gfxSetPresentWindow(WindowHandle window) override {}
  void gfxSetEffectTime(float now, int frame) override {}
  void gfxSetWindVelocity(const VectorClass* velocity) override {}
  void gfxSetEffectShaders(int enable) override {}
};
#pragma GCC diagnostic pop

// Takes down the text a module draws.
class FakeGfx final : public FakeGfxBase {
 public:
  std::vector<std::string> texts;
  int open = 0, batches = 0;
  ColorRGBA colour{};
  void gfxBeginText() override { ++open; }
  void gfxEndText() override {
    --open;
    ++batches;
  }
  void gfxSetTextColor(const ColorRGBA* c) override { colour = *c; }
  void gfxDrawText(const char* text, float, float, int, int) override { texts.emplace_back(text); }
  std::vector<int> fontSizes;  // of each font made; its id is its place here
  int font = -1;               // the one set last
  int gfxCreateFont(const TextStyleClass* style) override {
    fontSizes.push_back(style->m_Size);
    return int(fontSizes.size()) - 1;
  }
  void gfxSetFont(int f) override { font = f; }
};
