// SpeechManagerClass: the SPC service. Radio sentences are runs of recorded
// fragments queued as file names in a ring and played one after another as the
// sound manager's stream; each sentence's subtitle is built from the fragments'
// texts in the script text table and sent to the message system.
#pragma once
#include "interfaces/msg.h"
#include "interfaces/snd.h"
#include "interfaces/spc.h"
#include "interfaces/txt.h"
#include "interfaces/types.h"

namespace voicebox {

// One fragment of the speech file, in file order.
struct FragmentRecord {
  int variationCount;
  // First subtitle text in the script table; -1 when none.
  int textIndex;
  char name[32];
  // The speech directory joined with SpeechFormat: a pattern of two integers, the
  // voice and the variation, both counted from 1. Empty when the pattern was refused.
  char filePattern[KESH_MAX_PATH];
};

struct QueueEntry {
  int priority;  // kept with the entry; nothing reads it back
  char file[KESH_MAX_PATH];
};

class SpeechManagerClass final : public SPCInterface {
 public:
  static constexpr int kSubtitleSize = 1024;

  SpeechManagerClass() = default;
  SpeechManagerClass(const SpeechManagerClass&) = delete;
  SpeechManagerClass& operator=(const SpeechManagerClass&) = delete;

  // The peers; each may be null (not registered when the module loaded).
  void Attach(SNDInterface* snd, MSGInterface* msg, TXTInterface* txt);
  // As at load: directory ".\", no fragments, no queue, empty subtitle.
  void Initialize();
  // spcClear, then frees the directory.
  void Shutdown();

  void spcSetSpeechDirectory(const char* directory) override;
  void spcLoad(const char* iniFile) override;
  void spcClear() override;
  void spcSetSubtitles(int on) override;
  int spcFindFragment(const char* name) override;
  int spcBeginSentence(int priority, int fragmentCount, int voice, const char* speaker) override;
  void spcAddFragment(int fragment, int variation) override;
  void spcEndSentence() override;
  void spcUpdate() override;
  int spcIsSpeaking() override;

  // 1 when pattern holds at most two integer conversions and nothing else that
  // printf would read an argument for.
  static int IsFilePattern(const char* pattern);

 private:
  int QueueUsed() const;
  void ReadFragment(class IniFileClass& ini, int number, FragmentRecord& f);
  void AppendSubtitle(const char* text);

  SNDInterface* m_Snd = nullptr;
  MSGInterface* m_Msg = nullptr;
  TXTInterface* m_Txt = nullptr;

  int m_QueueSize = 0;
  int m_Read = 0;
  int m_Write = 0;
  int m_Priority = 0;
  int m_FirstFragment = 0;
  int m_Voice = 0;
  int m_Subtitles = 0;
  char* m_Directory = nullptr;
  char* m_ScriptFile = nullptr;
  char m_Subtitle[kSubtitleSize] = {};
  FragmentRecord* m_Fragments = nullptr;
  int m_FragmentCount = 0;
  QueueEntry* m_Queue = nullptr;
};

}  // namespace voicebox
