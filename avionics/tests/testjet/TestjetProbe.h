// Testjet, the test object module of the avionics: a jet held at a scripted position and
// attitude, reporting a scripted velocity and the aircraft's info values. As the player it
// binds the avionics its data names (loaded by name through the DLL manager), updates them,
// answers the values, weapons, waypoints and gunsight the HUD reads, has the HUD drawn in its cockpit,
// sends the timed radar commands of its data and draws the radar, warning-receiver and TV
// textures 1:1 on screen in its cockpit. Other Testjets publish a scripted radar state and
// target and log the radars that illuminate them. Its probe is registered as "TJP".
#pragma once
#include <cstdint>

#include "MatrixClass.h"
#include "PositionClass.h"
#include "SensorRoutines.h"
#include "VectorClass.h"
#include "interfaces/aircraft.h"
#include "interfaces/obj.h"
#include "interfaces/weapons.h"

// A radar target of -2 in the record or the data names the player.
constexpr int TESTJET_PLAYER_TARGET = -2;

struct TestjetRecord : ObjectCreationRecord {
  float pitch, roll;            // radians; the heading is the shared part's
  float velocity[3];            // world m/s
  float heightAboveGround;      // info value 1
  int32_t wheelOnGround;        // info state 27
  float radarCrossSection;      // what radars see (0 counts 1)
  int32_t radarState;           // published at the start: 0 off .. 4 locked
  int32_t radarTarget;          // -1 none
  float radarRange;             // metres its radar reaches; 0 none
  // Its data (avionics binding, timed commands, radar timeline, and in [Testjet] the HUD's
  // HudMode, WeaponClass, GuidanceKind, MasterArm, Mach, LoadFactor, Alpha in degrees,
  // Speed level along the heading, a store of StoreMass, StoreArea and StoreDrag, and
  // Displays=FALSE to keep the displays off the screen); relative paths are the
  // object folder's (the current directory when the module was loaded). Empty: none.
  // Timed lines act once both of their times hold: "@<n>" the flight's n-th frame (counted as
  // the scripted input counts its calls after the flight's flush, give or take the flight's
  // first frame), "<t>s" t seconds of simulated time: CommandNNN=@40 2.5s,32,
  // RadarNNN=@60 5s,4,PLAYER; the player's ShotNNN=@80 6s takes a screenshot and End=@120 9s
  // ends the flight (exit code 1), so its pictures keep their order against its commands.
  char dataFile[128];
};

// Everything a Testjet answers, read at every call: a test may change any of it at any time.
struct TestjetScript {
  PositionClass position;
  VectorClass angles;  // pitch, heading, roll
  VectorClass velocity;
  float heightAboveGround;
  int wheelOnGround;
  float radarCrossSection;
  int radarState, radarTarget;  // TESTJET_PLAYER_TARGET: whoever is the player when asked
  float radarRange;
  int jamming;
  float searchJamming, trackJamming;
  int orderedTarget;  // answer to orders message 62
  int keepWhenInactive;  // not finished (deleted) while inactive
  // What it was told and what its own avionics published on it.
  int illuminationCount;
  int illuminationObserver[64], illuminationLevel[64];  // the first 64
  int lastObserver, lastLevel;
  int publishCount;
  // The weapon and sensor state an aircraft reports: info values 37 (guidance kind, -1 none),
  // 40 (designation switch), 42 and 43 (maximum and minimum range), 48 and 51 (camera and
  // designator carried); items 38 (the selected store, an object id, -1 none), 49 and 52.
  int guidanceKind, designationSwitch;
  float weaponMaxRange, weaponMinRange;
  int hasCamera, hasDesignator, selectedStore;
  CameraDataClass camera, designator;
  VectorClass bodyRates;  // rad/s, the rigid-body interface's
  // Its controller's target id (-1 none) and whether orders message 63 reports a mission
  // target (message 62 then answers orderedTarget).
  int targetId, hasMissionTarget;
  // As a store: its seeker record (item 3) and type record length, and its mount offset in
  // the carrier's body axes (kind 5). A jet without a seeker field of view has no records.
  float seekerFov, seekerGimbal, seekerTrackRate, storeLength;
  VectorClass mountOffset;
  // What the HUD reads. Info values 0 and 3 are the position's height and the speed.
  float mach, alpha, sideslip, loadFactor;  // info values 2, 18, 19 (radians), 20
  int heatTarget;                           // 39: -1 none
  int weaponClass;                          // 41
  int hudMode;                              // 54
  int masterArm;                            // 63
  int waypointCount, currentWaypoint;       // at most TESTJET_WAYPOINTS
  PositionClass waypoints[8];
  VectorClass bodyAcceleration;             // the dynamics' body axes, m/s^2
  // Items 64 and 65 answered; with hasStore item 38 is a store of the jet's own, whose type
  // record is `store`, instead of the selected store object.
  int hasGunsight, hasGun, hasStore;
  GunsightDataClass gunsight;
  GunTypeRecord gun;
  WeaponTypeRecord store;                   // the selected store's type record
};
constexpr int TESTJET_WAYPOINTS = 8;

// Where the player's cockpit puts the displays, screen pixels of their top-left corners.
constexpr int TESTJET_RWR_X = 16, TESTJET_RWR_Y = 16;
constexpr int TESTJET_RADAR_X = 288, TESTJET_RADAR_Y = 16;
constexpr int TESTJET_TV_X = 496, TESTJET_TV_Y = 16;

struct TestjetCounts {
  int objects, updates, cockpitEntries, cockpitExits, commandsSent, avionicsLoads, drawnCockpits;
  int classId;
};

class TestjetProbeInterface {
 public:
  // Null for an id no Testjet has.
  virtual TestjetScript* Script(int objectId) = 0;
  virtual TestjetCounts* Counts() = 0;
  // The orientation the Testjet answers for its angles.
  virtual void Orientation(int objectId, MatrixClass* out) = 0;

 protected:
  ~TestjetProbeInterface() = default;
};
