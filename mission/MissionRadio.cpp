// Radio concepts and their playback: the table of sentences by message number, each sentence
// spoken through SPC in the voice and with the call signs its message range gives, its body
// filled with the clock positions, ranges, heights and counts of the objects it speaks of.
#include "MissionRadio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "IniFile.h"
#include "common/PercentChance.h"
#include "MissionControl.h"
#include "MissionGlobals.h"
#include "MissionWords.h"
#include "Shell.h"
#include "interfaces/aircraft.h"
#include "interfaces/obj.h"
#include "interfaces/rnd.h"
#include "interfaces/spc.h"

namespace radio {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

// Gives 0 to 11, with 0 for twelve o'clock, or -1 for an angle that is not finite, which a
// Sentence then leaves out. Adding 0.5 centres each sector on its hour: 350 degrees gives 12.17,
// cut to 12 and wrapped to 0.
int ClockOf(double angle) {
  if (!std::isfinite(angle)) return -1;
  double a = std::fmod(angle, kTwoPi);
  // fmod keeps the sign of its argument, so -90 degrees must be lifted to 270, which is 9 o'clock.
  if (a < 0) a += kTwoPi;
  int c = static_cast<int>(a * 12.0 / kTwoPi + 0.5);
  return c % 12;
}

// atan2 with dx first measures clockwise from the +y axis. An object at dx 100, dy 0 is at 3
// o'clock for heading 0 and at 12 o'clock for a heading of a quarter turn.
int ClockFrom(double dx, double dy, double heading) { return ClockOf(std::atan2(dx, dy) - heading); }

// The same rounding as ClockOf in eight sectors: 45 degrees gives 1, and 340 degrees gives 8.06,
// which wraps to 0.
int OctantOf(double angle) {
  if (!std::isfinite(angle)) return -1;
  double a = std::fmod(angle, kTwoPi);
  if (a < 0) a += kTwoPi;
  return static_cast<int>(a * 8.0 / kTwoPi + 0.5) % 8;
}

// Turns the counterclockwise angle from +x into a clockwise one from +y. The result may be
// negative, as for dx -1, dy 0, which gives minus a quarter turn; OctantOf wraps that to 6.
double BearingOf(double dx, double dy) { return kTwoPi / 4 - std::atan2(dy, dx); }

int RangeClass(double metres) {
  // Metres to nautical miles. Up to 10 miles each whole mile has its class, one below its number:
  // 9260 m is 5 miles and class 4. Distances that round to 0 share class 0 with 1 mile, and those
  // that round to 11 or 12 share class 9 with 10.
  double n = metres * 0.0005399;
  if (!std::isfinite(n)) return -1;
  if (n < 12.5) return std::clamp(static_cast<int>(std::lround(n)) - 1, 0, 9);
  if (n < 17.5) return 10;
  if (n < 22.5) return 11;
  if (n < 35) return 12;
  return 13;
}

int AltitudeClass(double metres) {
  // Metres to units of 5000 feet: 3000 m is 9843 feet, or 1.97, giving class 2. Negative heights
  // count as 0, and 12 stands for 60000 feet and more.
  double v = metres * 3.2808399 * 0.0002;
  if (!std::isfinite(v)) return -1;
  return std::clamp(static_cast<int>(std::lround(v)), 0, 12);
}

// An empty or unknown group, counted as 0, falls in the same class as a single aircraft.
int GroupSizeA(int live) { return live < 2 ? 0 : live < 6 ? 1 : 2; }
int GroupSizeB(int live) { return live < 2 ? 0 : live < 4 ? 1 : live < 8 ? 2 : live < 16 ? 3 : 4; }

// Estimates the length without a square root: 3 and 4 give 0.96 * 4 + 0.4 * 3 = 5.04 instead of 5.
// Along an axis the result is 4 percent short.
double ApproximateLength(double dx, double dy) {
  const double a = std::fabs(dx), b = std::fabs(dy);
  return a > b ? 0.96 * a + 0.4 * b : 0.96 * b + 0.4 * a;
}

int WindSpeedClass(double v, double speedFactor) {
  // Classes are 5 wide after scaling: a scaled speed of 13 gives 2.1 and class 2. Below 7.5 the
  // class is 0, and from 22.5 on it is 4.
  double s = (v * speedFactor - 2.5) * 0.2;
  if (!std::isfinite(s) || s < 1) return 0;
  return std::min(4, static_cast<int>(s));
}

}  // namespace radio

