// The radio by itself, heard through the real speech system: every concept of the fixture
// speaks one fragment of its own ("M" and the message number, one variation per value the
// sentence gives it), so the files the speech queue hands the sound manager, read back in
// order, say which messages played, in which voice and with which value.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "RunTestSupport.h"
#include "MissionWords.h"
#include "SpeechManager.h"

namespace {

using namespace missiontest;

// The sound manager's stream: each file the speech queue starts, finished at once.
class StreamLog final : public NullSND {
 public:
  void sndPlayStream(const char* file, int) override { files.emplace_back(file ? file : ""); }
  std::vector<std::string> files;
};

struct Heard {
  int message, voice, variation;  // voice and variation counted from 0
  bool operator==(const Heard&) const = default;
};

std::string speechFile() {
  std::string s = "[Voicebox]\nMaxSpeechFragments=64\n";
  char line[160];
  for (int m = 0; m <= 106; ++m) {
    std::snprintf(line, sizeof line, "[Fragment%03d]\nName=M%03d\nSpeechFormat=M%03d_%%d_%%d.wav\nNumVariation=1\n",
                  m + 1, m, m);
    s += line;
  }
  return s + "[Fragment108]\nName=Runway\nSpeechFormat=Runway_%d_%d.wav\nNumVariation=12\n";
}

// Message m is section m + 1 and speaks M<m>; the wingmen's chatter (41 to 64) has Priority 0.
// The tower's 21 and 23 start with the runway, which a flight without an airfield leaves out.
std::string conceptFile() {
  std::string s;
  char line[160];
  for (int m = 0; m <= 106; ++m) {
    std::snprintf(line, sizeof line, "[Concept%03d]\nPriority=%d\n%sBodyFragment%03d=M%03d\n", m + 1,
                  m >= 41 && m <= 64 ? 0 : 1, m == 21 || m == 23 ? "BodyFragment001=Runway\n" : "",
                  m == 21 || m == 23 ? 2 : 1, m);
    s += line;
  }
  return s;
}

class RadioChatterTest : public RunTest {
 protected:
  std::string ControlText() const override {
    return RunTest::ControlText() +
           "[Speech]\nHasSpeech=TRUE\nNormalDelay=10\nHandOffDelay=12\nChatterTime=5\nMaxWingmanVoice=4\n"
           "SpeedUnit=KNOTS\n";
  }
  void SetUp() override {
    RunTest::SetUp();
    speech.Attach(&streams, &msg, nullptr);
    speech.Initialize();
    Write("Voice.ini", speechFile());
    speech.spcLoad(dir.File("Voice.ini").c_str());
    Register("SPC", static_cast<SPCInterface*>(&speech));
  }
  void TearDown() override {
    RunTest::TearDown();
    core.interfaces.ifmUnregisterInterface("SPC");
    speech.Shutdown();
  }
  // Player flight 0 of `size` with its start flags, another friendly flight of two and an
  // enemy flight of two; a ground group of each side.
  void Fly(int size = 2, int flags = 0) {
    AddFlight(size, kFriendly)->m_Flags |= flags;
    AddFlight(2, kFriendly);
    AddFlight(2, kEnemy);
    AddGroup(2, kFriendly);
    AddGroup(2, kEnemy);
    Begin();
    Write("Speech.ini", conceptFile());
    manager->msnLoadRadioConcepts(dir.File("Speech.ini").c_str());
  }
  // The queue played out, each file as the message, voice and value it speaks.
  std::vector<Heard> Drain() {
    for (int guard = 0; speech.spcIsSpeaking() && guard < 100; ++guard) speech.spcUpdate();
    std::vector<Heard> heard;
    static const std::regex name(R"re(M(\d+)_(\d+)_(\d+)\.wav$)re");
    for (const std::string& f : streams.files) {
      std::smatch m;
      if (std::regex_search(f, m, name))
        heard.push_back({std::stoi(m[1]), std::stoi(m[2]) - 1, std::stoi(m[3]) - 1});
    }
    files = streams.files;
    streams.files.clear();
    return heard;
  }
  static std::vector<int> Messages(const std::vector<Heard>& heard) {
    std::vector<int> out;
    for (const Heard& h : heard) out.push_back(h.message);
    return out;
  }
  // Frames of the radio alone, the speech of each frame played out before the next.
  std::vector<Heard> Chatter(int frames, float dt = 1) {
    std::vector<Heard> all;
    for (int i = 0; i < frames; ++i) {
      manager->Radio().UpdateRadioChatter(dt);
      for (const Heard& h : Drain()) all.push_back(h);
    }
    return all;
  }
  int Member(int entry, int i) { return Entry(entry).m_MemberIds[i]; }
  MissionEventRecord Event(int kind, int actor, int object, int value = -1) {
    MissionEventRecord r{};
    r.kind = static_cast<int16_t>(kind);
    r.count = 1;
    r.actorId = actor;
    r.objectId = object;
    r.value = value;
    r.further[0] = r.further[1] = -1;
    return r;
  }

