/*
 * Opens a model's files through the file manager and gathers them in one ModelFileData.
 * loadModelFiles enters the model's folder, opens the INI and reads the levels in order, level 0
 * first because it makes the nodes that higher levels add meshes to. With level sections, the
 * switch distances are squared and scaled before setUpShadows runs, since that compares them with
 * its own squared range. Materials are prepared last, once everything has succeeded.
 * readTextureSet and readDecals stand apart and share no state with a load.
 */
#include "ModelFileLoader.h"

#include <algorithm>
#include <cstdio>

#include "IniFile.h"
#include "IniValues.h"
#include "ModelFileFormat.h"
#include "Os.h"
#include "PathExtras.h"
#include "Shell.h"
#include "Text.h"

namespace modelfile {

namespace {

constexpr int kPathSize = 260;
constexpr int kIniExtraBytes = 61440;

// Pushes the directory stack for the lifetime of the object.
class DirectoryScope {
 public:
  // A missing file manager or a refused push leaves m_Pushed false, and the destructor then pops
  // nothing, so pushes and pops stay balanced.
  DirectoryScope() : m_Pushed(g_Shell.fmg && g_Shell.fmg->fmgPushDirectory()) {}
  ~DirectoryScope() {
    if (m_Pushed) g_Shell.fmg->fmgPopDirectory();
  }
  bool Pushed() const { return m_Pushed; }
  DirectoryScope(const DirectoryScope&) = delete;
  DirectoryScope& operator=(const DirectoryScope&) = delete;

