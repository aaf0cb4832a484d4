// Testjet: the avionics' test object module (see TestjetProbe.h).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Dir.h"
#include "IniFile.h"
#include "ObjectVectorMath.h"
#include "Path.h"
#include "Shell.h"
#include "TestjetProbe.h"
#include "Text.h"
#include "interfaces/avn.h"
#include "interfaces/flt.h"
#include "interfaces/gfx.h"
#include "interfaces/ifm.h"
#include "interfaces/vmg.h"
#include "interfaces/weapons.h"

namespace {

// Size of every path and text buffer here; each is passed on together with its size.
constexpr int kPathSize = 260;
constexpr int kHeightAboveGround = 1;  // ObjectInfoClass::GetValue id
constexpr int kWheelOnGround = 27;     // ObjectInfoClass::GetState id
// Radians in one degree (pi / 180). Multiplying turns degrees into radians, dividing does the
// reverse.
constexpr float kDegrees = 0.017453292f;
constexpr int kOrderedTarget = 62;     // ObjectOrdersClass::SendMessage code
constexpr int kHasMissionTarget = 63;  // ObjectOrdersClass::SendMessage code

// Zeroed in InitObjectDLL and not between sessions, so totals run on over several flights. Tests
// read it through TestjetProbe::Counts, which hands out this very object.
TestjetCounts g_Counts = {};
// Doubles as the mark of a Testjet: each jet answers OBJECT_KIND_FACTORY with it, and asTestjet
// compares against it. It is null before InitObjectDLL and after ExitObjectDLL.
ObjectDLLClass* g_Factory = nullptr;
char g_Home[kPathSize] = "";  // the object folder

// What the flight gives the module, fetched at its start.
struct Session {
  // Held from BeginSession to EndSession. Any of the four may be null, so every use tests its
  // pointer first.
  OBJInterface* obj = nullptr;
  GFXInterface* gfx = nullptr;
  VMGInterface* vmg = nullptr;
  FLTInterface* flt = nullptr;
} g_Session;

// The avionics module the player bound, and its path to free it with.
struct Binding {
  // One binding serves the whole module, not one per jet. It stays when a jet gives up control and
  // is undone by unbindAvionics.
  AVNInterface* avn = nullptr;
  char path[kPathSize] = "";
  // 1 when BindAvionics loaded the library itself and so owes it avnUnload and dllFreeLibrary. 0
  // when AVN was already there, in which case only the interface is released.
  int loadedHere = 0;
} g_Binding;

// The flight's frames since the session began, counted by the factory: the scripted input's
// clock ("after flush", @n), so the jet's lines keep their order against it on any machine.
int g_Frames = 0;

// When a line acts: once the flight has run `frame` frames and the jet `seconds` of simulated
// time. Both count: the radar needs simulated time to see, the pictures need their frames.
struct When {
  int frame = 0;
  float seconds = 0.0f;
};
// An entry of a timeline. Timelines run in the order of their keys and are not sorted by time: an
// entry that is not yet due holds back those after it, even if their time has come.
struct TimedCommand {
  When when;
  int command;
};
struct TimedRadar {
  When when;
  int state, target;
};

// Reads a leading decimal number and ignores what follows, so "1,PLAYER" gives 1. Text without a
// number, or a value beyond plus or minus 1000000, gives the fallback; that also catches strtol's
// clamped result on overflow.
long parseInt(const char* text, long fallback) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  return end == text || v < -1000000 || v > 1000000 ? fallback : v;
}

// "@<frame> <seconds>s,rest", either part alone ("@40,rest", "2.5s,rest"; a bare number is
// seconds): the time, and the text after the comma (none needed when rest is null).
bool splitTimed(const char* text, When* when, const char** rest) {
  *when = When{};
  // Traced on "@40 2.5s,7": the first pass sets frame 40, the second skips the blank and sets 2.5
  // seconds, then the comma ends the loop and rest points at "7". If a part is given twice, the
  // later one wins.
  const char* p = text;
  int parts = 0;
  for (;;) {
    while (*p == ' ') ++p;
    if (*p == ',' || *p == '\0') break;
    char* end = nullptr;
    if (*p == '@') {
      long n = std::strtol(p + 1, &end, 10);
      // end == p + 1 means that no digits followed the '@'.
      if (end == p + 1 || n < 0 || n > 100000000) return false;
      when->frame = int(n);
    } else {
      double t = std::strtod(p, &end);
      // Written as a negated range test so that NaN, which strtod accepts as text, is refused
      // along with negative and huge values.
      if (end == p || !(t >= 0.0 && t < 1.0e6)) return false;
      if (*end == 's') ++end;
      when->seconds = float(t);
    }
    p = end;
    ++parts;
  }
  // Empty text or a leading comma holds no time at all and is refused, rather than taken as frame
  // 0, second 0.
  if (parts == 0) return false;
  // Without rest the caller wants only the time, so the text may end here or go on after a comma.
  if (!rest) return *p == '\0' || *p == ',';
  // rest points into the caller's text, so it must be used before that buffer is filled again.
  if (*p != ',') return false;
  *rest = p + 1;
  return true;
}

class TestjetObject;
TestjetObject* asTestjet(BaseObjectClass* object);

// The jet is a puppet: its state lives in m_Script, which tests change through TestjetProbe, and
// the nested interface structs mostly read it out or write it back. No flight physics runs here;
// Update only advances the clock and the timelines, so position and velocity stay as they were
// last set.
class TestjetObject final : public BaseObjectClass {
 public:
  // Takes back the one that DoInitialize added.
  ~TestjetObject() override { --g_Counts.objects; }

