// The radio's concepts and sentences: the spoken classes against hand-worked values of the
// nautical-mile, foot and clock conversions, and what reaches the speech system for messages of
// each range, read back from a recording SPC.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "IniFile.h"
#include "MissionRadio.h"
#include "RunTestSupport.h"
#include "interfaces/spc.h"

namespace {

using namespace missiontest;

TEST(RadioValues, ClassesAsTheRadioSpeaksThem) {
  const double nm = 1.0 / 0.0005399;
  struct { double nm; int spoken; } ranges[] = {{1.4, 0}, {9.6, 9}, {12.4, 9}, {15, 10}, {20, 11}, {30, 12}, {40, 13}};
  for (const auto& r : ranges) EXPECT_EQ(r.spoken, radio::RangeClass(r.nm * nm)) << r.nm << " nm";
  const double pi = 3.141592653589793;
  // 11.8 o'clock is twelve; 3 o'clock is straight right of the nose.
  EXPECT_EQ(0, radio::ClockOf(11.8 * 2 * pi / 12));
  EXPECT_EQ(3, radio::ClockFrom(1000, 0, 0));
  EXPECT_EQ(0, radio::ClockFrom(1000, 0, pi / 2)) << "ahead when heading east";
  EXPECT_EQ(9, radio::ClockFrom(-1000, 0, 0));
  EXPECT_EQ(6, radio::ClockFrom(0, -1000, 0));
  EXPECT_EQ(-1, radio::ClockOf(NAN));
  EXPECT_EQ(-1, radio::ClockOf(INFINITY)) << "no endless wrap";
  EXPECT_EQ(-1, radio::OctantOf(NAN));
  EXPECT_EQ(2, radio::OctantOf(radio::BearingOf(1000, 0))) << "due east: octant 2";
  EXPECT_EQ(0, radio::OctantOf(radio::BearingOf(0, 1000)));
  EXPECT_EQ(4, radio::OctantOf(radio::BearingOf(0, -1000)));
  // 5000-foot steps: 1524 m is 5000 ft.
  EXPECT_EQ(0, radio::AltitudeClass(400));
  EXPECT_EQ(1, radio::AltitudeClass(1524));
  EXPECT_EQ(12, radio::AltitudeClass(30000));
  EXPECT_EQ((std::vector<int>{0, 1, 1, 2}), (std::vector<int>{radio::GroupSizeA(1), radio::GroupSizeA(2),
                                                                 radio::GroupSizeA(5), radio::GroupSizeA(6)}));
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), (std::vector<int>{radio::GroupSizeB(1), radio::GroupSizeB(3),
                                                                    radio::GroupSizeB(7), radio::GroupSizeB(15),
                                                                    radio::GroupSizeB(16)}));
  // 1.94384 knots per m/s: 10 m/s is 19.4 kn, (19.4 - 2.5) x 0.2 = 3.4.
  EXPECT_EQ(3, radio::WindSpeedClass(10, 1.94384));
  EXPECT_EQ(0, radio::WindSpeedClass(2, 1.94384));
  EXPECT_EQ(4, radio::WindSpeedClass(50, 1.94384));
}

// The sentences as they reach the speech system.
class RecordingSPC : public SPCInterface {
 public:
  void spcSetSpeechDirectory(const char*) override {}
  void spcLoad(const char*) override {}
  void spcClear() override {}
  void spcSetSubtitles(int) override {}
  int spcFindFragment(const char* name) override {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return static_cast<int>(i);
    return -1;
  }
  int spcBeginSentence(int priority, int count, int voice, const char*) override {
    sentences.push_back({priority, count, voice, {}, false});
    return 1;
  }
  void spcAddFragment(int fragment, int variation) override {
    if (!sentences.empty()) sentences.back().fragments.push_back({fragment, variation});
  }
  void spcEndSentence() override {
    if (!sentences.empty()) sentences.back().ended = true;
  }
  void spcUpdate() override {}
  int spcIsSpeaking() override { return 0; }
  struct Sentence {
    int priority, count, voice;
    std::vector<std::pair<int, int>> fragments;
    bool ended;
  };
  std::vector<std::string> names = {"Callsign", "Tower", "Runway", "WindFrom", "WindSpeed", "Clock", "Range",
                                    "Altitude", "Octant", "Element", "Bogeys"};
  std::vector<Sentence> sentences;
};

class RadioTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    Register("SPC", static_cast<SPCInterface*>(&spc));
  }
  void TearDown() override {
    RunTest::TearDown();
    core.interfaces.ifmUnregisterInterface("SPC");
  }
  // Concepts 1.. of the given bodies; message m is section m + 1.
  void Concepts(const std::string& text) {
    Write("Speech.ini", text);
    manager->msnLoadRadioConcepts(dir.File("Speech.ini").c_str());
  }
  RecordingSPC spc;
};

