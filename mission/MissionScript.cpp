// The event script's tables, its loading and its run: binding the parsed events to the running
// mission, stepping every event each frame and playing the queued speech one sound after the
// other.
#include "MissionScript.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "MissionControl.h"
#include "MissionFileIo.h"
#include "MissionGlobals.h"
#include "MissionIni.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/aircraft.h"
#include "interfaces/ctl.h"
#include "interfaces/mmg.h"
#include "interfaces/msg.h"
#include "interfaces/obj.h"
#include "interfaces/rnd.h"
#include "interfaces/snd.h"
#include "interfaces/vmg.h"

// InputCallback is static and gets no object, so it finds the script through this pointer, which
// the latest instance constructed sets.
MissionScriptClass* g_MissionScript = nullptr;

namespace {

bool isLive(int id) {
  if (id == -1 || !g_Mission.obj) return false;
  BaseObjectClass* object = g_Mission.obj->objGetObject(id);
  return object && object->IsActive();
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundToInt(float v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5f) : std::floor(v + 0.5f)); }

}  // namespace

MissionScriptClass::MissionScriptClass() { g_MissionScript = this; }

MissionScriptClass::~MissionScriptClass() {
  ClearSpeech();
  Clear();
  // A later instance may have taken the pointer over; it is then left alone.
  if (g_MissionScript == this) g_MissionScript = nullptr;
}