  // The nested structs forward their own GetInterface here, so a caller can reach any of the jet's
  // interfaces from any other. Each pointer is cast to its interface class before it becomes a
  // void*, because the caller will cast it back to that class.
  int GetInterface(int kind, void** out) override {
    if (!out) return 0;
    switch (kind) {
      case OBJECT_KIND_OBJECT:
      case OBJECT_KIND_BASE: *out = static_cast<BaseObjectClass*>(this); break;
      case OBJECT_KIND_FACTORY: *out = g_Factory; break;
      case OBJECT_KIND_INFO: *out = static_cast<ObjectInfoClass*>(&m_Info); break;
      case OBJECT_KIND_MOTION: *out = static_cast<ObjectMotionClass*>(&m_Motion); break;
      case OBJECT_KIND_PLAYER: *out = static_cast<ObjectPlayerClass*>(&m_Player); break;
      case OBJECT_KIND_ORDERS: *out = static_cast<ObjectOrdersClass*>(&m_Orders); break;
      case OBJECT_KIND_PLAYER_VIEW: *out = static_cast<PlayerViewClass*>(&m_View); break;
      case OBJECT_KIND_SIGNATURE: *out = static_cast<ObjectSignatureClass*>(&m_Signature); break;
      case OBJECT_KIND_DYNAMICS: *out = static_cast<ObjectDynamicsClass*>(&m_Dynamics); break;
      // A nonzero seekerFov makes the jet pose as a weapon: only then does it offer a mount, a
      // type record and seeker data.
      case OBJECT_KIND_MOUNT: *out = m_Script.seekerFov != 0.0f ? static_cast<ObjectMountClass*>(&m_Mount) : nullptr; break;
      default: *out = nullptr; break;
    }
    // An unknown kind, and a factory asked for while g_Factory is null, both give 0 with *out
    // null.
    return *out != nullptr;
  }

  void DoInitialize(const void* record) override {
    ++g_Counts.objects;
    const TestjetRecord* r = static_cast<const TestjetRecord*>(record);
    m_Active = 1;
    // Without a record the jet is counted and active, but its script is left alone and no data
    // file is read.
    if (!r) return;
    m_Flags = r->flags;
    TestjetScript& s = m_Script;
    s = {};
    s.position = {r->position[0], r->position[1], r->position[2]};
    s.angles = {r->pitch, r->heading, r->roll};
    s.velocity = {r->velocity[0], r->velocity[1], r->velocity[2]};
    s.heightAboveGround = r->heightAboveGround;
    s.wheelOnGround = r->wheelOnGround;
    // A zero or negative cross section in the record means 1.0, so a record that leaves it out
    // still gives a jet with some radar return.
    s.radarCrossSection = r->radarCrossSection > 0.0f ? r->radarCrossSection : 1.0f;
    s.radarState = r->radarState;
    s.radarTarget = r->radarTarget;
    s.radarRange = r->radarRange;
    // The reset above left these at 0, which would read as a real id or index. selectedStore, for
    // one, counts as absent only at -1.
    s.orderedTarget = -1;
    s.lastObserver = -1;
    s.guidanceKind = -1;
    s.selectedStore = -1;
    s.targetId = -1;
    s.heatTarget = -1;
    s.currentWaypoint = -1;
    // Must come last: ReadHudState uses the script's present values as defaults, and its Speed key
    // needs the heading set above.
    ReadData(r->dataFile);
  }

  // keepWhenInactive lets a test hold on to a jet that has been deactivated, for instance to look
  // at its script afterwards.
  int IsFinished() override { return m_Active == 0 && !m_Script.keepWhenInactive; }

  void Update(float dt) override {
    // A zero or negative step does nothing, and neither does NaN, so neither the clock nor the
    // timelines can run backwards.
    if (!(dt > 0.0f)) return;
    ++g_Counts.updates;
    m_Time += dt;
    // A loop rather than a single test, so that every entry that came due within one long step is
    // applied in this update. The radar script runs for any jet, player or not.
    while (m_NextRadar < m_Radar.size() && Due(m_Radar[m_NextRadar].when)) {
      const TimedRadar& r = m_Radar[m_NextRadar++];
      m_Script.radarState = r.state;
      m_Script.radarTarget = r.target;
      shellPrintf("Testjet %d: radar state %d, target %d at %.2f s, frame %d", m_ID, m_Script.radarState,
                  m_Script.radarTarget, m_Time, g_Frames);
    }
    if (m_IsPlayer) FlightTimeline();
    // Commands need both the player's jet and a bound module. Until both are there m_NextCommand
    // stands still while m_Time runs on, so overdue commands are sent together once the module is
    // bound.
    if (!m_IsPlayer || !g_Binding.avn) return;
    // The avionics step comes first, so a command due now acts on the state after this step.
    g_Binding.avn->avnUpdate(dt);
    while (m_NextCommand < m_Commands.size() && Due(m_Commands[m_NextCommand].when)) {
      // The index moves on before the call, so no command is sent twice.
      int command = m_Commands[m_NextCommand++].command;
      ++g_Counts.commandsSent;
      shellPrintf("Testjet %d: radar command %d at %.2f s, frame %d", m_ID, command, m_Time, g_Frames);
      g_Binding.avn->avnHandleCommand(command);
    }
  }

  // Both limits must be reached: "@40 2.5s" waits for the later of frame 40 and 2.5 seconds. A
  // part that was not given stays 0 and is met from the start.
  int Due(const When& w) const { return g_Frames >= w.frame && m_Time >= w.seconds; }

  // The player's pictures and the flight's end, on the flight's own clock as its commands are.
  void FlightTimeline() {
    FLTInterface* flt = g_Session.flt;
    // Without the flight interface nothing is consumed, so pictures and the end stay pending.
    if (!flt) return;
    while (m_NextShot < m_Shots.size() && Due(m_Shots[m_NextShot])) {
      ++m_NextShot;
      shellPrintf("Testjet %d: screenshot %d at %.2f s, frame %d", m_ID, int(m_NextShot), m_Time, g_Frames);
      flt->fltTakeScreenShot();
    }
    // m_Ended makes this happen once, since the time stays due in every later update. The pictures
    // go first, so one due in the same update is asked for before the exit code is set.
    if (m_HasEnd && !m_Ended && Due(m_End)) {
      m_Ended = 1;
      shellPrintf("Testjet %d: the flight ends at %.2f s, frame %d", m_ID, m_Time, g_Frames);
      flt->fltSetExitCode(1);
    }
  }

