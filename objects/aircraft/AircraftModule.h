// The aircraft module's factory and the module-wide flight state every aircraft reads: the
// interfaces held, the player's options, sound and effect ids, side masks, the weapon classes and
// groups, the shared light batch and the cockpit spot light.
#pragma once
#include <cstdint>

#include "MatrixClass.h"
#include "PositionClass.h"
#include "data/AircraftType.h"
#include "data/ListSettings.h"
#include "interfaces/obj.h"

class FLTInterface;
class TXTInterface;
class FFBInterface;
class MeshClass;
class LightClass;
class CameraClass;
struct MeshData;

// Options of Options.ini read when a flight begins.
struct JetbodyOptions {
  int flightModel, weaponEffectiveness, avionics, blackout, ammoUsage, fuelUsage, collision, landing, targeting,
      hudDisplay, enemySkill;
  int cockpitReflection, cockpitMirrors, effectsDetail, shadow, objectDetail, displayDepth;
  int forceAIPilot;
};

class AVNInterface;
struct JetbodyFlightState {
  FLTInterface* flt;
  TXTInterface* txt;
  FFBInterface* ffb;  // may be missing
  MeshClass* lightBatch;  // null when it could not be made
  MeshData* batchData;
  LightClass* spotLight;
  int soundIds[SOUND_KIND_COUNT];
  int effectIds[EFFECT_COUNT];
  JetbodyOptions options;
  int allSides;
  int missileClass, missileGroup, decoyClass, decoyGroup;
  CameraClass* camera;
  MatrixClass cameraOrientation;
  PositionClass cameraPosition;
  float contrailAltitude;
  float lightLevel, lightDimming;
  AVNInterface* avn;                   // held while the player's type is bound, may be missing
  int avionicsLoaded;                  // 1 when this module loaded the avionics module below
  char avionicsModule[KESH_MAX_PATH];  // the avionics module loaded for the flight, empty for none
  char avionicsRefused[KESH_MAX_PATH];  // the avionics module the player was told of this flight
  int inFlight;
};
extern JetbodyFlightState g_Jetbody;
// The answer of InitObjectDLL.
constexpr int JETBODY_INTERFACE_VERSION = 3;

class JetbodyFactory final : public ObjectDLLClass {
 public:
  void Initialize() override;
  void Terminate() override;
  void BeginSession() override;
  void EndSession() override;
  void** GetTypeList(void** out) override;
  BaseObjectClass* CreateObject(const void* record) override;
  int DeleteObject(BaseObjectClass** object) override;
  void BeginFrame() override;
  void EndFrame() override;
  void Reserved9() override {}
};
extern JetbodyFactory g_JetbodyFactory;
// Set by Initialize, cleared by Terminate and the module's exit; kind 1 of every aircraft.
extern ObjectDLLClass* g_JetbodyClassObject;

class IniFileClass;
// The options the aircraft Parts read, from Options.ini (integers, default 0).
void acftReadOptions(IniFileClass& options, JetbodyOptions* out);

// The light batch's fixed pattern: for quad k while 6(k+1) < indices and 4(k+1) < vertices, the
// four corners' texture pairs and the quad's two triangles. Nothing with four vertices or fewer.
void acftFillLightBatchPattern(MeshData* data, int maxVertices, int maxIndices);