 private:
  bool m_Pushed;
};

std::string withDefaultExtension(const char* name, const char* extension) {
  char path[kPathSize];
  pathAddDefaultExtension(name, extension, path, sizeof path);
  return path;
}

bool readShadowFile(ModelFileData& model, const char* fileName) {
  std::vector<uint8_t> bytes;
  if (!readFileBytes(fileName, bytes)) {
    shellPrintf("...unable to open file %s!", fileName);
    return false;
  }
  return readShdFile(model, bytes.data(), bytes.size(), fileName) == 1;
}

// The level sections of the INI, each level's file, then the switch values.
bool readLevelSections(ModelFileData& model, IniFileClass& ini, int sections, const ModelLoadOptions& options) {
  // switchValues has kMaxLevels slots, so an INI with 10 sections is read as 8 levels.
  model.levelCount = std::min(sections, kMaxLevels);
  for (int i = 0; i < model.levelCount; ++i) {
    char section[16], file[kPathSize];
    snprintf(section, sizeof section, "LOD%03d", i + 1);
    ini.GetString(section, "Filename", "", file, sizeof file);
    // A level that fails ends the loop but keeps those before it: if the third of four fails,
    // levelsRead is 2 and levelCount stays 4.
    if (!readLodLevel(model, file, i, model.levelCount)) {
      shellPrintf("...unable to read LOD data %s, LOD #%d!", file, i + 1);
      break;
    }
    // The distance is stored after readLodLevel because that call resets the slot to -1. Distance
    // 30 is kept as 900.
    float distance = ini.GetFloat(section, "Distance", 0.0f);
    model.switchValues[i] = distance * distance;
    model.levelsRead = i + 1;
  }
  if (model.levelsRead == 0) return false;
  scaleSwitchValues(model, options.objectDetail);
  return true;
}

void readDamageSuffixes(ModelFileData& model, IniFileClass& ini) {
  char text[kPathSize];
  model.damagedPostFix = ini.GetString("DamageTexture", "DamagedPostFix", "", text, sizeof text);
  model.destroyedPostFix = ini.GetString("DamageTexture", "DestroyedPostFix", "", text, sizeof text);
}

float clampUnit(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

}  // namespace

// Reads in blocks of 65536 bytes until one comes back short: 70000 bytes arrive as 65536 and 4464.
// A file of exactly one block needs a second read, which adds nothing and ends the loop. An empty
// file gives true with no bytes.
bool readFileBytes(const char* name, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (strIsEmpty(name) || !g_Shell.fmg) return false;
  int id = g_Shell.fmg->fmgOpenFile(name, 0);
  if (id == -1) return false;
  constexpr int kChunk = 1 << 16;
  for (;;) {
    size_t at = bytes.size();
    // Growing the vector may move its storage, so the write address is taken from data() again
    // after each resize.
    bytes.resize(at + kChunk);
    int got = g_Shell.fmg->fmgReadFile(id, bytes.data() + at, kChunk);
    bytes.resize(at + (got > 0 ? got : 0));
    if (got < kChunk) break;
  }
  g_Shell.fmg->fmgCloseFile(id);
  return true;
}

int readLodLevel(ModelFileData& model, const char* fileName, int level, int levelCount) {
  std::vector<uint8_t> bytes;
  if (!readFileBytes(fileName, bytes)) {
    shellPrintf("...unable to open file %s!", fileName ? fileName : "");
    return 0;
  }
  if (!readLodFile(model, bytes.data(), bytes.size(), fileName, level, levelCount)) return 0;
  // -1 stands for no switch distance. It stays for a model of a single LOD file; readLevelSections
  // overwrites it.
  model.switchValues[level] = -1;
  return 1;
}

// The values are squares, so 1/16 quarters a distance and 1/4 halves it. With four levels at 100,
// 1600, 3600, 6400, detail 0 gives 0, 100, 225, 6400 and detail 1 gives 100, 400, 900, 6400. Call
// it once per load, as a second call would scale again.
void scaleSwitchValues(ModelFileData& model, int objectDetail) {
  const int n = model.levelCount;
  if (n <= 0 || (objectDetail != 0 && objectDetail != 1)) return;
  // Levels 2 .. n-1 (1-based); the last level keeps its distance.
  const float factor = objectDetail == 0 ? 1.0f / 16 : 1.0f / 4;
  for (int i = 1; i < n - 1; ++i) model.switchValues[i] *= factor;
  if (objectDetail == 0) {
    if (n > 2)
      model.switchValues[0] = 0;
    else
      model.switchValues[0] *= 0.25f;
  }
}

void setUpShadows(ModelFileData& model, IniFileClass& ini, int shadowDetail) {
  // Cleared first, so every early return below leaves shadows disabled.
  model.shadow = {};
  if (model.levelCount <= 0 || shadowDetail == 0 || !ini.GetBool("Shadow", "CastShadow", 0)) return;
  const float visible = ini.GetFloat("Shadow", "MaxVisibleDistance", 0.0f);
  // These factors apply to a square: 0.0225 is 0.15 squared and 0.0625 is 0.25 squared.
  // MaxVisibleDistance 200 at detail 1 gives 40000 x 0.0225 = 900, a range of 30.
  const float factor = shadowDetail == 1 ? 0.0225f : shadowDetail == 2 ? 0.0625f : 1.0f;
  const float range = visible * visible * factor;
  // Written as a negated comparison so that NaN is turned away along with zero.
  if (!(range > 0)) return;
  const float castDist = ini.GetFloat("Shadow", "ShadowCastDist", 0.0f);
  if (!(castDist > 0)) return;
  float cast = castDist;
  // The shortened length never drops below the full MaxVisibleDistance: with visible 200, a cast
  // distance of 1000 becomes 500, but 300 becomes 200 instead of 150.
  if (shadowDetail == 1) cast = std::max(castDist * 0.5f, visible);
  if (shadowDetail == 2) cast = std::max(castDist * 0.75f, visible);
  model.shadow.enabled = true;
  model.shadow.rangeSquared = range;
  model.shadow.castDistance = cast;

  char shadowFile[kPathSize];
  ini.GetString("Shadow", "ShadowLOD", "", shadowFile, sizeof shadowFile);
  // A SHD file that cannot be read is not fatal: shadows stay enabled and the levels' own meshes
  // are used below.
  if (shadowFile[0] && readShadowFile(model, withDefaultExtension(shadowFile, "SHD").c_str())) {
    model.shadow.fromFile = true;
    return;
  }
  // Without the file: the levels up to the first one switched in beyond the range.
  int usable = model.levelCount;
  // With range 900 and values 0, 400, 1600, 6400, the third level is the first beyond it, so
  // usable is 3. A value of -1 never exceeds the range, so without distances all levels stay
  // usable.
  for (int i = 0; i < model.levelCount; ++i) {
    if (model.switchValues[i] > range) {
      usable = i + 1;
      break;
    }
  }
  model.shadow.levelsFromMeshes = usable;
  // Limits are only ever lowered: a node stopped at 1 by its flags stays at 1 when usable is 3.
  for (NodeRecord& node : model.nodes)
    if (!node.noShadow) node.shadowLevelLimit = std::min(usable, node.shadowLevelLimit);
}

int loadModelFiles(ModelFileData& model, const char* name, const char* altLodName, const ModelLoadOptions& options) {
  model = ModelFileData{};
  model.switchValues.fill(-1);
  if (strIsEmpty(name) || !g_Shell.fmg) return 0;
  model.name = name;
  // Declared before the folder is entered, so every return from here on restores the caller's
  // directory.
  DirectoryScope scope;

  char title[kPathSize], iniTitle[kPathSize];
  pathGetFileTitle(name, title, sizeof title);
  pathGetFileTitle(altLodName ? altLodName : name, iniTitle, sizeof iniTitle);
  model.iniPath = withDefaultExtension(iniTitle, "INI");
  // Only a pushed directory can be given back, so only then is the model's folder entered.
  if (scope.Pushed() && g_Shell.fmg->fmgDirectoryExists(title)) g_Shell.fmg->fmgChangeDirectory(title);
  model.directory = os::osGetCurrentDirectory();

  // A model's INI is optional (a store's model has none): looked for, not opened blind, so
  // the log names only files that are missing for real.
  const int hasIni = g_Shell.fmg->fmgFileExists(model.iniPath.c_str(), 0);
  IniFileClass ini(model.iniPath.c_str(), 0, hasIni ? 0 : 1, kIniExtraBytes);
  bool ok;
  // An altLodName or a new INI means one LOD file as the whole model, with no damage suffixes
  // read. An INI without LOD sections also gives one level, but its damage section still counts.
  if (!altLodName && !ini.IsNew()) {
    int sections = ini.CountSections("LOD%03d");
    if (sections == 0) {
      model.levelCount = 1;
      ok = readLodLevel(model, withDefaultExtension(name, "LOD").c_str(), 0, 1) == 1;
      model.levelsRead = ok ? 1 : 0;
    } else {
      ok = readLevelSections(model, ini, sections, options);
    }
    if (ok) {
      setUpShadows(model, ini, options.shadowDetail);
      readDamageSuffixes(model, ini);
    }
  } else {
    model.levelCount = 1;
    std::string file = withDefaultExtension(altLodName ? altLodName : name, "LOD");
    ok = readLodLevel(model, file.c_str(), 0, 1) == 1;
    if (ok) {
      model.levelsRead = 1;
      setUpShadows(model, ini, options.shadowDetail);
    } else {
      shellPrintf("...unable to read LOD data %s, LOD #%d!", file.c_str(), 1);
    }
  }
  if (!ok) return 0;
  for (MaterialClass& material : model.materials) prepareLoadedMaterial(material, options.keepMipMaps);
  return 1;
}

// Set 0 is section TextureSet001. On false, out is left untouched. Specular and reflection are
// clamped, while Glossiness is only multiplied, so 0.35 gives 35.
bool readTextureSet(IniFileClass& ini, int set, TextureSetRecord& out) {
  char section[24], text[kPathSize];
  snprintf(section, sizeof section, "TextureSet%03d", set + 1);
  if (set < 0 || !ini.SectionExists(section)) return false;
  out.directory = ini.GetString(section, "Directory", "", text, sizeof text);
  out.specular = clampUnit(ini.GetFloat(section, "Specular", 0.0f));
  out.specularPower = ini.GetFloat(section, "Glossiness", 0.0f) * 100.0f;
  out.reflection = clampUnit(ini.GetFloat(section, "Reflection", 0.0f));
  return true;
}

bool readDecals(const char* path, DecalSetRecord& out) {
  out = DecalSetRecord{};
  IniFileClass ini(path, 0, 0, 0);
  if (ini.IsNew()) return false;
  if (ini.SectionExists("DefaultAnimationTime")) {
    for (int n = 1; n <= kMaxSequences; ++n) {
      char key[16];
      snprintf(key, sizeof key, "Animation%02d", n);
      // Animation01 fills slot 0. Zero or negative times are not stored, leaving the slot at 0,
      // which means none.
      float t = ini.GetFloat("DefaultAnimationTime", key, 0.0f);
      if (t > 0) out.animationTimes[n - 1] = t;
    }
  }
  static const char* const kFacings[] = {"RIGHT", "LEFT", "FRONT", "BACK", "TOP", "BOTTOM"};
  const int count = ini.CountSections("Decal%03d");
  for (int n = 1; n <= count; ++n) {
    char section[16], text[kPathSize];
    snprintf(section, sizeof section, "Decal%03d", n);
    DecalRecord decal;
    decal.level = ini.GetInt(section, "DecalLevel", 0);
    // A decal with a level outside 0..3 is dropped without a message and the rest are still read.
    if (decal.level < 0 || decal.level > 3) continue;
    decal.meshName = ini.GetString(section, "MeshName", "", text, sizeof text);
    ini.GetString(section, "DecalFacing", "RIGHT", text, sizeof text);
    // The position in kFacings is the stored number, so their order matters. An unknown word keeps
    // the default 0, RIGHT; a reversed TOP is 4 + 6 = 10.
    for (int f = 0; f < 6; ++f)
      if (strEqual(text, kFacings[f], 0)) decal.facing = f;
    if (ini.GetBool(section, "Reverse", 0)) decal.facing += 6;
    decal.filenameFormat = ini.GetString(section, "FilenameFormat", "", text, 64);
    auto position = iniGetVector2(&ini, section, "Position");
    decal.position[0] = position[0];
    decal.position[1] = position[1];
    // Degrees to radians: 90 becomes about 1.5708.
    decal.rotation = ini.GetFloat(section, "Rotation", 0.0f) * 0.017453292f;
    decal.inverseScale = 1.0f / ini.GetFloat(section, "Scale", 1.0f);
    decal.maxLevel = ini.GetInt(section, "DecalMaxLOD", 1) - 1;
    out.decals.push_back(std::move(decal));
  }
  return true;
}

}  // namespace modelfile
