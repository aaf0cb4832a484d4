/*
 * Reads the wreck types from Hulkunit.ini when a session begins, loads a model for each numbered
 * variant, and unloads the models when the session ends. A new wreck takes a model id from its
 * creation record or picks a variant of its type at random, then makes its own model instance and
 * draws it relative to the camera. The types live in g_HulkunitFactory, so its BeginSession must
 * run before a wreck can be made by type number.
 */
#include "Hulkunit.h"

#include <cstdio>

#include "Dir.h"
#include "IniFile.h"
#include "ObjectWorld.h"
#include "Path.h"
#include "SafePaths.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/gfx.h"
#include "interfaces/rnd.h"
#include "interfaces/weapons.h"

HulkunitFactory g_HulkunitFactory;

namespace {

// A variant's model: the name relative to the module folder; a folder part is entered and the
// model loaded by its title from there.
int loadVariant(const char* name) {
  GFXInterface* gfx = g_ObjWorld.gfx;
  if (!gfx || !objIsInsidePath(name)) return -1;
  char folder[KESH_MAX_PATH], title[KESH_MAX_PATH];
  strCopy(folder, name, sizeof folder);
  // The last separator wins: "a/b/c" gives folder "a/b" and title "c". Without a separator cut
  // stays at folder and the whole name is the title.
  char* cut = folder;
  for (char* p = folder; *p; ++p)
    if (*p == '\\' || *p == '/') cut = p;
  int id = -1;
  // The working folder belongs to the whole process, so no return may slip in between this and
  // dirPop.
  dirPush();
  if (dirChange(g_WeaponModuleDirectory[0] ? g_WeaponModuleDirectory : ".") || !g_WeaponModuleDirectory[0]) {
    bool entered = true;
    if (cut != folder) {
      strCopy(title, cut + 1, sizeof title);
      *cut = '\0';
      entered = dirChange(folder) != 0;
    } else {
      strCopy(title, name, sizeof title);
    }
    if (entered) id = gfx->gfxLoadModel(title, nullptr, 1);
  }
  dirPop();
  return id;
}

void readTypes(std::vector<WreckTypeClass>& types) {
  char path[KESH_MAX_PATH];
  wpnModuleFile("Hulkunit.ini", path, sizeof path);
  IniFileClass ini(path, 0, 0, 61440);
  int count = ini.CountSections("WreckType%03d");
  // Types skipped below keep their slot with no variants, so section WreckType002 stays at index 1
  // whatever happens to the others.
  types.assign(static_cast<size_t>(count), WreckTypeClass{});
  for (int t = 0; t < count; ++t) {
    char section[32];
    std::snprintf(section, sizeof section, "WreckType%03d", t + 1);
    int variants = ini.GetInt(section, "RandomCount", 0);
    char format[KESH_MAX_PATH];
    ini.GetString(section, "ModelNameFormat", "", format, sizeof format, 0);
    if (variants <= 0) continue;
    if (strCountConversions(format, "diuxX") != 1) {
      shellPrintf("Hulkunit: %s: ModelNameFormat \"%s\" needs one integer field; the type makes no wrecks.", section,
                  format);
      continue;
    }
    if (variants > 1000) {
      shellPrintf("Hulkunit: %s: RandomCount %d is cut to 1000.", section, variants);
      variants = 1000;
    }
    types[t].modelIds.resize(static_cast<size_t>(variants), -1);
    for (int v = 0; v < variants; ++v) {
      char name[KESH_MAX_PATH];
      // The pattern was checked: one integer conversion.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
      std::snprintf(name, sizeof name, format, v + 1);
#pragma GCC diagnostic pop
      types[t].modelIds[v] = loadVariant(name);
      if (types[t].modelIds[v] == -1) shellPrintf("Hulkunit: %s: model %s not loaded.", section, name);
    }
  }
}

}  // namespace

void HulkunitFactory::BeginSession() {
  WeaponFactoryBase::BeginSession();
  readTypes(types);
}

void HulkunitFactory::EndSession() {
  // Only types holds these ids, so the models must be unloaded before the clear.
  if (g_ObjWorld.gfx)
    for (WreckTypeClass& t : types)
      for (int id : t.modelIds)
        if (id != -1) g_ObjWorld.gfx->gfxUnloadModel(id);
  types.clear();
  WeaponFactoryBase::EndSession();
}

BaseObjectClass* HulkunitFactory::CreateObject(const void*) { return new WreckClass; }

void WreckClass::DoInitialize(const void* data) {
  // Stays 0 on each early return. A wreck whose model did not load still becomes active and draws
  // nothing.
  m_Active = 0;
  const auto* r = static_cast<const WreckCreationRecord*>(data);
  GFXInterface* gfx = g_ObjWorld.gfx;
  if (!r) return;
  int modelId = r->modelId;
  if (modelId == -1) {
    const std::vector<WreckTypeClass>& types = g_HulkunitFactory.types;
    // Wreck types count from 1 in the record: type 1 is types[0], and 0 is turned down.
    if (r->wreckType < 1 || r->wreckType > static_cast<int>(types.size())) return;
    const std::vector<int>& ids = types[r->wreckType - 1].modelIds;
    if (ids.empty()) return;
    int n = g_Shell.rnd ? g_Shell.rnd->rndGetInt(static_cast<int>(ids.size())) : 0;
    if (n < 0 || n >= static_cast<int>(ids.size())) n = 0;
    modelId = ids[n];
  }
  position = {r->position[0], r->position[1], r->position[2]};
  if (gfx && modelId != -1) {
    model = gfx->gfxCreateModelInstance(modelId);
    if (model) {
      model->SetOrientation(&r->orientation);
    }
  }
  m_Active = 1;
}

void WreckClass::UpdateGraphics(float) {
  CameraClass* camera = g_ObjWorld.camera;
  if (!model || !camera) return;
  VectorClass at{};
  camera->GetRelativePosition(&at, &position);
  // The visibility test gets the squared distance: an offset of (3, 4, 0) passes 25.
  if (model->IsVisibleAtDistance(at.Dot(at))) model->AddToSceneAt(&at);
}

// Also runs from the destructor; model is null after the first call, so a second one releases
// nothing.
void WreckClass::ReleaseResources() {
  if (model && g_ObjWorld.gfx) g_ObjWorld.gfx->gfxReleaseModelInstance(&model);
  model = nullptr;
  m_Active = 0;
}
