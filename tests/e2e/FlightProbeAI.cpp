// The flight probe's part for the AI flights, switched on from the environment:
// - KESH_E2E_WINGMEN (any value): the player's flight every 25th frame (each member's place,
//   heading, bank and speed, its place in the lead's axes, the flight's current waypoint), and
//   at every screenshot key where the picture shows each member;
// - KESH_E2E_FIGHT="<frame>,<frame>,...": the fight of the flight after the player's. Two frames
//   before each frame named the target view (Views.ini's fifth: behind the object, towards its
//   target) goes onto the first member of that flight with a live target; at the frame the
//   picture is taken and where it shows the member and its target is logged. At the first kill
//   the external view (the third) goes onto the killer, its picture 15 frames later, and the
//   flight ends 5 frames after that. With the word "player" in the list the fight is the one
//   against the player: not the first kill but the first missile launched at him, round or
//   missile that hits him or burst fired at him from an aircraft of the other side ends the
//   flight so, the view on the shooter.
//   These views and pictures are staging: no control of the player's puts the camera on
//   another aircraft.
// With either: the mission's entries and their members at the first frame, and, with the
// frame they were seen in, the mission's new events, each change of the radio's last caller;
// with the fight also the rounds fired and the missiles launched, which the mission logs only
// for the player's flight.
#include "FlightProbeAI.h"

#include "FlightProbeWrite.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "Borrowed.h"
#include "Shell.h"
#include "interfaces/aircraft.h"
#include "interfaces/ctl.h"
#include "interfaces/flt.h"
#include "interfaces/gfx.h"
#include "interfaces/missiondata.h"
#include "interfaces/msn.h"
#include "interfaces/obj.h"
#include "interfaces/vmg.h"
#include "interfaces/weapons.h"
#include "shell/Switches.h"

namespace {

template <class T>
T* ObjectPart(OBJInterface* obj, int id, int kind) {
  void* p = nullptr;
  if (!obj || id == -1 || !obj->objGetObjectInterface(id, kind, &p)) return nullptr;
  return static_cast<T*>(p);
}

// The frames of a list "<frame>,<frame>,..." in the environment; words among them are passed over.
std::vector<int> FrameList(KeshSwitch list) {
  std::vector<int> frames;
  for (const char* p = switchText(list); p && *p;) {
    char* end = nullptr;
    const long n = std::strtol(p, &end, 10);
    if (end == p) {  // a word, not a frame
      const char* comma = std::strchr(p, ',');
      if (!comma) break;
      p = comma + 1;
      continue;
    }
    frames.push_back(static_cast<int>(n));
    p = *end == ',' ? end + 1 : end;
  }
  return frames;
}

// The ids of one group's objects, walked through the object manager.
struct Walk : ObjectEnumerationRecord {
  std::vector<int> found;
  static int Keep(BaseObjectClass* object, ObjectEnumerationRecord* record) {
    if (object) static_cast<Walk*>(record)->found.push_back(object->GetID());
    return 0;
  }
  Walk(OBJInterface* obj, const char* group) : ObjectEnumerationRecord{} {
    mode = 0;
    groupId = obj ? obj->objGetGroupID(group) : -1;
    callback = &Keep;
    if (groupId != -1) obj->objEnumerateObjects(0, 1, this);
  }
};

class AiShows {
 public:
  void Begin() {
    *this = AiShows();
    m_Wingmen = switchText(KeshSwitch::E2eWingmen) != nullptr;
    m_FightFrames = FrameList(KeshSwitch::E2eFight);
    const char* fight = switchText(KeshSwitch::E2eFight);
    m_AgainstPlayer = fight && std::strstr(fight, "player");
    m_Fight = !m_FightFrames.empty() || m_AgainstPlayer;
  }
  void Frame(int frame) {
    if (!m_Wingmen && !m_Fight) return;
    Borrowed<MSNInterface> msn("MSN");
    Borrowed<OBJInterface> obj("OBJ");
    if (!msn.get() || !obj.get()) return;
    MissionStatusClass* status = nullptr;
    MissionDataClass* data = nullptr;
    msn->msnGetMissionStatus(&status);
    msn->msnGetMissionData(&data);
    if (!status || !data) return;
    m_Frame = frame;
    if (m_Player == -1) m_Player = obj->objGetPlayerObjectID();
    if (!m_EntriesLogged) LogEntries(obj.get(), *status);
    LogEvents(obj.get(), *status);
    LogRadio(msn.get());
    if (m_Fight) LogShots(obj.get());
    if (m_Fight) GunsOnThePlayer(obj.get(), msn.get());
    if (m_Wingmen) Wingmen(obj.get(), Entry(*status, data->m_PlayerFlight));
    if (m_Fight) Fight(obj.get(), Entry(*status, data->m_PlayerFlight + 1));
  }