// The result is in 0 to n - 1 whatever the generator returns; 0 also covers an empty range or a
// missing generator.
int radio::RandomBelow(int n) {
  if (n <= 0 || !g_Shell.rnd) return 0;
  return std::clamp(g_Shell.rnd->rndGetInt(n), 0, n - 1);
}

namespace {

// Resolves a fragment name of a concept; an empty name is none, an unknown one is logged.
int32_t fragmentOf(IniFileClass& ini, const char* section, const char* key) {
  char name[128] = "";
  ini.GetString(section, key, "", name, sizeof name);
  if (!name[0] || !g_Mission.spc) return -1;
  int f = g_Mission.spc->spcFindFragment(name);
  if (f < 0) shellPrintf("...radio %s: %s names no speech fragment %s; left out.", section, key, name);
  return f;
}

}  // namespace

void MissionRadioClass::LoadConcepts(const char* file) {
  // The old table goes first, so a null, empty or unreadable file leaves no concepts and Play has
  // nothing to speak.
  FreeConcepts();
  if (!file || !*file) return;
  IniFileClass ini(file, 0, 0, 0);
  if (ini.IsNew()) return;
  // Outside a flight the speech system is borrowed for the names.
  const bool borrowed = !g_Mission.spc && shellGetInterface("SPC", &g_Mission.spc) && g_Mission.spc;
  char section[32], key[32];
  // Sections count from 1 and records from 0, so message 0 is Concept001. The first missing
  // section ends the table; later ones are not read.
  for (int n = 1;; ++n) {
    std::snprintf(section, sizeof section, "Concept%03d", n);
    if (!ini.SectionExists(section)) break;
    RadioConceptRecord r;
    r.priority = ini.GetInt(section, "Priority", 0);
    r.target = fragmentOf(ini, section, "TargetFragmentID");
    r.caller = fragmentOf(ini, section, "CallerFragmentID");
    int count = 0;
    // The body likewise ends at the first missing key, and fragments past the eighth are dropped.
    for (;; ++count) {
      std::snprintf(key, sizeof key, "BodyFragment%03d", count + 1);
      if (!ini.KeyExists(section, key)) break;
    }
    r.bodyCount = std::clamp(count, 0, 8);
    for (int b = 0; b < r.bodyCount; ++b) {
      std::snprintf(key, sizeof key, "BodyFragment%03d", b + 1);
      r.body[b] = fragmentOf(ini, section, key);
    }
    // The record is kept even when its fragments are unknown; leaving it out would shift the
    // number of every later message.
    m_RadioConcepts.push_back(r);
  }
  // Call-sign numbers count within each nation's own lists, so a nation whose names the speech
  // file has a fragment for speaks them from it (named like its callsign list).
  for (int i = 0; i < m_Data.m_Flights.GetCount(); ++i) {
    const AircraftMissionClass* f = m_Core.GetAircraftMission(i);
    if (!f || f->m_Nation < 0) continue;
    bool known = false;
    for (const auto& n : m_NationCallsignFragments) known = known || n.first == f->m_Nation;
    if (known) continue;
    const NationClass* nation = m_Nations.GetNation(f->m_Nation);
    const int fragment = nation && !nation->m_CallsignList.empty() && g_Mission.spc
                             ? g_Mission.spc->spcFindFragment(nation->m_CallsignList.c_str()) : -1;
    // Stored even when the fragment is -1, so each nation is looked up once; -1 later means that
    // the concept's own fragment speaks.
    m_NationCallsignFragments.emplace_back(f->m_Nation, fragment);
  }
  // Only an interface obtained here is given back; one that was already held stays with its
  // holder.
  if (borrowed) shellReleaseInterface("SPC", &g_Mission.spc);
}

void MissionRadioClass::FreeConcepts() {
  m_RadioConcepts.clear();
  m_NationCallsignFragments.clear();
}


// ---- one sentence ---------------------------------------------------------------------------------

