/*
 * Loads object modules, has their factories create objects, and steps, draws, searches and deletes
 * those objects during a flight. Objects sit in one array in ascending id order, with an index
 * from id to slot. Calls into an object can come back here and create or delete others, so a
 * deletion leaves a hole, and Compact closes the holes once no walk is open. A flight runs from
 * objBeginFlight through steps and frames to objEndFlight, and objUnload then drops the modules.
 * The lock is recursive so that such calls back can take it again.
 */
#include "Entityhub.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "IniFile.h"
#include "Os.h"
#include "PositionClass.h"
#include "Shell.h"
#include "interfaces/ctl.h"
#include "shell/Switches.h"

// The one instance that routedControlCallback can reach: the control interface calls a plain
// function, which carries no object pointer.
EntityhubClass g_Entityhub;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Flag and side words, one bit each in this order.
const char* const kNamedValues[] = {
    "AIR",          "GROUND",         "MISSILE",        "DETECTED",     "IDENTIFIED",   "AWAKE",    "ASLEEP",
    "LEAD",         "FORMATION",      "NETOBJECT",      "REMOTEOBJECT", "TARGETABLE",   "PLAYERLAUNCHED",
    "PLAYERTARGET", "PLAYEROBJECT",   "NOT_RENDERED",   "WEAPON_IN_FLIGHT", "FRIENDLY", "ENEMY",    "NEUTRAL",
};
constexpr int kNamedValueCount = sizeof kNamedValues / sizeof kNamedValues[0];
// The position in the table is the bit number, so inserting a name would shift the value of those
// after it. Twenty names use bits 0 to 19 and stay clear of an int's sign bit.
static_assert(kNamedValueCount == 20);

// Returns the bit for a name, ignoring case: "GROUND" at index 1 gives 2 and "NOT_RENDERED" at
// index 15 gives 32768. Null and unknown names give 0, which as a flag mask filters nothing out.
int namedValue(const char* name) {
  if (!name) return 0;
  for (int i = 0; i < kNamedValueCount; ++i)
    if (strcasecmp(name, kNamedValues[i]) == 0) return 1 << i;
  return 0;
}

// The class name of a module file: its last component without the extension.
std::string classNameOf(const char* file) {
  std::string name(file);
  // The folder is cut off before the extension, so that a dot in a folder name is not mistaken for
  // one: "a.b/Jet" gives "Jet". Both kinds of slash count, and only the last dot ends the name.
  size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

void routedControlCallback(int controlId, int state, int /*userValue*/) {
  g_Entityhub.RouteControlEvent(controlId, state);
}

// Walks the object list; compaction waits until every walk is closed.
struct WalkGuard {
  // A counter rather than a flag, because walks nest when an object's call starts another one. The
  // destructor closes the walk on every way out of the scope.
  explicit WalkGuard(int& walks) : m_Walks(walks) { ++m_Walks; }
  ~WalkGuard() { --m_Walks; }
  int& m_Walks;
};

}  // namespace

// ---- modules --------------------------------------------------------------------------------

void EntityhubClass::objSetDirectory(const char* path) {
  Lock lock(m_Lock);
  m_ObjectDirectory = path ? path : "";
}

// The pointer belongs to the hub's own string and goes stale when a list is loaded or objUnload
// runs.
const char* EntityhubClass::objGetDataDirectory() { return m_DataDirectory.c_str(); }

