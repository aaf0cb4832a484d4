// The headless flight-model harness: the real Jetbody module flies the run tree's sample jet
// through the real Entityhub, over the real Landscape's sample terrain, in the real Skyworks
// atmosphere and the real Globe world. The graphics engine is a stand-in whose models answer the
// node positions of the model's description (so the wheels sit where the model puts them) and
// whose instances are null models; the control map is a stand-in whose axes the test sets.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MatrixClass.h"
#include "PositionClass.h"
#include "TestTemp.h"
#include "VectorClass.h"
#include "core/CoreServices.h"
#include "interfaces/aircraft.h"
#include "interfaces/obj.h"

class ENVInterface;
class RNDInterface;
class TERInterface;
class WLDInterface;
class HarnessGraphics;
class HarnessControls;

// The player's value controls of the sample list and its release, as the stand-in control map
// answers them.
struct HarnessInputs {
  float pitch = 0, roll = 0, yaw = 0, throttle = 0;  // -1..1 (a push, right, right), 0..1
  bool release = false;                              // WEAPON_RELEASE held
};

// What the harness reads of an aircraft after a step.
struct AircraftSample {
  double time;
  PositionClass position;
  VectorClass velocity;      // world
  VectorClass bodyVelocity;  // body axes
  VectorClass rates;         // pitch, roll, yaw rates (body x, y, z)
  VectorClass angles;        // pitch, heading, roll
  float alpha, beta, loadFactor, mass, stall, airspeed, heightAboveGround, fuel, inertiaX;
  float speed() const;
  float verticalSpeed() const { return velocity.z; }
};

// A further aircraft folder of the flight's list: its data file.
struct HarnessAircraft {
  std::string folder;
  std::string data;
};

struct HarnessOptions {
  int flightModel = 2;
  int fuelUsage = 0;  // the player's fuel stays put
  int blackout = 0;
  int collision = 0;
  int landing = 0;
  std::string extraOptions;  // further lines of Options.ini
  std::string gameplayOptions;  // further lines of its [GameplayOptions]
  // With further aircraft the list is a copy of the run tree's with these beside the sample jet.
  std::vector<HarnessAircraft> extraAircraft;
  // A cockpit data file's text for further aircraft, by folder.
  std::map<std::string, std::string> cockpits;
  // With the weapon modules (Rocketunit, Gunround, Artyround) beside Jetbody.
  bool weapons = false;
  // Further object modules of the flight's list after Jetbody (and the weapons).
  std::vector<std::string> modules;
  // Further interfaces (tag, the interface pointer) registered before the modules load.
  std::vector<std::pair<std::string, void*>> interfaces;
  // Further object modules of the test-module folder (by name, as "Testflight").
  std::vector<std::string> testModules;
  // The seed of the shell's random numbers.
  uint32_t seed = 1;
  // In place of the shell's random numbers for every module (null: the core's, seeded).
  RNDInterface* rnd = nullptr;
};

class JetbodyClass;

class FlightHarness {
 public:
  FlightHarness();
  ~FlightHarness();

  // Loads the modules and begins a flight; false with the reason in Error().
  bool Start(const HarnessOptions& options = {});
  const std::string& Error() const { return m_Error; }

  // A sample jet. An air start flies level at the speed and height given; a ground start stands
  // on the terrain at (x, y). Answers the object id (-1 refused).
  int AddAircraft(double x, double y, double z, float heading, float speed, bool groundStart, bool player,
                  int fuelPercent = 100, const char* type = "Tiira", const uint8_t* loadout = nullptr);
  // Steps every object by the sub-step, the given number of times.
  void Step(int steps);
  // Steps while the predicate holds, at most maxSteps; answers the steps taken.
  template <class Pred>
  int StepWhile(Pred keepGoing, int maxSteps) {
    int n = 0;
    while (n < maxSteps && keepGoing()) {
      Step(1);
      ++n;
    }
    return n;
  }
  AircraftSample Sample(int id) const;
  float Value(int id, int valueId) const;
  int State(int id, int stateId) const;
  HarnessInputs& Inputs();
  // How often model instances (pilot figures, stores) were queued for drawing.
  int InstancesDrawn() const;

  float StepTime() const { return m_Dt; }
  void SetStepTime(float dt) { m_Dt = dt; }
  double Time() const { return m_Time; }
  // The harness clock, for stand-ins that tell the time of the flight.
  const double* Clock() const { return &m_Time; }
  OBJInterface* Obj() const { return m_Obj; }
  CoreServices& Core() { return m_Core; }
  TERInterface* Ter() const { return m_Ter; }
  ENVInterface* Env() const { return m_Env; }
  BaseObjectClass* Object(int id) const;
  // The module's aircraft object itself, for the few states no interface shows (its flight
  // state's flags): the test is built from the same headers as the module.
  JetbodyClass* Aircraft(int id) const;
  // The debug lines formatted so far.
  const std::vector<std::string>& DebugLines() const { return m_Debug; }
  // The first line that holds the text, or "".
  std::string Logged(const std::string& text) const;

  // The flat airfield site of the sample terrain.
  static constexpr double kFieldX = 24000, kFieldY = 20000;

 private:
  static void DebugSink(void* user, const char* text);

  CoreServices m_Core;
  TestTempDir m_Dir{"flightharness"};
  std::unique_ptr<HarnessGraphics> m_Gfx;
  std::unique_ptr<HarnessControls> m_Ctl;
  OBJInterface* m_Obj = nullptr;
  TERInterface* m_Ter = nullptr;
  ENVInterface* m_Env = nullptr;
  WLDInterface* m_Wld = nullptr;
  bool m_CoreUp = false, m_InFlight = false;
  std::vector<std::string> m_Loaded;
  std::vector<std::string> m_Registered;
  std::vector<std::string> m_Debug;
  std::string m_Error;
  float m_Dt = 1.0f / 60.0f;
  double m_Time = 0;
};