  // The player's view pass updates the warning tone every frame, in the cockpit or out, as the
  // aircraft does; it counts the cockpit view's changes.
  void UpdateViewState() override {
    if (!m_IsPlayer) return;
    if (g_Session.vmg) {
      // Being in a cockpit view is not enough: the view must also belong to this jet. The &&
      // yields 0 or 1, which keeps the comparison with m_InCockpit exact.
      int inside = g_Session.vmg->vmgIsCockpitView() && g_Session.vmg->vmgGetViewObjectId() == m_ID;
      // Only changes are counted. m_InCockpit starts at 0, so a flight that begins in the cockpit
      // counts one entry.
      if (inside != m_InCockpit) ++(inside ? g_Counts.cockpitEntries : g_Counts.cockpitExits);
      m_InCockpit = inside;
    }
    if (g_Binding.avn) g_Binding.avn->avnUpdateWarningTone();
  }

  // Detaches the avionics before the jet goes away, since avnAttach gave them a pointer to it.
  void ReleaseResources() override {
    if (m_IsPlayer) TakeControl(0);
  }

  // Giving control binds the module if need be and attaches it to this jet; taking it away
  // detaches but leaves the module bound for the next player.
  void TakeControl(int on) {
    if (!on) {
      // The test of m_IsPlayer matters: a jet that is not the player must not detach the avionics
      // from the one that is.
      if (m_IsPlayer && g_Binding.avn) g_Binding.avn->avnAttach(nullptr);
      m_IsPlayer = 0;
      return;
    }
    m_IsPlayer = 1;
    // m_IsPlayer is set even if no module can be bound; the jet then flies without avionics, and
    // each use checks g_Binding.avn.
    BindAvionics();
    if (g_Binding.avn) g_Binding.avn->avnAttach(this);
  }

  // As the aircraft binds a type: the module of its data, unless AVN is there already.
  void BindAvionics() {
    if (g_Binding.avn) return;
    // An AVN that is already registered is used as it is, with loadedHere left at 0 so that
    // unbindAvionics does not unload it.
    if (shellGetInterface("AVN", &g_Binding.avn) && g_Binding.avn) return;
    g_Binding.avn = nullptr;
    if (m_AvionicsModule.empty()) return;
    char flight[kPathSize] = "";
    if (g_Session.flt) g_Session.flt->fltGetFlightDirectory(flight, sizeof flight);
    // The module is looked for in the flight's directory, or in the object folder when the flight
    // gives none.
    if (strIsEmpty(flight)) strCopy(flight, g_Home, sizeof flight);
    char path[kPathSize];
    pathCombineWithExt(flight, m_AvionicsModule.c_str(), "DLL", path, sizeof path);
    // The avionics folder is current during both the library load and avnLoad; dirPop then
    // restores the old directory, whether or not the load worked.
    int pushed = dirPush();
    if (!m_AvionicsFolder.empty()) dirChange(m_AvionicsFolder.c_str());
    if (g_Shell.dll && g_Shell.dll->dllLoadLibrary(path)) {
      // The path is kept because dllFreeLibrary takes the path again. It is noted before AVN is
      // asked for, so the library can be freed even if it offers no such interface.
      strCopy(g_Binding.path, path, sizeof g_Binding.path);
      g_Binding.loadedHere = 1;
      ++g_Counts.avionicsLoads;
      if (shellGetInterface("AVN", &g_Binding.avn) && g_Binding.avn)
        g_Binding.avn->avnLoad(m_AvionicsData.c_str(), nullptr);
    } else {
      shellPrintf("Unable to load Avionics DLL! %s", path);
    }
    if (pushed) dirPop();
  }

  // Public so that the probe can hand tests a pointer to it. Changes made there are seen at the
  // next query, since the interfaces read it afresh each time.
  TestjetScript m_Script = {};
  int m_IsPlayer = 0;
  int m_InCockpit = 0;

