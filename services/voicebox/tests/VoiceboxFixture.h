// The real Voicebox and Wordbank modules loaded through the DLL manager with the
// core services in this process, beside a recording message system and either a
// scripted sound manager of the test's own or the real Audiodriver.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DebugCapture.h"
#include "NullFakes.h"
#include "TestTemp.h"
#include "core/CoreServices.h"
#include "interfaces/msg.h"
#include "interfaces/snd.h"
#include "interfaces/spc.h"
#include "interfaces/txt.h"

// MSG as the speech system sees it: every message formatted, as the window would.
class RecordingMessages final : public MSGInterface {
 public:
  void msgLoad(const char*) override {}
  void msgClear() override {}
  void msgAddColorMessage(const float*, const char* format, ...) override {
    va_list args;
    va_start(args, format);
    Add(format, args);
    va_end(args);
  }
  void msgAddMessage(const char* format, ...) override {
    va_list args;
    va_start(args, format);
    Add(format, args);
    va_end(args);
  }
  void msgSetColorInputLine(const float*, const char*, ...) override {}
  void msgSetInputLine(const char*, ...) override {}
  void msgUpdate(float) override {}
  void msgDraw() override {}

  std::vector<std::string> messages;

 private:
  void Add(const char* format, va_list args) {
    char text[4096];
    vsnprintf(text, sizeof text, format, args);
    messages.emplace_back(text);
  }
};

// SND with one stream that plays until the test ends it.
class ScriptedSound final : public NullSND {
 public:
  int sndLoadSound(int*, const char*, int) override { return -1; }
  int sndLoadSoundLike(int*, const char*, int) override { return -1; }
  int sndLoadSoundFromData(int*, const char*, const char*, int) override { return -1; }
  int sndFindSound(const char*) override { return -1; }
  int sndPlaySound(int*, int, int) override { return -1; }
  int sndPlaySound3D(int*, int, const void*, int) override { return -1; }
  int sndIsStreamPlaying() override { return playing; }
  void sndPlayStream(const char* file, int loop) override {
    streams.emplace_back(file ? file : "(null)");
    loops.push_back(loop);
    playing = 1;
  }
  void sndStopStream() override { playing = 0; }

  int playing = 0;
  std::vector<std::string> streams;
  std::vector<int> loops;
};

class VoiceboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testTempPath("kesh-voicebox-XXXXXX");
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    dir = pattern;
    ASSERT_EQ(1, coreInit(core));
    capture.Attach(core.debug);
    core.dll.dllSetDirectory(KESH_SYSTEM_DIR);
  }
  void TearDown() override {
    if (core.started) {
      if (spc) Release("SPC", &spc);
      if (txt) Release("TXT", &txt);
      if (m_Voicebox) {
        EXPECT_EQ(1, core.dll.dllFreeLibrary("Voicebox.dll"));
      }
      for (auto it = m_Peers.rbegin(); it != m_Peers.rend(); ++it) core.dll.dllFreeLibrary(it->c_str());
      if (m_FakeSound) core.interfaces.ifmUnregisterInterface("SND");
      if (m_FakeMessages) core.interfaces.ifmUnregisterInterface("MSG");
      coreShutdown(core);
    }
    std::filesystem::remove_all(dir);
  }

  // peers: modules loaded before Voicebox, as the host loads them. The fakes register first.
  void Start(bool fakeSound, bool fakeMessages, const std::vector<std::string>& peers = {"Wordbank"}) {
    if (fakeSound) {
      ASSERT_EQ(1, core.interfaces.ifmRegisterInterface("SND", static_cast<SNDInterface*>(&sound), nullptr));
      m_FakeSound = true;
    }
    if (fakeMessages) {
      ASSERT_EQ(1, core.interfaces.ifmRegisterInterface("MSG", static_cast<MSGInterface*>(&messages), nullptr));
      m_FakeMessages = true;
    }
    for (const std::string& peer : peers) {
      ASSERT_EQ(1, core.dll.dllLoadLibrary((peer + ".dll").c_str())) << peer;
      m_Peers.push_back(peer + ".dll");
    }
    ASSERT_EQ(1, core.dll.dllLoadLibrary("Voicebox.dll"));
    m_Voicebox = true;
    spc = Get<SPCInterface>("SPC");
    ASSERT_NE(nullptr, spc);
    txt = Get<TXTInterface>("TXT");
  }
  void Unload() {
    Release("SPC", &spc);
    ASSERT_EQ(1, core.dll.dllFreeLibrary("Voicebox.dll"));
    m_Voicebox = false;
  }

  template <class T>
  T* Get(const char* tag) {
    void* p = nullptr;
    core.interfaces.ifmGetInterface(tag, &p);
    return static_cast<T*>(p);
  }
  template <class T>
  void Release(const char* tag, T** p) {
    void* v = *p;
    core.interfaces.ifmReleaseInterface(tag, &v);
    *p = static_cast<T*>(v);
  }

  std::string File(const std::string& name) const { return dir + "/" + name; }
  // How the speech system names a file of the speech directory.
  std::string SpeechPath(const std::string& name) const { return dir + "\\" + name; }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(File(name), std::ios::binary) << text;
  }
  // A text table built by strc from its source lines.
  void Table(const std::string& name, const std::string& source) const {
    Write(name + ".txt", source);
    std::string command = std::string(KESH_STRC) + " " + File(name + ".txt") + " " + File(name);
    ASSERT_EQ(0, std::system(command.c_str())) << command;
  }
  // The speech file: [Voicebox] with the queue size and the script table, then the fragments.
  void Load(int queueSize, const std::string& fragments, const std::string& script = "Script.STR") {
    Write("Speech.ini", "[Voicebox]\r\nMaxSpeechFragments=" + std::to_string(queueSize) +
                            "\r\nScriptTextFilename=" + script + "\r\n\r\n" + fragments);
    spc->spcSetSpeechDirectory(dir.c_str());
    spc->spcLoad(File("Speech.ini").c_str());
  }
  // Plays everything queued, each stream ending before the next update.
  void PlayAll() {
    for (int i = 0; i < 1000 && spc->spcIsSpeaking(); ++i) {
      sound.playing = 0;
      spc->spcUpdate();
    }
    sound.playing = 0;
  }

  CoreServices core;
  DebugCapture capture;
  RecordingMessages messages;
  ScriptedSound sound;
  SPCInterface* spc = nullptr;
  TXTInterface* txt = nullptr;
  std::string dir;
  std::vector<std::string> m_Peers;
  bool m_Voicebox = false, m_FakeSound = false, m_FakeMessages = false;
};
