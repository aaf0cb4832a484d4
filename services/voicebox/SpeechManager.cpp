#include "SpeechManager.h"

#include <cstdio>
#include <cstring>

#include "IniFile.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"

namespace voicebox {

namespace {

const char kDefaultDirectory[] = ".\\";


}  // namespace

void SpeechManagerClass::Attach(SNDInterface* snd, MSGInterface* msg, TXTInterface* txt) {
  m_Snd = snd;
  m_Msg = msg;
  m_Txt = txt;
}

void SpeechManagerClass::Initialize() {
  spcSetSpeechDirectory(nullptr);
  m_QueueSize = 0;
  m_Read = m_Write = 0;
  m_Subtitle[0] = 0;
}

void SpeechManagerClass::Shutdown() {
  spcClear();
  strFree(&m_Directory);
  strFree(&m_ScriptFile);
}

void SpeechManagerClass::spcSetSpeechDirectory(const char* directory) {
  strFree(&m_Directory);
  m_Directory = strDuplicate(strIsEmpty(directory) ? kDefaultDirectory : directory);
}

// A file pattern from the speech file goes to printf with two integers: anything
// else that would read an argument (%s, %n, *, a third conversion) is refused.
int SpeechManagerClass::IsFilePattern(const char* pattern) {
  int conversions = strCountConversions(pattern, "diouxX");
  return conversions >= 0 && conversions <= 2;
}

void SpeechManagerClass::spcLoad(const char* iniFile) {
  // Loading again must not leak the tables of the last load nor hold its script twice.
  spcClear();
  IniFileClass ini(iniFile, 0, 0, 0);
  if (ini.IsNew()) shellPrintf("Unable to read speech file %s!", iniFile ? iniFile : "");
  m_QueueSize = ini.GetInt("Voicebox", "MaxSpeechFragments", 0);

  char name[KESH_MAX_PATH];
  char path[KESH_MAX_PATH];
  ini.GetString("Voicebox", "ScriptTextFilename", "", name, sizeof name);
  pathCombine(m_Directory, name, path, sizeof path);
  if (!strIsEmpty(path)) {
    m_ScriptFile = strDuplicate(path);
    if (m_Txt && m_ScriptFile) m_Txt->txtLoadTextFile(m_ScriptFile);
  }

  int count = ini.CountSections("Fragment%03d");
  m_Fragments = static_cast<FragmentRecord*>(shellAllocBlock(count, sizeof(FragmentRecord)));
  if (m_Fragments) {
    m_FragmentCount = count;
    for (int i = 0; i < count; ++i) ReadFragment(ini, i + 1, m_Fragments[i]);
  }

  m_Queue = static_cast<QueueEntry*>(shellAllocBlock(m_QueueSize, sizeof(QueueEntry)));
  if (!m_Queue) m_QueueSize = 0;
  m_Read = m_Write = 0;
}

void SpeechManagerClass::ReadFragment(IniFileClass& ini, int number, FragmentRecord& f) {
  char section[32];
  snprintf(section, sizeof section, "Fragment%03d", number);
  int index = number - 1;
  f.textIndex = -1;
  ini.GetString(section, "Name", "", f.name, sizeof f.name);
  char format[KESH_MAX_PATH];
  ini.GetString(section, "SpeechFormat", "", format, sizeof format);
  if (IsFilePattern(format)) {
    pathCombine(m_Directory, format, f.filePattern, sizeof f.filePattern);
  } else {
    shellPrintf("Speech fragment %s (%d), bad SpeechFormat %s!", f.name, index, format);
    f.filePattern[0] = 0;
  }
  f.variationCount = ini.GetInt(section, "NumVariation", 0);
  if (!m_Txt || !m_ScriptFile) {
    shellPrintf("Speech fragment %s (%d), text not found!", f.name, index);
    return;
  }
  if (ini.KeyExists(section, "TextDefine")) {
    char define[KESH_MAX_PATH];
    ini.GetString(section, "TextDefine", "", define, sizeof define);
    f.textIndex = m_Txt->txtGetTextIndex(m_ScriptFile, define);
  }
  if (f.textIndex == -1) f.textIndex = m_Txt->txtGetTextIndex(m_ScriptFile, f.name);
  if (f.textIndex == -1) shellPrintf("Speech fragment %s (%d), text not found!", f.name, index);
}

void SpeechManagerClass::spcClear() {
  if (m_ScriptFile && m_Txt) m_Txt->txtUnloadTextFile(m_ScriptFile);
  strFree(&m_ScriptFile);
  shellFree(m_Queue);
  m_Queue = nullptr;
  m_QueueSize = 0;
  m_Read = m_Write = 0;
  shellFree(m_Fragments);
  m_Fragments = nullptr;
  m_FragmentCount = 0;
}

void SpeechManagerClass::spcSetSubtitles(int on) { m_Subtitles = on; }

int SpeechManagerClass::spcFindFragment(const char* name) {
  if (!strIsEmpty(name))
    for (int i = 0; i < m_FragmentCount; ++i)
      if (strCompareNoCase(m_Fragments[i].name, name) == 0) return i;
  shellPrintf("Fragment %s not found!", name ? name : "");
  return -1;
}

int SpeechManagerClass::QueueUsed() const {
  int used = m_Write - m_Read;
  return used < 0 ? used + m_QueueSize : used;
}

int SpeechManagerClass::spcBeginSentence(int priority, int fragmentCount, int voice, const char* speaker) {
  // One entry always stays free, so that a full queue never looks empty.
  if (!(fragmentCount < m_QueueSize - QueueUsed())) return 0;
  m_Priority = priority;
  m_Voice = voice;
  m_FirstFragment = 1;
  if (speaker) {
    strCopy(m_Subtitle, speaker, sizeof m_Subtitle);
    strAppend(m_Subtitle, ": ", sizeof m_Subtitle);
  }
  return 1;
}

void SpeechManagerClass::spcAddFragment(int fragment, int variation) {
  if (fragment < 0 || fragment >= m_FragmentCount) return;
  const FragmentRecord& f = m_Fragments[fragment];
  // More fragments than the sentence asked room for would run the write position
  // onto the read position and make the whole queue look empty.
  if (m_QueueSize <= 0 || QueueUsed() >= m_QueueSize - 1) {
    shellPrintf("Speech queue full, fragment %s dropped!", f.name);
    return;
  }
  if (variation == -1) {
    variation = g_Shell.rnd ? int(g_Shell.rnd->rndGetFloat(float(f.variationCount))) : 0;
    // RND's contract allows the table value 1 itself.
    if (variation >= f.variationCount) variation = f.variationCount > 0 ? f.variationCount - 1 : 0;
  }
  QueueEntry& entry = m_Queue[m_Write];
  entry.priority = m_Priority;
  entry.file[0] = 0;
  if (f.filePattern[0]) {
    // The pattern was checked at load: two integer conversions at most.
    snprintf(entry.file, sizeof entry.file, f.filePattern, m_Voice + 1, variation + 1);
  }
  if (!m_FirstFragment) AppendSubtitle(" ");
  // A fragment without a text adds nothing, whatever the variation: its index would
  // otherwise land on the texts at the start of the table.
  if (f.textIndex >= 0 && m_Txt && m_ScriptFile) {
    const char* text = m_Txt->txtGetTextByIndex(m_ScriptFile, f.textIndex + variation);
    if (text) AppendSubtitle(text);
  }
  m_FirstFragment = 0;
  m_Write = (m_Write + 1) % m_QueueSize;
}

void SpeechManagerClass::AppendSubtitle(const char* text) { strAppend(m_Subtitle, text, sizeof m_Subtitle); }

void SpeechManagerClass::spcEndSentence() {
  // As text, never as a pattern: a speaker or a subtitle may hold '%'.
  if (m_Subtitle[0] && m_Subtitles && m_Msg) m_Msg->msgAddMessage("%s", m_Subtitle);
  m_Subtitle[0] = 0;
}

void SpeechManagerClass::spcUpdate() {
  if (m_Read == m_Write) return;
  if (m_Snd && m_Snd->sndIsStreamPlaying()) return;
  // Without a sound manager the queue still drains, so callers waiting on it go on.
  const QueueEntry& entry = m_Queue[m_Read];
  if (m_Snd && entry.file[0]) m_Snd->sndPlayStream(entry.file, 0);
  m_Read = (m_Read + 1) % m_QueueSize;
}

int SpeechManagerClass::spcIsSpeaking() { return m_Read != m_Write ? 1 : 0; }

}  // namespace voicebox