// Registers the groups first, then loads the modules with the data directory as current directory.
// Calling it again adds to the modules and groups already there.
void EntityhubClass::objLoadObjectList(const char* path) {
  Lock lock(m_Lock);
  if (!path || !*path) return;
  IniFileClass list(path, 0, 0, 0);
  if (list.IsNew()) {
    shellPrintf("Unable to read object list %s!", path);
    return;
  }
  char text[KESH_MAX_PATH];
  list.GetString("ObjectList", "DataDirectory", "", text, sizeof text);
  m_DataDirectory = text;
  // All thousand keys are tried, so gaps in the numbering do no harm. Ids follow the order of
  // registration and not the key: Group000 and Group005 alone become groups 1 and 2.
  for (int i = 0; i < 1000; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "Group%03d", i);
    if (list.KeyExists("ObjectList", key) && *list.GetString("ObjectList", key, "", text, sizeof text))
      objGetGroupID(text);
  }
  // Jetbody reads its INI file from the current directory, and type lists are read at load.
  std::string saved = os::osGetCurrentDirectory();
  const std::string& dir = !m_DataDirectory.empty() ? m_DataDirectory : m_ObjectDirectory;
  // A directory that cannot be entered is reported, and loading goes on from the current one.
  if (!dir.empty() && !os::osChangeDirectory(dir.c_str())) shellPrintf("Unable to enter directory %s!", dir.c_str());
  for (int i = 0; i < 1000; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "Module%03d", i);
    if (!list.KeyExists("ObjectList", key) || !*list.GetString("ObjectList", key, "", text, sizeof text)) continue;
    // A module's factory and shell are one per module: a second load would initialise and end
    // them twice and leave the interfaces they hold counted once too often.
    if (objGetClassID(classNameOf(text).c_str()) != -1) {
      shellPrintf("Object module %s is listed twice in %s; it is loaded once.", text, path);
      continue;
    }
    LoadModule(text);
  }
  // The current directory is shared by the whole process, so it is put back after the last module.
  if (!saved.empty()) os::osChangeDirectory(saved.c_str());
}

// Returns 1 when the module was added and 0 otherwise. Each failure after the file was opened
// gives the handle back, so a refused module leaves no entry and no open handle behind.
int EntityhubClass::LoadModule(const char* fileName) {
  std::string path = fileName;
  const char* system = g_Shell.dll ? g_Shell.dll->dllGetDirectory() : nullptr;
  // A bare name is looked up in the DLL manager's directory, while one that starts with a slash is
  // taken as it stands.
  if (system && *system && fileName[0] != '\\' && fileName[0] != '/') {
    path = system;
    if (path.back() != '\\' && path.back() != '/') path += '\\';
    path += fileName;
  }
  std::string error;
  void* handle = os::osLoadModule(path.c_str(), &error);
  if (!handle) {
    shellPrintf("Unable to load object module %s: %s", path.c_str(), error.c_str());
    return 0;
  }
  for (const ModuleEntry& m : m_Modules) {
    if (m.handle != handle) continue;
    // Another name of a file already loaded (a path of its own): the same module again.
    shellPrintf("Object module %s is module %s again; it is loaded once.", path.c_str(), m.className.c_str());
    // Gives back just the extra reference this load took. The first entry keeps its own until
    // objUnload.
    os::osFreeModule(handle);
    return 0;
  }
  auto init = reinterpret_cast<InitObjectDLLProc>(os::osGetSymbol(handle, "InitObjectDLL"));
  auto exit = reinterpret_cast<ExitObjectDLLProc>(os::osGetSymbol(handle, "ExitObjectDLL"));
  ObjectDLLClass* factory = nullptr;
  // The order of the tests matters: init runs only when both entry points exist, and it must
  // answer 3 and hand over a factory.
  if (!init || !exit || init(g_Shell.ifm, &factory) != 3 || !factory) {
    shellPrintf("Object module %s has no object entries!", path.c_str());
    // The entry point may have made a factory and still reported failure. Its exit code has to run
    // while the module is still mapped.
    if (factory && exit) exit();
    os::osFreeModule(handle);
    return 0;
  }
  factory->Initialize();
  // The entry's position plus one is the class id. Entries are appended here and otherwise only
  // removed by objUnload, so a class id stays valid until then.
  m_Modules.push_back({classNameOf(fileName), handle, factory, exit});
  return 1;
}

void EntityhubClass::objUnload() {
  Lock lock(m_Lock);
  // Objects have to go before the modules, since their code and their factories live there. Ending
  // the flight first also closes the sessions.
  if (m_InFlight) objEndFlight();
  DeleteAllObjects();
  while (!m_Modules.empty()) {
    // Modules go in reverse order of loading. The entry is copied and taken off the list first, so
    // a call back during Terminate no longer finds the class. Terminate and exit are module code
    // and must finish before the handle is freed.
    ModuleEntry m = m_Modules.back();
    m_Modules.pop_back();
    m.factory->Terminate();
    m.exit();
    os::osFreeModule(m.handle);
  }
  m_Groups.clear();
  m_DataDirectory.clear();
  m_PlayerId = -1;
}

