/*
 * Runs the graphics engine behind the gfx and mlt calls, which mostly check the shared state in
 * g_Renderer and pass the work to the current rasterizer or to the texture, model, mesh and batch
 * objects. gfxInitialize must succeed first, and gfxShutdown takes down what it built. A frame
 * opens with gfxBeginScene, draws the queued models and meshes in gfxRenderScene, empties the
 * queues with gfxClearSceneLists while the scene is still open, and closes with gfxEndScene and
 * gfxPresent. The inScene flag gates the drawing in between. With several devices, selecting one
 * swaps the settings and rasterizer pointer that later calls read.
 */
#include "RendererClass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CameraClass.h"
#include "MaterialClass.h"
#include "ModelInstance.h"
#include "RasterizerClass.h"
#include "Shell.h"
#include "Text.h"
#include "Light.h"
#include "TiledImage.h"
#include "UserMesh.h"

// The one engine state shared by the free functions and the class. Its current member is null
// while no engine runs, and gfxInitialize and gfxShutdown test it to tell a first call from a
// repeated one.
RendererState g_Renderer;

namespace {

// Null means the built-in RasterizerClass is used.
RasterizerFactory g_RasterizerFactory = nullptr;

RasterizerInterface* realRasterizer(const RasterizerContext& context) { return RasterizerClass::Create(context); }

// Passes the addresses of the shared fields, not their values, so g_Renderer.settings must already
// describe the wanted device when MakeRasterizer is called.
RasterizerContext contextForSettings() {
  return {&g_Renderer.settings, &g_Renderer.reverseCulling, &g_Renderer.shadowPass, g_Shell.window};
}

// Limits a count to 0 through 32767, the largest signed 16-bit value: -5 becomes 0 and 40000
// becomes 32767.
int clampCount(int n) { return n <= 0 ? 0 : n >= 32767 ? 32767 : n; }

#if defined(__x86_64__) || defined(__i386__)
// Reads the x87 control word, which holds the precision, rounding and exception mask bits used by
// x87 floating-point instructions.
uint16_t readFpuControl() {
  uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}
void loadFpuControl(uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word)); }
#else
// Other processors have no x87 unit, so the word reads as 0 and loading does nothing; callers need
// no platform test of their own.
uint16_t readFpuControl() { return 0; }
void loadFpuControl(uint16_t) {}
#endif

// 24-bit precision (bits 8-9 clear), round to nearest (10-11 clear), the six exceptions masked.
constexpr uint16_t kFpuMask = 0x0F3F, kFpuScene = 0x003F;

}  // namespace

// Takes effect at the next MakeRasterizer call; a rasterizer that already exists stays as it is.
// Null goes back to the built-in one.
void rendererSetRasterizerFactory(RasterizerFactory factory) { g_RasterizerFactory = factory; }
// Call this before gfxInitialize, which loads the saved word back into the processor; so does
// gfxClearSceneLists at the end of a frame.
void rendererSaveFpuControl() { g_Renderer.fpuControl = readFpuControl(); }

RendererClass::RendererClass() = default;

// Frees the queues and the light block here; the rasterizers are destroyed by gfxShutdown, not by
// this destructor.
RendererClass::~RendererClass() { FreeSceneLists(); }

// Forgets the device records without destroying their rasterizers, so it is meant for a time when
// none of them is live.
void RendererClass::ResetFrameState() {
  m_MaxMeshesPerScene = m_MaxModelsPerScene = 0;
  m_FrameLightCount = 0;
  m_LargestRadiusA = m_LargestRadiusB = 0;
  m_PresentWindow = nullptr;
  g_Renderer.referenceFov = 45.0f;
  g_Renderer.referenceWidth = 640.0f;
  m_Devices.clear();
  m_DeviceCursor = 0;
}

RasterizerInterface* RendererClass::MakeRasterizer() {
  return (g_RasterizerFactory ? g_RasterizerFactory : realRasterizer)(contextForSettings());
}

// Accepts null, so callers can pass a record's pointer untested. The device is released while its
// owner still exists, then the object destroys itself.
void RendererClass::DestroyRasterizer(RasterizerInterface* r) {
  if (!r) return;
  r->ReleaseDevice();
  r->Destroy(1);
}

void RendererClass::FreeSceneLists() {
  m_MeshListA.Free();
  m_MeshListB.Free();
  m_ModelList.Free();
  m_LightBlock.clear();
  // clear alone would keep the vector's storage, so the shrink asks for the memory to be given
  // back as well.
  m_LightBlock.shrink_to_fit();
}

// ---- start, stop and search paths ------------------------------------------------------

