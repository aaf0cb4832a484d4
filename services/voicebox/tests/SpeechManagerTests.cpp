// The speech system through its interface, as the real module loaded by name: the
// real text manager holds the subtitles, a recording MSG takes them and a scripted
// SND plays the stream.
#include <set>

#include "SpeechManager.h"
#include "VoiceboxFixture.h"

namespace {

// Section numbers count from 1 while the interface counts fragments from 0, so Fragment(1, ...) is
// reached as fragment 0. Without a define the TextDefine line is left out, and the speech system
// then looks the text up by the fragment's name.
std::string Fragment(int number, const std::string& name, const std::string& format, int variations,
                     const std::string& define = "") {
  char section[32];
  snprintf(section, sizeof section, "[Fragment%03d]\r\n", number);
  std::string text = section;
  text += "Name=" + name + "\r\nSpeechFormat=" + format + "\r\nNumVariation=" + std::to_string(variations) + "\r\n";
  if (!define.empty()) text += "TextDefine=" + define + "\r\n";
  return text + "\r\n";
}

// Four fragments: two by define, one by its name, one without any text.
class SpeechTest : public VoiceboxTest {
 protected:
  void SetUp() override {
    VoiceboxTest::SetUp();
    // The table must be built before a Load() reads Script.STR. The three TXT_C lines stay
    // together and in order because a define names the text of the first variation, and later
    // variations take the texts that follow it.
    Table("Script.STR",
          "TXT_A \"A\"\n"
          "TXT_B \"B\"\n"
          "Bandits \"bandits\"\n"
          "TXT_C1 \"c one\"\n"
          "TXT_C2 \"c two\"\n"
          "TXT_C3 \"c three\"\n");
  }
  // The tests pass these positions: 0 Alpha, 1 Bravo, 2 Bandits, 3 Charlie with three takes, 4
  // Silent with two, and 5 Unrecorded with a variation count of 0. Adding a fragment in the middle
  // shifts the numbers after it.
  void StartAndLoad(int queueSize) {
    Start(true, true);
    Load(queueSize, Fragment(1, "Alpha", "a%d_%02d.wav", 1, "TXT_A") + Fragment(2, "Bravo", "b%d_%02d.wav", 1, "TXT_B") +
                        Fragment(3, "Bandits", "ban%d_%02d.wav", 1) + Fragment(4, "Charlie", "c%d_%02d.wav", 3, "TXT_C1") +
                        Fragment(5, "Silent", "s%d_%02d.wav", 2) + Fragment(6, "Unrecorded", "u%d_%02d.wav", 0));
  }
  // One whole sentence of the given fragments (variation 0 each).
  void Say(const char* speaker, std::initializer_list<int> fragments, int voice = 0) {
    ASSERT_EQ(1, spc->spcBeginSentence(0, int(fragments.size()), voice, speaker));
    for (int f : fragments) spc->spcAddFragment(f, 0);
    spc->spcEndSentence();
  }
};

TEST_F(VoiceboxTest, LoadsByNameRegistersSpcAndReturnsWhatItHeldOnUnload) {
  Table("Script.STR", "TXT_A \"A\"\n");
  Start(true, true);
  EXPECT_TRUE(capture.Contains("Voicebox DLL Initialized..."));
  for (const char* tag : {"SND", "MSG"}) EXPECT_EQ(1, core.interfaces.GetReferenceCount(tag)) << tag;
  EXPECT_EQ(2, core.interfaces.GetReferenceCount("TXT")) << "Voicebox's and the test's";
  Load(4, Fragment(1, "Alpha", "a.wav", 1, "TXT_A"));
  std::string script = SpeechPath("Script.STR");
  EXPECT_EQ(0, txt->txtGetTextIndex(script.c_str(), "TXT_A")) << "the script table is loaded";
  // Unload() gives back the test's SPC pointer before freeing the module, but leaves txt and
  // Wordbank in place, so the text manager can still be asked whether the table is gone.
  Unload();
  EXPECT_TRUE(capture.Contains("Voicebox DLL Deinitialized..."));
  EXPECT_EQ(-1, core.interfaces.GetReferenceCount("SPC"));
  for (const char* tag : {"SND", "MSG"}) EXPECT_EQ(0, core.interfaces.GetReferenceCount(tag)) << tag;
  EXPECT_EQ(1, core.interfaces.GetReferenceCount("TXT"));
  EXPECT_EQ(-1, txt->txtGetTextIndex(script.c_str(), "TXT_A")) << "the script table went back with the module";
}

TEST_F(VoiceboxTest, WithoutPeersEverythingIsQuietButTheQueueStillDrains) {
  Start(false, false, {});
  EXPECT_EQ(-1, core.interfaces.GetReferenceCount("TXT"));
  Load(4, Fragment(1, "Alpha", "a.wav", 1));
  EXPECT_TRUE(capture.Contains("Speech fragment Alpha (0), text not found!"));
  spc->spcSetSubtitles(1);
  ASSERT_EQ(1, spc->spcBeginSentence(0, 2, 0, "Viper 1"));
  spc->spcAddFragment(0, 0);
  spc->spcAddFragment(0, 0);
  spc->spcEndSentence();
  EXPECT_EQ(1, spc->spcIsSpeaking());
  // With no SND to report a playing stream, nothing holds an entry back, so two updates are enough
  // for two fragments.
  spc->spcUpdate();
  spc->spcUpdate();
  EXPECT_EQ(0, spc->spcIsSpeaking());
}

// A ring whose read and write positions meet counts as empty, so a queue of n entries holds at
// most n - 1. With 10 entries and 5 queued, 10 - 5 - 1 = 4 are free: asking for 4 succeeds and for
// 5 fails. A queue of 1 accepts only an empty sentence, and a queue of 0 refuses even that.
TEST_F(SpeechTest, ASentenceMustLeaveOneQueueEntryFree) {
  struct Case {
    int queue, queued, asked, answer;
  };
  const Case cases[] = {
      {10, 0, 9, 1}, {10, 0, 10, 0}, {10, 5, 4, 1}, {10, 5, 5, 0}, {1, 0, 0, 1}, {1, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 1, 0},
  };
  Start(true, true);
  for (const Case& c : cases) {
    SCOPED_TRACE("queue " + std::to_string(c.queue) + ", queued " + std::to_string(c.queued) + ", asked " +
                 std::to_string(c.asked));
    Load(c.queue, Fragment(1, "Alpha", "a.wav", 1, "TXT_A"));
    if (c.queued) {
      ASSERT_EQ(1, spc->spcBeginSentence(0, c.queued, 0, nullptr));
      for (int i = 0; i < c.queued; ++i) spc->spcAddFragment(0, 0);
      spc->spcEndSentence();
    }
    EXPECT_EQ(c.answer, spc->spcBeginSentence(0, c.asked, 0, nullptr));
  }
}

TEST_F(SpeechTest, RoomIsCountedAcrossTheEndOfTheRing) {
  StartAndLoad(4);
  Say(nullptr, {0, 1, 0});
  sound.playing = 0;
  spc->spcUpdate();
  sound.playing = 0;
  spc->spcUpdate();
  // Read at 2, write at 3: two more wrap the write position to 1.
  Say(nullptr, {1, 0});
  // Read at 2 and write at 1 make three used entries, the most a ring of 4 holds. No room is left,
  // yet a sentence of zero fragments is still accepted.
  EXPECT_EQ(1, spc->spcBeginSentence(0, 0, 0, nullptr));
  EXPECT_EQ(0, spc->spcBeginSentence(0, 1, 0, nullptr));
  PlayAll();
  EXPECT_EQ((std::vector<std::string>{SpeechPath("a1_01.wav"), SpeechPath("b1_01.wav"), SpeechPath("a1_01.wav"),
                                      SpeechPath("b1_01.wav"), SpeechPath("a1_01.wav")}),
            sound.streams);
}

TEST_F(SpeechTest, FilesAreNamedByVoiceAndVariationCountedFromOne) {
  Start(true, true);
  Load(8, Fragment(1, "Radio", "r%d_%02d.wav", 3));
  // Voice 2 becomes 3 in the file name and variation 2 becomes 03, since both numbers are raised
  // by one before they fill the pattern.
  ASSERT_EQ(1, spc->spcBeginSentence(0, 2, 2, nullptr));
  spc->spcAddFragment(0, 0);
  spc->spcAddFragment(0, 2);
  spc->spcEndSentence();
  // This sentence is left without spcEndSentence: its fragment is queued by spcAddFragment itself
  // and plays regardless.
  ASSERT_EQ(1, spc->spcBeginSentence(0, 1, 0, nullptr));
  spc->spcAddFragment(0, 1);
  PlayAll();
  EXPECT_EQ((std::vector<std::string>{SpeechPath("r3_01.wav"), SpeechPath("r3_03.wav"), SpeechPath("r1_02.wav")}),
            sound.streams);
  EXPECT_EQ((std::vector<int>{0, 0, 0}), sound.loops) << "speech never loops";
}

TEST_F(SpeechTest, ARandomVariationPlaysAndSubtitlesTheSameTake) {
  StartAndLoad(4);
  spc->spcSetSubtitles(1);
  std::set<int> seen;
  // Variation -1 asks for a random take. If the three are equally likely, the chance that one is
  // missing after 90 rounds is about 3 * (2/3)^90, so the check of the whole set does not fail by
  // bad luck.
  for (int i = 0; i < 90; ++i) {
    ASSERT_EQ(1, spc->spcBeginSentence(0, 1, 0, nullptr));
    spc->spcAddFragment(3, -1);
    spc->spcEndSentence();
    PlayAll();
  }
  ASSERT_EQ(90u, sound.streams.size());
  ASSERT_EQ(90u, messages.messages.size());
  const char* words[] = {"c one", "c two", "c three"};
  for (size_t i = 0; i < sound.streams.size(); ++i) {
    const std::string& file = sound.streams[i];
    // The name ends in two digits and ".wav", six characters in all, so for c1_02.wav this reads
    // "02" and gives 2.
    int variation = std::stoi(file.substr(file.size() - 6, 2));
    ASSERT_TRUE(variation >= 1 && variation <= 3) << file;
    EXPECT_EQ(words[variation - 1], messages.messages[i]) << file;
    seen.insert(variation);
  }
  EXPECT_EQ((std::set<int>{1, 2, 3}), seen);
  // One take only, or none counted at all: always the first.
  sound.streams.clear();
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(1, spc->spcBeginSentence(0, 2, 0, nullptr));
    spc->spcAddFragment(0, -1);
    // Fragment 5 has NumVariation=0; a random choice among no takes must still settle on the
    // first.
    spc->spcAddFragment(5, -1);
    spc->spcEndSentence();
    PlayAll();
  }
  ASSERT_EQ(20u, sound.streams.size());
  for (size_t i = 0; i < sound.streams.size(); i += 2) {
    EXPECT_EQ(SpeechPath("a1_01.wav"), sound.streams[i]);
    EXPECT_EQ(SpeechPath("u1_01.wav"), sound.streams[i + 1]);
  }
}