void EntityhubClass::Shutdown() {
  // Unloading comes before the trace is closed, because DeleteEntry still writes a line for each
  // object it deletes.
  objUnload();
  ForgetControls();
  if (m_Trace >= 0) os::osClose(m_Trace);
  m_Trace = -1;
  if (m_Ctl) shellReleaseInterface("CTL", &m_Ctl);
  m_Ctl = nullptr;
}

// ---- flights --------------------------------------------------------------------------------

void EntityhubClass::objBeginFlight() {
  Lock lock(m_Lock);
  ForgetControls();  // the control map is loaded afresh for every flight
  m_InFlight = true;
  m_DrawnThisFrame = false;
  m_FlightTime = 0;
  // Opened at the first flight that has a trace path and kept until Shutdown, so later flights add
  // to the same file, each with its time starting from 0 again.
  if (m_Trace < 0)
    if (const char* trace = switchText(KeshSwitch::ObjTrace); trace && *trace) m_Trace = os::osCreateWrite(trace);
  for (size_t i = 0; i < m_Modules.size(); ++i) m_Modules[i].factory->BeginSession();
}

void EntityhubClass::objEndFlight() {
  Lock lock(m_Lock);
  DeleteAllObjects();  // objects still use what the sessions hold
  for (size_t i = 0; i < m_Modules.size(); ++i) m_Modules[i].factory->EndSession();
  m_PlayerId = -1;
  m_InFlight = false;
  ForgetControls();
}

// Writes one line such as "12.500 create 7 Jet Red at 1.00 2.00 3.00". A class or group id out of
// range, such as group 0, prints as "-", and the position is left out for objects without a motion
// interface.
void EntityhubClass::Trace(const char* what, int id, int classId, int groupId, BaseObjectClass* object) {
  if (m_Trace < 0) return;
  const char* className = classId >= 1 && classId <= static_cast<int>(m_Modules.size())
                              ? m_Modules[size_t(classId) - 1].className.c_str() : "-";
  const char* groupName = groupId >= 1 && groupId <= static_cast<int>(m_Groups.size())
                              ? m_Groups[size_t(groupId) - 1].c_str() : "-";
  char line[256];
  int n = std::snprintf(line, sizeof line, "%.3f %s %d %s %s", m_FlightTime, what, id, className, groupName);
  void* motion = nullptr;
  // snprintf returns the length it wanted to write, which can exceed the buffer. The position is
  // appended only if the first part fitted, otherwise line + n would point past the end.
  if (object && object->GetInterface(OBJECT_KIND_MOTION, &motion) && motion && n > 0 && n < int(sizeof line)) {
    PositionClass p;
    static_cast<ObjectMotionClass*>(motion)->GetPosition(&p);
    n += std::snprintf(line + n, sizeof line - size_t(n), " at %.2f %.2f %.2f", p.x, p.y, p.z);
  }
  if (n < 0) return;
  // A line that was cut is clamped to 254, so the newline lands at index 254 and 255 bytes are
  // written. The text needs no terminating zero, because osWrite gets a length.
  n = std::min(n, int(sizeof line) - 2);
  line[n++] = '\n';
  os::osWrite(m_Trace, line, uint32_t(n));
}

// ---- names and ids --------------------------------------------------------------------------

int EntityhubClass::objGetGroupID(const char* groupName) {
  Lock lock(m_Lock);
  if (!groupName || !*groupName) return -1;
  // An unknown name is added instead of refused, so asking for an id creates the group. Ids start
  // at 1, which leaves 0 for objects without a group.
  for (size_t i = 0; i < m_Groups.size(); ++i)
    if (strcasecmp(m_Groups[i].c_str(), groupName) == 0) return static_cast<int>(i) + 1;
  m_Groups.emplace_back(groupName);
  return static_cast<int>(m_Groups.size());
}