 private:
  void ReadData(const char* file) {
    if (strIsEmpty(file)) return;
    char path[kPathSize];
    pathCombine(g_Home, file, path, sizeof path);
    IniFileClass ini(path, 0, 0, 0);
    // A missing file is only reported: reading goes on and takes the defaults.
    if (ini.IsNew()) shellPrintf("Testjet: data file %s not found.", path);
    const char* s = "Testjet";
    char text[kPathSize];
    // text is reused for every key, so values that must last are copied into strings.
    m_AvionicsModule = ini.GetString(s, "AvionicsDLL", "", text, sizeof text);
    m_AvionicsData = ini.GetString(s, "AvionicsData", "", text, sizeof text);
    if (!strIsEmpty(ini.GetString(s, "AvionicsFolder", "", text, sizeof text))) {
      char folder[kPathSize];
      // The folder is stored in full, relative to the object folder, because the current directory
      // may differ by the time BindAvionics changes to it.
      pathCombine(g_Home, text, folder, sizeof folder);
      m_AvionicsFolder = folder;
    }
    ReadHudState(ini);
    // Keys run Command000, Command001 and so on, and reading stops at the first gap: with 000, 001
    // and 003 present, 003 is not read. A malformed line is reported and skipped without ending
    // the list.
    for (int i = 0; i < 1000; ++i) {
      char key[32];
      std::snprintf(key, sizeof key, "Command%03d", i);
      if (!ini.KeyExists(s, key)) break;
      When when;
      const char* rest;
      if (splitTimed(ini.GetString(s, key, "", text, sizeof text), &when, &rest))
        m_Commands.push_back({when, int(parseInt(rest, 0))});
      else
        shellPrintf("Testjet: %s %s is not a time and a command.", key, text);
    }
    for (int i = 0; i < 1000; ++i) {
      char key[32];
      std::snprintf(key, sizeof key, "Radar%03d", i);
      if (!ini.KeyExists(s, key)) break;
      When when;
      const char* rest;
      if (!splitTimed(ini.GetString(s, key, "", text, sizeof text), &when, &rest)) {
        shellPrintf("Testjet: %s %s is not a time and a radar state.", key, text);
        continue;
      }
      // For "@40 2.5s,1,PLAYER" rest is "1,PLAYER": state 1 and the player as target. Without a
      // second comma the target is -1.
      const char* comma = std::strchr(rest, ',');
      int target = -1;
      if (comma) {
        const char* t = comma + 1;
        while (*t == ' ') ++t;
        // The player is stored as a marker rather than an id and resolved in GetRadarTargetID.
        target = strEqualN(t, "PLAYER", 6, 0) ? TESTJET_PLAYER_TARGET : int(parseInt(t, -1));
      }
      m_Radar.push_back({when, int(parseInt(rest, 0)), target});
    }
    for (int i = 0; i < 1000; ++i) {
      char key[32];
      std::snprintf(key, sizeof key, "Shot%03d", i);
      if (!ini.KeyExists(s, key)) break;
      When when;
      if (splitTimed(ini.GetString(s, key, "", text, sizeof text), &when, nullptr))
        m_Shots.push_back(when);
      else
        shellPrintf("Testjet: %s %s is not a time.", key, text);
    }
    if (ini.KeyExists(s, "End")) {
      // A failed parse may leave m_End half filled, which does no harm because m_End is read only
      // when m_HasEnd is set.
      m_HasEnd = splitTimed(ini.GetString(s, "End", "", text, sizeof text), &m_End, nullptr);
      if (!m_HasEnd) shellPrintf("Testjet: End %s is not a time.", text);
    }
  }

  // The HUD's view of the jet: its mode and weapon, flight values and a store by its mass,
  // reference area and drag coefficient.
  void ReadHudState(IniFileClass& ini) {
    const char* s = "Testjet";
    TestjetScript& t = m_Script;
    // Each key falls back on the value already in the script, so a key left out of the file
    // changes nothing.
    t.hudMode = ini.GetInt(s, "HudMode", t.hudMode);
    t.weaponClass = ini.GetInt(s, "WeaponClass", t.weaponClass);
    t.guidanceKind = ini.GetInt(s, "GuidanceKind", t.guidanceKind);
    t.masterArm = ini.GetInt(s, "MasterArm", t.masterArm);
    t.mach = ini.GetFloat(s, "Mach", t.mach);
    t.loadFactor = ini.GetFloat(s, "LoadFactor", t.loadFactor);
    // The file gives degrees while the script holds radians, so the default is converted out and
    // the result back: Alpha=10 becomes about 0.1745.
    t.alpha = ini.GetFloat(s, "Alpha", t.alpha / kDegrees) * kDegrees;
    // Level along the heading at this speed.
    if (ini.KeyExists(s, "Speed")) {
      float v = ini.GetFloat(s, "Speed", 0.0f);
      // Heading 0 points along +y and a quarter turn along +x: Speed=200 at heading 1.5708 gives
      // about (200, 0, 0). This replaces the velocity from the record.
      t.velocity = {v * std::sin(t.angles.y), v * std::cos(t.angles.y), 0.0f};
    }
    m_ShowDisplays = ini.GetBool(s, "Displays", 1);
    // StoreMass decides whether there is a store at all; StoreArea and StoreDrag are read only
    // along with it. One drag value serves both below and above the speed of sound.
    if (ini.KeyExists(s, "StoreMass")) {
      t.hasStore = 1;
      t.store = {};
      strCopy(t.store.name, "TestStore", sizeof t.store.name);
      t.store.storeKind = STORE_UNGUIDED;
      t.store.mass = t.store.fullMass = ini.GetFloat(s, "StoreMass", 0.0f);
      t.store.referenceArea = ini.GetFloat(s, "StoreArea", 0.0f);
      t.store.subsonicDrag = t.store.supersonicDrag = ini.GetFloat(s, "StoreDrag", 0.0f);
    }
  }

  MatrixClass Orientation() const {
    MatrixClass m;
    // Angles are kept as x pitch, y heading, z roll, but this call takes heading first.
    fmatSetHeadingPitchRoll(&m, m_Script.angles.y, m_Script.angles.x, m_Script.angles.z);
    return m;
  }
  // The probe needs this for Orientation, which is private.
  friend class TestjetProbe;

