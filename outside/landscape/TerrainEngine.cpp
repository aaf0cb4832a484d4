/*
 * Lists the terrain folders on disk, loads one terrain into memory, answers questions about it and
 * hands it to the drawing class for a flight. Control runs from terSetDirectory to terStart, which
 * fills the list, then to terSelectTerrain, which has LoadTerrain read the INI and height map into
 * m_Current. The height, water, season and segment questions read m_Current and give neutral
 * answers while it is null, so they work without a graphics engine. terInitTerrainSystem builds
 * m_Drawing from m_Current; terUnloadTerrain takes that down again, while terUnload also drops the
 * selection and the list.
 */
#include "TerrainEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "DateClass.h"
#include "Dir.h"
#include "IniFile.h"
#include "Os.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"

namespace {

// The four weather keys, in the order of the records' percentages.
const char* const kWeatherKeys[4] = {"Scattered", "Broken", "Overcast", "Inclement"};

void readText(IniFileClass& ini, const char* section, const char* key, char* out, int size) {
  ini.GetString(section, key, "", out, size);
}

void readWeather(IniFileClass& ini, const char* section, const int16_t* defaults, int16_t* out) {
  // Clamping comes before the narrowing to 16 bits, so a huge number in the file ends as 100
  // instead of wrapping. The defaults let a season inherit the terrain's own climate: LoadTerrain
  // passes info.weather here for the seasons.
  for (int k = 0; k < 4; ++k) out[k] = int16_t(std::clamp(ini.GetInt(section, kWeatherKeys[k], defaults[k]), 0, 100));
}

// "month,day" as month * 100 + day; 0 when the text is not a date of the year.
int parseSeasonStart(const char* text) {
  int month = 0, day = 0;
  // Both numbers must be read and in range: "3,21" gives 321, while "March 21" or "13,1" gives 0.
  // Month times 100 keeps dates in calendar order, so seasons compare as plain integers.
  if (std::sscanf(text, "%d , %d", &month, &day) != 2 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
  return month * 100 + day;
}

// Beyond ten thousand kilometres a float no longer tells one metre from the next: no distance
// or height of a terrain is larger.
constexpr float kLargestMetres = 1.0e7f;
// The largest sample of a 16-bit height file.
constexpr float kLargestSample = 65535.0f;

// A number of the terrain file that must be finite and no larger than limit (in magnitude):
// anything else, NaN and infinity included, takes the default with a message.
float readNumber(IniFileClass& ini, const char* iniPath, const char* section, const char* key, float fallback,
                 float limit) {
  float value = ini.GetFloat(section, key, fallback);
  if (std::isfinite(value) && std::fabs(value) <= limit) return value;
  char text[64];
  // The entry is read again as text so that the message shows what the file says, not what the
  // number reader made of it.
  ini.GetString(section, key, "", text, sizeof text);
  shellPrintf("...Landscape: %s [%s] %s=%s is not a number a terrain can use; %g is taken.", iniPath, section, key,
              text, double(fallback));
  return fallback;
}

std::string joined(const std::string& folder, const char* name) {
  char path[KESH_MAX_PATH];
  strCopy(path, folder.c_str(), sizeof path);
  // The path is built in a local buffer, and the returned string is made before that buffer goes
  // out of scope.
  return pathAppend(sizeof path, path, name);
}

}  // namespace

// ---- the installed terrains -------------------------------------------------------------

void TerrainEngineClass::terSetDirectory(const char* path) { m_Directory = path ? path : ""; }

std::string TerrainEngineClass::FolderOf(const std::string& name) const { return joined(m_Directory, name.c_str()); }

// Rebuilds the list from the disk. A folder counts as a terrain when it holds an INI of its own
// name: a folder Alps needs Alps.INI inside it. The heights are not read here, so an entry in the
// list may still fail to load when it is selected.
void TerrainEngineClass::terStart() {
  m_Terrains.clear();
  if (m_Directory.empty()) {
    shellPrintf("...Landscape: no terrain folder set!");
    return;
  }
  for (const os::DirEntry& entry : os::osListDirectory(m_Directory.c_str(), "*")) {
    if (!entry.isDirectory) continue;
    std::string ini = joined(FolderOf(entry.name), (entry.name + ".INI").c_str());
    if (!fileExists(ini.c_str(), 1)) continue;
    IniFileClass file(ini.c_str(), 0, 0, 0);
    char text[64];
    EntryClass terrain;
    terrain.name = entry.name;
    readText(file, "Terrain", "DisplayName", text, sizeof text);
    terrain.displayName = text;
    // Menus show this name, so a terrain without a DisplayName falls back on its folder name and
    // is not shown blank.
    if (terrain.displayName.empty()) terrain.displayName = entry.name;
    terrain.hidden = file.GetBool("Terrain", "Hidden", 0);
    m_Terrains.push_back(std::move(terrain));
  }
  // Indices handed out by the terGet and terFind methods are positions in this sorted list, so
  // they hold until the next terStart or terUnload.
  std::sort(m_Terrains.begin(), m_Terrains.end(),
            [](const EntryClass& a, const EntryClass& b) { return strCompareNoCase(a.name.c_str(), b.name.c_str()) < 0; });
  shellPrintf("...Landscape: %d terrains found in %s.", int(m_Terrains.size()), m_Directory.c_str());
}

void TerrainEngineClass::terUnload() {
  // Drawing goes first, while the terrain it was built from still exists; then the selection and
  // the list follow.
  ReleaseGraphics();
  m_Current.reset();
  m_CurrentIndex = -1;
  m_Terrains.clear();
}

int TerrainEngineClass::terGetTerrainCount() { return int(m_Terrains.size()); }

// The pointer leads into m_Terrains, so it stays good until the list is rebuilt or cleared. An
// index out of range gives null.
const char* TerrainEngineClass::terGetTerrainName(int index) {
  if (index < 0 || index >= int(m_Terrains.size())) return nullptr;
  return m_Terrains[size_t(index)].name.c_str();
}

const char* TerrainEngineClass::terGetTerrainDisplayName(int index) {
  if (index < 0 || index >= int(m_Terrains.size())) return nullptr;
  return m_Terrains[size_t(index)].displayName.c_str();
}

int TerrainEngineClass::terIsTerrainHidden(int index) {
  if (index < 0 || index >= int(m_Terrains.size())) return 0;
  return m_Terrains[size_t(index)].hidden;
}

int TerrainEngineClass::terFindTerrain(const char* name) {
  if (strIsEmpty(name)) return -1;
  for (size_t k = 0; k < m_Terrains.size(); ++k)
    if (strEqual(m_Terrains[k].name.c_str(), name, 0)) return int(k);
  return -1;
}

// ---- the current terrain ----------------------------------------------------------------

int TerrainEngineClass::terSelectTerrain(const char* name) {
  int index = terFindTerrain(name);
  if (index < 0) {
    shellPrintf("...Landscape: terrain %s is not installed!", name ? name : "");
    return 0;
  }
  // Choosing the current terrain again costs nothing: the INI and the height map are not read a
  // second time.
  if (index == m_CurrentIndex && m_Current) return 1;
  const EntryClass& entry = m_Terrains[size_t(index)];
  std::unique_ptr<TerrainClass> terrain = LoadTerrain(FolderOf(entry.name).c_str(), entry.name.c_str());
  // A terrain that does not load leaves the current one as it was.
  if (!terrain) return 0;
  // The old terrain is destroyed here, and with it the records that terGetTerrainInfo and
  // terGetSeasonRecord returned pointers to. Callers must ask again after a change of terrain.
  m_Current = std::move(terrain);
  m_CurrentIndex = index;
  shellPrintf("...Landscape: terrain %s selected.", entry.name.c_str());
  return 1;
}

// Works through the INI from what is vital to what is optional. A missing extent or height file,
// or a height map that does not load, returns null and the half-filled record is freed with its
// unique_ptr; other entries have defaults. It touches no member of the engine, so the caller
// decides whether the result replaces the current terrain.
std::unique_ptr<TerrainClass> TerrainEngineClass::LoadTerrain(const char* folder, const char* name) {
  std::string iniPath = joined(folder, (std::string(name) + ".INI").c_str());
  IniFileClass ini(iniPath.c_str(), 0, 0, 0);
  if (ini.IsNew()) {
    shellPrintf("...Landscape: unable to read terrain file %s!", iniPath.c_str());
    return nullptr;
  }
  auto terrain = std::make_unique<TerrainClass>();
  TerrainInfo& info = terrain->info;
  strCopy(info.folder, folder, sizeof info.folder);
  strCopy(info.name, name, sizeof info.name);
  // The slots of dataFiles are fixed: 0 the INI, 1 the height map, 2 the colour picture.
  // terInitTerrainSystem opens 0 and 2 again by these positions.
  strCopy(info.dataFiles[0], iniPath.c_str(), sizeof info.dataFiles[0]);

  // [Terrain]: extent, heights, water, sky.
  const char* at = iniPath.c_str();
  info.sizeX = readNumber(ini, at, "Terrain", "SizeX", 0, kLargestMetres);  // metres
  info.sizeY = readNumber(ini, at, "Terrain", "SizeY", 0, kLargestMetres);
  // The extent is checked before the heights are loaded because it is passed to them, and the tile
  // code divides it by the number of cells to get the cell size.
  if (!(info.sizeX > 0) || !(info.sizeY > 0)) {
    shellPrintf("...Landscape: terrain file %s needs SizeX and SizeY above 0!", iniPath.c_str());
    return nullptr;
  }
  char heightFile[KESH_MAX_PATH], colourFile[KESH_MAX_PATH];
  readText(ini, "Terrain", "HeightFile", heightFile, sizeof heightFile);
  readText(ini, "Terrain", "ColorFile", colourFile, sizeof colourFile);
  if (!heightFile[0]) {
    shellPrintf("...Landscape: terrain file %s names no HeightFile!", iniPath.c_str());
    return nullptr;
  }
  strCopy(info.dataFiles[1], joined(folder, heightFile).c_str(), sizeof info.dataFiles[1]);
  // Without a ColorFile the slot keeps the empty string it was initialised with, which
  // terInitTerrainSystem takes as a terrain without a picture.
  if (colourFile[0]) strCopy(info.dataFiles[2], joined(folder, colourFile).c_str(), sizeof info.dataFiles[2]);
  int samplesX = ini.GetInt("Terrain", "SamplesX", 0);
  int samplesY = ini.GetInt("Terrain", "SamplesY", 0);
  // Metres per sample step: no sample may reach beyond the largest height.
  float heightScale = readNumber(ini, at, "Terrain", "HeightScale", 1.0f, kLargestMetres / kLargestSample);
  float heightOffset = readNumber(ini, at, "Terrain", "HeightOffset", 0.0f, kLargestMetres);  // metres
  if (!terrain->heights.Load(info.dataFiles[1], samplesX, samplesY, heightScale, heightOffset, info.sizeX, info.sizeY)) {
    shellPrintf("...Landscape: terrain %s is not loaded.", name);
    return nullptr;
  }
  terrain->waterLevel = readNumber(ini, at, "Terrain", "WaterLevel", 0.0f, kLargestMetres);  // metres
  // Degrees; the sky takes it as the latitude.
  info.rotation = readNumber(ini, at, "Terrain", "Rotation", 0.0f, 360.0f);
  readText(ini, "Terrain", "Environment", info.environmentFile, sizeof info.environmentFile);
  // What the terrain asks of the flight's clip planes; 0: nothing.
  terrain->clipDemands[0] = std::max(readNumber(ini, at, "Terrain", "NormalSceneFarClip", 0.0f, kLargestMetres), 0.0f);
  // A negative demand becomes 0, which stands for no demand; terGetClipDistances tests the far
  // clip for that.
  terrain->clipDemands[1] = std::max(readNumber(ini, at, "Terrain", "FarSceneNearClip", 0.0f, kLargestMetres), 0.0f);

  // [Files]: the mission data that lives with the terrain, relative to its folder.
  readText(ini, "Files", "Targets", info.targetsFile, sizeof info.targetsFile);
  readText(ini, "Files", "TargetTypes", info.targetTypesFile, sizeof info.targetTypesFile);
  readText(ini, "Files", "FrontLine", info.frontLineFile, sizeof info.frontLineFile);
  readText(ini, "Files", "Theater", info.theaterFile, sizeof info.theaterFile);
  readText(ini, "Files", "Briefing", info.briefingFile, sizeof info.briefingFile);
  readText(ini, "Files", "MapPicture", info.mapPicture, sizeof info.mapPicture);
  info.mapLevels = ini.GetInt("Files", "MapLevels", 0);
  readText(ini, "Files", "TargetTextures", info.targetTextureFolder, sizeof info.targetTextureFolder);

  // [Grid], [Climate], [SeasonNN].
  info.gridFlag = int16_t(ini.GetBool("Grid", "Show", 0));
  info.gridStep = readNumber(ini, at, "Grid", "Step", 10000.0f, kLargestMetres);  // metres
  // readNumber limits only the magnitude, so zero and negative steps get through it and are caught
  // here.
  if (!(info.gridStep > 0)) {
    shellPrintf("...Landscape: %s [Grid] Step must be above 0; 10000 is taken.", at);
    info.gridStep = 10000.0f;
  }
  const int16_t clear[4] = {0, 0, 0, 0};
  // The climate has to be read before the seasons, since info.weather supplies their defaults
  // below.
  readWeather(ini, "Climate", clear, info.weather);
  int seasons = ini.CountSections("Season%02d");
  // Sections are numbered from 1: Season01, Season02 and so on. They need not be in calendar
  // order, because terGetSeasonRecord looks through the whole list.
  for (int s = 1; s <= seasons; ++s) {
    char section[24], from[32];
    std::snprintf(section, sizeof section, "Season%02d", s);
    readText(ini, section, "From", from, sizeof from);
    int start = parseSeasonStart(from);
    if (!start) {
      shellPrintf("...Landscape: %s [%s] From=%s is not month,day; the season is left out.", iniPath.c_str(), section,
                  from);
      continue;
    }
    TerrainSeason season{};
    readWeather(ini, section, info.weather, season.weather);
    readText(ini, section, "Textures", season.textureFolder, sizeof season.textureFolder);
    // The two vectors run in parallel: seasonStarts[k] belongs to seasons[k]. A season with a bad
    // date has been skipped before this point, so neither vector gets an entry for it.
    terrain->seasons.push_back(season);
    terrain->seasonStarts.push_back(start);
  }
  // Counts the seasons kept, which can be fewer than the sections found.
  info.seasonCount = int32_t(terrain->seasons.size());
  return terrain;
}

// Gives the same pointer through the return value and through out, null when no terrain is
// selected. The record belongs to m_Current.
const TerrainInfo* TerrainEngineClass::terGetTerrainInfo(const TerrainInfo** out) {
  const TerrainInfo* info = m_Current ? &m_Current->info : nullptr;
  if (out) *out = info;
  return info;
}

const TerrainSeason* TerrainEngineClass::terGetSeasonRecord(const DateClass* date) {
  if (!m_Current || !date || m_Current->seasons.empty()) return nullptr;
  // The season that began last on or before the date; before the first start of the year
  // the last season of the year before still runs.
  int day = date->m_Month * 100 + date->m_Day;
  const auto& starts = m_Current->seasonStarts;
  // best is the latest start not after the date, latest the latest start of the year. With starts
  // 321, 621, 923 and 1221, 1 July (701) finds 621; 10 January (110) finds none, so best stays -1
  // and the season of 1221 is returned. Of two equal starts the later entry wins.
  int best = -1, latest = 0;
  for (size_t k = 0; k < starts.size(); ++k) {
    if (starts[k] <= day && (best < 0 || starts[k] >= starts[size_t(best)])) best = int(k);
    if (starts[k] >= starts[size_t(latest)]) latest = int(k);
  }
  return &m_Current->seasons[size_t(best >= 0 ? best : latest)];
}

// ---- drawing ----------------------------------------------------------------------------------

GFXInterface* TerrainEngineClass::Graphics() {
  // m_GfxFetched records that the engine came from the shell. One given by SetGraphics leaves it
  // 0, so ReleaseGraphics does not hand back to the shell what was not fetched there.
  if (!m_Gfx && shellGetInterface("GFX", &m_Gfx)) m_GfxFetched = 1;
  return m_Gfx;
}

void TerrainEngineClass::ReleaseGraphics() {
  // What was built with the engine is released before the engine itself is given back.
  m_Drawing.Release();
  if (m_GfxFetched) shellReleaseInterface("GFX", &m_Gfx);
  m_GfxFetched = 0;
}

// Prepares the selected terrain for a flight and returns 1 when it can be drawn. Earlier drawing
// is released first, so a repeated call starts afresh, and a call that fails leaves nothing of the
// previous flight's terrain to draw.
int TerrainEngineClass::terInitTerrainSystem(const TerrainSettings* settings, const DateClass*) {
  m_Drawing.Release();
  if (!m_Current) {
    shellPrintf("...Landscape: no terrain is selected to draw!");
    return 0;
  }
  if (!settings) {
    shellPrintf("...Landscape: no terrain settings to draw terrain %s with!", m_Current->info.name);
    return 0;
  }
  GFXInterface* gfx = Graphics();
  if (!gfx) {
    shellPrintf("...Landscape: no graphics engine to draw terrain %s with!", m_Current->info.name);
    return 0;
  }
  const TerrainInfo& info = m_Current->info;
  GroundColoursClass colours;
  // A colour file that does not read leaves the terrain drawn, coloured by height.
  bool coloured = info.dataFiles[2][0] && colours.Load(info.dataFiles[2]);
  if (info.dataFiles[2][0] && !coloured) shellPrintf("...Landscape: terrain %s is coloured by height instead.", info.name);
  IniFileClass ini(info.dataFiles[0], 0, 0, 0);
  // The INI is opened again for the drawing's own entries. If it has gone since the terrain was
  // selected, Build gets null in its place and the flight is not refused here.
  if (m_Drawing.Build(gfx, ini.IsNew() ? nullptr : &ini, m_Current->heights, colours, m_Current->waterLevel,
                      *settings, info.name, coloured ? info.dataFiles[2] : nullptr))
    return 1;
  // A refused load holds nothing of the graphics engine, which the flight then unloads.
  ReleaseGraphics();
  return 0;
}

// Fills out with the far clip of the normal scene, the near clip of the far scene and 0. Without a
// terrain the three are 0.
void TerrainEngineClass::terGetClipDistances(float out[3]) {
  if (!out) return;
  out[0] = m_Current ? m_Current->clipDemands[0] : 0;
  // Without a demand of its own the terrain asks to be drawn to the horizon it was built for,
  // where the fog ends, so that no line shows where the ground stops being drawn.
  if (m_Current && out[0] <= 0) out[0] = m_Drawing.HorizonFor(0);
  out[1] = m_Current ? m_Current->clipDemands[1] : 0;
  out[2] = 0;
}

void TerrainEngineClass::terRender(float farClip) { m_Drawing.Render(farClip); }
void TerrainEngineClass::terRenderAfterObjects() { m_Drawing.RenderAfterObjects(); }
void TerrainEngineClass::terRenderAlternate() { m_Drawing.RenderAlternate(); }
// The selection survives the flight; only what drawing built goes.
void TerrainEngineClass::terUnloadTerrain() { ReleaseGraphics(); }

// ---- questions ------------------------------------------------------------------------------

float TerrainEngineClass::terGetSizeX() { return m_Current ? m_Current->info.sizeX : 0; }
float TerrainEngineClass::terGetSizeY() { return m_Current ? m_Current->info.sizeY : 0; }

// Takes metres from the terrain's south-west corner, x to the east and y to the north. Here and in
// the questions below, no selected terrain gives 0.
float TerrainEngineClass::terGetHeight(double x, double y) {
  return m_Current ? m_Current->heights.GetHeight(x, y, nullptr) : 0;
}

float TerrainEngineClass::terGetElevation(double x, double y) {
  return m_Current ? m_Current->heights.GetCoarseHeight(x, y) : 0;
}

float TerrainEngineClass::terGetMaxHeight(double x, double y) {
  return m_Current ? m_Current->heights.GetMaxHeight(x, y) : 0;
}

// The answer is the water level, the same at each position, as in terGetWaterHeight.
float TerrainEngineClass::terGetAltHeight(double x, double y) { return m_Current ? m_Current->waterLevel : 0; }

float TerrainEngineClass::terGetHeightEx(double x, double y, VectorClass* normal) {
  if (!m_Current) {
    // Without a terrain the ground is a flat plane at height 0, so the normal points straight up
    // and callers can use it unchecked.
    if (normal) *normal = VectorClass(0, 0, 1);
    return 0;
  }
  return m_Current->heights.GetHeight(x, y, normal);
}

float TerrainEngineClass::terGetWaterHeight(double x, double y) { return m_Current ? m_Current->waterLevel : 0; }

int TerrainEngineClass::terIsWater(double x, double y) {
  if (!m_Current) return 0;
  // Beyond the edges there is no water, whatever the edge height.
  if (!(x >= 0 && x <= m_Current->info.sizeX && y >= 0 && y <= m_Current->info.sizeY)) return 0;
  // Ground exactly at the water level is land: with the level at 0, a height of -3 is water and a
  // height of 0 is not.
  return m_Current->heights.GetHeight(x, y, nullptr) < m_Current->waterLevel;
}

// Returns 1 when the segment is clear and 0 when it meets the ground, so a missing terrain or end
// point counts as clear. hit is written only when there is a hit.
int TerrainEngineClass::terIntersectSegment(const PositionClass* a, const PositionClass* b, TerrainHit* hit) {
  double t = 0;
  if (!m_Current || !a || !b || !m_Current->heights.IntersectSegment(*a, *b, &t)) return 1;
  if (hit) {
    // t is the fraction of the way from a to b: from 1000 m down to 0 m, t = 0.25 puts the point
    // at 750 m. The sums stay in double, and only the stored fraction is narrowed to float.
    hit->point[0] = a->x + (b->x - a->x) * t;
    hit->point[1] = a->y + (b->y - a->y) * t;
    hit->point[2] = a->z + (b->z - a->z) * t;
    VectorClass normal;
    m_Current->heights.GetHeight(hit->point[0], hit->point[1], &normal);
    hit->normal[0] = normal.x;
    hit->normal[1] = normal.y;
    hit->normal[2] = normal.z;
    hit->fraction = float(t);
  }
  return 0;
}

int TerrainEngineClass::terIsSegmentClear(const PositionClass* a, const PositionClass* b) {
  // Passing no hit record skips the work for the point and its normal; the result already reads 1
  // for clear.
  return terIntersectSegment(a, b, nullptr);
}
