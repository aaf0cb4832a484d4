// What the test object module Testbody shows its tests (registered as "TSB" while loaded),
// and its creation record.
#pragma once
#include <cstdint>

#include "interfaces/obj.h"

// kind 0: a game object; 1: an input object (a player can sit in it); 2: a bare object.
struct TestbodyRecord : ObjectCreationRecord {
  int32_t kind;
  int32_t lifeSteps;    // killed after this many updates; 0: lives on
  int32_t spawnEvery;   // creates a child every so many updates; 0: never
  int32_t childLife;    // the children's lifeSteps
  int32_t spawnLimit;   // children this object may create
  int32_t components;   // box components, 1 or more
  int32_t stopped;      // 1: starts stopped (no forces, no motion), where it was made
  // What sensors see of it; 0 leaves the game object's answer.
  float visibleDistance;
  float heatSignature;
  float radarCrossSection;
  // An info state it answers besides the game object's: state stateId answers stateAnswer
  // (0 leaves every state the game object's).
  int32_t stateId;
  int32_t stateAnswer;
};

struct TestbodyCounts {
  int initObjectDll, exitObjectDll;
  int initialize, terminate, beginSession, endSession, getTypeList, createObject, deleteObject;
  int beginFrame, endFrame;
  int objectsInitialized, objectsDestroyedByDtor, updates, graphics, viewStates, sceneAdds;
  int releasesWithResources;  // ReleaseResources that found something to give back
  int spawned, spawnRefused, finished;
  int classId, groupId;
};

class TestbodyProbeInterface {
 public:
  virtual TestbodyCounts* Counts() = 0;
  virtual ObjectDLLClass* Factory() = 0;
  virtual void* TypeList() = 0;

 protected:
  ~TestbodyProbeInterface() = default;
};