  struct Info final : ObjectInfoClass {
    explicit Info(TestjetObject* o) : o(o) {}
    int GetInterface(int k, void** out) override { return o->GetInterface(k, out); }
    const char* GetTypeName() override { return "Testjet"; }
    const char* GetFullName() override { return "Testjet"; }
    int GetInfoCode() override { return -1; }
    // A store's type record: its length.
    void GetTypeRecord(void** out) override {
      // The record is refilled on each request, so a length changed by a test is seen. The pointer
      // leads into the jet and is valid only as long as the jet is.
      if (!out) return;
      o->m_Type.length = o->m_Script.storeLength;
      *out = o->m_Script.seekerFov != 0.0f ? &o->m_Type : nullptr;
    }
    float GetSpeed() override { return o->m_Script.velocity.Length(); }
    float GetHeading() override { return o->m_Script.angles.y; }
    // Ids the jet does not know give 0, so code that asks for something unscripted sees a zero and
    // not an error.
    float GetValue(int id) override {
      const TestjetScript& s = o->m_Script;
      switch (id) {
        case 0: return float(s.position.z);
        case kHeightAboveGround: return s.heightAboveGround;
        case 42: return s.weaponMaxRange;
        case 43: return s.weaponMinRange;
        case 2: return s.mach;
        case 3: return s.velocity.Length();
        case 18: return s.alpha;
        case 19: return s.sideslip;
        case 20: return s.loadFactor;
        default: return 0.0f;
      }
    }
    int GetState(int id) override {
      const TestjetScript& s = o->m_Script;
      switch (id) {
        case kWheelOnGround: return s.wheelOnGround;
        case 37: return s.guidanceKind;
        case 40: return s.designationSwitch;
        case 48: return s.hasCamera;
        case 51: return s.hasDesignator;
        case 39: return s.heatTarget;
        case 41: return s.weaponClass;
        case 54: return s.hudMode;
        case 63: return s.masterArm;
        default: return 0;
      }
    }
    int GetFlagValue(int) override { return 0; }
    // Returns pointers into the jet or its script, not copies. *out is cleared first, so an id
    // that is unknown or not scripted gives null and 0.
    int GetObjectValue(int id, void** out) override {
      if (!out) return 0;
      *out = nullptr;
      TestjetScript& s = o->m_Script;
      // Id 38 has two sources: selectedStore names a real object in the session, while hasStore
      // offers the built-in m_Store. The second is tested later and wins when both are set.
      if (id == 38 && s.selectedStore != -1 && g_Session.obj) *out = g_Session.obj->objGetObject(s.selectedStore);
      if (id == 49 && s.hasCamera) *out = &s.camera;
      if (id == 52 && s.hasDesignator) *out = &s.designator;
      if (id == 3 && s.seekerFov != 0.0f) {
        // Copied from the script at each request, so the seeker follows changes made by a test.
        o->m_Seeker.fieldOfView = s.seekerFov;
        o->m_Seeker.gimbalAngle = s.seekerGimbal;
        o->m_Seeker.trackRate = s.seekerTrackRate;
        *out = &o->m_Seeker;
      }
      if (id == 38 && s.hasStore) *out = static_cast<BaseObjectClass*>(&o->m_Store);
      if (id == 64 && s.hasGunsight) *out = &s.gunsight;
      if (id == 65 && s.hasGun) *out = &s.gun;
      return *out != nullptr;
    }
    TestjetObject* o;
  } m_Info{this};

  // The selected store: an object of its own that answers only its type record.
  struct Store final : BaseObjectClass {
    explicit Store(TestjetObject* o) : o(o) {}
    int GetInterface(int kind, void** out) override {
      if (!out) return 0;
      *out = kind == OBJECT_KIND_INFO   ? static_cast<void*>(static_cast<ObjectInfoClass*>(&info))
             : kind == OBJECT_KIND_BASE ? static_cast<void*>(static_cast<BaseObjectClass*>(this))
                                        : nullptr;
      return *out != nullptr;
    }
    struct Info final : ObjectInfoClass {
      explicit Info(Store* s) : s(s) {}
      int GetInterface(int k, void** out) override { return s->GetInterface(k, out); }
      const char* GetTypeName() override { return s->o->m_Script.store.name; }
      const char* GetFullName() override { return s->o->m_Script.store.name; }
      int GetInfoCode() override { return -1; }
      void GetTypeRecord(void** out) override {
        if (out) *out = &s->o->m_Script.store;
      }
      float GetSpeed() override { return 0.0f; }
      float GetHeading() override { return 0.0f; }
      float GetValue(int) override { return 0.0f; }
      int GetState(int) override { return 0; }
      int GetFlagValue(int) override { return 0; }
      int GetObjectValue(int, void** out) override { return out ? (*out = nullptr, 0) : 0; }
      Store* s;
    } info{this};
    TestjetObject* o;
  } m_Store{this};

  // Getters and setters work directly on the script. Setting a position or velocity takes effect
  // at once, and setting the orientation stores it as angles, from which Orientation rebuilds the
  // matrix.
  struct Motion final : ObjectMotionClass {
    explicit Motion(TestjetObject* o) : o(o) {}
    int GetInterface(int k, void** out) override { return o->GetInterface(k, out); }
    void GetPosition(PositionClass* out) override { *out = o->m_Script.position; }
    void GetVelocity(VectorClass* out) override { *out = o->m_Script.velocity; }
    void GetOrientation(MatrixClass* out) override { *out = o->Orientation(); }
    // Row 1 of the orientation is the nose direction.
    void GetForward(VectorClass* out) override { *out = o->Orientation().row[1]; }
    void GetAngles(VectorClass* out) override { *out = o->m_Script.angles; }
    void SetPosition(const PositionClass* p) override { o->m_Script.position = *p; }
    void SetVelocity(const VectorClass* v) override { o->m_Script.velocity = *v; }
    void SetOrientation(const MatrixClass* m) override { fvecSetAnglesFromMatrix(&o->m_Script.angles, m); }
    void SetAngles(const VectorClass* a) override { o->m_Script.angles = *a; }
    TestjetObject* o;
  } m_Motion{this};

  // Giving and taking control goes through TakeControl, which also attaches or detaches the
  // avionics. Control events and values are ignored, since the script steers the jet.
  struct Player final : ObjectPlayerClass {
    explicit Player(TestjetObject* o) : o(o) {}
    int GetInterface(int k, void** out) override { return o->GetInterface(k, out); }
    void SetPlayerControlled(int on) override { o->TakeControl(on); }
    int IsPlayerControlled() override { return o->m_IsPlayer; }
    int HandleControlEvent(int, int) override { return -1; }
    float GetControlValue(int) override { return 0.0f; }
    void SetControlValue(int, float) override {}
    TestjetObject* o;
  } m_Player{this};