TEST_F(SpeechTest, TheSubtitleIsTheSpeakerAndTheFragmentTextsWhenSubtitlesAreOn) {
  StartAndLoad(16);
  spc->spcSetSubtitles(1);
  Say("Viper 1", {0, 1});
  EXPECT_EQ((std::vector<std::string>{"Viper 1: A B"}), messages.messages);
  // Without a speaker: the texts alone, nothing left of the last sentence.
  Say(nullptr, {1, 2});
  EXPECT_EQ("B bandits", messages.messages.back()) << "text found by the fragment's name";
  // Off: nothing is sent, and the subtitle is still emptied.
  spc->spcSetSubtitles(0);
  // If anything of this sentence were kept, the next message would start with "Viper 1: A" instead
  // of being just "B".
  Say("Viper 1", {0});
  spc->spcSetSubtitles(1);
  Say(nullptr, {1});
  EXPECT_EQ((std::vector<std::string>{"Viper 1: A B", "B bandits", "B"}), messages.messages);
  // Speaker texts are text, never a pattern.
  Say("100%s %n", {0});
  // RecordingMessages formats what it gets like printf, so this text comes through whole only if
  // it is passed as an argument and not as the format.
  EXPECT_EQ("100%s %n: A", messages.messages.back());
}

TEST_F(SpeechTest, AFragmentWithoutTextPlaysAndAddsOnlyItsSpace) {
  StartAndLoad(16);
  EXPECT_TRUE(capture.Contains("Speech fragment Silent (4), text not found!"));
  EXPECT_FALSE(capture.Contains("Speech fragment Alpha (0), text not found!"));
  spc->spcSetSubtitles(1);
  ASSERT_EQ(1, spc->spcBeginSentence(0, 3, 0, "Viper 1"));
  spc->spcAddFragment(0, 0);
  // Its second take must not borrow the table's first text.
  spc->spcAddFragment(4, 1);
  spc->spcAddFragment(1, 0);
  spc->spcEndSentence();
  // The two spaces are the one after A and the one after the silent fragment; the message does not
  // end in a space.
  EXPECT_EQ((std::vector<std::string>{"Viper 1: A  B"}), messages.messages);
  PlayAll();
  EXPECT_EQ(SpeechPath("s1_02.wav"), sound.streams.at(1));
}