int RendererClass::gfxInitialize(const GraphicsSettings* settings, const RendererOptions* options) {
  if (!settings || !options) return 0;
  if (g_Renderer.current) {
    // The mode change of a running engine does nothing; callers rely on the 1.
    if (!m_Devices.empty()) {
      // Just the devices whose id matches the new settings are told; a different id changes
      // nothing and still gives 1.
      for (DeviceRecord& d : m_Devices)
        if (d.settings.deviceId == settings->deviceId && d.rasterizer) d.rasterizer->ChangeMode(settings);
    } else if (g_Renderer.rasterizer && settings->deviceId == g_Renderer.settings.deviceId) {
      g_Renderer.rasterizer->ChangeMode(settings);
    }
    return 1;
  }
  shellPrintf("Initializing Graphics Engine in %d x %d x %d mode...", settings->width, settings->height,
              settings->colourDepth);
  // Marks the engine as running before the device exists. Both failure paths below put it back to
  // null, or a second attempt would take the branch for a running engine and report success.
  g_Renderer.current = this;
  g_Renderer.settings = *settings;
  g_Renderer.options = *options;
  g_Renderer.settings.maxVertexCount = clampCount(settings->maxVertexCount);
  g_Renderer.settings.maxIndexCount = clampCount(settings->maxIndexCount);
  // Refers to the stored copy, so the code below sees the clamped vertex and index counts and not
  // the caller's values.
  const GraphicsSettings& s = g_Renderer.settings;
  if (s.fullScreen) {
    shellSetForeground(1);
    shellShowCursor(0);
  }
  RasterizerInterface* r = MakeRasterizer();
  if (!r) {
    shellPrintf("...failed to create rasterizer!");
    g_Renderer.current = nullptr;
    return 0;
  }
  // The rasterizer is not yet in g_Renderer at this point, so on failure this function alone has
  // to destroy it.
  if (!r->CreateDevice(g_Shell.window)) {
    shellPrintf("...failed to initalize rasterizer!");
    DestroyRasterizer(r);
    g_Renderer.current = nullptr;
    return 0;
  }
  g_Renderer.rasterizer = r;
  if (s.fullScreen) {
    shellSetForeground(1);
    shellSetWindowPos(0, 0, s.width, s.height);
    shellShowCursor(0);
  }
  // Set before any texture is loaded, because the limit is applied when a texture is registered,
  // not afterwards.
  r->SetMaxTextureSize(g_Renderer.options.textureSizeLimit);
  m_MeshRenderer.Setup(s, g_Renderer.options, r);
  m_Models.Setup(s.maxModelType, g_Renderer.options.objectDetail, r->GetMaxTextureStages(), &m_Textures);
  // Both functions look up the devices when they are called, so the texture list follows later
  // device changes without being set up again.
  m_Textures.SetDevices([this] { return TextureDevices(); }, [] { return g_Renderer.rasterizer; });
  m_Textures.Allocate(s.maxTextureCount);
  m_Models.Search().SetLoader([this](const char* name) { return gfxLoadTexture(name, 1, 1, 1); });
  // The batch gets the addresses of the pointer and the flag. It therefore sees a newly selected
  // rasterizer, and the start and end of a scene, without being told.
  m_Batch.SetTarget(&g_Renderer.rasterizer, &g_Renderer.inScene);
  m_Batch.SetTextureLookup(&RendererClass::BatchTextureLookup);
  m_Batch.Setup(s.maxVertexCount, s.maxIndexCount);
  // At least one entry is reserved even when the settings ask for 0. With a fixed size, a full
  // list refuses an Add, and the queueing methods turn that into a result of 0.
  m_MeshListA.Create(std::max(s.maxMeshPerScene, 1));
  m_MeshListA.SetFixedSize(std::max(s.maxMeshPerScene, 1));
  m_MeshListB.Create(std::max(s.maxMeshPerScene, 1));
  m_MeshListB.SetFixedSize(std::max(s.maxMeshPerScene, 1));
  m_ModelList.Create(std::max(s.maxModelPerScene, 1));
  m_ModelList.SetFixedSize(std::max(s.maxModelPerScene, 1));
  m_LightBlock.clear();
  m_LightCapacity = 0;
  // Without a light block the capacity stays 0, so AddFrameLight refuses every light instead of
  // indexing an empty vector.
  if (s.maxLightPerScene <= 0) {
    shellPrintf("Block memory of size %d not allocated...", s.maxLightPerScene);
  } else {
    m_LightBlock.assign(size_t(s.maxLightPerScene), LightData{});
    m_LightCapacity = s.maxLightPerScene;
  }
  m_PresentWindow = nullptr;
  g_Renderer.inScene = 0;
  g_Renderer.reverseCulling = 0;
  m_DefaultEnvironment = {};
  // The pointer must always name an environment, since gfxBeginRender and gfxClearBackground read
  // through it without a test.
  m_Environment = &m_DefaultEnvironment;
  loadFpuControl(g_Renderer.fpuControl);
  // An empty list stands for single-device use, where g_Renderer.rasterizer is the one device. The
  // first mltCreateDevice call turns it into a real list.
  m_Devices.clear();
  m_DeviceCursor = 0;
  return 1;
}

// The batch asks the engine's texture list whether an id names a texture.
bool RendererClass::BatchTextureLookup(int texture, bool* hasAlpha) {
  RendererClass* self = g_Renderer.current;
  if (!self || !self->m_Textures.IsValid(texture)) return false;
  if (hasAlpha) *hasAlpha = self->m_Textures.HasAlpha(texture) != 0;
  return true;
}

void RendererClass::gfxGetSettings(GraphicsSettings* out) {
  if (out) *out = g_Renderer.settings;
}

void RendererClass::gfxSetActive(int active) {
  RasterizerInterface* r = g_Renderer.rasterizer;
  if (!r) return;
  // The device is restored or invalidated just when its ready state differs from the wanted one,
  // so repeated calls with the same value do nothing.
  if (active) {
    if (!r->IsDeviceReady()) {
      r->RestoreDevice();
      m_Textures.MoveCursorToEnd();
    }
  } else if (r->IsDeviceReady()) {
    r->InvalidateDevice();
  }
}

void RendererClass::gfxShutdown() {
  // A second shutdown, or one without a successful gfxInitialize, ends here.
  if (!g_Renderer.current) return;
  const GraphicsSettings& s = g_Renderer.settings;
  shellPrintf("...max vertex per mesh: %d / %d", m_MeshRenderer.GetLargestVertexCount(), s.maxVertexCount);
  shellPrintf("...max index per mesh : %d / %d", m_MeshRenderer.GetLargestIndexCount(), s.maxIndexCount);
  shellPrintf("...max mesh per scene: %d / %d", m_MaxMeshesPerScene, s.maxMeshPerScene);
  shellPrintf("...max model per scene: %d / %d", m_MaxModelsPerScene, s.maxModelPerScene);
  // Users go before what they use: scene lists, models and mesh renderer first, then textures and
  // batch, and the rasterizers last.
  FreeSceneLists();
  m_Models.Clear();
  m_MeshRenderer.Release();
  // Before the devices go: every texture is unregistered from them.
  m_Textures.Destroy();
  m_Batch.Release();
  // Once a device list exists, it also holds the first rasterizer. Destroying
  // g_Renderer.rasterizer in addition would destroy one object twice, hence the either-or.
  if (!m_Devices.empty()) {
    for (DeviceRecord& d : m_Devices) DestroyRasterizer(d.rasterizer);
    m_Devices.clear();
  } else {
    DestroyRasterizer(g_Renderer.rasterizer);
  }
  g_Renderer.rasterizer = nullptr;
  g_Renderer.inScene = 0;
  g_Renderer.camera = nullptr;
  if (s.fullScreen) {
    shellRestoreWindow();
    shellShowCursor(0);
  }
  g_Renderer.current = nullptr;
}

void RendererClass::gfxClearTexturePaths() { m_Textures.ClearPaths(); }
void RendererClass::gfxAddTexturePath(const char* directory) {
  if (g_Renderer.current && !strIsEmpty(directory)) m_Textures.AddPath(directory);
}
void RendererClass::gfxAddModelFolder(const char* folder) { m_Models.Search().AddFolder(folder); }
int RendererClass::gfxLoadNameMap(const char* file) { return m_Models.Search().LoadNameMap(file); }

// ---- objects ------------------------------------------------------------------------------

