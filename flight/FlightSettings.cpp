// The flight's settings: the player's options and the flight engine start-up file.
#include <cstdio>

#include "Dir.h"
#include "FlightSession.h"
#include "IniFile.h"
#include "IniValues.h"
#include "LoadingScreen.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/net.h"
#include "interfaces/opt.h"
#include "interfaces/txt.h"

namespace {

// Takes over a strDuplicate copy, freeing what the field held from an earlier load.
void setName(char*& field, char* value) {
  // The old string goes first, so value must not be the pointer the field already holds. A null
  // value simply empties the field, which is how a key absent from the file clears an earlier
  // load's name.
  strFree(&field);
  field = value;
}

// HorizonDistance, DetailMeshSize and the texture limits know all four sections.
const char* detailSection(int value) {
  // Values outside 1 to 3, including 0 and negative ones, fall to the low section, so a damaged
  // option still names a section.
  switch (value) {
    case 1: return "MedDetailOption";
    case 2: return "HighDetailOption";
    case 3: return "UnlimitedDetailOption";
    default: return "LowDetailOption";
  }
}

// DetailLevel and NoiseTexture have no unlimited level.
const char* detailSectionNoUnlimited(int value) {
  // 2 and 3 share the high section here: a player on option 3 gets UnlimitedDetailOption from
  // detailSection but HighDetailOption from this one.
  switch (value) {
    case 1: return "MedDetailOption";
    case 2:
    case 3: return "HighDetailOption";
    default: return "LowDetailOption";
  }
}

// Each key falls back on its own, so a section that gives just FarClipDistance still gets a near
// plane of 1.
void readClip(IniFileClass& ini, const char* section, SceneClip& clip) {
  clip.farClip = ini.GetFloat(section, "FarClipDistance", 10000.0f);
  clip.nearClip = ini.GetFloat(section, "NearClipDistance", 1.0f);
}

// The host's gameplay option bytes, in the order they travel.
constexpr const char* kSessionGameplayKeys[] = {"EnemySkill", "FlightModel", "WeaponEffectiveness", "Avionics",
                                                "Targeting",  "HUDDisplay",  "Landing",             "Collision",
                                                "Blackout",   "AmmoUsage",   "FuelUsage"};
// Eleven keys at present. The count is also the shortest option block that ApplySessionOptions
// accepts, so adding a key makes shorter blocks from a host fail the length test.
constexpr int kSessionGameplayCount = sizeof kSessionGameplayKeys / sizeof kSessionGameplayKeys[0];

}  // namespace

// Without an ini the answer is 256, the same value an absent MaxTextureRes key gives.
int FlightSessionClass::GetMaxTextureRes(IniFileClass* ini, int optionValue) {
  return ini ? ini->GetInt(detailSection(optionValue), "MaxTextureRes", 256) : 256;
}

// Overwrites values in the player's option object before ReadOptions takes them from it. With no
// option object, no net interface or no session information it changes nothing, and the player's
// own options stand.
void FlightSessionClass::ApplySessionOptions(IniFileClass* options) {
  SessionInfo info{};
  if (!options || !g_Flight.net || !g_Flight.net->netGetSessionInfo(&info)) return;
  // Terrain detail is the same for every player of a session.
  options->SetInt("GraphicsOptions", "TerrainDetail", 0);
  // Terrain detail has been levelled by now, so it applies even when the session carries no option
  // block.
  if (!info.extraData) return;
  // The block comes from another machine: never read past what it holds.
  if (info.extraLength < kSessionGameplayCount) {
    shellPrintf("...Aerocore: the host's option block holds %d bytes, %d expected; the player's options stay.",
                info.extraLength, kSessionGameplayCount);
    return;
  }
  // Unsigned bytes keep values above 127 positive: a byte of 200 is stored as 200, not as -56.
  const auto* bytes = static_cast<const unsigned char*>(info.extraData);
  // Position alone ties a byte to its key: byte 0 is EnemySkill and byte 10 is FuelUsage.
  // Reordering the table would put the host's values under the wrong names. Bytes beyond the
  // eleventh are ignored.
  for (int i = 0; i < kSessionGameplayCount; ++i) options->SetInt("GameplayOptions", kSessionGameplayKeys[i], bytes[i]);
}