  struct Orders final : ObjectOrdersClass {
    explicit Orders(TestjetObject* o) : o(o) {}
    int GetInterface(int k, void** out) override { return o->GetInterface(k, out); }
    int OrdersReserved1() override { return -1; }
    int GiveOrder(int, int) override { return 0; }
    int GetOrder() override { return 0; }
    // Only the two codes named at the top get a scripted answer; any other gives 0.
    int SendMessage(int code, int, int) override {
      if (code == kHasMissionTarget) return o->m_Script.hasMissionTarget;
      return code == kOrderedTarget ? o->m_Script.orderedTarget : 0;
    }
    int GetState() override { return 0; }
    void SetParameter(int) override {}
    int GetParameter() override { return 0; }
    int GiveOrder(int, int, intptr_t) override { return 0; }
    int AssignTarget(int) override { return 0; }
    int ChangeThreat(int, int) override { return 0; }
    int GetTargetID() override { return o->m_Script.targetId; }
    int GetThreatID() override { return -1; }
    int OrdersReserved13() override { return -1; }
    int GetWaypointCount() override { return Count(); }
    void SetCurrentWaypoint(int i) override {
      // An index out of range is ignored and the current waypoint kept.
      if (i >= 0 && i < Count()) o->m_Script.currentWaypoint = i;
    }
    int GetCurrentWaypoint() override { return o->m_Script.currentWaypoint; }
    int IsAtWaypoint(int, const PositionClass*) override { return 0; }
    int GetWaypointPosition(int i, PositionClass* out) override {
      // Also covers a current waypoint of -1, for which GetCurrentWaypointPosition then returns 0
      // and leaves out untouched.
      if (i < 0 || i >= Count() || !out) return 0;
      *out = o->m_Script.waypoints[i];
      return 1;
    }
    int GetWaypoint(int, void** out) override { return out ? (*out = nullptr, 0) : 0; }
    float GetWaypointFloat(int) override { return 0.0f; }
    float GetWaypointValue(int) override { return 0.0f; }
    int GetCurrentWaypointPosition(PositionClass* out) override {
      return GetWaypointPosition(o->m_Script.currentWaypoint, out);
    }
    int GetCurrentWaypointRecord(void** out) override { return out ? (*out = nullptr, 0) : 0; }
    float GetRouteFloat() override { return 0.0f; }
    float GetCurrentWaypointValue() override { return 0.0f; }
    int GetLinkedObjectID() override { return -1; }
    void SetLinkedObject(int) override {}
    void SetGoalPoint(const VectorClass*) override {}
    void SetGoalValue(float) override {}
    float GetEngageRange() override { return 0.0f; }
    float GetSecondRange() override { return 0.0f; }
    int GetTargetScoreByID(int) override { return 0; }
    int GetThreatScoreByID(int) override { return 0; }
    // Clamps the scripted count to 0..TESTJET_WAYPOINTS, so a test that writes -3 or too large a
    // number cannot lead the lookups outside the waypoints array.
    int Count() const {
      int n = o->m_Script.waypointCount;
      return n < 0 ? 0 : n > TESTJET_WAYPOINTS ? TESTJET_WAYPOINTS : n;
    }
    TestjetObject* o;
  } m_Orders{this};

  // The cockpit: the eye at the jet, looking along its nose; the displays 1:1 on screen.
  struct View final : PlayerViewClass {
    explicit View(TestjetObject* o) : o(o) {}
    int GetInterface(int k, void** out) override { return o->GetInterface(k, out); }
    void GetViewOrientation(MatrixClass* out) override { *out = o->Orientation(); }
    void GetViewPosition(PositionClass* out) override { *out = o->m_Script.position; }
    void DrawCockpit(int, int inCockpitView) override {
      AVNInterface* avn = g_Binding.avn;
      GFXInterface* gfx = g_Session.gfx;
      // Draws only for the player's jet, seen from its cockpit, with a module bound. Other calls
      // are not counted in drawnCockpits.
      if (!inCockpitView || !avn || !o->m_IsPlayer || !gfx) return;
      ++g_Counts.drawnCockpits;
      // The gunsight's turn: the HUD draws and computes its aiming cue.
      avn->avnUpdateHud();
      const struct {
        int texture, x, y;
        const char* name;
      } displays[] = {{avn->avnGetRWRTexture(), TESTJET_RWR_X, TESTJET_RWR_Y, "RWR"},
                      {avn->avnGetRadarScopeTexture(), TESTJET_RADAR_X, TESTJET_RADAR_Y, "radar"},
                      {avn->avnGetTVScopeTexture(), TESTJET_TV_X, TESTJET_TV_Y, "TV"}};
      for (const auto& d : displays) {
        // -1 means that the avionics have no such display at the moment.
        if (d.texture == -1 || !o->m_ShowDisplays) continue;
        int w = 0, h = 0;
        gfx->gfxGetTextureSize(d.texture, &w, &h);
        gfx->gfxDrawImagePixels(d.x, d.y, w, h, d.texture, 0);
        // Positions are logged on the first drawn cockpit only, to keep the log from repeating
        // them every frame.
        if (!o->m_DisplaysLogged)
          shellPrintf("Testjet %d: cockpit shows the %s display at %d,%d, %d x %d", o->m_ID, d.name, d.x, d.y, w, h);
      }
      o->m_DisplaysLogged = 1;
    }
    void UpdateCockpitView() override {}
    int GetClipDistances(float*, float*, float*) override { return 0; }
    int GetHeadLimits(const VectorClass*, float*, float*, float*, float*) override { return 0; }
    int GetMovementLimits(VectorClass*, VectorClass*) override { return 0; }
    int IsOpenCockpit() override { return 0; }
    int IsExternalViewBlocked() override { return 0; }
    TestjetObject* o;
  } m_View{this};