 private:
  static const MissionStatusEntry* Entry(const MissionStatusClass& s, int n) {
    return s.m_Entries && n >= 0 && n < s.m_EntryCount ? &s.m_Entries[n] : nullptr;
  }
  static int Members(const MissionStatusEntry& e) { return std::min<int>(e.m_StartMembers, MISSION_ENTRY_MEMBERS); }

  void LogEntries(OBJInterface* obj, const MissionStatusClass& s) {
    if (s.m_EntryCount <= 0 || !s.m_Entries) return;
    m_EntriesLogged = 1;
    for (int e = 0; e < s.m_EntryCount; ++e) {
      const MissionStatusEntry& entry = s.m_Entries[e];
      e2eProbeWrite(ProbeLine("entry")
                        .add("index", e)
                        .add("group", entry.m_GroupId)
                        .add("start_members", entry.m_StartMembers)
                        .add("members", std::vector<int>(entry.m_MemberIds, entry.m_MemberIds + Members(entry))));
      for (int i = 0; i < Members(entry); ++i) {
        auto* motion = ObjectPart<ObjectMotionClass>(obj, entry.m_MemberIds[i], OBJECT_KIND_MOTION);
        if (!motion) continue;
        PositionClass p{};
        VectorClass angles{};
        motion->GetPosition(&p);
        motion->GetAngles(&angles);
        e2eProbeWrite(ProbeLine("entry-member")
                          .add("index", e)
                          .add("member", i)
                          .add("x_m", p.x, 1)
                          .add("y_m", p.y, 1)
                          .add("z_m", p.z, 1)
                          .add("heading_deg", angles.y * 57.29578, 1));
      }
    }
  }
  void LogEvents(OBJInterface* obj, const MissionStatusClass& s) {
    for (; m_Events < s.m_EventCount && s.m_Events; ++m_Events) {
      const MissionEventRecord& e = s.m_Events[m_Events];
      e2eProbeWrite(ProbeLine("seen-event")
                        .add("kind", e.kind)
                        .add("by", e.actorId)
                        .add("on", e.objectId)
                        .add("frame", m_Frame));
      if (m_EndFrame >= 0) continue;
      if (m_AgainstPlayer ? ShotAtThePlayer(obj, e) : e.kind == MISSION_EVENT_DESTROYED) {
        m_EndFrame = m_Frame;
        m_EndActor = e.actorId;
      }
    }
  }
  // Rounds carry no place or shooter to ask for: an aircraft of the other side fires at the
  // player when it holds its gun trigger with him for its target, its nose on him within 10
  // degrees and 2 km. Logged once a burst.
  void GunsOnThePlayer(OBJInterface* obj, MSNInterface* msn) {
    const int player = obj->objGetPlayerObjectID();
    auto* own = ObjectPart<ObjectMotionClass>(obj, player, OBJECT_KIND_MOTION);
    if (!own) return;
    PositionClass at{};
    own->GetPosition(&at);
    for (int id : Walk(obj, "AircraftGroup").found) {
      bool aiming = false;
      auto* controls = ObjectPart<ObjectPlayerClass>(obj, id, OBJECT_KIND_PLAYER);
      auto* orders = ObjectPart<ObjectOrdersClass>(obj, id, OBJECT_KIND_ORDERS);
      auto* motion = ObjectPart<ObjectMotionClass>(obj, id, OBJECT_KIND_MOTION);
      double range = 0, off = 0;
      if (id != player && controls && orders && motion && controls->GetControlValue(ACFT_CONTROL_GUN_TRIGGER) >= 1.0f &&
          orders->GetTargetID() == player && FromTheOtherSide(obj, id)) {
        PositionClass from{};
        VectorClass forward{};
        motion->GetPosition(&from);
        motion->GetForward(&forward);
        const double dx = at.x - from.x, dy = at.y - from.y, dz = at.z - from.z;
        range = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (range > 1.0) off = std::acos(std::clamp((dx * forward.x + dy * forward.y + dz * forward.z) / range, -1.0, 1.0));
        aiming = range > 1.0 && range < 2000.0 && off * 57.29578 < 10.0;
      }
      if (aiming && !m_Firing.count(id)) {
        e2eProbeWrite(ProbeLine("guns-at-player")
                          .add("by", id)
                          .add("range_m", range, 0)
                          .add("off_nose_deg", off * 57.29578, 1)
                          .add("frame", m_Frame));
        if (m_AgainstPlayer && m_EndFrame < 0) {
          LogShotAtThePlayer("guns", id, msn->msnGetMissionTime());
          m_EndFrame = m_Frame;
          m_EndActor = id;
        }
      }
      if (aiming) m_Firing.insert(id);
      else m_Firing.erase(id);
    }
  }
  // An aircraft not of the player's side.
  static bool FromTheOtherSide(OBJInterface* obj, int id) {
    BaseObjectClass* actor = obj->objGetObject(id);
    Borrowed<MSNInterface> msn("MSN");
    return actor && msn.get() && (actor->GetFlags() & obj->objGetNamedValue("AIR")) &&
           msn->msnGetRelationToPlayerById(id) != 1;
  }
  // A store released at the player, a round or a missile that hit him, from an aircraft of the
  // other side: named "launch", "hit" and "missile-hit". A hit that kills him takes his id from
  // the object manager before the probe sees the event: his jet is the one he started in.
  bool ShotAtThePlayer(OBJInterface* obj, const MissionEventRecord& e) const {
    const char* what = e.kind == MISSION_EVENT_MISSILE_LAUNCH ? "launch"
                       : e.kind == MISSION_EVENT_ROUND_HIT    ? "hit"
                       : e.kind == MISSION_EVENT_MISSILE_HIT  ? "missile-hit"
                                                              : nullptr;
    if (!what || e.objectId == -1 || e.objectId != m_Player || !FromTheOtherSide(obj, e.actorId))
      return false;
    LogShotAtThePlayer(what, e.actorId, e.time);
    return true;
  }
  void LogShotAtThePlayer(const char* what, int by, double time) const {
    e2eProbeWrite(ProbeLine("shot-at-player").add("what", what).add("by", by).add("frame", m_Frame).add("time_s", time, 2));
  }
  // The mission keeps only the last call's caller and callee: a change of either is a new call.
  void LogRadio(MSNInterface* msn) {
    const int from = msn->msnGetLastRadioSender(), to = msn->msnGetLastRadioReceiver();
    if (from == m_RadioFrom && to == m_RadioTo) return;
    m_RadioFrom = from;
    m_RadioTo = to;
    if (from == -1) return;
    e2eProbeWrite(ProbeLine("radio").add("from", from).add("to", to).add("frame", m_Frame));
  }
  // Rounds have no place to ask for: the new ones of each frame are counted. A store seen off
  // its rails for the first time was launched by its carrier (a store jettisoned goes while
  // still mounted).
  void LogShots(OBJInterface* obj) {
    Walk rounds(obj, "BulletGroup"), stores(obj, "MissileGroup");
    std::set<int> now;
    int fresh = 0;
    for (int id : rounds.found) {
      now.insert(id);
      fresh += !m_Rounds.count(id);
    }
    m_Rounds.swap(now);
    if (fresh) {
      e2eProbeWrite(ProbeLine("rounds").add("new", fresh).add("frame", m_Frame));
    }
    for (int id : stores.found) {
      auto* mount = ObjectPart<ObjectMountClass>(obj, id, OBJECT_KIND_MOUNT);
      if (!mount) continue;
      if (mount->IsMounted()) {
        m_Mounted[id] = mount->GetCarrierID();
      } else if (!m_Launched.count(id)) {
        m_Launched.insert(id);
        const auto carried = m_Mounted.find(id);
        const int by = carried != m_Mounted.end() ? carried->second : mount->GetCarrierID();
        auto* info = ObjectPart<ObjectInfoClass>(obj, id, OBJECT_KIND_INFO);
        const int target = info ? info->GetState(MISSILE_STATE_TARGET) : -1;
        e2eProbeWrite(ProbeLine("launch").add("id", id).add("by", by).add("target", target).add("frame", m_Frame));
      }
    }
  }