// Copies the player's options into members, several of which ReadStartupFile later uses to pick
// sections, so this has to run first. If the OPT interface can't be had, the members keep what
// they held.
void FlightSessionClass::ReadOptions() {
  OPTInterface* opt = nullptr;
  if (!shellGetInterface("OPT", &opt) || !opt) return;
  IniFileClass* ini = nullptr;
  opt->optGetOptionIniFile(&ini);
  if (ini) {
    // Has to come before the reads below: in a network flight TerrainDetail must already be 0 when
    // it is fetched into m_TerrainDetailOption.
    if (m_NetworkFlight) ApplySessionOptions(ini);
    m_CockpitViewOption = ini->GetInt("GameplayOptions", "CockpitView", 0);
    m_Graphics.deviceId = ini->GetInt("GraphicsOptions", "DisplayDeviceID", 0);
    m_Graphics.width = ini->GetInt("GraphicsOptions", "DisplayWidth", 0);
    m_Graphics.height = ini->GetInt("GraphicsOptions", "DisplayHeight", 0);
    m_Graphics.colourDepth = ini->GetInt("GraphicsOptions", "DisplayDepth", 0);
    m_AspectRatio = ini->GetFloat("GraphicsOptions", "AspectRatio", 1.333333f);
    m_Graphics.antiAliasing = ini->GetInt("GraphicsOptions", "AntiAliasing", 0);
    m_ObjectDetail = ini->GetInt("GraphicsOptions", "ObjectDetail", 0);
    m_Shadow = ini->GetInt("GraphicsOptions", "Shadow", 0);
    m_EffectsDetail = ini->GetInt("GraphicsOptions", "EffectsDetail", 0);
    m_TerrainDetailOption = ini->GetInt("GraphicsOptions", "TerrainDetail", 0);
    // This is a choice from 0 to 3, not a distance. ReadStartupFile turns it into a section name
    // and reads the real HorizonDistance there.
    m_HorizonOption = ini->GetInt("GraphicsOptions", "HorizonDistance", 0);
    m_Terrain.groundObjectDensity = ini->GetInt("GraphicsOptions", "LandunitDensity", 0);
    m_Terrain.waterDetail = ini->GetInt("GraphicsOptions", "WaterDetail", 0);
    // Slots are 0 for objects, 1 for terrain and 2 for the cockpit. m_MaxTextureRes uses the same
    // order, and slot 1 also selects the noise texture.
    m_TextureOption[0] = ini->GetInt("GraphicsOptions", "ObjectTexture", 0);
    m_TextureOption[1] = ini->GetInt("GraphicsOptions", "TerrainTexture", 0);
    m_TextureOption[2] = ini->GetInt("GraphicsOptions", "CockpitTexture", 0);
    m_CockpitMirrors = ini->GetInt("GraphicsOptions", "CockpitMirrors", 0);
    m_LensFlare = ini->GetInt("GraphicsOptions", "LensFlare", 0);
    m_SpeechSubtitles = ini->GetInt("SoundOptions", "SpeechSubtitles", 0);
    // The field needs its own copy, because the option object is released at the end of this
    // block.
    setName(m_ControlMap, iniGetStringDup(ini, "ControlOptions", "Inputbinds", 0));
    // The dogfight's own setting; only a dogfight flight uses it.
    m_DogfightScreenshotDelay = ini->GetInt("DogfightHost", "ScreenshotsDelay", 0);
    // Clears the whole record first, so that nothing but the two details set next carries a value
    // from an earlier flight.
    m_Renderer = {};
    m_Renderer.objectDetail = m_ObjectDetail;
    m_Renderer.shadowDetail = m_Shadow;
    // Terrain shadows come on only above level 2: a Shadow option of 2 gives 0 and 3 gives 1.
    m_Terrain.shadows = m_Shadow > 2 ? 1 : 0;
    opt->optReleaseOptionIniFile(&ini);
  }
  shellReleaseInterface("OPT", &opt);
}