int EntityhubClass::objGetClassID(const char* className) {
  Lock lock(m_Lock);
  if (!className) return -1;
  for (size_t i = 0; i < m_Modules.size(); ++i)
    if (strcasecmp(m_Modules[i].className.c_str(), className) == 0) return static_cast<int>(i) + 1;
  return -1;
}

void** EntityhubClass::objGetTypeList(int classId, void** out) {
  Lock lock(m_Lock);
  if (!out) return out;
  *out = nullptr;
  if (classId >= 1 && classId <= static_cast<int>(m_Modules.size())) m_Modules[classId - 1].factory->GetTypeList(out);
  return out;
}

int EntityhubClass::objGetNamedValue(const char* name) { return namedValue(name); }

// ---- objects --------------------------------------------------------------------------------

int EntityhubClass::objCreateObject(int classId, int groupId, void* record) {
  Lock lock(m_Lock);
  return CreateObject(classId, groupId, record);
}

// Group 0 belongs to no name, so these objects turn up only in searches for group 0 or for any
// group (-1).
int EntityhubClass::objCreateObjectUngrouped(int classId, void* record) {
  Lock lock(m_Lock);
  return CreateObject(classId, 0, record);
}

int EntityhubClass::CreateObject(int classId, int groupId, void* record) {
  if (classId < 1 || classId > static_cast<int>(m_Modules.size())) return -1;
  ObjectDLLClass* factory = m_Modules[classId - 1].factory;
  BaseObjectClass* object = factory->CreateObject(record);
  if (!object) return -1;
  // Ids keep rising and are not reset by objUnload, so an old id cannot come to mean a newer
  // object, and appending keeps the array sorted.
  int id = m_NextId++;
  // Appended, so a walk that is open meanwhile never meets it (it stops at its start count).
  m_Index[id] = m_Objects.size();
  // This may move the whole array. Code that calls into an object must therefore go back to
  // m_Objects by index afterwards and not hold on to a reference.
  m_Objects.push_back({id, object, factory, classId, groupId});
  // The object is listed and knows its id before Initialize runs, so it can already be found by
  // that id during its own start-up.
  object->SetID(id);
  object->Initialize(record);
  Trace("create", id, classId, groupId, object);
  return id;
}

// Only marks the object. It can still be found by id until FinishPass sees its IsFinished return
// true and deletes the entry.
void EntityhubClass::objRemoveObject(int id) {
  Lock lock(m_Lock);
  if (BaseObjectClass* object = objGetObject(id)) {
    object->SetRemoved(1);
    auto it = m_Index.find(id);
    Trace("remove", id, m_Objects[it->second].classId, m_Objects[it->second].groupId, object);
  }
}

BaseObjectClass* EntityhubClass::objGetObject(int id) {
  Lock lock(m_Lock);
  auto it = m_Index.find(id);
  return it == m_Index.end() ? nullptr : m_Objects[it->second].object;
}

int EntityhubClass::objGetObjectInterface(int id, int kind, void** out) {
  Lock lock(m_Lock);
  if (!out) return 0;
  *out = nullptr;
  BaseObjectClass* object = objGetObject(id);
  return object ? object->GetInterface(kind, out) : 0;
}

// Leaves a hole that keeps its id, so the array stays sorted for objEnumerateObjects. Both callers
// hold a WalkGuard, without which a Compact during the release would shift entries under their
// loops.
void EntityhubClass::DeleteEntry(size_t index) {
  // This reference is good only until DeleteObject is called, since a release that creates objects
  // can move the array. That is why the values needed there are copied out first.
  ObjectEntry& e = m_Objects[index];
  BaseObjectClass* object = e.object;
  ObjectDLLClass* factory = e.factory;
  int id = e.id;
  // Comes before the release because Trace asks the object for its position.
  Trace("delete", id, e.classId, e.groupId, object);
  // Gone from the list before its release runs, so nothing it calls can find it.
  e.object = nullptr;
  m_Index.erase(id);
  ++m_Holes;
  if (m_PlayerId == id) m_PlayerId = -1;
  factory->DeleteObject(&object);
}