  struct Member {
    PositionClass at{};
    VectorClass forward{0.0f, 1.0f, 0.0f}, angles{};
    float speed = 0.0f;
  };
  void Wingmen(OBJInterface* obj, const MissionStatusEntry* entry) {
    if (!entry) return;
    std::vector<Member> now;
    for (int i = 0; i < Members(*entry); ++i) {
      Member one;
      if (auto* m = ObjectPart<ObjectMotionClass>(obj, entry->m_MemberIds[i], OBJECT_KIND_MOTION)) {
        m->GetPosition(&one.at);
        m->GetForward(&one.forward);
        m->GetAngles(&one.angles);
        VectorClass v{};
        m->GetVelocity(&v);
        one.speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      }
      now.push_back(one);
    }
    // The key's picture is read back at once: it shows the frame before this one.
    Borrowed<CTLInterface> ctl("CTL");
    if (ctl && ctl->ctlIsControlDown(ctl->ctlGetControlId("SCREEN_SHOT")) && !m_Drawn.empty()) {
      ++m_Pictures;
      Borrowed<GFXInterface> gfx("GFX");
      CameraClass* camera = gfx ? gfx->gfxGetCurrentCamera() : nullptr;
      for (size_t i = 0; camera && i < m_Drawn.size(); ++i) {
        VectorClass screen{-1.0f, -1.0f, -1.0f}, relative{};
        camera->ProjectWorldPoint(&screen, &m_Drawn[i]);
        camera->GetRelativePosition(&relative, &m_Drawn[i]);
        const double away = std::sqrt(relative.x * relative.x + relative.y * relative.y + relative.z * relative.z);
        e2eProbeWrite(ProbeLine("wingmen-picture")
                          .add("picture", m_Pictures)
                          .add("frame", m_Frame)
                          .add("member", int(i) + 1)
                          .add("column_px", screen.x, 0)
                          .add("row_px", screen.z, 0)
                          .add("range_m", away, 0));
      }
    }
    if (m_Frame % 25 == 0 && !now.empty()) {
      auto* orders = ObjectPart<ObjectOrdersClass>(obj, entry->m_GroupId, OBJECT_KIND_ORDERS);
      const int waypoint = orders ? orders->GetCurrentWaypoint() : -1;
      const Member& lead = now[0];
      const double flat = std::hypot(lead.forward.x, lead.forward.y), level = flat > 0.1 ? flat : 1.0;
      const double fx = lead.forward.x / level, fy = lead.forward.y / level;  // ahead on the map; right is (fy, -fx)
      for (size_t i = 0; i < now.size(); ++i) {
        const Member& m = now[i];
        const double dx = m.at.x - lead.at.x, dy = m.at.y - lead.at.y;
        e2eProbeWrite(ProbeLine("wingmen")
                          .add("frame", m_Frame)
                          .add("waypoint", waypoint)
                          .add("member", int(i) + 1)
                          .add("x_m", m.at.x, 1)
                          .add("y_m", m.at.y, 1)
                          .add("z_m", m.at.z, 1)
                          .add("heading_deg", m.angles.y * 57.29578f, 2)
                          .add("bank_deg", m.angles.z * 57.29578f, 2)
                          .add("speed_mps", m.speed, 1)
                          .add("right_of_lead_m", dx * fy - dy * fx, 1)
                          .add("ahead_of_lead_m", dx * fx + dy * fy, 1)
                          .add("above_lead_m", m.at.z - lead.at.z, 1));
      }
    }
    m_Drawn.clear();
    for (const Member& m : now) m_Drawn.push_back(m.at);
  }