TiledImageClass* RendererClass::gfxLoadImage(const char* name) { return TiledPictureClass::Load(name); }
// This release method and the similar ones below accept a null address or a null object and set
// the caller's pointer to null, so calling them twice on one variable is harmless.
void RendererClass::gfxReleaseImage(TiledImageClass** image) {
  if (!image) return;
  if (*image) (*image)->Destroy(1);
  *image = nullptr;
}
// Gives the model's index in the list, or -1 if it can't be loaded. A name that is already loaded
// returns the existing index instead of a second copy.
int RendererClass::gfxLoadModel(const char* name, const char* folder, int flags) {
  if (strIsEmpty(name) || !g_Renderer.current) return -1;
  // The search by name is skipped when a folder is given, since the same name in another folder
  // may be a different model.
  if (!folder) {
    int found = m_Models.FindLoaded(name);
    if (found >= 0) {
      shellPrintf("Model %s already loaded!", name);
      return found;
    }
  }
  auto* model = new ModelInstanceClass();
  if (!model->Load(name, folder, flags, m_Models)) {
    shellPrintf("Unable to load new model %s!", name);
    model->Destroy(1);
    return -1;
  }
  // On success the list holds the model; a negative index means it was not taken, so it is
  // destroyed here and the negative value is passed on.
  int index = m_Models.AddLoaded(model);
  if (index < 0) {
    shellPrintf("Unable to append new model %s to model list!", name);
    model->Destroy(1);
  }
  return index;
}
void RendererClass::gfxUnloadModel(int model) { m_Models.Unload(model); }
int RendererClass::gfxFindModelNode(int model, const char* node) {
  ModelInstanceClass* m = m_Models.Loaded(model);
  return m ? m->FindNode(node) : -1;
}
ModelClass* RendererClass::gfxGetModel(int model) { return m_Models.Loaded(model); }
ModelClass* RendererClass::gfxCreateModelInstanceEx(int model, int textureSet, const int16_t* textureKey) {
  return m_Models.CreateInstanceEx(model, textureSet, textureKey);
}
ModelClass* RendererClass::gfxCreateModelInstance(int model) { return m_Models.CreateInstance(model); }
// Goes back through the model list instead of calling Destroy directly. The cast requires a
// ModelInstanceClass, which is what the model list creates.
void RendererClass::gfxReleaseModelInstance(ModelClass** instance) {
  if (!instance) return;
  if (*instance) m_Models.ReleaseInstance(static_cast<ModelInstanceClass*>(*instance));
  *instance = nullptr;
}
MeshClass* RendererClass::gfxCreateMesh(int vertexCount, int indexCount, int vertexFormat) {
  return UserMeshClass::Create(vertexCount, indexCount, vertexFormat);
}
void RendererClass::gfxReleaseMesh(MeshClass** mesh) {
  if (!mesh) return;
  if (*mesh) (*mesh)->Destroy(1);
  *mesh = nullptr;
}
LightClass* RendererClass::gfxCreateLight(int type) { return UserLightClass::Create(type); }
void RendererClass::gfxReleaseLight(LightClass** light) {
  if (!light) return;
  if (*light) (*light)->Destroy(1);
  *light = nullptr;
}
// Gives 0 when the fixed-size list is full. The model is then left out of this frame, and
// gfxClearSceneLists makes more room for later ones.
int RendererClass::QueueSceneModel(ModelInstanceClass* model) {
  if (m_ModelList.Add(model)) return 1;
  // Once a frame: a list that is full stays full for the rest of it.
  if (!m_ModelListFullTold) shellPrintf("..unable to add model to the scene!");
  m_ModelListFullTold = true;
  return 0;
}

// Puts a mesh into list A or B and records the largest radius per list. gfxRenderScene derives the
// overlap of its far and near parts from these radii, so a radius given too small can make a mesh
// be cut at the seam.
int RendererClass::QueueSceneMesh(MeshClass* mesh, int listA, float radius) {
  PtrArrayClass& list = listA ? m_MeshListA : m_MeshListB;
  // The radius is taken over after a successful Add, so a refused mesh does not widen the split.
  if (!mesh || !list.Add(mesh)) return 0;
  float& largest = listA ? m_LargestRadiusA : m_LargestRadiusB;
  if (radius > largest) largest = radius;
  return 1;
}
// Copies the light into the block, so the caller may change or drop its own afterwards. The count
// starts again at 0 in gfxClearSceneLists and gfxClearLights.
int RendererClass::AddFrameLight(const LightData* light) {
  if (!light || m_FrameLightCount >= m_LightCapacity) return 0;
  m_LightBlock[size_t(m_FrameLightCount)] = *light;
  ++m_FrameLightCount;
  return 1;
}
CameraClass* RendererClass::gfxCreateCamera(int kind) { return cameraCreate(kind); }
void RendererClass::gfxReleaseCamera(CameraClass** camera) {
  if (!camera || !*camera) return;
  if (*camera == g_Renderer.camera) {
    // Its environment belongs to its owner, who may free it along with the camera.
    g_Renderer.camera = nullptr;
    m_Environment = &m_DefaultEnvironment;
  }
  (*camera)->Destroy(1);
  *camera = nullptr;
}
// Makes the camera current and picks its own environment, or the default one if it has none or
// camera is null; the result is therefore never null. The environment pointer is read here once,
// so giving a camera another environment later needs a new call.
SceneEnvironment* RendererClass::gfxSetCurrentCamera(CameraClass* camera) {
  g_Renderer.camera = camera;
  CameraParams* params = nullptr;
  if (camera) camera->GetParams(&params);
  SceneEnvironment* own = params ? params->environment : nullptr;
  m_Environment = own ? own : &m_DefaultEnvironment;
  return m_Environment;
}
CameraClass* RendererClass::gfxGetCurrentCamera() { return g_Renderer.camera; }

// ---- textures, materials and render targets -------------------------------------------