void EntityhubClass::DeleteAllObjects() {
  // A release may create objects; go on until none is left.
  while (!m_Index.empty()) {
    {
      WalkGuard walk(m_Walks);
      // Objects created by a release lie beyond this count. They stay in m_Index, so the outer
      // loop goes round again for them.
      size_t count = m_Objects.size();
      for (size_t i = 0; i < count; ++i)
        if (m_Objects[i].object) DeleteEntry(i);
    }
    // Has to stand outside the guard's scope, since Compact does nothing while a walk is open.
    Compact();
  }
  Compact();
}

// Moves live entries down without changing their order and corrects their slots in m_Index. With
// ids 4, hole, 6, object 6 moves from slot 2 to slot 1. An entry is never moved up, so none is
// overwritten before it was read.
void EntityhubClass::Compact() {
  if (m_Walks > 0 || m_Holes == 0) return;
  size_t kept = 0;
  for (size_t i = 0; i < m_Objects.size(); ++i) {
    if (!m_Objects[i].object) continue;
    m_Objects[kept] = m_Objects[i];
    m_Index[m_Objects[kept].id] = kept;
    ++kept;
  }
  m_Objects.resize(kept);
  m_Holes = 0;
}

// ---- the step -------------------------------------------------------------------------------

void EntityhubClass::objUpdateObjects(float seconds) {
  Lock lock(m_Lock);
  m_FlightTime += seconds;
  {
    WalkGuard walk(m_Walks);
    // Objects created during this walk get their first Update in the next step. FinishPass takes a
    // count of its own, so it does ask them in this one.
    size_t count = m_Objects.size();
    for (size_t i = 0; i < count; ++i) {
      BaseObjectClass* object = m_Objects[i].object;
      // Inactive objects miss the update but not FinishPass, so they can still finish and be
      // deleted.
      if (object && object->IsActive()) object->Update(seconds);
    }
  }
  FinishPass();
  Compact();
}

void EntityhubClass::FinishPass() {
  WalkGuard walk(m_Walks);
  size_t count = m_Objects.size();
  for (size_t i = 0; i < count; ++i) {
    // The pointer is kept to compare with the slot after IsFinished. That call can lead back to a
    // deletion of this same object, and the entry would then be deleted a second time.
    BaseObjectClass* object = m_Objects[i].object;
    // IsFinished has side effects (releases, reports): once per object per step.
    if (object && object->IsFinished() && m_Objects[i].object == object) DeleteEntry(i);
  }
}

void EntityhubClass::objDrawObjects(float seconds) {
  Lock lock(m_Lock);
  for (size_t i = 0; i < m_Modules.size(); ++i) m_Modules[i].factory->BeginFrame();
  int hidden = namedValue("NOT_RENDERED");
  {
    WalkGuard walk(m_Walks);
    size_t count = m_Objects.size();
    for (size_t i = 0; i < count; ++i) {
      BaseObjectClass* object = m_Objects[i].object;
      if (object && !(object->GetFlags() & hidden)) object->UpdateGraphics(seconds);
    }
  }
  for (size_t i = 0; i < m_Modules.size(); ++i) m_Modules[i].factory->EndFrame();
  // Tells objEndFrame that the factories have already begun this frame.
  m_DrawnThisFrame = true;
  Compact();
}

void EntityhubClass::objDrawObjectsLate() {
  Lock lock(m_Lock);
  {
    WalkGuard walk(m_Walks);
    size_t count = m_Objects.size();
    for (size_t i = 0; i < count; ++i) {
      BaseObjectClass* object = m_Objects[i].object;
      // Unlike the main draw pass, this one also visits objects flagged NOT_RENDERED.
      if (object) object->UpdateViewState();
    }
  }
  Compact();
}

void EntityhubClass::objEndFrame() {
  Lock lock(m_Lock);
  // The formations keep the mission time in BeginFrame: frames without a draw pass (map
  // view) still begin one.
  if (!m_DrawnThisFrame)
    for (size_t i = 0; i < m_Modules.size(); ++i) m_Modules[i].factory->BeginFrame();
  // Reset for the next frame. If objEndFrame were left out after a drawn frame, a following frame
  // without drawing would be taken for drawn and get no BeginFrame.
  m_DrawnThisFrame = false;
}