  // Where the current camera puts a point to show it where the last drawn frame's camera did:
  // a camera following a fast aircraft moved on since that frame.
  PositionClass AsSeenThen(CameraClass* camera, const PositionClass& at) const {
    const VectorClass rel{float(at.x - m_DrawnEye.x), float(at.y - m_DrawnEye.y), float(at.z - m_DrawnEye.z)};
    PositionClass eye{};
    MatrixClass axes{};
    camera->GetPosition(&eye);
    camera->GetOrientation(&axes);
    PositionClass seen = eye;
    for (int row = 0; row < 3; ++row) {
      const float along = rel.Dot(m_DrawnAxes.row[row]);
      seen.x += axes.row[row].x * along;
      seen.y += axes.row[row].y * along;
      seen.z += axes.row[row].z * along;
    }
    return seen;
  }

  void Fight(OBJInterface* obj, const MissionStatusEntry* pair) {
    std::vector<int> frames = m_FightFrames;
    if (m_EndFrame >= 0) frames = {m_EndFrame + 15};
    if (!pair) return;
    const bool soon = std::find(frames.begin(), frames.end(), m_Frame + 2) != frames.end();
    const bool shot = std::find(frames.begin(), frames.end(), m_Frame) != frames.end();
    if (m_EndFrame >= 0 && !m_EndViewed) {
      // Once, at the kill: the external view on the killer, which may be the aircraft viewed
      // already.
      m_EndViewed = 1;
      m_Viewed = m_EndActor;
      m_Target = -1;
      if (Borrowed<VMGInterface> vmg("VMG"); vmg.get()) vmg->vmgSelectObjectView(2, m_Viewed, 1);
      e2eProbeWrite(ProbeLine("fight-view")
                        .add("on", m_Viewed)
                        .add("as", m_AgainstPlayer ? "shooter" : "killer")
                        .add("frame", m_Frame));
    } else if (soon && m_EndFrame < 0) {
      m_Viewed = m_Target = -1;
      for (int i = 0; i < Members(*pair) && m_Viewed == -1; ++i) {
        auto* orders = ObjectPart<ObjectOrdersClass>(obj, pair->m_MemberIds[i], OBJECT_KIND_ORDERS);
        const int target = orders ? orders->GetTargetID() : -1;
        if (target != -1 && ObjectPart<ObjectMotionClass>(obj, target, OBJECT_KIND_MOTION)) {
          m_Viewed = pair->m_MemberIds[i];
          m_Target = target;
        }
      }
      if (m_Viewed == -1) m_Viewed = pair->m_MemberIds[0];
      if (Borrowed<VMGInterface> vmg("VMG"); vmg.get()) vmg->vmgSelectObjectView(4, m_Viewed, 1);
      e2eProbeWrite(
          ProbeLine("fight-view").add("on", m_Viewed).add("as", "member").add("target", m_Target).add("frame", m_Frame));
    }
    if (shot) {
      Borrowed<GFXInterface> gfx("GFX");
      CameraClass* camera = gfx ? gfx->gfxGetCurrentCamera() : nullptr;
      const int ids[2] = {m_Viewed, m_Target};
      ++m_Pictures;
      for (int k = 0; camera && k < 2; ++k) {
        if (ids[k] == -1) continue;
        VectorClass screen{-1.0f, -1.0f, -1.0f};
        const PositionClass seen = AsSeenThen(camera, m_FightDrawn[k]);
        camera->ProjectWorldPoint(&screen, &seen);
        const VectorClass relative{float(m_FightDrawn[k].x - m_DrawnEye.x), float(m_FightDrawn[k].y - m_DrawnEye.y),
                                   float(m_FightDrawn[k].z - m_DrawnEye.z)};
        const char* what = k ? "target" : m_EndFrame < 0 ? "member" : m_AgainstPlayer ? "shooter" : "killer";
        // Shot001 is the loading screen's.
        const double away = std::sqrt(relative.x * relative.x + relative.y * relative.y + relative.z * relative.z);
        e2eProbeWrite(ProbeLine("fight-picture")
                          .add("shot", m_Pictures + 1)
                          .add("frame", m_Frame)
                          .add("what", what)
                          .add("id", ids[k])
                          .add("column_px", screen.x, 0)
                          .add("row_px", screen.z, 0)
                          .add("range_m", away, 0));
      }
      if (Borrowed<FLTInterface> flt("FLT"); flt.get()) flt->fltTakeScreenShot();
    }
    // The picture shows the frame last drawn: where both were then, and the camera they were
    // seen from.
    const int ids[2] = {m_Viewed, m_Target};
    for (int k = 0; k < 2; ++k)
      if (auto* m = ObjectPart<ObjectMotionClass>(obj, ids[k], OBJECT_KIND_MOTION)) m->GetPosition(&m_FightDrawn[k]);
    if (Borrowed<GFXInterface> gfx("GFX"); gfx.get())
      if (CameraClass* camera = gfx->gfxGetCurrentCamera()) {
        camera->GetPosition(&m_DrawnEye);
        camera->GetOrientation(&m_DrawnAxes);
      }
    // After the kill's picture the flight ends; without a kill the player's script ends it.
    if (m_EndFrame >= 0 && m_Frame == frames.back() + 5)
      if (Borrowed<FLTInterface> flt("FLT"); flt.get()) flt->fltSetExitCode(1);
  }

  bool m_Wingmen = false, m_Fight = false, m_AgainstPlayer = false;
  std::vector<int> m_FightFrames;
  int m_Frame = 0, m_EntriesLogged = 0, m_Events = 0, m_Pictures = 0;
  int m_RadioFrom = -1, m_RadioTo = -1;
  int m_EndFrame = -1, m_EndActor = -1, m_EndViewed = 0;
  int m_Player = -1;  // the jet the player started in
  std::set<int> m_Rounds, m_Launched, m_Firing;
  std::map<int, int> m_Mounted;  // a store on its rails, and its carrier
  std::vector<PositionClass> m_Drawn;  // the player's flight in the frame last drawn
  int m_Viewed = -1, m_Target = -1;    // the aircraft the fight's view follows, and its target
  PositionClass m_FightDrawn[2]{};     // both in the frame last drawn
  PositionClass m_DrawnEye{};          // that frame's camera
  MatrixClass m_DrawnAxes{};
} g_AiShows;

}  // namespace

void e2eAiShowsBegin() { g_AiShows.Begin(); }
void e2eAiShowsFrame(int frame) { g_AiShows.Frame(frame); }