TEST_F(SpeechTest, OneFileStartsPerUpdateAndOnlyWhenNoStreamPlays) {
  StartAndLoad(16);
  Say(nullptr, {0, 1, 2});
  EXPECT_EQ(1, spc->spcIsSpeaking());
  spc->spcUpdate();
  EXPECT_EQ((std::vector<std::string>{SpeechPath("a1_01.wav")}), sound.streams);
  spc->spcUpdate();
  spc->spcUpdate();
  EXPECT_EQ(1u, sound.streams.size()) << "the first fragment still plays";
  sound.playing = 0;
  spc->spcUpdate();
  EXPECT_EQ(2u, sound.streams.size());
  EXPECT_EQ(1, spc->spcIsSpeaking());
  sound.playing = 0;
  spc->spcUpdate();
  EXPECT_EQ(SpeechPath("ban1_01.wav"), sound.streams.back());
  // Speaking means that entries are still queued, not that sound is heard: the third stream is
  // playing at this point.
  EXPECT_EQ(0, spc->spcIsSpeaking()) << "the last file has started";
  sound.playing = 0;
  spc->spcUpdate();
  EXPECT_EQ(3u, sound.streams.size());
}

TEST_F(SpeechTest, FragmentsAreFoundByNameWithoutCase) {
  Start(true, true);
  Load(4, Fragment(1, "Alpha", "a.wav", 1) + Fragment(2, "Bravo", "b.wav", 1) + Fragment(3, "ALPHA", "a2.wav", 1));
  EXPECT_EQ(0, spc->spcFindFragment("alpha")) << "the first of that name";
  EXPECT_EQ(1, spc->spcFindFragment("BRAVO"));
  EXPECT_EQ(-1, spc->spcFindFragment("Delta"));
  EXPECT_TRUE(capture.Contains("Fragment Delta not found!"));
  EXPECT_EQ(-1, spc->spcFindFragment(nullptr));
}