// ---- enumeration ----------------------------------------------------------------------------

bool EntityhubClass::Matches(const ObjectEntry& e, const ObjectEnumerationRecord* r) {
  if (!e.object) return false;
  if (r->groupId != -1 && e.groupId != r->groupId) return false;
  // All bits of the mask must be set, not just one: mask 5 (AIR and MISSILE) refuses an object
  // whose flags are 1. A mask of 0 accepts any flags.
  return (e.object->GetFlags() & r->flagMask) == r->flagMask;
}

// Compares squared distances, which needs no square root: a radius of 100 becomes 10000, and an
// object offset by (60, 80, 0) is just within it. A radius of 0 or less sets no limit. Of two
// equally near objects the one with the lower id wins, and the record's callback is not asked.
int EntityhubClass::NearestMatch(const ObjectEnumerationRecord* r) {
  double limit = r->radius > 0.0 ? r->radius * r->radius : -1.0;
  double best = 0.0;
  int bestId = -1;
  for (size_t i = 0; i < m_Objects.size(); ++i) {
    const ObjectEntry& e = m_Objects[i];
    if (!Matches(e, r)) continue;
    void* p = nullptr;
    e.object->GetInterface(OBJECT_KIND_MOTION, &p);
    // Objects without a motion interface have no position and cannot be nearest.
    if (!p) continue;
    PositionClass at;
    static_cast<ObjectMotionClass*>(p)->GetPosition(&at);
    double dx = at.x - r->centre[0], dy = at.y - r->centre[1], dz = at.z - r->centre[2];
    double d = dx * dx + dy * dy + dz * dz;
    if (limit >= 0.0 && d > limit) continue;
    if (bestId == -1 || d < best) {
      best = d;
      bestId = e.id;
    }
  }
  return bestId;
}

// Mode 0 asks the callback about each match from the oldest on, mode 1 steps to the next or
// previous match from startId, and mode 2 finds the nearest one. The result is an object id, or -1
// for no match, a null record or another mode.
int EntityhubClass::objEnumerateObjects(int startId, int direction, ObjectEnumerationRecord* r) {
  Lock lock(m_Lock);
  if (!r) return -1;
  if (r->mode == 2) return NearestMatch(r);
  int found = -1;
  {
    WalkGuard walk(m_Walks);
    size_t count = m_Objects.size();
    if (r->mode == 0) {
      for (size_t i = 0; i < count && found == -1; ++i) {
        // A copy, because the callback may create objects and move the array while the entry's id
        // is still needed. Mode 0 finds nothing without a callback.
        ObjectEntry e = m_Objects[i];
        if (Matches(e, r) && r->callback && r->callback(e.object, r) == 1) found = e.id;
      }
    } else if (r->mode == 1 && count > 0) {
      // Ids ascend with the index: find where the walk starts, then go round once, the start
      // itself last.
      bool down = direction < 0;
      size_t above = 0;  // the first entry whose id is above the start
      while (above < count && m_Objects[above].id <= startId) ++above;
      size_t below = above;  // entries before it have ids below the start
      while (below > 0 && m_Objects[below - 1].id >= startId) --below;
      // With ids 3, 5, 9 and start 5, going up visits 9, 3, 5 and going down visits 3, 9, 5. A
      // start of -1 begins at the lowest id going up and at the highest going down. The start need
      // not exist any more, as only its place in the order counts.
      size_t first = down ? (below == 0 ? count - 1 : below - 1) : (above == count ? 0 : above);
      for (size_t n = 0; n < count && found == -1; ++n) {
        size_t i = down ? (first + count - n) % count : (first + n) % count;
        ObjectEntry e = m_Objects[i];
        if (!Matches(e, r)) continue;
        // Without a callback the first match is taken, so plain stepping through objects needs
        // none.
        if (!r->callback || r->callback(e.object, r) == 1) found = e.id;
      }
    }
  }
  Compact();
  return found;
}