  struct Signature final : ObjectSignatureClass {
    explicit Signature(TestjetObject* o) : o(o) {}
    int GetInterface(int k, void** out) override { return o->GetInterface(k, out); }
    void GetCenter(PositionClass* out) override { *out = o->m_Script.position; }
    void GetTopPoint(PositionClass* out) override { *out = o->m_Script.position; }
    void GetApparentPosition(PositionClass* out, const PositionClass*) override { *out = o->m_Script.position; }
    void GetRadarPosition(PositionClass* out, const PositionClass*) override { *out = o->m_Script.position; }
    float GetVisibleDistance() override { return 0.0f; }
    float GetMaxVisibleDistance() override { return 0.0f; }
    float GetHeatSignature(const PositionClass*) override { return 1.0f; }
    float GetRadarCrossSection(const PositionClass*) override { return o->m_Script.radarCrossSection; }
    // As a ground unit's radar: full strength near it, none beyond its range.
    float GetRadarStrengthAt(const PositionClass* at, int) override {
      const TestjetScript& s = o->m_Script;
      // A silent radar, one without a range, or a missing point gives no strength; this also keeps
      // r2 above zero for the division.
      if (s.radarState <= 0 || !(s.radarRange > 0.0f) || !at) return 0.0f;
      double dx = at->x - s.position.x, dy = at->y - s.position.y, dz = at->z - s.position.z;
      // Strength falls with the square of the distance. With radarRange 1000, r2 is 2000000: 100
      // at the jet, 50 at distance 1000, and 0 from about 1414 on.
      double d2 = dx * dx + dy * dy + dz * dz, r2 = 2.0 * double(s.radarRange) * s.radarRange;
      return d2 < r2 ? float((1.0 - d2 / r2) * 100.0) : 0.0f;
    }
    int GetRadarState() override { return o->m_Script.radarState; }
    // The player is looked up when asked: it may be chosen after the jet is made.
    int GetRadarTargetID() override {
      int target = o->m_Script.radarTarget;
      if (target != TESTJET_PLAYER_TARGET) return target;
      return g_Session.obj ? g_Session.obj->objGetPlayerObjectID() : -1;
    }
    float GetSignature12() override { return 0.0f; }
    float GetSignature13() override { return 0.0f; }
    float GetSignature14() override { return 0.0f; }
    void SetRadarMode(int mode) override {
      o->m_Script.radarState = mode;
      // Counts every call, also when the mode is unchanged, so tests can tell how often the radar
      // state was published.
      ++o->m_Script.publishCount;
    }
    void SetRadarTarget(int id) override { o->m_Script.radarTarget = id; }
    void NotifyRadarContact(int observerId, int level) override {
      TestjetScript& s = o->m_Script;
      // The first 64 contacts are recorded; illuminationCount runs on beyond that, so it tells the
      // total but must not be used unchecked as an index into the two arrays.
      if (s.illuminationCount < 64) {
        s.illuminationObserver[s.illuminationCount] = observerId;
        s.illuminationLevel[s.illuminationCount] = level;
      }
      ++s.illuminationCount;
      // Logged only when observer or level differs from the previous call, as the same contact may
      // be reported over and over.
      if (observerId != s.lastObserver || level != s.lastLevel)
        shellPrintf("Testjet %d: illuminated by %d at level %d", o->m_ID, observerId, level);
      s.lastObserver = observerId;
      s.lastLevel = level;
    }
    void MarkDetected() override {}
    int GetDetectedPosition(PositionClass*) override { return 0; }
    int IsJamming() override { return o->m_Script.jamming; }
    float GetJammingToward(const PositionClass*) override { return o->m_Script.searchJamming; }
    float GetJammingStrength(BaseObjectClass*) override { return o->m_Script.trackJamming; }
    void SetSignature23(intptr_t, intptr_t, intptr_t) override {}
    void SetSignature24(intptr_t, intptr_t, intptr_t) override {}
    TestjetObject* o;
  } m_Signature{this};

  // Forces and moments are dropped. Body rates can be set and read back through the script, body
  // acceleration only read; the other values are zero.
  struct Dynamics final : ObjectDynamicsClass {
    explicit Dynamics(TestjetObject* o) : o(o) {}
    int GetInterface(int k, void** out) override { return o->GetInterface(k, out); }
    void SetWorldForce(const VectorClass*) override {}
    void AddBodyForce(const VectorClass*) override {}
    void AddForceAtPoint(const VectorClass*, const VectorClass*) override {}
    void AddBodyMoment(const VectorClass*) override {}
    void GetAcceleration(VectorClass* out) override { *out = {}; }
    void GetBodyVelocity(VectorClass* out) override { *out = {}; }
    void GetBodyAcceleration(VectorClass* out) override { *out = o->m_Script.bodyAcceleration; }
    void GetAngularVelocity(VectorClass* out) override { *out = o->m_Script.bodyRates; }
    void GetAngularAcceleration(VectorClass* out) override { *out = {}; }
    void SetBodyVelocity(const VectorClass*) override {}
    void SetAngularVelocity(const VectorClass* rates) override { o->m_Script.bodyRates = *rates; }
    TestjetObject* o;
  } m_Dynamics{this};

  // As a store on its carrier: only the mount offset is answered.
  struct Mount final : ObjectMountClass {
    explicit Mount(TestjetObject* o) : o(o) {}
    int GetInterface(int k, void** out) override { return o->GetInterface(k, out); }
    int IsMounted() override { return 1; }
    void SetMounted(int) override {}
    void SetCarrier(BaseObjectClass*) override {}
    int GetCarrierID() override { return -1; }
    int IsShown() override { return 0; }
    void SetShown(int) override {}
    void UpdateMounted() override {}
    void SetMountOffset(const VectorClass* v) override { o->m_Script.mountOffset = *v; }
    void SetMountOrientation(const MatrixClass*) override {}
    void GetMountOffset(VectorClass* out) override { *out = o->m_Script.mountOffset; }
    void GetMountOrientation(MatrixClass* out) override { *out = MatrixClass::Identity(); }
    ModelClass* GetModelInstance() override { return nullptr; }
    void SetModel(int, ModelClass*) override {}
    TestjetObject* o;
  } m_Mount{this};

