// The sample speech of the run tree (Speech.cat and SpeechText.cat, built from
// data/Speech) spoken through the real Audiodriver on its virtual output: the sound
// manager's own trace shows which files the stream played, and in what order.
#include "IniFile.h"
#include "Os.h"
#include "VoiceboxFixture.h"

namespace {

uint32_t g_FakeMs = 0;
uint32_t FakeClock() { return g_FakeMs; }

class SpeechDataTest : public VoiceboxTest {
 protected:
  void SetUp() override {
    VoiceboxTest::SetUp();
    speech = KESH_SPEECH_RUN_DIR;
    m_Trace = File("snd-trace.txt");
    ASSERT_EQ(1, core.files.fmgAppendCatalog((speech + "/Speech.cat").c_str()));
    ASSERT_EQ(1, core.files.fmgAppendCatalog((speech + "/SpeechText.cat").c_str()));
  }
  void TearDown() override {
    os::osSetTimeSource(nullptr);
    unsetenv("KESH_SND_VIRTUAL");
    unsetenv("KESH_SND_TRACE");
    VoiceboxTest::TearDown();
  }
  void StartWithAudiodriver() {
    setenv("KESH_SND_VIRTUAL", "1", 1);
    setenv("KESH_SND_TRACE", m_Trace.c_str(), 1);
    Start(false, true, {"Wordbank", "Audiodriver"});
    snd = Get<SNDInterface>("SND");
    ASSERT_NE(nullptr, snd);
    snd->sndSetStreamVolume(100);
    // The host's frame clock on a hand-driven time source.
    g_FakeMs = 100000;
    os::osSetTimeSource(&FakeClock);
    core.clock.clkTick();
  }
  std::string SpeechFile() const { return speech + "\\Speech.ini"; }
  // Frames of 40 ms until the queue is empty and the last stream has ended; the frames run.
  int Speak() {
    int frames = 0;
    while ((spc->spcIsSpeaking() || snd->sndIsStreamPlaying()) && frames < 2000) {
      g_FakeMs += 40;
      core.clock.clkTick();
      snd->sndUpdate();
      spc->spcUpdate();
      ++frames;
    }
    return frames;
  }
  std::vector<std::string> StreamLines() const {
    std::vector<std::string> lines;
    std::ifstream in(m_Trace, std::ios::binary);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("stream", 0) == 0) lines.push_back(line);
    return lines;
  }

  std::string speech, m_Trace;
  SNDInterface* snd = nullptr;
};

TEST_F(SpeechDataTest, EveryFragmentOfTheSampleHasItsTextsAndItsFiles) {
  Start(false, true);
  spc->spcSetSpeechDirectory(speech.c_str());
  spc->spcLoad(SpeechFile().c_str());
  for (const std::string& line : capture.lines) EXPECT_EQ(std::string::npos, line.find("not found")) << line;
  IniFileClass ini(SpeechFile().c_str(), 0, 0, 0);
  ASSERT_FALSE(ini.IsNew()) << "Speech.ini is in Speech.cat";
  int count = ini.CountSections("Fragment%03d");
  ASSERT_GT(count, 5);
  std::string script = speech + "\\SpeechText.STR";
  for (int n = 1; n <= count; ++n) {
    char section[32], name[32], format[260], define[64];
    snprintf(section, sizeof section, "Fragment%03d", n);
    ini.GetString(section, "Name", "", name, sizeof name);
    ini.GetString(section, "SpeechFormat", "", format, sizeof format);
    ini.GetString(section, "TextDefine", name, define, sizeof define);
    int variations = ini.GetInt(section, "NumVariation", 0);
    EXPECT_EQ(n - 1, spc->spcFindFragment(name));
    int first = txt->txtGetTextIndex(script.c_str(), define);
    // Three voices, as the mission radio draws them.
    for (int voice = 1; voice <= 3; ++voice)
      for (int v = 1; v <= variations; ++v) {
        char file[260];
        snprintf(file, sizeof file, format, voice, v);
        EXPECT_EQ(1, core.files.fmgFileExists((speech + "\\" + file).c_str(), 0)) << file;
        EXPECT_NE(nullptr, txt->txtGetTextByIndex(script.c_str(), first + v - 1)) << name << " " << v;
      }
  }
}

TEST_F(SpeechDataTest, ARadioSentencePlaysItsFragmentsBackToBackWithItsSubtitle) {
  StartWithAudiodriver();
  spc->spcSetSpeechDirectory(speech.c_str());
  spc->spcLoad(SpeechFile().c_str());
  spc->spcSetSubtitles(1);
  int viper = spc->spcFindFragment("Viper");
  int number = spc->spcFindFragment("Number");
  int copy = spc->spcFindFragment("Copy");
  ASSERT_GE(viper, 0);
  ASSERT_GE(number, 0);
  ASSERT_GE(copy, 0);
  ASSERT_EQ(1, spc->spcBeginSentence(0, 3, 1, "Viper 1"));
  spc->spcAddFragment(viper, 0);
  spc->spcAddFragment(number, 1);
  spc->spcAddFragment(copy, 1);
  spc->spcEndSentence();
  EXPECT_EQ((std::vector<std::string>{"Viper 1: Viper one copy that"}), messages.messages);

  int frames = Speak();
  EXPECT_LT(frames, 2000) << "the speech never ended";
  // A fragment is a word or two: longer than a frame, far shorter than ten seconds.
  EXPECT_GT(frames, 3 * 3);
  EXPECT_LT(frames, 250);
  const std::string files[] = {speech + "\\v2_viper_01.wav", speech + "\\v2_number_02.wav",
                               speech + "\\v2_copy_02.wav"};
  std::vector<std::string> expected;
  for (const std::string& f : files) {
    expected.push_back("stream " + f + " 0");
    expected.push_back("stream end " + f);
  }
  EXPECT_EQ(expected, StreamLines());
  Release("SND", &snd);
}

}  // namespace
