// FlightSessionClass: one flight for the host, registered as FLT. Loads a flight in its fixed
// order, steps frames (fixed simulation sub-steps, views, sound, drawing) until an exit code is
// set, and unloads it again.
#pragma once
#include <cstdint>

#include "AreaEdgeWatch.h"
#include "GraphicsObjects.h"
#include "ScreenShot.h"
#include "interfaces/flt.h"
#include "interfaces/gfx.h"
#include "interfaces/ter.h"
#include "interfaces/types.h"
#include "Os.h"

class IniFileClass;
class LoadingScreenClass;
class HUDInterface;
class COMInterface;
class AVNInterface;
class MissionDataClass;

// The peers the module fetches at start; each null when its tag is not registered. A flight's
// load checks first that every one but NET, FFB and EXP is there; from then on the flight's
// code calls them without asking.
struct FlightPeers {
  class GFXInterface* gfx = nullptr;
  class TERInterface* ter = nullptr;
  class OBJInterface* obj = nullptr;
  class WLDInterface* wld = nullptr;
  class SNDInterface* snd = nullptr;
  class INPInterface* inp = nullptr;
  class CTLInterface* ctl = nullptr;
  class VMGInterface* vmg = nullptr;
  class PTSInterface* pts = nullptr;
  class ENVInterface* env = nullptr;
  class MSNInterface* msn = nullptr;
  class CLKInterface* clk = nullptr;
  class TXTInterface* txt = nullptr;
  class MSGInterface* msg = nullptr;
  class SPCInterface* spc = nullptr;
  class FADInterface* fad = nullptr;
  class NETInterface* net = nullptr;
  class FFBInterface* ffb = nullptr;
  class EXPInterface* exp = nullptr;
};
extern FlightPeers g_Flight;

// The interface of that kind of the object with that id; null without one (or without OBJ).
void* fltGetObjectInterface(int id, int kind);
template <class T>
T* fltObjectInterface(int id, int kind) {
  return static_cast<T*>(fltGetObjectInterface(id, kind));
}

// Near and far clip of one depth range of the scene, metres.
struct SceneClip {
  float farClip = 10000.0f;
  float nearClip = 1.0f;
};

// Indices of the in-flight messages in the in-flight text file; -1 when unknown.
enum FlightText : int {
  TEXT_GAME_PAUSED,
  TEXT_GAME_UNPAUSED,
  TEXT_TIME_COMPRESS,
  TEXT_NORMAL_TIME,
  TEXT_TIME_SET,
  TEXT_WAIT_JOIN,
  TEXT_AIRCRAFT_LOST,
  TEXT_LEAVING_AREA,
  TEXT_LEFT_AREA,
  TEXT_COUNT,
};

class FlightSessionClass : public FLTInterface {
 public:
  FlightSessionClass();
  ~FlightSessionClass();
  FlightSessionClass(const FlightSessionClass&) = delete;
  FlightSessionClass& operator=(const FlightSessionClass&) = delete;

  int fltRunFlight(const char* flightDirectory, const char* startupFile) override;
  void fltSetExitCode(int code) override;
  float fltGetTimeCompression() override { return m_TimeCompression; }
  int fltIsPaused() override { return m_Paused; }
  int fltPause(int flag) override;
  void fltSetScreenShotDirectory(const char* directory) override { m_ScreenShot.SetDirectory(directory); }
  void fltTakeScreenShot() override;
  char* fltGetFlightDirectory(char* buffer, int size) override;
  float fltGetStepRate() override { return m_StepRate; }
  float fltReserved9() override { return 0.0f; }
  int fltIsNetworkReady() override { return m_NetworkFlight && m_ChatEntryOpen ? 1 : 0; }
  int fltCheckHostIdentity(const char* stamp) override;
  int fltLoadFlight(const char* startupFile) override;
  void fltUnloadFlight() override;
  void fltFrameStep() override;
  char* fltGetLoadFailure(char* buffer, int size) override;

  // What fltRunFlight does between the load and the first frame.
  void BeginFlightLoop();
  void AcquireInterfaces();
  void ReleaseInterfaces();

  // Start-up file and options (FlightSettings.cpp).
  void ReadOptions();
  int ReadStartupFile(const char* fileName);
  void ApplySessionOptions(IniFileClass* options);
  static int GetMaxTextureRes(IniFileClass* ini, int optionValue);