// ---- the player -----------------------------------------------------------------------------

int EntityhubClass::objGetPlayerObjectID() { return m_PlayerId; }

void EntityhubClass::objSetPlayerObjectID(int id) {
  Lock lock(m_Lock);
  if (id == m_PlayerId) return;
  void* p = nullptr;
  // The old player's interface is fetched before m_PlayerId changes, and it loses control before
  // the new one gains it. An id without a player interface is stored all the same, and control
  // events then reach nobody.
  objGetObjectInterface(m_PlayerId, OBJECT_KIND_PLAYER, &p);
  m_PlayerId = id;
  if (p) static_cast<ObjectPlayerClass*>(p)->SetPlayerControlled(0);
  p = nullptr;
  objGetObjectInterface(id, OBJECT_KIND_PLAYER, &p);
  if (p) static_cast<ObjectPlayerClass*>(p)->SetPlayerControlled(1);
}

void EntityhubClass::objSetPlayerControl(int flag) { m_PlayerControl = flag; }

CTLInterface* EntityhubClass::Controls() {
  if (!m_Ctl) shellGetInterface("CTL", &m_Ctl);
  return m_Ctl;
}

// Clears only the hub's own note of which controls are routed. The next objGetEventControlId for a
// control then sets its callback again.
void EntityhubClass::ForgetControls() { m_RoutedControls.clear(); }

int EntityhubClass::objGetEventControlId(const char* controlName) {
  Lock lock(m_Lock);
  CTLInterface* ctl = controlName ? Controls() : nullptr;
  int id = ctl ? ctl->ctlGetControlId(controlName) : -1;
  if (id < 0) return -1;
  bool routed = false;
  // A control asked for repeatedly has its callback set once, until ForgetControls empties the
  // list.
  for (int known : m_RoutedControls) routed = routed || known == id;
  if (!routed) {
    ctl->ctlSetCallbackById(id, routedControlCallback, id);
    m_RoutedControls.push_back(id);
  }
  return id;
}

// Looks the id up without setting a callback, so events of this control are not routed on account
// of this call.
int EntityhubClass::objGetStateControlId(const char* controlName) {
  Lock lock(m_Lock);
  CTLInterface* ctl = controlName ? Controls() : nullptr;
  int id = ctl ? ctl->ctlGetControlId(controlName) : -1;
  return id < 0 ? -1 : id;
}

void EntityhubClass::RouteControlEvent(int controlId, int state) {
  Lock lock(m_Lock);
  // Events are dropped, not kept for later, while player control is off or no player is set.
  if (!m_PlayerControl || m_PlayerId == -1) return;
  void* p = nullptr;
  objGetObjectInterface(m_PlayerId, OBJECT_KIND_PLAYER, &p);
  if (p) static_cast<ObjectPlayerClass*>(p)->HandleControlEvent(controlId, state);
}

// ---- the probe ------------------------------------------------------------------------------

int EntityhubClass::GetObjectCount() {
  Lock lock(m_Lock);
  return static_cast<int>(m_Index.size());
}

int EntityhubClass::GetSlotCount() {
  Lock lock(m_Lock);
  // Counts holes too, so it exceeds GetObjectCount by the deletions that Compact has not yet
  // closed up.
  return static_cast<int>(m_Objects.size());
}

int EntityhubClass::CheckConsistency() {
  Lock lock(m_Lock);
  size_t live = 0;
  for (size_t i = 0; i < m_Objects.size(); ++i) {
    const ObjectEntry& e = m_Objects[i];
    // Ids must rise strictly, holes included, because mode 1 of objEnumerateObjects finds its
    // starting place by that order.
    if (i > 0 && m_Objects[i - 1].id >= e.id) return 0;
    auto it = m_Index.find(e.id);
    if (e.object) {
      ++live;
      if (it == m_Index.end() || it->second != i || e.object->GetID() != e.id) return 0;
    } else if (it != m_Index.end()) {
      return 0;
    }
  }
  // The loop proves that each live slot is indexed correctly. Equal counts then rule out index
  // entries that have no slot.
  return live == m_Index.size();
}