namespace {

// The position and heading count only when ok is true.
struct ObjectView {
  bool ok = false;
  PositionClass at{};
  float heading = 0;
};

// Succeeds for an active object with a motion interface. The info interface is optional: without
// it the heading stays 0.
ObjectView viewOf(int id) {
  ObjectView v;
  BaseObjectClass* o = id != -1 && g_Mission.obj ? g_Mission.obj->objGetObject(id) : nullptr;
  if (!o || !o->IsActive()) return v;
  void* motion = nullptr;
  void* info = nullptr;
  if (!o->GetInterface(OBJECT_KIND_MOTION, &motion) || !motion) return v;
  static_cast<ObjectMotionClass*>(motion)->GetPosition(&v.at);
  if (o->GetInterface(OBJECT_KIND_INFO, &info) && info) v.heading = static_cast<ObjectInfoClass*>(info)->GetHeading();
  v.ok = true;
  return v;
}

// A sentence being built: the body fragments in order, each with its value or at random.
class Sentence {
 public:
  // The record is held by reference, so the concept table must not be reloaded while a sentence is
  // being built.
  Sentence(const RadioConceptRecord& r) : m_Record(r) {}
  // Two more places than the body are asked for, for the target and the caller. After a successful
  // Begin, each path must finish with End or Rest.
  bool Begin(int voice) {
    SPCInterface* spc = g_Mission.spc;
    return spc && spc->spcBeginSentence(m_Record.priority, m_Record.bodyCount + 2, voice, nullptr);
  }
  // A value below 0 leaves its fragment out: SPC would speak a random variation for -1.
  static void Add(int fragment, int variation) {
    if (fragment >= 0 && variation >= 0 && g_Mission.spc) g_Mission.spc->spcAddFragment(fragment, variation);
  }
  // A call sign may come with the fragment of its nation's names, spoken in the concept's place.
  void Target(int variation, int fragment = -1) { Add(Speaking(m_Record.target, fragment), variation); }
  void Caller(int variation, int fragment = -1) { Add(Speaking(m_Record.caller, fragment), variation); }
  // The next body fragment with a value; -1 as a value leaves it out. A fragment given speaks in
  // the body fragment's place (a nation's call signs, another concept's words).
  void Body(int variation, int fragment = -1) {
    // The place advances even when nothing is spoken, so later values still meet their own
    // fragments. Calls past the body's end add nothing.
    if (m_Next < m_Record.bodyCount) Add(Speaking(m_Record.body[m_Next], fragment), variation);
    ++m_Next;
  }
  // The next body place spoken by another fragment.
  void BodyInstead(int fragment, int variation) {
    // Unlike Body with a fragment, this speaks even where the record's own fragment is missing.
    if (m_Next < m_Record.bodyCount) Add(fragment, variation);
    ++m_Next;
  }
  void Skip() { ++m_Next; }
  // The next body fragment in a variation of SPC's choosing.
  void Random() {
    // Calls SPC directly because Add would drop the -1 that asks for a random variation.
    if (m_Next < m_Record.bodyCount && m_Record.body[m_Next] >= 0 && g_Mission.spc)
      g_Mission.spc->spcAddFragment(m_Record.body[m_Next], -1);
    ++m_Next;
  }
  // The remaining body at random, then the end.
  void Rest() {
    while (m_Next < m_Record.bodyCount) Random();
    End();
  }
  void End() {
    if (g_Mission.spc) g_Mission.spc->spcEndSentence();
  }
  int Next() const { return m_Next; }

 private:
  // A replacement speaks only where the concept has a fragment of its own: own 12 with 40 gives
  // 40, own 12 with -1 gives 12, and own -1 gives -1.
  static int Speaking(int own, int fragment) { return own >= 0 && fragment >= 0 ? fragment : own; }
  const RadioConceptRecord& m_Record;
  int m_Next = 0;
};

}  // namespace

// Accepts a group id or a member id and returns the index of the status entry, -1 for none.
// Members are searched up to the starting count, so the number of live ones does not matter.
int MissionRadioClass::FlightOfObject(int id) {
  if (id == -1) return -1;
  for (int n = 0; n < m_Status.m_EntryCount && m_Status.m_Entries; ++n) {
    const MissionStatusEntry& e = m_Status.m_Entries[n];
    if (e.m_GroupId == id) return n;
    for (int i = 0; i < std::min<int>(e.m_StartMembers, MISSION_ENTRY_MEMBERS); ++i)
      if (e.m_MemberIds[i] == id) return n;
  }
  return -1;
}

// An entry without a flight, such as -1 for an unknown object, answers with the ground call sign.
int MissionRadioClass::CallsignOfEntry(int entry) {
  AircraftMissionClass* f = entry >= 0 && entry < m_Data.m_Flights.GetCount() ? m_Core.GetAircraftMission(entry) : nullptr;
  return f ? f->m_CallsignNumber : m_Data.m_GroundCallsign;
}