TEST_F(SpeechTest, ClearEmptiesTheQueueAndTheTablesButKeepsTheSettings) {
  StartAndLoad(16);
  spc->spcSetSubtitles(1);
  Say(nullptr, {0, 1});
  spc->spcClear();
  EXPECT_EQ(0, spc->spcIsSpeaking());
  EXPECT_EQ(-1, spc->spcFindFragment("Alpha"));
  EXPECT_EQ(0, spc->spcBeginSentence(0, 0, 0, nullptr)) << "no queue until the next load";
  EXPECT_EQ(-1, txt->txtGetTextIndex(SpeechPath("Script.STR").c_str(), "TXT_A"));
  // The next load finds the subtitle switch as it was left.
  Load(4, Fragment(1, "Alpha", "a.wav", 1, "TXT_A"));
  Say(nullptr, {0});
  EXPECT_EQ("A", messages.messages.back());
}

TEST_F(SpeechTest, LoadingAgainReplacesTheLastLoad) {
  StartAndLoad(16);
  Say(nullptr, {0});
  Load(4, Fragment(1, "Bravo", "b%d_%02d.wav", 1, "TXT_B"));
  EXPECT_EQ(0, spc->spcIsSpeaking()) << "the new queue starts empty";
  EXPECT_EQ(0, spc->spcFindFragment("Bravo"));
  EXPECT_EQ(-1, spc->spcFindFragment("Alpha"));
  // The text manager counts repeated loads of one table, and each unload takes off only one. Two
  // loads followed by a single clear remove the table only if the speech system does not let the
  // count build up.
  spc->spcClear();
  EXPECT_EQ(-1, txt->txtGetTextIndex(SpeechPath("Script.STR").c_str(), "TXT_A"))
      << "one clear gives the script table back, however often it was loaded";
}