// Fills the engine settings from the start-up file, combined with the choices ReadOptions stored.
// Returns 0 before touching a member when the name is empty or the file is absent, otherwise 1,
// even if keys or text files are missing, since each read has a default.
int FlightSessionClass::ReadStartupFile(const char* fileName) {
  if (strIsEmpty(fileName) || !fileExists(fileName, 0)) {
    shellPrintf("...flight engine start-up file %s not found!.", fileName ? fileName : "");
    return 0;
  }
  IniFileClass ini(fileName, 0, 0, 0);
  TXTInterface* txt = g_Flight.txt;

  m_SkipFlight = ini.GetBool("Debug", "SkipFlight", 0);
  const char* s = "Aerocore";
  // Both paths are emptied up front because they are assigned below only when their key exists.
  // Otherwise a second load without the key would keep the previous DLL, and the plain assignments
  // would leak the old string.
  setName(m_HudDll, nullptr);
  setName(m_CommDll, nullptr);
  if (char* hud = iniGetStringDup(&ini, s, "HUDDLL", 0)) {
    char path[KESH_MAX_PATH];
    pathCombineWithExt(m_FlightDirectory, hud, "DLL", path, sizeof path);
    // The path is built in a local buffer, so the member takes a heap copy, and the bare name read
    // from the file is freed separately.
    m_HudDll = strDuplicate(path);
    strFree(&hud);
  }
  setName(m_HudData, iniGetStringDup(&ini, s, "HUDDataFilename", 0));
  if (char* comm = iniGetStringDup(&ini, s, "CommDLL", 0)) {
    char path[KESH_MAX_PATH];
    pathCombineWithExt(m_FlightDirectory, comm, "DLL", path, sizeof path);
    m_CommDll = strDuplicate(path);
    strFree(&comm);
  }
  setName(m_CommData, iniGetStringDup(&ini, s, "CommDataFilename", 0));
  setName(m_SoundList, iniGetStringDup(&ini, s, "SoundList", 0));
  setName(m_ViewList, iniGetStringDup(&ini, s, "ViewList", 0));
  setName(m_ParticleFile, iniGetStringDup(&ini, s, "Sparkworks", 0));
  setName(m_EnvironmentFile, iniGetStringDup(&ini, s, "Skyworks", 0));
  setName(m_MessageFile, iniGetStringDup(&ini, s, "Radiotext", 0));
  setName(m_SpeechFile, iniGetStringDup(&ini, s, "Voicebox", 0));
  setName(m_ForceFeedbackFile, iniGetStringDup(&ini, s, "ForceFeedback", 0));
  setName(m_ForceFeedbackControl, iniGetStringDup(&ini, s, "ForceFeedbackControl", 0));
  setName(m_TextFile, iniGetStringDup(&ini, s, "TextFilename", 0));
  m_DeltaT = ini.GetFloat(s, "DeltaT", 0.1f);
  m_MaxDeltaT = ini.GetFloat(s, "MaxDeltaT", 0.2f);
  m_StartTimeCompression = ini.GetFloat(s, "StartTimeCompression", 1.0f);
  m_MaxTimeCompression = ini.GetFloat(s, "MaxTimeCompression", 0.0f);
  // The file counts in whole minutes: a ChangeTimeAmount of 5 is stored as 300 seconds.
  m_ChangeTimeSeconds = static_cast<float>(ini.GetInt(s, "ChangeTimeAmount", 0) * 60);
  m_StartPaused = ini.GetBool(s, "StartPaused", 0);
  m_ShowCockpit = ini.GetBool(s, "ShowCockpit", 0);
  setName(m_EjectView, iniGetStringDup(&ini, s, "EjectView", 0));
  // The running state starts as a copy of the start values, which stay in their own members while
  // the flight changes these three.
  m_TimeCompression = m_StartTimeCompression;
  m_Paused = m_StartPaused;
  m_CockpitShown = m_ShowCockpit;

  m_SampleFrequency = ini.GetInt("SoundSettings", "SampleFrequency", 11025);
  m_BitsPerSample = ini.GetInt("SoundSettings", "BitsPerSample", 16);

  // Taken from the shell's window mode, not from the start-up file.
  m_Graphics.fullScreen = shellIsWindowed() ? 0 : 1;
  m_Graphics.depthBuffer = 1;
  int zbuffer = ini.GetInt("GraphicsSettings", "ZBufferDepth", 16);
  // The depth buffer never gets more bits than the player's colour depth: with a ZBufferDepth of
  // 24 and a 16-bit display the result is 16. This relies on colourDepth from ReadOptions.
  m_Graphics.depthBufferBits = zbuffer > m_Graphics.colourDepth ? m_Graphics.colourDepth : zbuffer;
  m_Graphics.maxVertexCount = ini.GetInt("GraphicsSettings", "MaxVertexCount", 0);
  m_Graphics.maxIndexCount = ini.GetInt("GraphicsSettings", "MaxIndexCount", 0);
  m_Graphics.maxTextureCount = ini.GetInt("GraphicsSettings", "MaxTextureCount", 0);
  m_Graphics.maxModelType = ini.GetInt("GraphicsSettings", "MaxModelType", 0);
  m_Graphics.maxMeshPerScene = ini.GetInt("GraphicsSettings", "MaxMeshPerScene", 0);
  m_Graphics.maxModelPerScene = ini.GetInt("GraphicsSettings", "MaxModelPerScene", 0);
  m_Graphics.maxLightPerScene = ini.GetInt("GraphicsSettings", "MaxLightPerScene", 0);
  m_MinPixelSize = ini.GetFloat("GraphicsSettings", "MinPixelSize", 1.0f);

  readClip(ini, "FarSceneClip", m_FarScene);
  readClip(ini, "NormalSceneClip", m_NormalScene);
  readClip(ini, "NearSceneClip", m_NearScene);

  // One option picks the section for both horizon values, while the level and noise keys below go
  // by the terrain detail and terrain texture options.
  const char* horizon = detailSection(m_HorizonOption);
  m_Terrain.horizonDistance = ini.GetFloat(horizon, "HorizonDistance", 60000.0f);
  m_Terrain.detailMeshSize = ini.GetInt(horizon, "DetailMeshSize", 0);
  m_Terrain.detailLevel = ini.GetInt(detailSectionNoUnlimited(m_TerrainDetailOption), "DetailLevel", 0);
  m_Terrain.noiseTexture = ini.GetInt(detailSectionNoUnlimited(m_TextureOption[1]), "NoiseTexture", 0);
  m_Terrain.constantOne = 1;
  for (int i = 0; i < 3; ++i) m_MaxTextureRes[i] = GetMaxTextureRes(&ini, m_TextureOption[i]);

  m_SectorWidth = ini.GetInt("WorldSettings", "SectorWidth", 0);
  m_SectorHeight = ini.GetInt("WorldSettings", "SectorHeight", 0);
  m_SectorMaxObject = ini.GetInt("WorldSettings", "SectorMaxObject", 0);
  m_Border = ini.GetFloat("WorldSettings", "Border", 10000.0f);
  m_MinHeight = ini.GetFloat("WorldSettings", "MinHeight", 1.0f);
  m_EdgeWarningDistance = ini.GetFloat("WorldSettings", "EdgeWarningDistance", 5000.0f);
  m_MaxHeight = ini.GetFloat("WorldSettings", "MaxHeight", 24000.0f);

  m_MapMaxSize = ini.GetFloat("MapSettings", "MapMaxSize", 0.0f);
  m_MapMinSize = ini.GetFloat("MapSettings", "MapMinSize", 0.0f);
  m_MapInitSize = ini.GetFloat("MapSettings", "MapInitSize", 0.0f);
  m_MapScaleRate = ini.GetFloat("MapSettings", "MapScaleRate", 0.0f);
  setName(m_ZoomControl, iniGetStringDup(&ini, "MapSettings", "ZoomControl", 0));
  // Negative means no zoom axis is bound yet, and DrawMap then leaves the map size alone.
  m_ZoomControlId = -1;
  // DrawMap changes this value within MapMinSize and MapMaxSize; the initial size stays as read.
  m_MapSize = m_MapInitSize;

  // A scratch buffer shared by the screenshot keys and the text names further down, so each value
  // must be used before the next read overwrites it.
  char text[KESH_MAX_PATH];
  ini.GetString("ScreenShot", "FilenameFormat", "", text, sizeof text);
  m_ScreenShot.SetFileNamePattern(text);
  m_ScreenShot.SetMaximum(ini.GetInt("ScreenShot", "MaxScreenShot", 0));
  ini.GetString("ScreenShot", "SoundEffect", "", text, sizeof text);
  m_ScreenShot.LoadSound(text);

  if (m_LoadingScreen) m_LoadingScreen->Read(&ini);

  // Entry i fills m_TextIndex[i], so the order here has to match the indices by which the flight
  // looks its messages up.
  static const char* const kTextKeys[TEXT_COUNT] = {"GamePaused", "GameUnpaused", "TimeCompress",
                                                    "NormalTime", "TimeSet",      "WaitJoin",
                                                    "AircraftLost", "LeavingArea", "LeftArea"};
  // Reset even when no text file is named, so that no index from a previously loaded file
  // survives.
  for (int& index : m_TextIndex) index = -1;
  if (!m_TextFile) {
    shellPrintf("No in-flight text file specified!");
  } else {
    txt->txtLoadTextFile(m_TextFile);
    for (int i = 0; i < TEXT_COUNT; ++i) {
      ini.GetString("TextStrings", kTextKeys[i], "", text, sizeof text);
      // The text file must be loaded before this lookup. A key that is missing or blank leaves -1
      // for that message.
      m_TextIndex[i] = !strIsEmpty(text) ? txt->txtGetTextIndex(m_TextFile, text) : -1;
    }
  }

  m_SkipTimerSetting = ini.GetFloat("SkipToNext", "Timer", 0.0f);
  setName(m_SkipView, iniGetStringDup(&ini, "SkipToNext", "SkipToNextView", 0));
  setName(m_AutoPilotCommand, iniGetStringDup(&ini, "SkipToNext", "AutoPilotCommand", 0));

  char key[32];
  // A CockpitView of 2 looks for StartView002. If that key is absent the name falls back to
  // StartView000, and if that is absent too, m_StartView ends up null.
  snprintf(key, sizeof key, "StartView%03d", m_CockpitViewOption);
  if (!ini.KeyExists("StartView", key) && m_CockpitViewOption != 0) snprintf(key, sizeof key, "StartView%03d", 0);
  setName(m_StartView, iniGetStringDup(&ini, "StartView", key, 0));

  setName(m_ChatTextFile, iniGetStringDup(&ini, "InFlightChat", "TargetText", 0));
  // The chat text is optional: without it the load goes on and only a line is logged.
  if (m_ChatTextFile) {
    txt->txtLoadTextFile(m_ChatTextFile);
  } else {
    shellPrintf("No in-flight chat text file specified!");
  }
  m_CursorFlashTime = ini.GetFloat("InFlightChat", "CursorFlashTime", 0.0f);
  setName(m_CursorString, iniGetStringDup(&ini, "InFlightChat", "CursorString", 0));
  m_RepeatDelay = ini.GetFloat("InFlightChat", "RepeatDelay", 0.0f);
  m_RepeatRate = ini.GetFloat("InFlightChat", "RepeatRate", 0.0f);
  return 1;
}