  StreamLog streams;
  std::vector<std::string> files;  // the last Drain's files
  voicebox::SpeechManagerClass speech;
};

// The phase calls by how the flight starts: a wingman's check-in on the ground, then one call
// per NormalDelay (10 s): the take-off call only when parked, the tower's call only on the
// ground, nothing of either for a flight in the air, a carrier's flight or one whose departure a
// time skip passed over.
TEST_F(RadioChatterTest, TheStartDecidesTheTowerTakeOffAndCheckInCalls) {
  struct Case {
    const char* what;
    int flags;
    bool skip;
    std::vector<int> heard;
  } cases[] = {
      {"air start", 0, false, {}},
      {"on the runway", FLIGHT_START_ON_GROUND, false, {65, 65, 65, 22}},
      {"parked", FLIGHT_START_ON_GROUND | FLIGHT_START_PARKED, false, {65, 65, 65, 21, 22}},
      {"carrier", FLIGHT_START_ON_GROUND | FLIGHT_CARRIER_BASED, false, {}},
      {"skipped", FLIGHT_START_ON_GROUND | FLIGHT_START_PARKED, true, {65, 65, 65}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (manager->Data().m_Flights.GetCount()) {
      manager->msnCleanupMission();
      manager->ResetMission();
    }
    Fly(4, c.flags);
    if (c.skip) manager->SkipToTime(manager->msnGetMissionTime() + 600);
    const std::vector<Heard> heard = Chatter(35);
    EXPECT_EQ(c.heard, Messages(heard));
    if (c.heard.size() < 3) continue;
    // The three after the lead, each in the element voice of its place, saying its place.
    for (int p = 1; p <= 3; ++p) {
      EXPECT_EQ(p - 1, heard[size_t(p - 1)].variation);
      EXPECT_EQ((heard[0].voice + p - 1) % 4, heard[size_t(p - 1)].voice);
    }
  }
}

TEST_F(RadioChatterTest, WithoutHasSpeechNothingSpeaks) {
  Fly(2, FLIGHT_START_ON_GROUND | FLIGHT_START_PARKED);
  manager->SetHasSpeech(0);
  MissionEventRecord kill = Event(1, Member(1, 0), Member(2, 0), 1);
  manager->msnAddEventLogEntry(&kill);
  EXPECT_TRUE(Chatter(30).empty());
}

// Priority 0 repeats only once the cool-down has run out and the radio has been silent for
// ChatterTime (5 s); a message with Priority that differs from the last plays at once.
TEST_F(RadioChatterTest, TheQueueSpacesRepeatsOfPriorityZero) {
  Fly();
  const int wingman = Member(0, 1);
  Chatter(1);
  std::vector<int> played;
  for (int frame = 0; frame < 40; ++frame) {
    manager->Radio().UpdateRadioChatter(1);
    Drain();
    if (manager->Radio().PlayQueuedRadioMessage(46, wingman, -1)) played.push_back(frame);
  }
  ASSERT_GE(played.size(), 3u);
  for (size_t i = 1; i < played.size(); ++i) EXPECT_GE(played[i] - played[i - 1], 5) << "repeat " << i;
  EXPECT_EQ(wingman, manager->msnGetLastRadioSender());
  // Priority: a different message plays in the cool-down, the same one waits for silence.
  ASSERT_EQ(1, manager->Radio().PlayQueuedRadioMessage(27, -1, -1));
  manager->Radio().UpdateRadioChatter(1);  // still speaking: silence is 0
  EXPECT_EQ(0, manager->Radio().PlayQueuedRadioMessage(27, -1, -1));
  EXPECT_EQ(1, manager->Radio().PlayQueuedRadioMessage(28, -1, -1));
  EXPECT_EQ((std::vector<int>{27, 28}), Messages(Drain()));
  // A friendly sender's message goes through the queue; an enemy's is refused.
  Chatter(6);
  EXPECT_EQ(0, manager->msnPlayFriendlyRadioMessage(Member(2, 0), -1, 49));
  EXPECT_EQ(1, manager->msnPlayFriendlyRadioMessage(wingman, Member(1, 0), 48));
  EXPECT_EQ(48, manager->Radio().RadioState().lastQueued);
  EXPECT_EQ(Member(1, 0), manager->msnGetLastRadioReceiver()) << "the receiver is the queue's value";
  EXPECT_EQ((std::vector<int>{48}), Messages(Drain()));
}

// What a message leaves as the last pair, and what it does not say: message 20 keeps the pair;
// a wingman's chatter with the chatter switch off answers 0, says nothing and clears the pair;
// a flight without a call sign hears none (not a random one); no HasSpeech, no speech.
TEST_F(RadioChatterTest, TheLastPairChatterOffAndNoCallSign) {
  Fly();
  const int a = Member(0, 0), b = Member(0, 1);
  EXPECT_EQ(1, manager->msnPlayRadioMessage(a, b, 5, nullptr));
  EXPECT_EQ(1, manager->msnPlayRadioMessage(b, a, 20, nullptr));
  EXPECT_EQ((std::vector<int>{5, 20}), Messages(Drain()));
  EXPECT_EQ(a, manager->msnGetLastRadioSender()) << "message 20 keeps the last pair";
  EXPECT_EQ(b, manager->msnGetLastRadioReceiver());
  manager->Radio().SetRadioChatter(0);
  EXPECT_EQ(0, manager->msnPlayRadioMessage(a, b, 45, nullptr));
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(-1, manager->msnGetLastRadioSender());
  EXPECT_EQ(-1, manager->msnGetLastRadioReceiver());
  // The tower's 22 addresses the player's call sign: a fragment of twelve variations here.
  std::string concepts = conceptFile();
  const std::string tower = "[Concept023]\nPriority=1\n";
  concepts.replace(concepts.find(tower), tower.size(), tower + "TargetFragmentID=Runway\n");
  Write("Speech.ini", concepts);
  manager->msnLoadRadioConcepts(dir.File("Speech.ini").c_str());
  for (int callsign : {3, -1}) {
    manager->GetAircraftMission(0)->m_CallsignNumber = static_cast<int16_t>(callsign);
    manager->msnPlayRadioMessage(-1, -1, 22, nullptr);
    EXPECT_EQ((std::vector<int>{22}), Messages(Drain()));
    const bool named = !files.empty() && files[0].find("Runway_1_") != std::string::npos;
    EXPECT_EQ(callsign >= 0, named) << callsign;
    if (named) {
      EXPECT_NE(std::string::npos, files[0].find("Runway_1_4.wav")) << "call sign 3 is its fourth variation";
    }
  }
  manager->SetHasSpeech(0);
  EXPECT_EQ(1, manager->msnPlayRadioMessage(-1, -1, 5, nullptr));
  EXPECT_TRUE(Drain().empty());
}

// The reactions to kills: which message is heard, whether it went through the queue (the
// last queued message) and who the radio then takes as the last sender.
TEST_F(RadioChatterTest, KillsAreCommentedByWhoSawThem) {
  Fly();
  const int me = Member(0, 0), wingman = Member(0, 1), friendOther = Member(1, 0), enemy = Member(2, 0),
            enemyGround = Member(4, 0);
  struct Case {
    const char* what;
    int actor, object, value;
    std::vector<int> heard;
    int queued, sender;
  } cases[] = {
      {"a wingman shot down speaks at once", enemy, wingman, 1, {50}, -1, wingman},
      {"a friendly kill of an enemy aircraft is queued", friendOther, enemy, 1, {52}, 52, friendOther},
      {"and of an enemy on the ground", friendOther, enemyGround, 1, {53}, 53, friendOther},
      {"friendly on friendly: nothing", friendOther, wingman, 1, {}, -1, -1},
      {"the player's kill of an enemy aircraft", me, enemy, 1, {63}, -1, -1},
      {"the player shot down: nothing", enemy, me, 1, {}, -1, -1},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chatter(7);  // the cool-down run out, the radio silent
    const int before = manager->Radio().RadioState().lastQueued;
    MissionEventRecord e = Event(1, c.actor, c.object, c.value);
    manager->msnAddEventLogEntry(&e);
    EXPECT_EQ(c.heard, Messages(Drain()));
    EXPECT_EQ(c.queued == -1 ? before : c.queued, manager->Radio().RadioState().lastQueued);
    if (!c.heard.empty()) {
      EXPECT_EQ(c.sender, manager->msnGetLastRadioSender());
    }
  }
}

// Call-sign numbers count within each nation's lists, so RED's Sokol (set 1, entry 0) has BLUE's
// Ilves's number 8: a flight speaks its call sign from the fragment named like its nation's
// callsign list when the speech file has one, else from the concept's own.
// The controller's contact call (message 3) goes on past its report (group size, clock, range,
// altitude, heading: M003 to M007) to the rest of the concept (M008) only for a fighter flight
// and only about a target its objective's evaluator names: the CAP the player's sweep is sent
// against, not the other enemy pair; a strike hears the report alone.
TEST_F(RadioChatterTest, TheContactCallGoesOnOnlyAboutTheObjectivesTargets) {
  AddFlight(2, kFriendly, MISSION_SWEEP)->m_Objective = 1;
  AddFlight(2, kEnemy, MISSION_CAP)->m_Objective = 0;
  AddFlight(2, kEnemy);
  Begin();
  std::string concepts = conceptFile();
  const std::string contact = "[Concept004]\nPriority=1\nBodyFragment001=M003\n";
  ASSERT_NE(std::string::npos, concepts.find(contact));
  concepts.replace(concepts.find(contact), contact.size(),
                   contact + "BodyFragment002=M004\nBodyFragment003=M005\nBodyFragment004=M006\n"
                             "BodyFragment005=M007\nBodyFragment006=M008\n");
  Write("Speech.ini", concepts);
  manager->msnLoadRadioConcepts(dir.File("Speech.ini").c_str());
  auto goesOn = [&](int about) {
    MissionEventRecord at = Event(14, -1, about, 0);
    EXPECT_EQ(1, manager->msnPlayRadioMessage(-1, -1, 3, &at));
    std::vector<int> heard = Messages(Drain());
    EXPECT_FALSE(heard.empty()) << about;
    return std::find(heard.begin(), heard.end(), 8) != heard.end();
  };
  ASSERT_EQ(1, manager->msnIsObjectiveTarget(Member(1, 1), 0));
  EXPECT_TRUE(goesOn(Member(1, 1))) << "the objective's CAP";
  EXPECT_FALSE(goesOn(Member(2, 0))) << "another enemy";
  EXPECT_FALSE(goesOn(-1)) << "no contact";
  manager->GetAircraftMission(0)->m_MissionType = MISSION_STRIKE;
  EXPECT_FALSE(goesOn(Member(1, 1))) << "a strike";
}

TEST_F(RadioChatterTest, EachFlightSpeaksItsCallSignInItsNationsNames) {
  Fly();
  Write("Nations.ini", "[Nation001]\nName=BLUE\nCallsignList=BlueCallsigns\n"
                       "[Nation002]\nName=RED\nCallsignList=RedCallsigns\n");
  manager->Nations().Load(dir.File("Nations.ini").c_str());
  std::string voices = speechFile();
  voices += "[Fragment109]\nName=Callsign\nSpeechFormat=Callsign_%d_%d.wav\nNumVariation=24\n"
            "[Fragment110]\nName=RedCallsigns\nSpeechFormat=Red_%d_%d.wav\nNumVariation=10\n";
  Write("Voice.ini", voices);
  speech.spcLoad(dir.File("Voice.ini").c_str());
  std::string concepts = conceptFile();
  for (const char* c : {"[Concept021]\n", "[Concept023]\n"})  // 20 and 22 address a flight
    concepts.replace(concepts.find(c), std::strlen(c), std::string(c) + "TargetFragmentID=Callsign\n");
  const std::string other = "[Concept090]\n";  // 89: a flight calls its waypoint
  concepts.replace(concepts.find(other), other.size(), other + "CallerFragmentID=Callsign\n");
  struct { int flight, nation, callsign; } flights[] = {{0, 1, 8}, {1, -1, 1}, {2, 2, 8}};
  for (const auto& f : flights) {
    manager->GetAircraftMission(f.flight)->m_Nation = static_cast<int16_t>(f.nation);
    manager->GetAircraftMission(f.flight)->m_CallsignNumber = static_cast<int16_t>(f.callsign);
  }
  Write("Speech.ini", concepts);
  manager->msnLoadRadioConcepts(dir.File("Speech.ini").c_str());
  auto callsignFile = [&] {
    for (const std::string& f : files)
      if (f.find("Callsign_") != std::string::npos || f.find("Red_") != std::string::npos)
        return f.substr(f.find_last_of("/\\") + 1);
    return std::string("none");
  };
  struct Case {
    const char* what;
    int sender, receiver, message;
    std::string file;
  } cases[] = {
      {"the tower to BLUE's player flight: no BlueCallsigns fragment here", -1, -1, 22, "Callsign_1_9.wav"},
      {"a RED flight at its waypoint", Member(2, 0), -1, 89, "Red_" },
      {"the controller's answer to the RED flight", -1, Member(2, 0), 20, "Red_1_9.wav"},
      {"a flight of no nation", Member(1, 0), -1, 89, "Callsign_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MissionEventRecord at = Event(14, c.sender, -1, 0);
    manager->msnPlayRadioMessage(c.sender, c.receiver, c.message, &at);
    EXPECT_EQ((std::vector<int>{c.message}), Messages(Drain()));
    EXPECT_EQ(0u, callsignFile().rfind(c.file, 0)) << callsignFile();
  }
  // The flights' own voices: only the variation is the call sign.
  manager->msnPlayRadioMessage(Member(2, 0), -1, 89, nullptr);
  Drain();
  EXPECT_NE(std::string::npos, callsignFile().find("_9.wav")) << "Sokol is RED's ninth name: " << callsignFile();
  manager->msnPlayRadioMessage(Member(1, 0), -1, 89, nullptr);
  Drain();
  EXPECT_NE(std::string::npos, callsignFile().find("_2.wav")) << callsignFile();
}

}  // namespace

namespace {

// Message 15 names the flight the player escorts by its call sign, then reports where it is; a
// player who escorts no flight with a call sign hears message 14's opening words in their second
// variation instead. The escorted pair 10 km east of the player (who faces north) at 10,000 ft,
// heading east: 3 o'clock (Clock variation 3), 5.4 nm (Range 4), 10,000 ft (Altitude 2), its
// heading in octant 2.
TEST_F(RadioChatterTest, MessageFifteenNamesTheEscortedFlightAndWhereItIs) {
  std::string voices = speechFile();
  int n = 109;
  for (const auto& [name, variations] : std::vector<std::pair<std::string, int>>{
           {"Sign", 24}, {"Opening", 2}, {"Clock", 12}, {"Range", 14}, {"Altitude", 13}, {"Octant", 8}}) {
    char section[200];
    std::snprintf(section, sizeof section, "[Fragment%03d]\nName=%s\nSpeechFormat=%s_%%d_%%d.wav\nNumVariation=%d\n", n++,
                  name.c_str(), name.c_str(), variations);
    voices += section;
  }
  Write("Voice.ini", voices);
  speech.spcLoad(dir.File("Voice.ini").c_str());
  struct Case {
    const char* what;
    int missionType, objective, callsign;
    std::vector<std::string> heard;
  } cases[] = {
      {"escorting a flight with a call sign", MISSION_ESCORT, 1, 5,
       {"Sign_1_6.wav", "Clock_1_4.wav", "Range_1_5.wav", "Altitude_1_3.wav", "Octant_1_3.wav"}},
      {"escorting a flight without one", MISSION_ESCORT, 1, -1,
       {"Opening_1_2.wav", "Clock_1_4.wav", "Range_1_5.wav", "Altitude_1_3.wav", "Octant_1_3.wav"}},
      {"not escorting: no flight to report", MISSION_SWEEP, 1, 5, {"Opening_1_2.wav"}},
      {"an escort whose objective names no flight", MISSION_ESCORT, 7, 5, {"Opening_1_2.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (manager->Data().m_Flights.GetCount()) {
      manager->msnCleanupMission();
      manager->ResetMission();
    }
    AircraftMissionClass* player = AddFlight(2, kFriendly, c.missionType);
    player->m_Objective = c.objective;
    AircraftMissionClass* escorted = AddFlight(2, kFriendly, MISSION_STRIKE, {30000, 20000, 3048});
    escorted->m_Heading = 1.5707964f;
    escorted->m_CallsignNumber = static_cast<int16_t>(c.callsign);
    Begin();
    MemberObject* me = world.members[Member(0, 0)];
    me->position = {20000, 20000, 1000};
    me->record.heading = 0;
    std::string concepts = conceptFile();
    for (const char* section : {"[Concept015]\n", "[Concept016]\n"}) {
      const size_t at = concepts.find(section), end = concepts.find("[Concept", at + 1);
      concepts.erase(at, end - at);
    }
    concepts += "[Concept015]\nPriority=1\nBodyFragment001=Opening\nBodyFragment002=Clock\nBodyFragment003=Range\n"
                "[Concept016]\nPriority=1\nBodyFragment001=Sign\nBodyFragment002=Clock\nBodyFragment003=Range\n"
                "BodyFragment004=Altitude\nBodyFragment005=Octant\nBodyFragment006=M015\n";
    Write("Speech.ini", concepts);
    manager->msnLoadRadioConcepts(dir.File("Speech.ini").c_str());
    Drain();
    EXPECT_EQ(1, manager->msnPlayRadioMessage(-1, -1, 15, nullptr));
    Drain();
    std::vector<std::string> heard;
    for (const std::string& f : files) heard.push_back(f.substr(f.find_last_of("/\\") + 1));
    EXPECT_EQ(c.heard, heard) << "in order, nothing at random after the report";
  }
}

}  // namespace