int RendererClass::gfxGetMaxTextureSize() { return g_Renderer.rasterizer ? g_Renderer.rasterizer->GetMaxTextureSize() : 0; }
int RendererClass::gfxGetMaxTextureStages() {
  return g_Renderer.rasterizer ? g_Renderer.rasterizer->GetMaxTextureStages() : 0;
}
void RendererClass::gfxSetMaxTextureSize(int size) {
  if (g_Renderer.rasterizer) g_Renderer.rasterizer->SetMaxTextureSize(size);
}
void RendererClass::gfxSetTextureCompression(int enable) {
  if (g_Renderer.rasterizer) g_Renderer.rasterizer->SetTextureCompression(enable);
}
int RendererClass::gfxLoadTexture(const char* name, int discardImage, int mipOption, int applySizeLimit) {
  return m_Textures.Load(name, discardImage, mipOption, applySizeLimit);
}
// The caller keeps its image, so the texture never holds it and cannot be locked.
int RendererClass::gfxCreateTextureFromImage(ImageClass* image, int mipOption) {
  return m_Textures.CreateFromImage(image, 1, mipOption);
}
// Makes a square texture: size is used for both width and height.
int RendererClass::gfxCreateTexture(int size, int depth, int mipOption) {
  return m_Textures.CreateNamed(size, size, depth, mipOption);
}
int RendererClass::gfxReleaseTexture(int texture) { return m_Textures.Release(texture); }
void RendererClass::gfxReleaseAllTextures() { m_Textures.ReleaseAll(); }
void RendererClass::gfxSetTexturePriority(int texture, int priority, int preload) {
  m_Textures.SetPriority(texture, priority, preload);
}
int RendererClass::gfxGetTextureDepth(int texture) { return m_Textures.GetDepth(texture); }
void RendererClass::gfxGetTextureSize(int texture, int* width, int* height) {
  m_Textures.GetSize(texture, width, height);
}
int RendererClass::gfxLockTexture(int texture, void** bits) { return m_Textures.Lock(texture, bits); }
void RendererClass::gfxUnlockTexture(int texture, void** bits) { m_Textures.Unlock(texture, bits); }
int RendererClass::gfxPackTextureColor(int texture, int colour) { return m_Textures.PackColor(texture, colour); }
uint32_t RendererClass::gfxUnpackTextureColor(int texture, int pixel) {
  // Starts at 0 so that the result is defined even if the texture list writes nothing.
  int colour = 0;
  m_Textures.UnpackColor(&colour, texture, pixel);
  return uint32_t(colour);
}
int RendererClass::gfxReadMaterial(MaterialClass* material, IniFileClass* ini, const char* section, int allowShader) {
  if (!material) return 0;
  // Marks the material as unregistered before reading, so even a failed read leaves no old
  // renderer id behind.
  material->m_RendererId = -1;
  if (!iniReadMaterial(material, ini, section, allowShader)) {
    shellPrintf("Unable to read material data %s!", section ? section : "");
    return 0;
  }
  return gfxPrepareMaterial(material);
}
// Loads the textures and effect a material names and marks it as unregistered. A texture that
// fails to load keeps the id -1 in its stage, and the result is still 1.
int RendererClass::gfxPrepareMaterial(MaterialClass* material) {
  if (!material) return 0;
  material->m_RendererId = -1;
  // If both flags are set, MAT_PRIORITY_1 wins.
  const int priority = (material->m_Flags & MAT_PRIORITY_1) ? 1 : (material->m_Flags & MAT_PRIORITY_2) ? 2 : 0;
  const int preload = (material->m_Flags & 0x100000) ? 1 : 0;
  for (int i = 0; i < MATERIAL_MAX_STAGES; ++i) {
    MaterialStage& stage = material->m_Stages[i];
    // Stages past the material's count are reset, so ids left from earlier use are not taken for
    // valid textures.
    if (i >= material->m_NumTextureStages) {
      stage.m_TextureId = -1;
      continue;
    }
    // A stage that already has an id keeps it, so preparing the same material again doesn't load
    // its textures a second time.
    if (stage.m_TextureId != -1 || !stage.m_TextureName[0]) continue;
    // The mip option runs the other way round from the flag: 0 when STAGE_MIP_MAP is set, 1 when
    // it is not.
    stage.m_TextureId = m_Textures.Load(stage.m_TextureName, 1, (stage.m_Flags & STAGE_MIP_MAP) ? 0 : 1, 1);
    if (stage.m_TextureId != -1) m_Textures.SetPriority(stage.m_TextureId, priority, preload);
  }
  // The effect id is stored in the texture id of the last stage. This has to come after the loop,
  // which would otherwise reset that stage to -1 in a material with fewer stages.
  if (material->m_Flags & MAT_USE_EFFECT_SHADER) {
    int effect = g_Renderer.rasterizer ? g_Renderer.rasterizer->LoadEffect(material->EffectShaderName()) : -1;
    material->m_Stages[MATERIAL_MAX_STAGES - 1].m_TextureId = effect;
    // Without a loaded effect the flag is dropped, so later code doesn't take the -1 in the last
    // stage for an effect.
    if (effect == -1) material->m_Flags &= ~MAT_USE_EFFECT_SHADER;
  }
  // Tests may run the engine on another rasterizer, which builds nothing ahead.
  if (auto* r = dynamic_cast<RasterizerClass*>(g_Renderer.rasterizer)) r->PrepareMaterialPrograms(material);
  return 1;
}
void RendererClass::gfxRegisterMaterial(MaterialClass* material) {
  if (!material || !g_Renderer.rasterizer) return;
  // Registers just materials whose id is still -1, so repeated calls are cheap. gfxPrepareMaterial
  // sets the id back to -1, and the material can then be registered again.
  if (material->m_RendererId == -1) g_Renderer.rasterizer->RegisterMaterial(material);
}
void RendererClass::gfxSetReflectionTextures(int level, int count, const int* textures) {
  if (g_Renderer.rasterizer) g_Renderer.rasterizer->SetReflectionTextures(level, count, textures);
}
int RendererClass::gfxCreateRenderTarget(int width, int height, int depth) {
  return m_Textures.CreateRenderTarget(width, height, depth);
}
// Every device: the device list when it is not empty, else the current rasterizer.
std::vector<RasterizerInterface*> RendererClass::TextureDevices() const {
  // Records without a rasterizer are skipped, so callers can use the pointers untested. The
  // current rasterizer is added on its own just when the list is empty, which keeps it from
  // appearing twice.
  std::vector<RasterizerInterface*> devices;
  for (const DeviceRecord& d : m_Devices)
    if (d.rasterizer) devices.push_back(d.rasterizer);
  if (m_Devices.empty() && g_Renderer.rasterizer) devices.push_back(g_Renderer.rasterizer);
  return devices;
}
int RendererClass::gfxSetRenderTarget(int texture) {
  if (!g_Renderer.rasterizer) return 0;
  g_Renderer.rasterizer->SetRenderTarget(texture);
  return 1;
}

// ---- primitive batch --------------------------------------------------------------------------

int RendererClass::gfxBeginPrimitives(int mode) { return m_Batch.Begin(mode); }
void RendererClass::gfxFlushPrimitives() { m_Batch.Flush(); }
MaterialClass* RendererClass::gfxSetPrimitiveMaterial(MaterialClass* material) { return m_Batch.SetMaterial(material); }
MaterialClass* RendererClass::gfxSetPrimitiveTexture(int texture, int tile, int filter) {
  return m_Batch.SetTexture(texture, tile, filter);
}
void RendererClass::gfxSetPrimitive3D(int enable) { m_Batch.Set3D(enable); }
MaterialClass* RendererClass::gfxSetPrimitiveAlphaBlend(int enable) { return m_Batch.SetAlphaBlend(enable); }
int RendererClass::gfxAddLineVertex(const LineVertex* vertex) { return m_Batch.AddLineVertex(vertex); }
int RendererClass::gfxAddVertex(const ColorVertex* vertex) { return m_Batch.AddVertex(vertex); }
int RendererClass::gfxAddLineVertices(int count, const LineVertex* vertices) {
  return m_Batch.AddLineVertices(count, vertices);
}
int RendererClass::gfxAddVertices(int count, const ColorVertex* vertices) { return m_Batch.AddVertices(count, vertices); }
int RendererClass::gfxAddQuads(int count, const ColorVertex* vertices) { return m_Batch.AddQuads(count, vertices); }

// ---- viewport and 2-D drawing ---------------------------------------------------------------

int RendererClass::gfxSetViewport(const int* rectangle) {
  return g_Renderer.rasterizer ? g_Renderer.rasterizer->SetViewport(rectangle) : -1;
}

// Fractions run over width - 1 and height - 1, so 1.0 is the last pixel.
void RendererClass::ToPixels(const float* fraction, int* pixel) const {
  // The cast cuts off the fraction: at width 640, 0.5 gives 319.5 and so pixel 319, and 1.0 gives
  // 639.
  pixel[0] = int(fraction[0] * float(g_Renderer.settings.width - 1));
  pixel[1] = int(fraction[1] * float(g_Renderer.settings.height - 1));
}