int MissionRadioClass::CallsignFragmentOfEntry(int entry) {
  const AircraftMissionClass* f =
      entry >= 0 && entry < m_Data.m_Flights.GetCount() ? m_Core.GetAircraftMission(entry) : nullptr;
  if (!f) return -1;
  for (const auto& n : m_NationCallsignFragments)
    if (n.first == f->m_Nation) return n.second;
  return -1;
}

int MissionRadioClass::LiveOfGroup(int id) {
  int n = FlightOfObject(id);
  return n >= 0 ? m_Status.m_Entries[n].m_LiveMembers : 0;
}

// The sentence pointer must be a Sentence. Four body places are used up on both paths, so what the
// caller adds next lands in the right place even when an object is gone.
void MissionRadioClass::ContactReport(void* sentence, int objectId) {
  auto& s = *static_cast<Sentence*>(sentence);
  ObjectView player = viewOf(m_Core.msnGetPlayerObjectId()), o = viewOf(objectId);
  if (!player.ok || !o.ok) {
    for (int i = 0; i < 4; ++i) s.Skip();
    return;
  }
  // Clock and range are seen from the player, but the height is the object's own and the octant is
  // its own heading.
  const double dx = o.at.x - player.at.x, dy = o.at.y - player.at.y;
  s.Body(radio::ClockFrom(dx, dy, player.heading));
  s.Body(radio::RangeClass(std::hypot(dx, dy)));
  s.Body(radio::AltitudeClass(o.at.z));
  s.Body(radio::OctantOf(o.heading));
}

// Uses up two body places whether or not the area and the player are found.
int MissionRadioClass::AreaClockAndRange(void* sentence, int area) {
  auto& s = *static_cast<Sentence*>(sentence);
  const TargetAreaClass* a = area >= 0 && area < m_World.GetTargetAreaCount() ? m_World.GetTargetArea(area) : nullptr;
  ObjectView player = viewOf(m_Core.msnGetPlayerObjectId());
  if (!a || !player.ok) {
    s.Skip();
    s.Skip();
    return 0;
  }
  const double dx = a->m_Position.x - player.at.x, dy = a->m_Position.y - player.at.y;
  s.Body(radio::ClockFrom(dx, dy, player.heading));
  s.Body(radio::RangeClass(std::hypot(dx, dy)));
  return 1;
}

int MissionRadioClass::RunwayClassAt(int area) {
  const TargetAreaClass* a = area >= 0 && area < m_World.GetTargetAreaCount() ? m_World.GetTargetArea(area) : nullptr;
  // The runway is named by its heading as a clock class, 0 to 11; an area without an airfield
  // gives -1 and is left out.
  return a && a->m_Airfield ? radio::ClockOf(a->m_Airfield->GetRunwayHeading()) : -1;
}

