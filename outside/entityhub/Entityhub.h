// EntityhubClass: the object manager (OBJ). Loads the object modules named by the object
// list, owns every object, hands out ids, and drives each module's factory and its objects
// through the flight: sessions, sub-steps, drawn frames, finish and deletion.
#pragma once
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "EntityhubProbe.h"
#include "interfaces/obj.h"

class CTLInterface;

class EntityhubClass final : public OBJInterface, public EntityhubProbeInterface {
 public:
  EntityhubClass() = default;
  // Unloads what is still loaded and gives back CTL; ExitDLL calls it.
  void Shutdown();

  void objLoadObjectList(const char* path) override;
  void objUnload() override;
  void objSetDirectory(const char* path) override;
  const char* objGetDataDirectory() override;
  void objBeginFlight() override;
  void objEndFlight() override;
  int objGetGroupID(const char* groupName) override;
  int objGetClassID(const char* className) override;
  void** objGetTypeList(int classId, void** out) override;
  int objGetNamedValue(const char* name) override;
  int objCreateObject(int classId, int groupId, void* creationRecord) override;
  int objCreateObjectUngrouped(int classId, void* creationRecord) override;
  void objRemoveObject(int id) override;
  BaseObjectClass* objGetObject(int id) override;
  int objGetObjectInterface(int id, int kind, void** out) override;
  int objEnumerateObjects(int startId, int direction, ObjectEnumerationRecord* record) override;
  int objGetPlayerObjectID() override;
  void objSetPlayerObjectID(int id) override;
  void objSetPlayerControl(int flag) override;
  int objGetEventControlId(const char* controlName) override;
  int objGetStateControlId(const char* controlName) override;
  void objUpdateObjects(float seconds) override;
  void objDrawObjects(float seconds) override;
  void objDrawObjectsLate() override;
  void objEndFrame() override;

  int GetObjectCount() override;
  int GetSlotCount() override;
  int CheckConsistency() override;

  // The routed control callback's way in.
  void RouteControlEvent(int controlId, int state);

 private:
  struct ModuleEntry {
    std::string className;
    void* handle;
    ObjectDLLClass* factory;
    ExitObjectDLLProc exit;
  };
  struct ObjectEntry {
    int id;
    BaseObjectClass* object;  // null once deleted; the slot goes at the next compaction
    ObjectDLLClass* factory;
    int classId;
    int groupId;
  };

  int LoadModule(const char* fileName);
  int CreateObject(int classId, int groupId, void* record);
  void DeleteEntry(size_t index);
  void DeleteAllObjects();
  void FinishPass();
  void Compact();
  bool Matches(const ObjectEntry& e, const ObjectEnumerationRecord* r);
  int NearestMatch(const ObjectEnumerationRecord* r);
  CTLInterface* Controls();
  void ForgetControls();
  // KESH_OBJ_TRACE: one line per create, remove and delete, for runs that check what a flight made.
  void Trace(const char* what, int id, int classId, int groupId, BaseObjectClass* object);

  std::recursive_mutex m_Lock;
  std::vector<ModuleEntry> m_Modules;  // class id = index + 1
  std::vector<std::string> m_Groups;   // group id = index + 1
  std::vector<ObjectEntry> m_Objects;  // ascending ids; created objects are appended
  std::unordered_map<int, size_t> m_Index;
  int m_NextId = 1;
  int m_Walks = 0;        // open walks over m_Objects: no compaction while any is open
  int m_Holes = 0;
  int m_PlayerId = -1;
  int m_PlayerControl = 0;
  bool m_DrawnThisFrame = false;
  bool m_InFlight = false;
  std::vector<int> m_RoutedControls;
  CTLInterface* m_Ctl = nullptr;
  std::string m_ObjectDirectory;
  std::string m_DataDirectory;
  int m_Trace = -1;          // the trace file, -1 without one
  double m_FlightTime = 0;   // simulated seconds since the flight began, for the trace
};

extern EntityhubClass g_Entityhub;