// Same scale as ToPixels but without cutting, so 0.5 at width 640 stays 319.5. The rotated images
// use it to keep their exact centre and size.
void RendererClass::ToPixelsExact(float x, float y, float* px, float* py) const {
  *px = x * float(g_Renderer.settings.width - 1);
  *py = y * float(g_Renderer.settings.height - 1);
}

void RendererClass::gfxDrawLine3D(const VectorClass* a, const VectorClass* b, const ColorRGBA* colour) {
  if (a && b && colour) m_Batch.DrawLine3D(*a, *b, *colour);
}
// The forms that take fractions convert to whole pixels and call the form that takes pixels. A
// null colour is caught there, so it isn't tested here.
void RendererClass::gfxDrawLine(const float* a, const float* b, const ColorRGBA* colour) {
  if (!g_Renderer.inScene || !a || !b) return;
  int pa[2], pb[2];
  ToPixels(a, pa);
  ToPixels(b, pb);
  gfxDrawLinePixels(pa, pb, colour);
}
void RendererClass::gfxDrawLinePixels(const int* a, const int* b, const ColorRGBA* colour) {
  if (a && b && colour) m_Batch.DrawScreenLine(float(a[0]), float(a[1]), float(b[0]), float(b[1]), *colour);
}
void RendererClass::gfxDrawRect(const float* a, const float* b, const ColorRGBA* colour) {
  if (!g_Renderer.inScene || !a || !b) return;
  int pa[2], pb[2];
  ToPixels(a, pa);
  ToPixels(b, pb);
  gfxDrawRectPixels(pa, pb, colour);
}
void RendererClass::gfxDrawRectPixels(const int* a, const int* b, const ColorRGBA* colour) {
  if (a && b && colour) m_Batch.DrawScreenRect(float(a[0]), float(a[1]), float(b[0]), float(b[1]), *colour);
}
void RendererClass::gfxFillRect(const float* a, const float* b, const ColorRGBA* colour) {
  if (!g_Renderer.inScene || !a || !b) return;
  int pa[2], pb[2];
  ToPixels(a, pa);
  ToPixels(b, pb);
  gfxFillRectPixels(pa, pb, colour);
}
void RendererClass::gfxFillRectPixels(const int* a, const int* b, const ColorRGBA* colour) {
  if (a && b && colour) m_Batch.FillScreenRect(float(a[0]), float(a[1]), float(b[0]), float(b[1]), *colour);
}
void RendererClass::gfxDrawImageAlpha(float x, float y, float w, float h, int texture, float alpha, int filter) {
  if (!g_Renderer.inScene) return;
  float W1 = float(g_Renderer.settings.width - 1), H1 = float(g_Renderer.settings.height - 1);
  float X = W1 * x, Y = H1 * y, Wd = W1 * w, Ht = H1 * h;
  // Nothing of the image is on the screen, so the batch is not called. At width 641, x = -0.5 and
  // w = 0.25 give X = -320 and a right edge of -160, which is below 0.
  if (X >= W1 || X + Wd < 0 || Y >= H1 || Y + Ht < 0) return;
  // An image wholly inside needs no clipping. One that crosses an edge is passed on with the
  // screen size as well.
  if (X >= 0 && X + Wd <= W1 && Y >= 0 && Y + Ht <= H1)
    m_Batch.DrawScreenImage(X, Y, Wd, Ht, texture, alpha, filter);
  else
    m_Batch.DrawScreenImage(X, Y, Wd, Ht, texture, alpha, filter, g_Renderer.settings.width,
                            g_Renderer.settings.height);
}
void RendererClass::gfxDrawImageAlphaPixels(int x, int y, int w, int h, int texture, float alpha, int filter) {
  if (g_Renderer.inScene) m_Batch.DrawScreenImage(float(x), float(y), float(w), float(h), texture, alpha, filter);
}
void RendererClass::gfxDrawImage(float x, float y, float w, float h, int texture, int filter) {
  gfxDrawImageAlpha(x, y, w, h, texture, 1.0f, filter);
}
void RendererClass::gfxDrawImagePixels(int x, int y, int w, int h, int texture, int filter) {
  if (g_Renderer.inScene) gfxDrawImageAlphaPixels(x, y, w, h, texture, 1.0f, filter);
}
void RendererClass::gfxDrawRotatedImageAlpha(float x, float y, float w, float h, int texture, float alpha,
                                             float angle) {
  if (!g_Renderer.inScene) return;
  float px, py, pw, ph;
  ToPixelsExact(x, y, &px, &py);
  ToPixelsExact(w, h, &pw, &ph);
  m_Batch.DrawRotatedScreenImage(px, py, pw, ph, texture, alpha, angle);
}
void RendererClass::gfxDrawRotatedImageAlphaPixels(int x, int y, int w, int h, int texture, float alpha,
                                                   float angle) {
  if (g_Renderer.inScene)
    m_Batch.DrawRotatedScreenImage(float(x), float(y), float(w), float(h), texture, alpha, angle);
}
void RendererClass::gfxDrawRotatedImage(float x, float y, float w, float h, int texture, float angle) {
  gfxDrawRotatedImageAlpha(x, y, w, h, texture, 1.0f, angle);
}
void RendererClass::gfxDrawRotatedImagePixels(int x, int y, int w, int h, int texture, float angle) {
  if (g_Renderer.inScene) gfxDrawRotatedImageAlphaPixels(x, y, w, h, texture, 1.0f, angle);
}

// ---- scene environment, shadows, statistics and frame ---------------------------------------

void RendererClass::gfxSetLightingEnable(int enable) { m_DefaultEnvironment.lighting = enable; }
// This and the other environment setters write the default environment. They have no visible
// effect while the current camera brings its own.
void RendererClass::gfxSetAmbientColor(const VectorClass* rgb) {
  if (rgb) m_DefaultEnvironment.ambientColour[0] = rgb->x, m_DefaultEnvironment.ambientColour[1] = rgb->y,
           m_DefaultEnvironment.ambientColour[2] = rgb->z;
}
void RendererClass::gfxSetBackgroundColor(const VectorClass* rgb) {
  if (rgb) m_DefaultEnvironment.backgroundColour[0] = rgb->x, m_DefaultEnvironment.backgroundColour[1] = rgb->y,
           m_DefaultEnvironment.backgroundColour[2] = rgb->z;
}
void RendererClass::gfxSetFogEnable(int enable) { m_DefaultEnvironment.fog = enable; }
void RendererClass::gfxSetFogColor(const VectorClass* rgb) {
  if (rgb) m_DefaultEnvironment.fogColour[0] = rgb->x, m_DefaultEnvironment.fogColour[1] = rgb->y,
           m_DefaultEnvironment.fogColour[2] = rgb->z;
}
void RendererClass::gfxSetFogRange(float start, float end) {
  m_DefaultEnvironment.fogStart = start;
  m_DefaultEnvironment.fogEnd = end;
}
void RendererClass::gfxSetShadowEnable(int enable) {
  m_DefaultEnvironment.shadows = enable;
  // Kept in two places: the environment holds the setting, while the copy in g_Renderer is the one
  // gfxRenderScene reads and sets to 0 for some passes.
  g_Renderer.shadowEnable = enable;
}
void RendererClass::gfxSetShadowDarkness(float light) {
  // The value travels in the alpha component of a black colour.
  ColorRGBA c = {0, 0, 0, light};
  if (g_Renderer.rasterizer) g_Renderer.rasterizer->SetShadowDarkness(&c);
}
void RendererClass::gfxSetReverseCulling(int enable) { g_Renderer.reverseCulling = enable; }
int RendererClass::gfxGetShadowEnable() { return g_Renderer.shadowEnable; }
void RendererClass::gfxNop84(int, int) {}
int RendererClass::gfxGetMeshCount() { return m_MeshRenderer.GetPrimitiveTotal(); }
int RendererClass::gfxGetPrimitiveCount() {
  return g_Renderer.rasterizer ? g_Renderer.rasterizer->GetPrimitiveCount() : 0;
}
int RendererClass::gfxTakeScreenShot(const char* file) {
  return g_Renderer.rasterizer ? g_Renderer.rasterizer->TakeScreenShot(file) : 0;
}