TEST_F(RadioTest, ConceptsResolveTheirFragmentsKeepEightBodiesAndLogTheUnknown) {
  AddFlight(2, kFriendly);
  Begin();
  Concepts("[Concept001]\nPriority=3\nTargetFragmentID=Callsign\nCallerFragmentID=Nobody\n"
           "BodyFragment001=Clock\nBodyFragment002=Range\nBodyFragment003=Altitude\nBodyFragment004=Octant\n"
           "BodyFragment005=Clock\nBodyFragment006=Clock\nBodyFragment007=Clock\nBodyFragment008=Clock\n"
           "BodyFragment009=Clock\nBodyFragment010=Clock\n[Concept003]\nPriority=1\n");
  EXPECT_TRUE(Logged("...radio Concept001: CallerFragmentID names no speech fragment Nobody; left out."));
  // Message 0 from the table; message 1 is past its end (the first missing number ends it).
  EXPECT_EQ(1, manager->msnPlayRadioMessage(-1, -1, 0, nullptr));
  ASSERT_EQ(1u, spc.sentences.size());
  EXPECT_EQ(3, spc.sentences[0].priority);
  EXPECT_EQ(10, spc.sentences[0].count) << "eight bodies and the two call signs";
  EXPECT_EQ(1, manager->msnPlayRadioMessage(-1, -1, 1, nullptr)) << "outside the table: nothing, answered 1";
  EXPECT_EQ(1, manager->msnPlayRadioMessage(-1, -1, -5, nullptr));
  EXPECT_EQ(1u, spc.sentences.size());
}

// The sample speech file: every concept names fragments the file has, and each nation's call
// signs are spoken by their own names at the numbers the mission gives them ((set + 1) x 8 +
// entry, counted in the nation's own lists).
TEST_F(RadioTest, TheSampleConceptsResolveAndEachCallsignSpeaksItsName) {
  const std::string speech = KESH_DATA_DIR "/Speech/";
  IniFileClass ini((speech + "Speech.ini").c_str(), 0, 0, 0);
  ASSERT_FALSE(ini.IsNew());
  spc.names.clear();
  std::map<std::string, std::string> defines;  // fragment name -> its first text define
  for (int n = 1;; ++n) {
    char section[32], name[64] = "", define[64] = "";
    std::snprintf(section, sizeof section, "Fragment%03d", n);
    if (!ini.SectionExists(section)) break;
    ini.GetString(section, "Name", "", name, sizeof name);
    ini.GetString(section, "TextDefine", "", define, sizeof define);
    spc.names.emplace_back(name);
    defines[name] = define;
  }
  AddFlight(2, kFriendly);
  Begin();
  manager->msnLoadRadioConcepts((speech + "Speech.ini").c_str());
  EXPECT_FALSE(Logged("names no speech fragment")) << "every name resolves";
  EXPECT_EQ(107, ini.CountSections("Concept%03d"));
  // The subtitles in order; a fragment's variation v is the v-th text from its define.
  std::ifstream texts(speech + "SpeechText.txt");
  std::vector<std::pair<std::string, std::string>> table;
  const std::regex line(R"re(^\s*(\S+)\s+"([^"]*)"\s*$)re");
  for (std::string l; std::getline(texts, l);) {
    std::smatch m;
    if (std::regex_match(l, m, line)) table.emplace_back(m[1], m[2]);
  }
  // Each nation's names from the fragment named like its callsign list; BLUE's also from the
  // concepts' own Callsign fragment, which flights of no nation speak.
  auto speaks = [&](const std::string& fragment, const std::string& listFile) {
    SCOPED_TRACE(fragment);
    size_t first = 0;
    while (first < table.size() && table[first].first != defines[fragment]) ++first;
    if (first >= table.size()) return ADD_FAILURE() << "no texts", 0;
    std::ifstream list(KESH_DATA_DIR "/Flight/" + listFile);
    int set = -1, entry = 0, checked = 0;
    for (std::string l; std::getline(list, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (l.empty() || l[0] == ';') continue;
      if (l[0] == '[') {
        set = l == "[DefaultCallsign]" ? -1 : l.rfind("[CallsignSet", 0) == 0 ? std::atoi(l.c_str() + 12) - 1 : -2;
        entry = 0;
        continue;
      }
      if (set < -1) continue;
      const size_t number = static_cast<size_t>((set + 1) * 8 + entry++);
      if (first + number >= table.size()) return ADD_FAILURE() << "number " << number, 0;
      EXPECT_EQ(l, table[first + number].second) << "call sign number " << number;
      ++checked;
    }
    return checked;
  };
  EXPECT_EQ(18, speaks("Callsign", "BlueCallsigns.LST"));
  EXPECT_EQ(18, speaks("BlueCallsigns", "BlueCallsigns.LST"));
  EXPECT_EQ(4, speaks("RedCallsigns", "RedCallsigns.LST"));
  // The nations name those lists.
  IniFileClass nations(KESH_DATA_DIR "/Flight/Nations.ini", 0, 0, 0);
  char list[64] = "";
  nations.GetString("Nation003", "CallsignList", "", list, sizeof list);
  EXPECT_STREQ("RedCallsigns", list);
  nations.GetString("Nation002", "CallsignList", "", list, sizeof list);
  EXPECT_STREQ("BlueCallsigns", list);
}

}  // namespace