// Returns 0 only when a message is suppressed by the radio settings or the sender's place. Missing
// speech, an unknown message and a refused Begin all return 1. The message number picks both the
// concept record and the branch that fills it; since each branch up to 102 returns, the order of
// the range tests matters.
int MissionRadioClass::Play(int sender, int receiver, int message, const MissionEventRecord* extra) {
  if (!m_Settings.hasSpeech || message < 0 || message >= static_cast<int>(m_RadioConcepts.size()) || !g_Mission.spc)
    return 1;
  auto suppressed = [&] {
    // A suppressed message also clears the remembered pair, so the last sender and receiver do not
    // point at an older call.
    m_LastRadioSender = m_LastRadioReceiver = -1;
    return 0;
  };
  if (message >= 41 && message <= 64 && !m_Radio.chatter) return suppressed();
  if (message >= 87 && message <= 102 && !m_Radio.chatter) return suppressed();
  if (message >= 65 && message <= 86 && !m_Radio.hasWingmen) return suppressed();
  const RadioConceptRecord& r = m_RadioConcepts[static_cast<size_t>(message)];
  // The sender's place among the first four of the player's element.
  int place = -1;
  if (message >= 65 && message <= 86) {
    const MissionStatusEntry* e = m_Core.GetEntry(m_Data.m_PlayerFlight);
    // Integer division finds the player's group of four: position 5 gives first 4, so members 4 to
    // 7 are searched and a sender in slot 6 has place 2.
    const int first = std::max(0, m_Data.m_PlayerPosition) / 4 * 4;
    for (int i = 0; e && i < 4 && first + i < std::min<int>(e->m_StartMembers, MISSION_ENTRY_MEMBERS); ++i)
      if (sender != -1 && e->m_MemberIds[first + i] == sender) place = i;
    const bool firstFourOnly = message == 65 || message == 66 || message == 71 || message == 72 || message == 79 ||
                               (message >= 80 && message <= 82) || message == 84 || message == 85;
    // These messages speak the place or use it as the caller, so a sender outside the four cannot
    // send them.
    if (firstFourOnly && place < 0) return suppressed();
  }
  // Messages 20 and 40 leave the remembered sender and receiver as they were.
  if (message != 20 && message != 40) {
    m_LastRadioSender = sender;
    m_LastRadioReceiver = receiver;
  }
  const int playerCallsign = CallsignOfEntry(m_Data.m_PlayerFlight);
  const int playerNames = CallsignFragmentOfEntry(m_Data.m_PlayerFlight);
  const int objectId = extra ? extra->objectId : -1;
  AircraftMissionClass* playerFlight = m_Core.GetAircraftMission(m_Data.m_PlayerFlight);
  Sentence s(r);
  if (message <= 20) {
    if (!s.Begin(0)) return 1;
    // Message 20 is addressed to the receiver's flight, the others of this range to the player's.
    const int addressed = message == 20 ? FlightOfObject(receiver) : m_Data.m_PlayerFlight;
    s.Target(CallsignOfEntry(addressed), CallsignFragmentOfEntry(addressed));
    s.Caller(m_Data.m_TaccCallsign);
    switch (message) {
      case 1:
      case 13:
        // Without an object there is no contact to describe, so the whole body is spoken at
        // random.
        if (objectId == -1) break;
        s.Random();
        ContactReport(&s, objectId);
        s.End();
        return 1;
      case 2:
        s.Body(radio::GroupSizeA(LiveOfGroup(objectId)));
        ContactReport(&s, objectId);
        // Half the time the remaining body follows through Rest; otherwise the sentence ends with
        // the report.
        if (rndPercentChance(50)) break;
        s.End();
        return 1;
      case 3: {
        // The size falls back to the receiver's group when no object is given, while the contact
        // report then skips its four places.
        s.Body(radio::GroupSizeB(LiveOfGroup(objectId != -1 ? objectId : receiver)));
        ContactReport(&s, objectId);
        if (objectId != -1) m_LastRadioReceiver = objectId;
        const int type = playerFlight ? playerFlight->m_MissionType : -1;
        const bool fighter = type == MISSION_SWEEP || type == MISSION_CAP || type == MISSION_INTERCEPT;
        // A fighter mission hears the rest only about its objective's targets.
        if (!fighter || !m_Core.msnIsObjectiveTarget(objectId, m_Data.m_PlayerFlight)) {
          s.End();
          return 1;
        }
        break;
      }
      case 4: {
        ObjectView player = viewOf(m_Core.msnGetPlayerObjectId()), o = viewOf(objectId);
        s.Body(player.ok && o.ok ? radio::ClockFrom(o.at.x - player.at.x, o.at.y - player.at.y, player.heading) : -1);
        break;
      }
      case 14:
        s.Body(0);
        AreaClockAndRange(&s, playerFlight ? playerFlight->m_TargetArea : -1);
        s.End();
        return 1;
      case 15: {
        // The escorted flight by its call sign; without one, record 14's opening words in their
        // second variation.
        const int escorted = playerFlight && playerFlight->m_MissionType == MISSION_ESCORT &&
                                     playerFlight->m_Objective >= 0 &&
                                     playerFlight->m_Objective < m_Data.m_Flights.GetCount()
                                 ? playerFlight->m_Objective : -1;
        const int callsign = escorted >= 0 ? CallsignOfEntry(escorted) : -1;
        if (callsign >= 0) {
          s.Body(callsign, CallsignFragmentOfEntry(escorted));
        } else {
          const RadioConceptRecord* area = m_RadioConcepts.size() > 14 ? &m_RadioConcepts[14] : nullptr;
          s.BodyInstead(area && area->bodyCount > 0 ? area->body[0] : -1, 1);
        }
        const MissionStatusEntry* e = escorted >= 0 ? m_Core.GetEntry(escorted) : nullptr;
        // Without an escorted flight's entry the id is -1, and the report skips its places.
        ContactReport(&s, e ? e->m_GroupId : -1);
        s.End();
        return 1;
      }
      case 16:
        s.Random();
        AreaClockAndRange(&s, playerFlight ? playerFlight->m_HomeArea : -1);
        s.End();
        return 1;
      default:
        break;
    }
    // Reached by the cases that break: whatever body is left is spoken at random.
    s.Rest();
    return 1;
  }
  if (message <= 24) {
    if (!s.Begin(0)) return 1;
    s.Target(playerCallsign, playerNames);
    s.Caller(0);
    // The wind direction is turned by half a circle before it is classed: 0 gives class 6.
    const double wind = m_Data.m_StartWindDirection + 3.141592653589793;
    const int windClass = radio::ClockOf(wind);
    const int speedClass = radio::WindSpeedClass(m_Data.m_StartWindSpeed, m_Settings.speech.speedFactor);
    // The runway's place differs: message 21 names the home runway before the wind, message 23 the
    // landing runway after it.
    if (message == 21) s.Body(RunwayClassAt(playerFlight ? playerFlight->m_HomeArea : -1));
    s.Body(windClass);
    s.Body(speedClass);
    if (message == 23) {
      s.Body(RunwayClassAt(playerFlight ? playerFlight->m_LandingArea : -1));
      s.End();
      return 1;
    }
    s.Rest();
    return 1;
  }
  if (message <= 30) {
    if (!s.Begin(0)) return 1;
    s.Target(playerCallsign, playerNames);
    s.Caller(0);
    s.Rest();
    return 1;
  }
  if (message <= 40) {
    if (!s.Begin(0)) return 1;
    if (message == 37 || message == 40)
      s.Target(m_Data.m_GroundCallsign);
    else
      s.Target(playerCallsign, playerNames);
    s.Caller(m_Data.m_FacCallsign);
    if (message <= 33) {
      s.Random();
      if (message == 33) {
        // The clock position needs the m_FacFlight entry of a MISSION_CAS flight; in other
        // missions the id is -1 and the place is left out.
        const MissionStatusEntry* fac = playerFlight && playerFlight->m_MissionType == MISSION_CAS
                                            ? m_Core.GetEntry(m_Data.m_FacFlight) : nullptr;
        ObjectView player = viewOf(m_Core.msnGetPlayerObjectId()), f = viewOf(fac ? fac->m_GroupId : -1);
        s.Body(player.ok && f.ok ? radio::ClockFrom(f.at.x - player.at.x, f.at.y - player.at.y, player.heading) : -1);
      } else {
        s.Random();
      }
      s.Random();
      s.End();
      return 1;
    }
    s.Rest();
    return 1;
  }
  if (message <= 64) {
    // The limit is raised to at least 1, so a setting of 0 still picks voice 0. These messages add
    // no target or caller.
    if (!s.Begin(radio::RandomBelow(std::max<int>(1, m_Settings.speech.maxWingmanVoice)))) return 1;
    s.Rest();
    return 1;
  }
  if (message <= 86) {
    // A member of the player's four keeps one voice from message to message; any other sender gets
    // a random one.
    const int voice = place >= 0 ? m_ElementVoices[place] : radio::RandomBelow(std::max<int>(1, m_Settings.speech.maxWingmanVoice));
    if (!s.Begin(voice)) return 1;
    switch (message) {
      case 65: case 66: case 71: case 72: case 84: case 85:
        s.Target(0);
        // Places count from 0 but variations here start with the second member: place 1 speaks
        // variation 0, and place 0 gives -1 and is left out.
        s.Body(place - 1);
        s.End();
        return 1;
      case 79:
        s.Body(place - 1);
        s.End();
        return 1;
      case 80: case 81: {
        s.Body(place - 1);
        s.Skip();
        ObjectView me = viewOf(sender);
        auto* orders = msnObjectInterface<ObjectOrdersClass>(sender, OBJECT_KIND_ORDERS);
        // The target comes from the sender's own orders, and the geometry is seen from the sender,
        // not the player. Without a target the sentence ends after the place.
        ObjectView target = viewOf(orders ? orders->GetTargetID() : -1);
        if (me.ok && target.ok) {
          const double dx = target.at.x - me.at.x, dy = target.at.y - me.at.y;
          s.Body(radio::ClockFrom(dx, dy, me.heading));
          s.Body(radio::RangeClass(std::hypot(dx, dy)));
          // Variation 1 means the target is level with the sender or higher, 0 that it is lower.
          s.Body(target.at.z >= me.at.z ? 1 : 0);
        }
        s.End();
        return 1;
      }
      case 82: {
        s.Caller(place);
        auto* info = msnObjectInterface<ObjectInfoClass>(sender, OBJECT_KIND_INFO);
        auto* damage = msnObjectInterface<ObjectDamageClass>(sender, OBJECT_KIND_DAMAGE);
        const int a = info ? info->GetState(ACFT_STATE_RADAR_MISSILES_LEFT) : 0;
        const int b = info ? info->GetState(ACFT_STATE_HEAT_MISSILES_LEFT) : 0;
        // A count of 0 is skipped, because variation 0 would be spoken as a real value. The place
        // still advances, so the next count keeps its own fragment.
        if (a > 0) s.Body(a); else s.Skip();
        if (b > 0) s.Body(b); else s.Skip();
        s.Body(info ? info->GetState(ACFT_STATE_GUNS_READY) : -1);
        s.Body(damage ? damage->GetDamageState() : -1);
        s.End();
        return 1;
      }
      default:
        if (place >= 0) s.Caller(place);
        s.Rest();
        return 1;
    }
  }
  if (message <= 102) {
    // The flight gives the voice and the call sign. A sender in no flight gets a random voice and
    // no caller.
    const int flight = FlightOfObject(sender);
    const int voice = flight >= 0 && flight < static_cast<int>(m_FlightVoices.size())
                          ? m_FlightVoices[static_cast<size_t>(flight)]
                          : radio::RandomBelow(std::max<int>(1, m_Settings.speech.maxWingmanVoice));
    if (!s.Begin(voice)) return 1;
    const int callsign = flight >= 0 ? CallsignOfEntry(flight) : -1;
    if (message == 87 || message == 88) {
      s.Target(0);
    } else if (message == 92 || message == 99) {
      s.Target(playerCallsign, playerNames);
    } else {
      s.Target(m_Data.m_TaccCallsign);
    }
    s.Caller(callsign, flight >= 0 ? CallsignFragmentOfEntry(flight) : -1);
    if (message == 89) {
      // The value is passed one higher: 0 speaks variation 1. Without a record the place is left
      // out.
      s.Body(extra ? extra->value + 1 : -1);
      s.End();
      return 1;
    }
    s.Rest();
    return 1;
  }
  if (!s.Begin(0)) return 1;
  s.Target(m_Data.m_FacCallsign);
  s.Caller(m_Data.m_GroundCallsign);
  if (message == 104) {
    s.Random();
    ObjectView a = viewOf(extra ? extra->actorId : -1), b = viewOf(extra ? extra->objectId : -1);
    // The octant of the direction from actor to object: an object at dx 1, dy 0 from the actor
    // gives 2. If either is gone, the place is left out.
    s.Body(a.ok && b.ok ? radio::OctantOf(radio::BearingOf(b.at.x - a.at.x, b.at.y - a.at.y)) : -1);
    if (extra) {
      // Replaces the pair remembered above with the two objects the message is about.
      m_LastRadioSender = extra->actorId;
      m_LastRadioReceiver = extra->objectId;
    }
    s.End();
  } else {
    s.Rest();
  }
  // Reached only by messages above 102. The timer is raised to at least the normal delay and is
  // never shortened.
  if (playerFlight && playerFlight->m_MissionType == MISSION_CAS)
    m_Radio.nextCallTimer = std::max(m_Radio.nextCallTimer, m_Settings.speech.normalDelay);
  return 1;
}

int MissionRadioClass::PlayFriendly(int sender, int receiver, int message) {
  // The sender decides whose side the message belongs to; the receiver is tested only when there
  // is no sender.
  const int tested = sender != -1 ? sender : receiver;
  BaseObjectClass* o = tested != -1 && g_Mission.obj ? g_Mission.obj->objGetObject(tested) : nullptr;
  // Only the side bits of the flags are compared. An inactive or missing sender does not stop the
  // message, which then goes to the queue.
  if (sender != -1 && o && o->IsActive() && m_Core.msnCompareSides(o->GetFlags() & g_Mission.sideMask, m_Core.msnGetPlayerSide()) != 1)
    return 0;
  if (sender == -1 && o && m_Core.msnCompareSides(o->GetFlags() & g_Mission.sideMask, m_Core.msnGetPlayerSide()) != 1) return 0;
  return PlayQueuedRadioMessage(message, sender, receiver);
}