  // Commands (FlightCommands.cpp).
  void RegisterCommands();
  void StepTimeCompression();
  void ResetTimeCompression();
  void ChangeTime();
  void SkipToNext();
  void BeginSkipToNext();
  void EndSkipToNext();
  void SetAutopilot(int engage);
  void Eject();
  void OpenRadioMenu();
  void ToggleMap();
  void CloseMap();
  int OnMapControl(int controlId);
  void RequestChat(int kind);
  int GetChatTargetPlayer();
  void BeginChatEntry();
  void DrawChatLine(float frameSeconds);
  void SendChat();
  void WaitForPlayers(float seconds);
  void ShowText(int text);
  void ShowTextWithInt(int text, int value);
  void ShowTextWithText(int text, const char* value);
  void ToggleCockpitRequest() { m_ToggleCockpitRequest = 1; }
  void ToggleDebug();

  // Drawing (FramePasses.cpp).
  void SetUpMirror(int playerId);
  void SetUpAvionicsDisplay(int playerId);
  void DrawAvionicsDisplay();
  void DrawMirror();
  void DrawMap(float k);
  void Draw3DView(float s);
  void Draw2DLayer(int mapView, float e);

  void TrackPlayerObject();
  // The warning and the end at the world's edge, from the player's place and way.
  void WatchAreaEdge(float s);

  // Test access.
  int IsMapOpen() const { return m_MapView; }
  float GetMapSize() const { return m_MapSize; }
  int IsCockpitShown() const { return m_CockpitShown; }
  const GraphicsSettings& GetGraphicsSettings() const { return m_Graphics; }
  const TerrainSettings& GetTerrainSettings() const { return m_Terrain; }
  const char* GetStartViewName() const { return m_StartView; }
  float GetChangeTimeStep() const { return m_ChangeTimeSeconds; }
  int GetMaxTextureRes(int which) const { return m_MaxTextureRes[which]; }

 private:
  // ---- the load and the unload as ordered steps (FlightLoad.cpp) ----
  enum StepResult { STEP_FAILED = 0, STEP_DONE = 1, STEP_STOP = 2 };  // STOP: the load ends here, loaded
  enum LoadStepId : int {
    LOAD_START, LOAD_PEERS, LOAD_OPTIONS, LOAD_LOADING_SCREEN, LOAD_STARTUP_FILE, LOAD_GRAPHICS, LOAD_DISPLAY,
    LOAD_MAIN_CAMERA, LOAD_SOUND_FORMAT, LOAD_SCREEN_TEXTURES, LOAD_LOADING_SCREEN_BEGIN, LOAD_MAP_CAMERA,
    LOAD_MESSAGES, LOAD_SOUNDS, LOAD_SPEECH, LOAD_BEFORE_PARTICLES, LOAD_PARTICLES, LOAD_HORIZON,
    LOAD_ENVIRONMENT, LOAD_CONTROLS, LOAD_FORCE_FEEDBACK, LOAD_COMMANDS, LOAD_AUTOPILOT, LOAD_VIEWS,
    LOAD_OBJECTS, LOAD_TERRAIN_TEXTURES, LOAD_TERRAIN, LOAD_TERRAIN_CLIP, LOAD_WORLD, LOAD_OBJECT_TEXTURES,
    LOAD_MISSION, LOAD_PLAYER, LOAD_SKIP_FLIGHT, LOAD_RADIO, LOAD_HUD, LOAD_AVIONICS, LOAD_COMM, LOAD_START_VIEW,
    LOAD_ENVIRONMENT_CLOCK, LOAD_TEXTURE_COMPRESSION, LOAD_LOADING_SCREEN_END, LOAD_PLAYER_CONTROL, LOAD_RESET,
    LOAD_EXPORTER, LOAD_RUNNING, LOAD_STEP_COUNT
  };
  struct LoadStep {
    LoadStepId id;
    const char* name;
    const char* checkpoint;            // memory checkpoint taken before the step, or null
    int (FlightSessionClass::*run)();  // a StepResult; null for a step that only reports progress
    int progress;                      // share of the loading bar added after the step
    const char* failure;               // why the flight is refused when the step fails (one %s: the detail)
  };
  struct UnloadStep {
    const char* name;
    LoadStepId undoes;  // after a failed load the step runs only when the load reached this step
    void (FlightSessionClass::*run)();
  };
  static const LoadStep kLoadSteps[LOAD_STEP_COUNT];
  static const UnloadStep kUnloadSteps[];
  // Runs the unload steps for what the load reached, then forgets it.
  void RunUnloadSteps();
  void Pump();
  void Progress(int amount);