// Opens and closes a scene of its own, so call it outside gfxBeginScene and gfxEndScene: it leaves
// inScene at 0, and drawing after it would be ignored.
int RendererClass::gfxClearScreen(const ColorRGBA* colour) {
  RasterizerInterface* r = g_Renderer.rasterizer;
  if (!r || !colour || !r->IsDeviceReady()) return 0;
  if (!r->BeginScene(m_PresentWindow)) return 0;
  // Null selects the default viewport, so a smaller one set earlier doesn't limit the clear.
  r->SetViewport(nullptr);
  r->Clear(colour, 1.0f);
  r->EndScene();
  g_Renderer.inScene = 0;
  // EndScene answers nothing; the frame was made.
  return 1;
}

void RendererClass::gfxSetAntialias(int enable) {
  if (g_Renderer.rasterizer) g_Renderer.rasterizer->SetAntialias(enable);
}
void RendererClass::gfxSetFadeLevel(int percent) {
  if (g_Renderer.rasterizer) g_Renderer.rasterizer->SetFadeLevel(percent);
}
void RendererClass::gfxSetFadeColor(const ColorRGBA* colour) {
  if (g_Renderer.rasterizer) g_Renderer.rasterizer->SetFadeColor(colour);
}
void RendererClass::gfxClearBackground() {
  if (!g_Renderer.inScene) return;
  // Reads the active environment, which may be the camera's own, not necessarily the one
  // gfxSetBackgroundColor writes.
  const float* b = m_Environment->backgroundColour;
  ColorRGBA c = {b[0], b[1], b[2], 1.0f};
  g_Renderer.rasterizer->Clear(&c, 1.0f);
}
void RendererClass::gfxClearDepth() {
  if (g_Renderer.inScene) g_Renderer.rasterizer->ClearDepth(1.0f);
}
void RendererClass::gfxClearStencil() {
  if (g_Renderer.inScene) g_Renderer.rasterizer->ClearStencil(0);
}
// Sets inScene from the rasterizer's answer; if that is 0, the drawing calls up to the next
// successful begin do nothing. The per-frame mesh total and the notice about a full model list
// start afresh.
void RendererClass::gfxBeginScene() {
  RasterizerInterface* r = g_Renderer.rasterizer;
  if (!r || !r->IsDeviceReady()) return;
  g_Renderer.inScene = r->BeginScene(m_PresentWindow);
  if (g_Renderer.inScene) r->SetViewport(nullptr);
  m_MeshRenderer.ResetPrimitiveTotal();
  m_ModelListFullTold = false;
}
void RendererClass::gfxEndScene() {
  if (!g_Renderer.inScene) return;
  g_Renderer.rasterizer->EndScene();
  g_Renderer.inScene = 0;
}
int RendererClass::gfxPresent() { return g_Renderer.rasterizer ? g_Renderer.rasterizer->Present() : 0; }

// Puts the x87 unit into the scene setting defined by kFpuScene, working from the saved word and
// not from the processor's present one. gfxClearSceneLists loads the saved word itself again.
void RendererClass::gfxRestoreFpuControl() {
  if (!g_Renderer.inScene) return;
  uint16_t saved = g_Renderer.fpuControl;
  // The masked bits are replaced and the rest kept: a saved 0x037F gives 0x033F under the mask,
  // which differs from 0x003F, so 0x007F is loaded. If the saved word already matches, nothing is
  // loaded.
  if ((saved & kFpuMask) != kFpuScene) loadFpuControl(uint16_t((saved & ~kFpuMask) | kFpuScene));
}

// Empties a queue for the next frame and raises the high-water mark that gfxShutdown prints. The
// list holds plain pointers, so the queued objects themselves are not destroyed here.
void RendererClass::RegrowList(PtrArrayClass& list, int* highWater, int room) {
  int count = list.GetCount();
  *highWater = std::max(*highWater, count);
  // With a capacity of 100, 98 or more entries count as full. With a room of 100, the list is then
  // rebuilt for 198, so a crowded scene loses objects for one frame and not for good.
  if (count >= list.GetCapacity() - 2) {
    // It ran (nearly) full this frame: make room for the next one.
    list.Free();
    list.Create(count + room);
    list.SetFixedSize(count + room);
  } else {
    list.Clear();
  }
}

// Must run before gfxEndScene, since it does nothing once inScene is 0; the queues would then
// carry over into the next frame.
void RendererClass::gfxClearSceneLists() {
  if (!g_Renderer.inScene) return;
  const GraphicsSettings& s = g_Renderer.settings;
  // Both mesh lists share one mark, so it shows the larger of the two counts and not their sum.
  RegrowList(m_MeshListA, &m_MaxMeshesPerScene, s.maxMeshPerScene);
  RegrowList(m_MeshListB, &m_MaxMeshesPerScene, s.maxMeshPerScene);
  RegrowList(m_ModelList, &m_MaxModelsPerScene, s.maxModelPerScene);
  m_FrameLightCount = 0;
  m_LargestRadiusA = m_LargestRadiusB = 0;
  loadFpuControl(g_Renderer.fpuControl);
}