  // Buffers behind the pointers handed out by GetObjectValue and GetTypeRecord; both are filled
  // from the script when asked.
  WeaponGuidanceData m_Seeker = {};
  WeaponTypeRecord m_Type = {};
  // Simulated seconds summed from Update's steps, so each jet has its own clock, while g_Frames is
  // shared.
  float m_Time = 0.0f;
  std::string m_AvionicsModule, m_AvionicsData, m_AvionicsFolder;
  std::vector<TimedCommand> m_Commands;
  std::vector<TimedRadar> m_Radar;
  std::vector<When> m_Shots;
  When m_End;
  int m_HasEnd = 0, m_Ended = 0;
  // Index of the next entry in each timeline. Entries are never removed, and an index equal to the
  // size means that the timeline is done.
  size_t m_NextCommand = 0, m_NextRadar = 0, m_NextShot = 0;
  int m_DisplaysLogged = 0;
  int m_ShowDisplays = 1;
};

TestjetObject* asTestjet(BaseObjectClass* object) {
  void* factory = nullptr;
  // Any object may be passed in, also null. Only a jet made by this module answers with g_Factory,
  // and that is what makes the cast below valid.
  if (!object || !object->GetInterface(OBJECT_KIND_FACTORY, &factory) || factory != g_Factory) return nullptr;
  return static_cast<TestjetObject*>(object);
}

// Can be called at any time and more than once: the binding is reset at the end, so a second call
// finds nothing to do.
void unbindAvionics() {
  if (g_Binding.avn) {
    // The order matters: detach from the jet, unload, release the interface, and only then free
    // the library, since the interface's code lives in it.
    g_Binding.avn->avnAttach(nullptr);
    if (g_Binding.loadedHere) g_Binding.avn->avnUnload();
    shellReleaseInterface("AVN", &g_Binding.avn);
  }
  g_Binding.avn = nullptr;
  if (g_Binding.loadedHere && g_Shell.dll) g_Shell.dll->dllFreeLibrary(g_Binding.path);
  g_Binding = Binding{};
}

class TestjetFactory final : public ObjectDLLClass {
 public:
  // Data files and avionics folders are found relative to the directory that is current at this
  // call.
  void Initialize() override { dirGetCurrent(g_Home, sizeof g_Home); }
  void Terminate() override {}
  void BeginSession() override {
    shellGetInterface("OBJ", &g_Session.obj);
    shellGetInterface("GFX", &g_Session.gfx);
    shellGetInterface("VMG", &g_Session.vmg);
    shellGetInterface("FLT", &g_Session.flt);
    // Lets tests learn the class id through the counts.
    if (g_Session.obj) g_Counts.classId = g_Session.obj->objGetClassID("Testjet");
    // The frame clock starts anew with each session, so "@n" in a data file counts from its
    // beginning.
    g_Frames = 0;
  }
  void EndSession() override {
    // Comes first, so the avionics are detached and unloaded while the session's interfaces are
    // still held.
    unbindAvionics();
    if (g_Session.flt) shellReleaseInterface("FLT", &g_Session.flt);
    if (g_Session.vmg) shellReleaseInterface("VMG", &g_Session.vmg);
    if (g_Session.gfx) shellReleaseInterface("GFX", &g_Session.gfx);
    if (g_Session.obj) shellReleaseInterface("OBJ", &g_Session.obj);
    g_Session = Session{};
  }
  void** GetTypeList(void** out) override { return out; }
  // The record is only checked for null here; its values are read in DoInitialize.
  BaseObjectClass* CreateObject(const void* record) override { return record ? new TestjetObject : nullptr; }
  int DeleteObject(BaseObjectClass** object) override {
    // Gives up one reference and clears the caller's pointer in any case, so it cannot be used by
    // mistake afterwards.
    int result = (object && *object) ? (*object)->Release() : 0;
    if (object) *object = nullptr;
    return result;
  }
  void BeginFrame() override { ++g_Frames; }
  void EndFrame() override {}
  void Reserved9() override {}
} g_FactoryObject;

class TestjetProbe final : public TestjetProbeInterface {
 public:
  // Null for an unknown id or an object that is not a Testjet. The pointer leads into the jet, so
  // it must not be kept beyond the jet's life.
  TestjetScript* Script(int id) override {
    TestjetObject* jet = asTestjet(g_Session.obj ? g_Session.obj->objGetObject(id) : nullptr);
    return jet ? &jet->m_Script : nullptr;
  }
  TestjetCounts* Counts() override { return &g_Counts; }
  // Leaves out untouched when the id is not a Testjet.
  void Orientation(int id, MatrixClass* out) override {
    TestjetObject* jet = asTestjet(g_Session.obj ? g_Session.obj->objGetObject(id) : nullptr);
    if (jet && out) *out = jet->Orientation();
  }
} g_Probe;

}  // namespace

extern "C" __attribute__((visibility("default"))) int InitObjectDLL(IFMInterface* ifm, ObjectDLLClass** factory) {
  // Has to come first: shellPrintf and the other shell calls build on it.
  shellInit("TJET", ifm);
  shellPrintf("Initializing Testjet DLL...");
  g_Counts = {};
  g_Factory = &g_FactoryObject;
  if (factory) *factory = &g_FactoryObject;
  // The probe is a static object, so the registered pointer stays good until ExitObjectDLL takes
  // it back.
  ifm->ifmRegisterInterface("TJP", static_cast<TestjetProbeInterface*>(&g_Probe), nullptr);
  return 3;
}

extern "C" __attribute__((visibility("default"))) int ExitObjectDLL() {
  // Does nothing after a normal EndSession, but frees the avionics if the module is shut down
  // without one. It needs g_Shell, so it must run before shellExit.
  unbindAvionics();
  if (g_Shell.ifm) g_Shell.ifm->ifmUnregisterInterface("TJP");
  g_Factory = nullptr;
  return shellExit("TJET");
}