  int LoadStart();
  int CheckPeers();
  int LoadOptions();
  int MakeLoadingScreen();
  int LoadStartupFile();
  int InitializeGraphics();
  int ReadDisplay();
  int CreateMainCamera();
  int SetSoundFormat();
  int SetScreenTextures();
  int BeginLoadingScreen();
  int CreateMapCamera();
  int LoadMessages();
  int LoadSounds();
  int LoadSpeech();
  int LoadParticles();
  int SetHorizon();
  int LoadEnvironment();
  int LoadControls();
  int InitializeForceFeedback();
  int RegisterCommandsStep();
  int FindAutopilot();
  int InitializeViews();
  int BeginObjects();
  int SetTerrainTextures();
  int LoadTerrain();
  int ApplyTerrainClip();
  int CreateWorld();
  int SetObjectTextures();
  int StartMission();
  int SetUpPlayer();
  int StopWhenSkipping();
  int LoadRadio();
  int LoadHud();
  int FindAvionics();
  int LoadComm();
  int SelectStartView();
  int SetEnvironmentClock();
  int RestoreTextureCompression();
  int EndLoadingScreen();
  int GivePlayerControl();
  int ResetFlightState();
  int StartExporter();
  int MarkRunning();
  int LoadOptionalModule(const char* file, const char* tag, const char* message, void** iface);

  void CloseLoadingScreen();
  void StopExporter();
  void UnloadSounds();
  void ShutDownForceFeedback();
  void ReleaseControls();
  void DropSessionOptions();
  void EndMission();
  void ReleaseAvionics();
  void UnloadHud();
  void UnloadComm();
  void UnloadTexts();
  void DestroyWorld();
  void ShutDownViews();
  void FreeRadio();
  void CleanUpMission();
  void EndObjects();
  void ClearSpeech();
  void UnloadParticles();
  void UnloadTerrain();
  void UnloadEnvironment();
  void ReleaseCameras();
  void ShutDownGraphics();
  void ClearMessages();
  void FreeNames();

  int FrameSimulate(float e, float k, float& s);
  void UpdateView(float e);
  void PaceFrame();
  // KESH_E2E_PACE=1: 50 ms, or KESH_E2E_FRAME_MS when that is longer (up to 2 s); else 0.
  static uint32_t FramePaceFromEnvironment();
  void ScenePass(float dt, int flag, float firstNear, float lastNear, int clearBlack);
  int BelowDeck(CameraClass* camera);