// Hands camera, ambient light and fog to the rasterizer, then starts the mesh renderer.
// gfxRenderScene calls it once per part, because the near and far distances change in between.
void RendererClass::gfxBeginRender(int immediate) {
  if (!g_Renderer.inScene) return;
  RasterizerInterface* r = g_Renderer.rasterizer;
  CameraClass* camera = g_Renderer.camera;
  if (camera) {
    // The camera has to be updated first, or FillView would describe the view from before its
    // latest changes.
    camera->Update();
    CameraView view;
    // Every camera comes from gfxCreateCamera.
    static_cast<CameraBaseClass*>(camera)->FillView(&view);
    r->SetCamera(&view);
  }
  const SceneEnvironment& e = *m_Environment;
  // With lighting off the ambient colour is full white, so surfaces show their own colours
  // undimmed.
  ColorRGBA ambient = e.lighting ? ColorRGBA{e.ambientColour[0], e.ambientColour[1], e.ambientColour[2], 1.0f}
                                 : ColorRGBA{1, 1, 1, 1};
  r->SetAmbientColor(&ambient);
  r->SetFogEnable(e.fog);
  // Colour and range are sent just while fog is on; switching it off leaves the rasterizer's
  // earlier values alone.
  if (e.fog) {
    ColorRGBA fogColour = {e.fogColour[0], e.fogColour[1], e.fogColour[2], 1.0f};
    r->SetFogColor(&fogColour);
    r->SetFogRange(e.fogStart, e.fogEnd);
  }
  // Without a camera the factor of the last one stays in force.
  if (camera) g_Renderer.lodFactor = camera->GetLodFactor();
  g_Renderer.shadowPass = 0;
  m_MeshRenderer.BeginRender(immediate);
}

// The result is 0 in every case, so it can't be used to detect success.
int RendererClass::gfxEndRender() {
  if (!g_Renderer.rasterizer) return 0;
  if (g_Renderer.inScene) {
    m_MeshRenderer.EndRender3D();
  } else {
    // Nothing is drawn, but what was queued must not reach the next render.
    m_MeshRenderer.EndRender();
    g_Renderer.rasterizer->SetMaterial(nullptr);
  }
  return 0;
}

// The queued user meshes of list A, the models and the meshes of list B whose
// view depth lies in [from, to): A against the A limits, models and B against theirs.
void RendererClass::RenderQueued(float fromA, float toA, float fromB, float toB) {
  auto walk = [](PtrArrayClass& list, float from, float to) {
    for (int i = 0; i < list.GetCount(); ++i) {
      auto* mesh = static_cast<MeshClass*>(list.GetAt(i));
      float depth = mesh->GetViewDepth();
      // The range includes its start and excludes its end. A mesh exactly at the split depth is
      // therefore drawn in the far part and not again in the near one.
      if (depth >= from && depth < to) mesh->Render();
    }
  };
  walk(m_MeshListA, fromA, toA);
  // The queued models go with list B's part of a split view.
  for (int i = 0; i < m_ModelList.GetCount(); ++i) {
    auto* model = static_cast<ModelInstanceClass*>(m_ModelList.GetAt(i));
    float depth = model->GetViewDepth();
    if (depth >= fromB && depth < toB) model->DrawQueued();
  }
  walk(m_MeshListB, fromB, toB);
}

// A view with a large depth range is drawn in a far and a near part with a depth
// clear between, so the depth buffer keeps its precision in each.
void RendererClass::gfxRenderScene() {
  if (!g_Renderer.inScene) return;
  // Larger than any practical view depth, so it serves as an open end of a range in both
  // directions.
  constexpr float kAll = 3.0e38f;
  CameraParams* p = nullptr;
  if (g_Renderer.camera) g_Renderer.camera->GetParams(&p);
  float limit = 10000;
  // A depth buffer of 16 bits or fewer bears a far to near ratio of just 1000 before the view is
  // split, and shadows are switched off for it.
  if (g_Renderer.settings.depthBufferBits <= 16) {
    limit = 1000;
    g_Renderer.shadowEnable = 0;
  }
  const float n = p ? p->nearDistance : 0, f = p ? p->farDistance : 0;
  float modelRadius = 0;
  for (int i = 0; i < m_ModelList.GetCount(); ++i)
    modelRadius = std::max(modelRadius, static_cast<ModelInstanceClass*>(m_ModelList.GetAt(i))->GetRadius());
  // Margins from the largest queued radii, slightly enlarged. Objects are sorted by one depth
  // value but reach beyond it, so the two parts have to overlap by about their size.
  const float t = 1.4f * m_LargestRadiusA, v = 1.1f * std::max(m_LargestRadiusB, modelRadius);
  float m = 0, h = 0, o = 0;
  // Needs a camera and a near distance above 0, which also keeps the division valid. The ratio
  // decides: near 1 and far 20000 give 20000, above the limit of 10000.
  bool split = p && n > 0 && f / n > limit;
  if (split) {
    // m is the depth where list A is split, h the far end of the near part, o the near distance of
    // the far part. With n = 1, f = 20000, limit = 10000, t = 14 and v = 22, m is 10000, h is
    // 10058 and o is the larger of 20 and 10, so 20.
    m = std::max(n + t, n * limit);
    h = m + t + 2 * v;
    o = std::max(std::min(f / limit * 10, m - 2 * t), 10 * n);
    // If the near part would already reach the far distance, a second part gains nothing and the
    // view is drawn in one go.
    split = h < f;
  }
  if (!split) {
    gfxBeginRender(0);
    RenderQueued(-kAll, kAll, -kAll, kAll);
    m_MeshRenderer.EndRender3D();
    return;
  }
  // The split depth for models and list B lies further out than m by both margins; in the example
  // above it is 10036.
  const float l = m + t + v;
  // The far part is drawn without shadows; the setting is kept here and put back for the near
  // part.
  const int shadows = g_Renderer.shadowEnable;
  g_Renderer.shadowEnable = 0;
  // The camera's own parameters are changed, since gfxBeginRender reads the view from the camera.
  // It must be called again after each change.
  p->nearDistance = o;
  gfxBeginRender(0);
  // Far objects are drawn first, so the near part can cover them after the depth clear.
  RenderQueued(m, kAll, l, kAll);
  m_MeshRenderer.DrawSolidList();
  m_MeshRenderer.DrawAlphaList();
  m_MeshRenderer.EndRender();
  g_Renderer.rasterizer->SetMaterial(nullptr);
  // The two parts use different depth ranges, so their depth values can't be compared. Without
  // this clear, far objects could hide near ones.
  gfxClearDepth();
  p->farDistance = h;
  p->nearDistance = n;
  g_Renderer.shadowEnable = shadows;
  gfxBeginRender(0);
  // Takes exactly the objects the far part left out: list A below m, models and list B below l.
  RenderQueued(-kAll, m, -kAll, l);
  m_MeshRenderer.EndRender3D();
}
void RendererClass::gfxNop103() {}
// Passes the lights gathered by AddFrameLight to the mesh renderer; lights added after this call
// need another one.
void RendererClass::gfxApplyLights() {
  if (g_Renderer.inScene) m_MeshRenderer.RefreshLights(m_LightBlock.data(), m_FrameLightCount);
}
void RendererClass::gfxClearLights() {
  if (!g_Renderer.inScene) return;
  m_FrameLightCount = 0;
  m_MeshRenderer.RefreshLights(nullptr, 0);
}

// ---- text -----------------------------------------------------------------------------------