void MissionScriptClass::Load(const char* name) {
  Clear();
  m_File.clear();
  // Set after Clear, which zeroes it, and before the early returns. A mission without a usable
  // script therefore counts as loaded but has no events, and Prepare leaves m_Running at 0.
  m_Loaded = 1;
  if (strIsEmpty(name)) return;
  if (!msnIsPlainFileName(name)) {
    shellPrintf("...MissionScript=%s names a file outside the missions folder; no script.", name);
    return;
  }
  m_File = name;
  char path[KESH_MAX_PATH];
  pathCombineWithExt("", name, "MSR", path, sizeof path);
  std::vector<uint8_t> bytes;
  if (!msnReadWholeFile(path, bytes)) {
    shellPrintf("...mission script %s not found; the mission runs without one.", path);
    return;
  }
  // The buffer has no terminating zero, so the size goes along with it.
  Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void MissionScriptClass::Clear() {
  // Queued speech is not part of this; ClearSpeech releases it, because its sounds have to be
  // unloaded.
  m_Events.clear();
  m_Variables.clear();
  m_Words.clear();
  m_Inputs.clear();
  m_Running = m_Loaded = 0;
  m_RatingSet = m_Rating = m_Score = 0;
}

int MissionScriptClass::AddVariable(const char* name, float value) {
  // The returned index is how conditions and actions refer to the variable, so entries must keep
  // their place. Names are not checked for duplicates here, and FindVariable returns the first
  // match.
  m_Variables.push_back({name ? name : "", value});
  return static_cast<int>(m_Variables.size()) - 1;
}

int MissionScriptClass::FindVariable(const char* name) const {
  for (size_t i = 0; i < m_Variables.size(); ++i)
    if (strEqual(m_Variables[i].name.c_str(), name, 0)) return static_cast<int>(i);
  return -1;
}

int MissionScriptClass::AddWord(const char* text) {
  m_Words.emplace_back(text ? text : "");
  return static_cast<int>(m_Words.size()) - 1;
}

ScriptVariable* MissionScriptClass::GetVariable(int n) {
  // The pointer goes into the vector and holds only until the next AddVariable or Clear. Null for
  // a bad index is what Bind uses to leave a reference unbound.
  return n >= 0 && n < static_cast<int>(m_Variables.size()) ? &m_Variables[static_cast<size_t>(n)] : nullptr;
}

const char* MissionScriptClass::GetWord(int n) const {
  return n >= 0 && n < static_cast<int>(m_Words.size()) ? m_Words[static_cast<size_t>(n)].c_str() : nullptr;
}

const MissionEventClass* MissionScriptClass::GetEvent(int n) const {
  return n >= 0 && n < GetEventCount() ? &m_Events[static_cast<size_t>(n)] : nullptr;
}

// The control manager hands back an integer: the record's place in the input list.
void MissionScriptClass::InputCallback(int, int, int userValue) {
  MissionScriptClass* script = g_MissionScript;
  // A callback can still arrive after Clear has emptied the list, so the index is checked each
  // time.
  if (!script || userValue < 0 || userValue >= static_cast<int>(script->m_Inputs.size())) return;
  // The 1 stays until the end of the next running Update, which sets it back to 0.
  script->m_Inputs[static_cast<size_t>(userValue)].value = 1.0f;
}

// Keeps one record per control, however many conditions name it. The callback is given an index
// because a growing vector moves its records; the returned pointer is likewise good only until the
// next record is added.
ScriptInputRecord* MissionScriptClass::GetInputRecord(int controlId) {
  for (ScriptInputRecord& r : m_Inputs)
    if (r.controlId == controlId) return &r;
  m_Inputs.push_back({controlId, 0.0f});
  if (g_Mission.ctl)
    g_Mission.ctl->ctlSetCallbackById(controlId, &MissionScriptClass::InputCallback,
                                      static_cast<int>(m_Inputs.size()) - 1);
  return &m_Inputs.back();
}

// ---- the run ---------------------------------------------------------------------------------

class ScriptRunner {
 public:
  explicit ScriptRunner(MissionScriptClass& script) : m_Script(script), m_Manager(g_Mission.manager) {}

  // Flight n is entry n, ground group n entry (first ground entry + n), each only while n lies
  // within the mission's flights or ground groups.
  int FlightEntry(int n) const {
    if (!m_Manager || n < 0 || n >= m_Manager->Data().m_Flights.GetCount()) return -1;
    // The entry count can be 0 after a failed allocation even though the mission has flights, so
    // it is tested as well.
    return n < m_Manager->Status().m_EntryCount ? n : -1;
  }
  int GroundEntry(int n) const {
    if (!m_Manager || n < 0 || n >= m_Manager->Data().m_GroundGroups.GetCount()) return -1;
    int entry = m_Manager->Status().m_FirstGroundEntry + n;
    return entry < m_Manager->Status().m_EntryCount ? entry : -1;
  }
  MissionStatusEntry* Entry(int entry) const {
    if (!m_Manager) return nullptr;
    MissionStatusClass& s = m_Manager->Status();
    // An unbound index of -1 yields null here, which makes a group condition fail and a group
    // action do nothing.
    return s.m_Entries && entry >= 0 && entry < s.m_EntryCount ? &s.m_Entries[entry] : nullptr;
  }

  // Turns the number or word the script gave into a place in the running mission's tables, once,
  // so that each frame needs no name lookup. Mission time and random conditions need no binding
  // and keep -1.
  void Bind(ScriptCondition& c) {
    c.bound = -1;
    if (c.kind == TRIGGER_VARIABLE) {
      if (m_Script.GetVariable(c.index)) c.bound = c.index;
    } else if (c.kind == TRIGGER_INPUT) {
      const char* control = m_Script.GetWord(c.index);
      int id = g_Mission.ctl && control ? g_Mission.ctl->ctlGetControlId(control) : -1;
      if (id >= 0) {
        // Called to make sure the record exists; its index is then searched for, since that stays
        // valid when later binds add records.
        m_Script.GetInputRecord(id);
        for (size_t i = 0; i < m_Script.m_Inputs.size(); ++i)
          if (m_Script.m_Inputs[i].controlId == id) c.bound = static_cast<int>(i);
      }
    } else if (c.kind >= TRIGGER_AIR_FIRST && c.kind <= TRIGGER_AIR_LAST) {
      c.bound = FlightEntry(c.index);
    } else if (c.kind >= TRIGGER_GROUND_FIRST && c.kind <= TRIGGER_GROUND_LAST) {
      c.bound = GroundEntry(c.index);
    }
  }

  void Bind(ScriptAction& a) {
    a.bound = -1;
    a.hasInput = 0;
    if (a.kind >= ACTION_SET && a.kind <= ACTION_PUT_TIME) {
      if (m_Script.GetVariable(a.index)) a.bound = a.index;
    } else if (a.kind >= ACTION_AIR_FIRST && a.kind <= ACTION_AIR_LAST) {
      a.bound = FlightEntry(a.index);
    } else if (a.kind >= ACTION_GROUND_FIRST && a.kind <= ACTION_GROUND_LAST) {
      a.bound = GroundEntry(a.index);
    } else if ((a.kind == ACTION_PLAY_SPEECH && a.namedSound) || a.kind == ACTION_PLAY_AUDIO ||
               a.kind == ACTION_DISPLAY_MESSAGE || a.kind == ACTION_SET_VIEW) {
      // Speech without a named sound is played by its number and needs no word, so it stays
      // unbound.
      if (m_Script.GetWord(a.index)) a.bound = a.index;
    } else if (a.kind == ACTION_INPUT_EVENT) {
      const char* control = m_Script.GetWord(a.index);
      int id = g_Mission.ctl && control ? g_Mission.ctl->ctlGetControlId(control) : -1;
      const DeviceEventClass* binding = id >= 0 ? g_Mission.ctl->ctlGetFirstBinding(id) : nullptr;
      if (binding) {
        // The control's first binding is copied now and dispatched when the action runs. Without
        // one, hasInput stays 0 and the action does nothing.
        a.input = *binding;
        a.hasInput = 1;
      }
    }
  }

  // The group's position from its motion interface; false without one.
  static bool GroupPosition(const MissionStatusEntry* e, PositionClass& out) {
    ObjectMotionClass* motion = e ? msnObjectInterface<ObjectMotionClass>(e->m_GroupId, OBJECT_KIND_MOTION) : nullptr;
    if (!motion) return false;
    motion->GetPosition(&out);
    return true;
  }
  static ObjectInfoClass* FirstLiveMemberInfo(const MissionStatusEntry* e) {
    // The member array has a fixed size, so a larger group is searched only among its first
    // MISSION_ENTRY_MEMBERS.
    int members = std::min<int>(e->m_StartMembers, MISSION_ENTRY_MEMBERS);
    for (int i = 0; i < members; ++i)
      if (isLive(e->m_MemberIds[i])) return msnObjectInterface<ObjectInfoClass>(e->m_MemberIds[i], OBJECT_KIND_INFO);
    return nullptr;
  }

  // The condition's value; false when what it measures is missing this frame.
  bool Value(const ScriptCondition& c, float& v) {
    switch (c.kind) {
      case TRIGGER_VARIABLE: {
        ScriptVariable* var = m_Script.GetVariable(c.bound);
        if (!var) return false;
        v = var->value;
        return true;
      }
      case TRIGGER_INPUT:
        if (c.bound < 0 || c.bound >= static_cast<int>(m_Script.m_Inputs.size())) return false;
        // 1 when the control has fired since the inputs were last zeroed, otherwise 0.
        v = m_Script.m_Inputs[static_cast<size_t>(c.bound)].value;
        return true;
      case TRIGGER_MISSION_TIME:
        if (!m_Manager) return false;
        v = m_Manager->msnGetMissionTime();
        return true;
      case TRIGGER_RANDOM:
        // Drawn anew at each evaluation, so an event whose random condition fails gets another
        // draw the next time it is stepped.
        v = g_Shell.rnd ? g_Shell.rnd->rndGetFloat(100.0f) : 0.0f;
        return true;
      default:
        break;
    }
    const MissionStatusEntry* e = Entry(c.bound);
    if (!e) return false;
    // Ground kinds are shifted onto the air numbering so that both share one switch:
    // TRIGGER_GROUND_FIRST + 2 is handled as TRIGGER_AIR_FIRST + 2.
    int kind = c.kind >= TRIGGER_GROUND_FIRST ? c.kind - (TRIGGER_GROUND_FIRST - TRIGGER_AIR_FIRST) : c.kind;
    PositionClass p{};
    switch (kind) {
      case 5: {  // Waypoint
        ObjectOrdersClass* orders = msnObjectInterface<ObjectOrdersClass>(e->m_GroupId, OBJECT_KIND_ORDERS);
        if (!orders) return false;
        v = static_cast<float>(orders->GetCurrentWaypoint());
        return true;
      }
      case 6:  // Damage: the share of members lost
        if (e->m_StartMembers < 1) return false;
        // Whole-number percent, rounded down: 3 members with 2 alive gives 33. The test above
        // keeps an empty group from dividing by zero.
        v = static_cast<float>((e->m_StartMembers - e->m_LiveMembers) * 100 / e->m_StartMembers);
        return true;
      case 7:
        v = e->m_Status;
        return true;
      case 8:
        if (!GroupPosition(e, p)) return false;
        // Distance over the ground; the height difference is left out.
        v = static_cast<float>(std::hypot(p.x - c.x, p.y - c.y));
        return true;
      case 11: {
        ObjectOrdersClass* orders = msnObjectInterface<ObjectOrdersClass>(e->m_GroupId, OBJECT_KIND_ORDERS);
        PositionClass w{};
        // The script counts waypoints from 1, so its waypoint 1 is index 0.
        if (!orders || !GroupPosition(e, p) || !orders->GetWaypointPosition(c.intOperand - 1, &w)) return false;
        v = static_cast<float>(std::hypot(p.x - w.x, p.y - w.y));
        return true;
      }
      case 13:
      case 14:
      case 15:
        if (!GroupPosition(e, p)) return false;
        v = static_cast<float>(kind == 13 ? p.x : kind == 14 ? p.y : p.z);
        return true;
      case 16:
      case 17: {
        ObjectInfoClass* info = FirstLiveMemberInfo(e);
        if (!info) return false;
        v = kind == 16 ? info->GetValue(ACFT_VALUE_HEIGHT_ABOVE_GROUND)
                       : static_cast<float>(info->GetState(ACFT_STATE_STORES_LEFT));
        return true;
      }
      default:  // DistanceToAirMission, DistanceToGroundMission, Detected: no value
        return false;
    }
  }

  bool Holds(const ScriptCondition& c) {
    if (c.kind == TRIGGER_INVALID) return false;
    float v = 0;
    // A missing value fails the condition whichever comparison is asked for, so "less than" does
    // not hold for a group that cannot be measured.
    if (!Value(c, v)) return false;
    float compare = c.value;
    // A variable, when given, replaces the literal and is read at each evaluation, so changes made
    // by other events count.
    if (c.valueVariable >= 0) {
      ScriptVariable* var = m_Script.GetVariable(c.valueVariable);
      if (!var) return false;
      compare = var->value;
    }
    float d = v - compare;
    // FLT_MIN is so small that this is in effect an exact comparison: 5 against 5 gives d = 0,
    // which meets LE, GE and equality but neither LT nor GT.
    switch (c.comparison) {
      case SCRIPT_LT: return d <= -FLT_MIN;
      case SCRIPT_GT: return d >= FLT_MIN;
      case SCRIPT_LE: return d < FLT_MIN;
      case SCRIPT_GE: return d > -FLT_MIN;
      default: return std::fabs(d) < FLT_MIN;
    }
  }

  void Step(MissionEventClass& event) {
    if (event.done) return;
    // acc would let an event without conditions run at once; Prepare has already marked those as
    // done.
    bool acc = true;
    int previousLink = 1;
    for (size_t i = 0; i < event.conditions.size(); ++i) {
      const ScriptCondition& c = event.conditions[i];
      bool v = Holds(c);
      // A link of 0 joins a condition to the next by "or", any other link by "and". Neighbouring
      // "or" conditions form a group and all groups must hold: A or B and C means (A or B) and C,
      // while A and B or C means A and (B or C). With A false, B true and C true, the first gives
      // false, true, true and the event runs.
      acc = i > 0 && previousLink == 0 ? acc || v : v;
      // A group that ends false decides the event, so later conditions are not evaluated, nor
      // their random numbers drawn.
      if (!acc && c.link != 0) return;
      previousLink = c.link;
    }
    if (!acc) return;
    // All the actions run in order within this frame, and done then keeps the event from running
    // again.
    for (ScriptAction& a : event.actions) Run(a);
    event.done = 1;
  }

  void Run(ScriptAction& a) {
    if (a.valueVariable >= 0) {
      ScriptVariable* var = m_Script.GetVariable(a.valueVariable);
      // The variable is read when the action runs, not when it is bound, and fills both number
      // forms: 2.5 becomes 2.5 and 3. If the variable is missing, the action's own numbers stand.
      if (var) {
        a.floatValue = var->value;
        a.intValue = roundToInt(var->value);
      }
    }
    if (a.kind >= ACTION_SET && a.kind <= ACTION_PUT_TIME) {
      ScriptVariable* var = m_Script.GetVariable(a.bound);
      if (!var) return;
      switch (a.kind) {
        case ACTION_SET: var->value = a.floatValue; break;
        case ACTION_ADD: var->value += a.floatValue; break;
        case ACTION_SUB: var->value -= a.floatValue; break;
        case ACTION_INC: var->value += 1; break;
        case ACTION_DEC: var->value -= 1; break;
        // The one kind left in this range is ACTION_PUT_TIME, which stores the mission time.
        default: var->value = m_Manager ? m_Manager->msnGetMissionTime() : 0.0f; break;
      }
      return;
    }
    if (a.kind >= ACTION_AIR_FIRST && a.kind <= ACTION_GROUND_LAST) {
      RunGroupAction(a);
      return;
    }
    switch (a.kind) {
      case ACTION_SET_MISSION_STATUS:
        if (m_Manager) m_Manager->msnSetMissionStatusCode(a.intValue);
        break;
      case ACTION_SKIP_TO_TIME:
        // The skip happens in the middle of the action list, so later actions and events in this
        // frame already see the new time.
        if (m_Manager) m_Manager->SkipToTime(a.floatValue);
        break;
      case ACTION_PLAY_SPEECH:
        if (a.namedSound) {
          QueueSpeech(m_Script.GetWord(a.bound));
        } else if (m_Manager) {
          m_Manager->msnPlayRadioMessage(-1, -1, a.intValue, nullptr);
        }
        break;
      case ACTION_PLAY_AUDIO:
        PlayAudio(m_Script.GetWord(a.bound));
        break;
      case ACTION_DISPLAY_MESSAGE:
        // Shown as plain text: a word of the script is never a format.
        if (g_Mission.msg && m_Script.GetWord(a.bound)) g_Mission.msg->msgAddMessage("%s", m_Script.GetWord(a.bound));
        break;
      case ACTION_INPUT_EVENT:
        if (a.hasInput && g_Mission.ctl) g_Mission.ctl->ctlDispatchEvent(&a.input);
        break;
      case ACTION_SET_VIEW:
        if (g_Mission.vmg && m_Script.GetWord(a.bound)) {
          int view = g_Mission.vmg->vmgFindView(m_Script.GetWord(a.bound));
          if (view >= 0) g_Mission.vmg->vmgSelectView(view, 0);
        }
        break;
      case ACTION_SET_PLAYER_RATING:
        // m_RatingSet tells a rating of 0 from no rating. The status gets the value at once, while
        // the script keeps its own copy.
        m_Script.m_RatingSet = 1;
        m_Script.m_Rating = a.intValue;
        if (m_Manager) m_Manager->Status().m_Result = static_cast<int16_t>(a.intValue);
        break;
      case ACTION_ADD_PLAYER_SCORE:
        m_Script.m_Score += a.intValue;
        // Added to the score already in the status, then narrowed to 16 bits.
        if (m_Manager) m_Manager->Status().m_Score = static_cast<int16_t>(m_Manager->Status().m_Score + a.intValue);
        break;
      default:
        break;
    }
  }

  void RunGroupAction(const ScriptAction& a) {
    MissionStatusEntry* e = Entry(a.bound);
    if (!e) return;
    // Ground kinds are renumbered to start at 10, where the matching air kinds lie:
    // ACTION_GROUND_FIRST + 3 becomes 13 and sets the entry's status.
    int kind = a.kind >= ACTION_GROUND_FIRST ? a.kind - (ACTION_GROUND_FIRST - 10) : a.kind;
    ObjectOrdersClass* orders = msnObjectInterface<ObjectOrdersClass>(e->m_GroupId, OBJECT_KIND_ORDERS);
    int members = std::min<int>(e->m_StartMembers, MISSION_ENTRY_MEMBERS);
    switch (kind) {
      case ACTION_SET_FOCUS:
        for (int i = 0; i < members; ++i) {
          if (!isLive(e->m_MemberIds[i])) continue;
          if (g_Mission.obj) g_Mission.obj->objSetPlayerObjectID(e->m_MemberIds[i]);
          // Only the first live member takes the focus; with none alive nothing changes.
          break;
        }
        break;
      case 10:
      case 11:
        if (m_Manager) m_Manager->ActivateGroup(a.bound, kind == 10);
        break;
      case 12:
        // Waypoints count from 1 in the script and from 0 in the orders interface.
        if (orders) orders->SetCurrentWaypoint(a.intValue - 1);
        break;
      case 13:
        // This is the value that condition kind 7 reads back.
        e->m_Status = static_cast<int16_t>(a.intValue);
        break;
      case 14:
      case 15:
        // The ground-group versions have no meaning of their own.
        if (a.kind < ACTION_GROUND_FIRST) SetTarget(*e, orders, kind == 14, a.intValue);
        break;
      case 16:
        if (orders) orders->GiveOrder(a.intValue, -1, 0);
        break;
      case 17:
        for (int i = 0; i < members; ++i) {
          if (!isLive(e->m_MemberIds[i])) continue;
          if (auto* damage = msnObjectInterface<ObjectDamageClass>(e->m_MemberIds[i], OBJECT_KIND_DAMAGE))
            damage->SetInvulnerable(a.intValue);
        }
        break;
      default:
        break;
    }
  }

  // The flight's live members take the target's live members in order.
  void SetTarget(MissionStatusEntry& e, ObjectOrdersClass* orders, bool air, int target) {
    // A target of -1 names no group; instead the whole flight is told to choose again.
    if (target == -1) {
      if (orders) orders->GiveOrder(AI_MSG_RETHINK, -1, 0);
      return;
    }
    // Targets count from 1, so 0 becomes -1, finds no entry and leaves the orders as they are.
    MissionStatusEntry* t = Entry(air ? FlightEntry(target - 1) : GroundEntry(target - 1));
    if (!t || t->m_LiveMembers < 1) return;
    std::vector<int> targets;
    for (int i = 0; i < std::min<int>(t->m_StartMembers, MISSION_ENTRY_MEMBERS); ++i)
      if (isLive(t->m_MemberIds[i])) targets.push_back(t->m_MemberIds[i]);
    size_t next = 0;
    // Pairs are made one to one until either side runs out. With 4 live attackers and 2 live
    // targets, the first two attackers get an order and the others keep what they were doing;
    // surplus targets are left unassigned.
    for (int i = 0; i < std::min<int>(e.m_StartMembers, MISSION_ENTRY_MEMBERS) && next < targets.size(); ++i) {
      if (!isLive(e.m_MemberIds[i])) continue;
      auto* attacker = msnObjectInterface<ObjectOrdersClass>(e.m_MemberIds[i], OBJECT_KIND_ORDERS);
      int targetId = targets[next++];
      // The order carries the address of a local, so it has to be read during the call.
      if (attacker) attacker->GiveOrder(AI_MSG_ATTACK, -1, reinterpret_cast<intptr_t>(&targetId));
    }
  }

  // The missions folder's name.wav; -1 when it cannot be loaded.
  static int LoadMissionSound(const char* name) {
    if (!g_Mission.snd || strIsEmpty(name)) return -1;
    char folder[KESH_MAX_PATH] = {}, path[KESH_MAX_PATH];
    // Without this interface the folder stays empty and the path is built from the name alone.
    if (g_Mission.mmg) g_Mission.mmg->mmgGetMissionsDirectory(folder, sizeof folder);
    pathCombineWithExt(folder, name, "wav", path, sizeof path);
    int handle = -1;
    g_Mission.snd->sndLoadSound(&handle, path, 0);
    return handle;
  }

  void QueueSpeech(const char* name) {
    int sound = LoadMissionSound(name);
    // The sound is loaded now but not started: channel -1 marks it as waiting for StepSpeech. A
    // sound that failed to load is not queued.
    if (sound != -1) m_Script.m_Speech.push_back({-1, sound});
  }

  void PlayAudio(const char* name) {
    if (!g_Mission.snd || !name) return;
    shellPrintf("MissionEventClass::RunEvent - PlayingAudio %s...", name);
    // A sound already known by this name is preferred to loading the file. It plays at once,
    // outside the speech queue, so it can overlap speech.
    int sound = g_Mission.snd->sndFindSound(name);
    if (sound == -1) sound = LoadMissionSound(name);
    if (sound == -1) return;
    int channel = -1;
    g_Mission.snd->sndPlaySound(&channel, sound, 0);
    shellPrintf("...audio played, %s, SoundID=%d, Channel=%d", name, sound, channel);
  }

 private:
  MissionScriptClass& m_Script;
  MissionControlClass* m_Manager;
};

void MissionScriptClass::Prepare() {
  if (!m_Loaded) return;
  ScriptRunner runner(*this);
  for (MissionEventClass& event : m_Events) {
    for (ScriptCondition& c : event.conditions) runner.Bind(c);
    for (ScriptAction& a : event.actions) runner.Bind(a);
    // An event with no conditions or no actions is retired before the first step.
    if (event.conditions.empty() || event.actions.empty()) event.done = 1;
  }
  ClearSpeech();
  // Starts the rating and score afresh, so nothing from an earlier run carries into this one.
  m_RatingSet = m_Rating = m_Score = 0;
  m_Running = !m_Events.empty();
}

void MissionScriptClass::ClearSpeech() {
  while (!m_Speech.empty()) {
    SpeechEntry& head = m_Speech.front();
    if (g_Mission.snd) {
      // A playing channel is stopped before its sound is unloaded. Without the sound interface the
      // entries are simply dropped.
      if (head.channel != -1 && g_Mission.snd->sndIsPlaying(head.channel)) g_Mission.snd->sndStopSound(&head.channel);
      if (head.sound != -1) g_Mission.snd->sndUnloadSound(&head.sound);
    }
    m_Speech.pop_front();
  }
}

// The head plays until it ends; then the next one starts.
void MissionScriptClass::StepSpeech() {
  if (m_Speech.empty() || !g_Mission.snd) return;
  SpeechEntry& head = m_Speech.front();
  bool playing = false;
  if (head.channel != -1) {
    playing = g_Mission.snd->sndIsPlaying(head.channel) != 0;
  } else if (head.sound != -1) {
    g_Mission.snd->sndPlaySound(&head.channel, head.sound, 0);
    // If the sound does not start, the channel stays -1 and the entry is unloaded and removed
    // below, so it cannot hold up the queue.
    playing = head.channel != -1;
  }
  if (playing) return;
  if (head.channel != -1 && g_Mission.snd->sndIsPlaying(head.channel)) g_Mission.snd->sndStopSound(&head.channel);
  if (head.sound != -1) g_Mission.snd->sndUnloadSound(&head.sound);
  // The next entry is started by the following call, one frame later.
  m_Speech.pop_front();
}

void MissionScriptClass::Update() {
  if (!m_Loaded || !m_Running) return;
  // Speech is stepped before the events, so a line queued this frame starts on the next one at the
  // earliest.
  StepSpeech();
  ScriptRunner runner(*this);
  // Events run in list order, so a variable set by one is seen by those after it in the same
  // frame.
  for (MissionEventClass& event : m_Events) runner.Step(event);
  // Cleared after all events have been stepped, so one press is visible to each of them but does
  // not last into the next frame.
  for (ScriptInputRecord& r : m_Inputs) r.value = 0.0f;
}