TEST_F(SpeechTest, MisuseNeverCorruptsTheQueue) {
  StartAndLoad(4);
  // Fragments outside the table are ignored.
  ASSERT_EQ(1, spc->spcBeginSentence(0, 2, 0, nullptr));
  spc->spcAddFragment(-1, 0);
  spc->spcAddFragment(6, 0);
  EXPECT_EQ(0, spc->spcIsSpeaking());
  // More fragments than the room asked for: the ones that do not fit are dropped.
  for (int i = 0; i < 6; ++i) spc->spcAddFragment(0, 0);
  spc->spcEndSentence();
  EXPECT_TRUE(capture.Contains("Speech queue full, fragment Alpha dropped!"));
  // Three of the six fit in the ring of 4. A fourth would bring the write position round to the
  // read position, which reads as empty, and the queued speech would be lost.
  EXPECT_EQ(1, spc->spcIsSpeaking()) << "a full queue still looks full";
  PlayAll();
  EXPECT_EQ(3u, sound.streams.size());
  // A loaded table with no queue at all.
  Load(0, Fragment(1, "Alpha", "a.wav", 1, "TXT_A"));
  spc->spcAddFragment(0, 0);
  EXPECT_EQ(0, spc->spcIsSpeaking());
}

TEST_F(SpeechTest, AFilePatternThatWouldReadOtherArgumentsIsRefused) {
  Start(true, true);
  // The pattern is filled with two integers. A %s would take the first of them for a string
  // address, so Bad is refused at load, while Good, which uses only the voice number, stays
  // usable.
  Load(8, Fragment(1, "Bad", "%s_%d.wav", 1, "TXT_A") + Fragment(2, "Good", "g%d.wav", 1, "TXT_B"));
  EXPECT_TRUE(capture.Contains("Speech fragment Bad (0), bad SpeechFormat %s_%d.wav!"));
  spc->spcSetSubtitles(1);
  ASSERT_EQ(1, spc->spcBeginSentence(0, 2, 0, nullptr));
  spc->spcAddFragment(0, 0);
  spc->spcAddFragment(1, 0);
  spc->spcEndSentence();
  PlayAll();
  EXPECT_EQ((std::vector<std::string>{SpeechPath("g1.wav")}), sound.streams) << "the bad one plays nothing";
  EXPECT_EQ((std::vector<std::string>{"A B"}), messages.messages) << "but keeps its subtitle";
}

TEST(SpeechFilePattern, OnlyIntegerConversionsUpToTwoPass) {
  struct Case {
    const char* pattern;
    int ok;
  };
  // Accepted patterns read at most two ints; "%%" reads nothing, and flags, width and precision
  // may be written out. Refused are a third conversion, a "*" that would read an extra argument,
  // "%ld" which expects a long, "%n" which writes to memory, and a percent sign with no conversion
  // after it.
  const Case cases[] = {
      {"r%d_%02d.wav", 1}, {"plain.wav", 1}, {"", 1},        {"100%%_%d.wav", 1}, {"%-3i%5.2x", 1},
      {"%s.wav", 0},       {"%d%d%d", 0},    {"%n", 0},      {"%*d", 0},          {"%ld", 0},
      {"%", 0},            {"%d%", 0},       {"%.*d", 0},    {"%f", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ok, voicebox::SpeechManagerClass::IsFilePattern(c.pattern)) << c.pattern;
}

}  // namespace