int RendererClass::gfxCreateFont(const TextStyleClass* style) {
  // The font is created on every device of the list, so text can be drawn after switching between
  // them. The first id other than -1 is returned, and -1 means that no device could make it.
  if (!m_Devices.empty()) {
    int id = -1;
    for (DeviceRecord& d : m_Devices) {
      int got = d.rasterizer ? d.rasterizer->CreateFont(style) : -1;
      if (id == -1) id = got;
    }
    return id;
  }
  return g_Renderer.rasterizer ? g_Renderer.rasterizer->CreateFont(style) : -1;
}
void RendererClass::gfxSetFont(int font) {
  if (g_Renderer.rasterizer) g_Renderer.rasterizer->SetFont(font);
}
void RendererClass::gfxSetTextColor(const ColorRGBA* colour) {
  if (g_Renderer.rasterizer) g_Renderer.rasterizer->SetTextColor(colour);
}
void RendererClass::gfxBeginText() {
  if (g_Renderer.inScene) g_Renderer.rasterizer->BeginText();
}
void RendererClass::gfxEndText() {
  if (g_Renderer.inScene) g_Renderer.rasterizer->EndText();
}
void RendererClass::gfxDrawText(const char* text, float x, float y, int ignored, int flags) {
  if (!g_Renderer.inScene) return;
  // Rounds to the nearest pixel where ToPixels cuts off: 0.5 at width 640 gives 320 here, but 319
  // there.
  int px = int(std::lround(x * float(g_Renderer.settings.width - 1)));
  int py = int(std::lround(y * float(g_Renderer.settings.height - 1)));
  gfxDrawTextPixels(text, px, py, ignored, flags);
}
void RendererClass::gfxDrawTextPixels(const char* text, int x, int y, int ignored, int flags) {
  if (g_Renderer.inScene) g_Renderer.rasterizer->DrawText(text, float(x), float(y), ignored, flags);
}
void RendererClass::gfxGetTextExtent(const char* text, float* w, float* h) {
  // Starts at 0, so without a rasterizer the extent comes out as 0.
  int pw = 0, ph = 0;
  gfxGetTextExtentPixels(text, &pw, &ph);
  // Turns pixels back into fractions on the same scale as gfxDrawText. The lower bound of 1
  // prevents a division by zero when the screen is one pixel wide.
  if (w) *w = float(pw) / float(std::max(g_Renderer.settings.width - 1, 1));
  if (h) *h = float(ph) / float(std::max(g_Renderer.settings.height - 1, 1));
}
void RendererClass::gfxGetTextExtentPixels(const char* text, int* w, int* h) {
  if (g_Renderer.rasterizer) g_Renderer.rasterizer->GetTextExtent(text, w, h);
}

// ---- effects ----------------------------------------------------------------------------------

void RendererClass::gfxSetPresentWindow(WindowHandle window) { m_PresentWindow = window; }
void RendererClass::gfxSetEffectTime(float now, int frame) {
  if (g_Renderer.rasterizer) g_Renderer.rasterizer->SetEffectTime(now, frame);
}
void RendererClass::gfxSetWindVelocity(const VectorClass* velocity) {
  if (g_Renderer.rasterizer) g_Renderer.rasterizer->SetWindVelocity(velocity);
}
void RendererClass::gfxSetEffectShaders(int enable) {
  if (g_Renderer.rasterizer) g_Renderer.rasterizer->SetEffectShaders(enable);
}

// ---- several devices --------------------------------------------------------------------------

int RendererClass::mltGetAdapterCount() {
  return g_Renderer.rasterizer ? g_Renderer.rasterizer->GetAdapterCount() : -1;
}

// Adds a device or replaces the one with the same id. A device that was current stays current,
// unless it is the one being replaced; then the new device takes its place.
int RendererClass::mltCreateDevice(WindowHandle window, const GraphicsSettings* settings) {
  if (!settings) return 0;
  // The device made by gfxInitialize becomes the first record, so that selecting and shutting down
  // can treat all devices alike.
  if (m_Devices.empty()) m_Devices.push_back({g_Renderer.settings, g_Renderer.rasterizer});
  bool removedCurrent = false;
  for (size_t i = 0; i < m_Devices.size(); ++i) {
    DeviceRecord& d = m_Devices[i];
    if (d.settings.deviceId != settings->deviceId) continue;
    // Settings that match byte for byte mean the device already exists as wanted. Any difference
    // leads to the old one being destroyed and built again.
    if (memcmp(&d.settings, settings, sizeof *settings) == 0) return 1;
    removedCurrent = d.rasterizer == g_Renderer.rasterizer;
    DestroyRasterizer(d.rasterizer);
    m_Devices.erase(m_Devices.begin() + long(i));
    // Erasing shifts the later records, so a remembered position could point past the end or at
    // another device.
    m_DeviceCursor = 0;
    break;
  }
  GraphicsSettings saved = g_Renderer.settings;
  // If the current device was just destroyed, its pointer must not be put back, so null is kept
  // and restore leaves the shared state alone.
  RasterizerInterface* previous = removedCurrent ? nullptr : g_Renderer.rasterizer;
  auto restore = [&] {
    if (!removedCurrent) g_Renderer.settings = saved, g_Renderer.rasterizer = previous;
  };
  // The new rasterizer reads its settings through g_Renderer, so they are switched for the time of
  // its creation and put back by restore.
  g_Renderer.settings = *settings;
  RasterizerInterface* r = MakeRasterizer();
  if (!r) {
    shellPrintf("...failed to create rasterizer!");
    restore();
    return 0;
  }
  if (!r->CreateDevice(window ? window : g_Shell.window)) {
    shellPrintf("...failed to initalize rasterizer!");
    DestroyRasterizer(r);
    restore();
    return 0;
  }
  r->SetMaxTextureSize(g_Renderer.options.textureSizeLimit);
  g_Renderer.rasterizer = r;
  m_Devices.push_back({g_Renderer.settings, r});
  if (settings->fullScreen)
    for (DeviceRecord& d : m_Devices)
      if (d.rasterizer != r && d.rasterizer) d.rasterizer->RestoreDevice();
  // Runs on success too: adding a device doesn't select it, and mltSelectDevice is needed for
  // that.
  restore();
  return 1;
}

int RendererClass::mltGetCurrentDevice() { return g_Renderer.settings.deviceId; }

// Switches the shared settings and rasterizer pointer to the device with this id; later calls then
// go there. An unknown id gives 0 and changes nothing.
int RendererClass::mltSelectDevice(int deviceId) {
  if (deviceId == g_Renderer.settings.deviceId) return 1;
  size_t n = m_Devices.size();
  for (size_t k = 0; k < n; ++k) {
    // Starts at the device found last and wraps round: with three records and the cursor at 2, the
    // order is 2, 0, 1. An empty list never enters the loop, so there is no division by zero.
    size_t i = (m_DeviceCursor + k) % n;
    if (m_Devices[i].settings.deviceId != deviceId) continue;
    if (!m_Devices[i].rasterizer) return 0;
    m_DeviceCursor = i;
    g_Renderer.settings = m_Devices[i].settings;
    g_Renderer.rasterizer = m_Devices[i].rasterizer;
    return 1;
  }
  return 0;
}