  // Settings (start-up file and options).
  GraphicsSettings m_Graphics{};
  RendererOptions m_Renderer{};
  TerrainSettings m_Terrain{};
  int m_MaxTextureRes[3] = {256, 256, 256};  // object, terrain, cockpit
  SceneClip m_FarScene, m_NormalScene, m_NearScene;
  float m_AspectRatio = 1.333333f;
  float m_MinPixelSize = 1.0f;
  int m_SampleFrequency = 11025, m_BitsPerSample = 16;
  int m_SpeechSubtitles = 0;
  int m_SectorWidth = 0, m_SectorHeight = 0, m_SectorMaxObject = 0;
  float m_Border = 10000.0f, m_MinHeight = 1.0f, m_MaxHeight = 24000.0f;
  float m_EdgeWarningDistance = 5000.0f;  // m ahead of the player that warns of the world's edge
  float m_MapMaxSize = 0, m_MapMinSize = 0, m_MapInitSize = 0, m_MapScaleRate = 0;
  float m_DeltaT = 0.1f, m_MaxDeltaT = 0.2f;
  float m_StartTimeCompression = 1.0f, m_MaxTimeCompression = 0.0f;
  float m_ChangeTimeSeconds = 0.0f;
  int m_StartPaused = 0, m_ShowCockpit = 0;
  int m_SkipFlight = 0;
  int m_ObjectDetail = 0, m_Shadow = 0, m_EffectsDetail = 0, m_LensFlare = 0, m_CockpitMirrors = 0;
  int m_CockpitViewOption = 0;
  int m_TerrainDetailOption = 0, m_HorizonOption = 0;
  int m_TextureOption[3] = {0, 0, 0};  // object, terrain, cockpit
  float m_SkipTimerSetting = 0.0f;
  float m_CursorFlashTime = 0.0f, m_RepeatDelay = 0.0f, m_RepeatRate = 0.0f;
  int m_TextIndex[TEXT_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  // Names: strDuplicate copies, null when the key is missing or empty.
  char* m_HudDll = nullptr;
  char* m_HudData = nullptr;
  char* m_CommDll = nullptr;
  char* m_CommData = nullptr;
  char* m_SoundList = nullptr;
  char* m_ViewList = nullptr;
  char* m_ParticleFile = nullptr;
  char* m_EnvironmentFile = nullptr;
  char* m_MessageFile = nullptr;
  char* m_SpeechFile = nullptr;
  char* m_ForceFeedbackFile = nullptr;
  char* m_ForceFeedbackControl = nullptr;
  char* m_TextFile = nullptr;
  char* m_EjectView = nullptr;
  char* m_ZoomControl = nullptr;
  char* m_SkipView = nullptr;
  char* m_AutoPilotCommand = nullptr;
  char* m_StartView = nullptr;
  char* m_ChatTextFile = nullptr;
  char* m_CursorString = nullptr;
  char* m_ControlMap = nullptr;

  char m_FlightDirectory[KESH_MAX_PATH] = {};
  ScreenShotClass m_ScreenShot;
  HUDInterface* m_Hud = nullptr;
  COMInterface* m_Com = nullptr;
  AVNInterface* m_Avn = nullptr;
  MissionDataClass* m_MissionData = nullptr;

  // Runtime state.
  int m_NetworkFlight = 0;
  int m_FlightRunning = 0;
  int m_ExitCode = 0;
  float m_TimeCompression = 1.0f;
  int m_Paused = 0;
  int m_FrameCounter = 0;
  float m_StepRate = 0.0f;
  // Paced frames (KESH_E2E_PACE, read as the flight loads): each frame's tick comes no sooner
  // than m_PaceMs after the last tick, so with MaxDeltaT below that every frame moves the
  // flight on by MaxDeltaT and frame n falls at one flight time on any machine. 0: unpaced.
  uint32_t m_PaceMs = 0;
  uint32_t m_PaceLastMs = 0;
  int m_PacedFrames = 0;
  int m_PlayerObjectId = -1;
  int m_Ejected = 0;
  float m_EjectTimer = 0.0f, m_EjectDelay = 5.0f;
  float m_ExitCountdown = 0.0f;
  AreaEdgeWatchClass m_AreaEdge;
  int m_SkipToNext = 0;
  float m_SkipTimer = 0.0f;
  int m_MapView = 0;
  float m_MapSize = 0.0f;
  int m_ZoomControlId = -1;
  int m_ToggleCockpitRequest = 0, m_CockpitShown = 0;
  int m_ChatRequest = 0, m_ChatEntryOpen = 0, m_ChatTarget = 0, m_CursorVisible = 0;
  float m_CursorTime = 0.0f;
  int m_WaitForPlayers = 0, m_AllPlayersIn = 0;
  float m_WaitTimer = 0.0f;
  float m_ScreenShotTimer = 0.0f, m_ScreenShotDelay = 0.0f;
  int m_MirrorTexture = -1, m_AvionicsTexture = -1;
  int m_NotRenderedMask = 0;
  DeviceEventClass m_AutopilotBinding{};
  int m_HasAutopilotBinding = 0;
  int m_MissionMode = 0;
  int m_DogfightScreenshotDelay = 0;  // seconds
  PositionClass m_ViewPosition{};
  MatrixClass m_ViewOrientation = MatrixClass::Identity();

  os::CriticalSection m_Lock;
  LoadingScreenClass* m_LoadingScreen = nullptr;

  char* m_HostStamp = nullptr;
  const char* m_StartupFile = nullptr;  // during fltLoadFlight only
  int m_LoadReached = 0;                // load steps entered; LOAD_STEP_COUNT once loaded
  int m_PeersReady = 0;                 // every peer a flight needs is held
  char m_FailureDetail[KESH_MAX_PATH] = {};
  char m_LoadFailure[2 * KESH_MAX_PATH] = {};
};

extern FlightSessionClass g_FlightSession;
// The published session, null outside the module's life.
extern FlightSessionClass* g_FlightSessionObject;

// The four cameras of a running flight, null when not made.
struct FlightCameras {
  CameraClass* main = nullptr;
  CameraClass* mirror = nullptr;
  CameraClass* tv = nullptr;
  CameraClass* map = nullptr;
  SceneEnvironment* mapEnvironment = nullptr;
};
extern FlightCameras g_Cameras;
