/*
 * Loads WAV sounds into counted records, plays them on a fixed set of mixer channels and streams
 * one longer file through a ring. Startup decides what drives the mixing: SDL's callback when a
 * device opens, otherwise sndUpdate, by virtual or wall-clock time. A play call pairs a channel
 * record with the mixer state of the same slot, and ComputeGains turns volumes, pitch and position
 * into that state's gains and step. The callback runs on SDL's thread, so mixer states are changed
 * under m_Lock, while file reads stay outside it. Channels point into the records and must be
 * stopped before a record goes.
 */
#include "SoundManager.h"

#include <SDL.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Borrowed.h"
#include "IniFile.h"
#include "Path.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/opt.h"
#include "shell/Switches.h"

namespace {

int clampPercent(int percent) { return percent < 0 ? 0 : (percent > 100 ? 100 : percent); }

// Pitches outside 1..kMaxPitch percent are refused as nonsense rather than played.
constexpr int kMaxPitch = 1000;
// How far the far ear drops for a sound fully to one side.
constexpr float kPanDepth = 0.8f;
// The stream ring holds this much of the file, read ahead by the host thread.
constexpr int kStreamSeconds = 2;
// The largest run of frames FillStream reads and copies in one pass, which also bounds how long a
// copy holds the lock.
constexpr uint32_t kStreamPieceFrames = 4096;
// The longest gap sndUpdate mixes through in wall-clock mode; time beyond it is dropped.
constexpr uint32_t kMaxCatchUpMs = 60000;

// Reads a header straight from a file of the file manager.
class FmgSource final : public WavSourceClass {
 public:
  explicit FmgSource(int id) : m_Id(id) {}
  int Read(void* buffer, int bytes) override { return g_Shell.fmg->fmgReadFile(m_Id, buffer, bytes); }
  // Skips by reading and discarding, in pieces of up to 4096 bytes: 10000 bytes go as 4096, 4096
  // and 1808. A short read means the file ended first and fails the skip.
  int Skip(uint32_t bytes) override {
    uint8_t scratch[4096];
    while (bytes > 0) {
      int n = bytes < sizeof scratch ? int(bytes) : int(sizeof scratch);
      if (Read(scratch, n) != n) return 0;
      bytes -= uint32_t(n);
    }
    return 1;
  }

 private:
  // Not owned: sndPlayStream closes the file when the header is bad, and CloseStream does so later
  // otherwise.
  int m_Id;
};

// Moves to offset bytes from the file's start. A file inside a catalog answers positions in
// the catalog, not in itself: the file's own start is measured first.
bool SeekFromStart(int id, uint32_t offset) {
  // The seek call takes a signed int, so a larger offset would turn negative in the cast.
  if (offset > uint32_t(INT32_MAX)) return false;
  // The answer to a seek to 0 is the base. For a file that begins at 5000 in its catalog, offset
  // 44 has to answer 5044 below.
  int start = g_Shell.fmg->fmgSeekFile(id, 0, 0);
  if (start < 0) return false;
  return int64_t(g_Shell.fmg->fmgSeekFile(id, int(offset), 0)) == int64_t(start) + offset;
}

}  // namespace

SoundManagerClass::SoundManagerClass() {
  // The slot ties each channel record to the mixer state with the same index. Handles are built
  // from it as well, so it has to stay fixed.
  for (int i = 0; i < kMaxChannels; ++i) m_Channels[i].slot = i;
}

// Repeats the teardown after an explicit Shutdown without effect, because each step there tests or
// resets its own state.
SoundManagerClass::~SoundManagerClass() { Shutdown(); }

// ---- life ------------------------------------------------------------------------

void SoundManagerClass::Startup() {
  if (const char* trace = switchText(KeshSwitch::SndTrace); trace && *trace) m_TraceFile = os::osCreateWrite(trace);
  // Read before a device opens, so the first callback already mixes with the chosen channel count
  // and stereo order.
  ReadOptions();
  const char* virtualSwitch = switchText(KeshSwitch::SndVirtual);
  if (virtualSwitch && strcmp(virtualSwitch, "1") == 0) {
    shellGetInterface("CLK", &m_Clock);
    m_Mode = MODE_VIRTUAL;
    // A fixed step per update: sounds then last frames, not the machine's time, and a paced
    // flight hears the same radio whatever the speed of the machine it runs on.
    m_FrameMs = 0;
    if (const char* step = switchText(KeshSwitch::SndFrameMs); step && *step) {
      char* end = nullptr;
      const long ms = std::strtol(step, &end, 10);
      // The whole text has to be a number: "16" is taken, while "16ms" leaves end on the m and is
      // refused, as are 0 and 1001. After a refusal m_FrameMs stays 0 and sndUpdate asks the clock
      // instead.
      if (end != step && *end == 0 && ms > 0 && ms <= 1000) m_FrameMs = uint32_t(ms);
      else shellPrintf("...Audiodriver: KESH_SND_FRAME_MS=%s is not a number of milliseconds from 1 to 1000; ignored.", step);
    }
    shellPrintf("...Audiodriver: virtual output, no audio device.");
    if (const char* capture = switchText(KeshSwitch::SndCapture); capture && *capture) OpenCapture(capture);
  } else if (OpenDevice()) {
    m_Mode = MODE_DEVICE;
  } else {
    // Sounds still start and end on time, so callers waiting on them go on.
    m_Mode = MODE_WALLCLOCK;
    // The first sndUpdate measures its elapsed time from here.
    m_LastUpdateMs = os::osTimeMs();
  }
}

// Returns 1 with the device running, or 0 with the SDL audio subsystem given back, so that Startup
// can fall back to wall-clock mode. m_SdlAudio records that Shutdown owes SDL a matching quit.
int SoundManagerClass::OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    shellPrintf("...Audiodriver: no audio (%s); sounds play silently.", SDL_GetError());
    return 0;
  }
  m_SdlAudio = 1;
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  // Signed 16-bit in the machine's byte order, which lets AudioCallback treat the buffer as
  // int16_t directly.
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SoundManagerClass::AudioCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware wants.
  m_Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (m_Device == 0) {
    shellPrintf("...Audiodriver: unable to open the audio device (%s); sounds play silently.", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_SdlAudio = 0;
    return 0;
  }
  shellPrintf("...Audiodriver: audio device open (%s), %d Hz stereo.", SDL_GetCurrentAudioDriver(), kOutputRate);
  // SDL opens a device paused; the callback may run from this call on, even before Startup has set
  // m_Mode.
  SDL_PauseAudioDevice(m_Device, 0);
  return 1;
}

// The device goes first: SDL_CloseAudioDevice returns only when the callback is no longer running,
// so nothing mixes while the stream and samples are freed. It must not be called with m_Lock held,
// since a callback waiting for that lock could then never finish.
void SoundManagerClass::Shutdown() {
  if (m_Device) {
    SDL_CloseAudioDevice(m_Device);
    m_Device = 0;
  }
  if (m_SdlAudio) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_SdlAudio = 0;
  }
  CloseStream();
  sndReleaseAllSounds();
  // Has to come after the last mixing, because this writes the final sizes into the header.
  CloseCapture();
  if (m_Clock) shellReleaseInterface("CLK", &m_Clock);
  m_Clock = nullptr;
  if (m_TraceFile >= 0) os::osClose(m_TraceFile);
  m_TraceFile = -1;
  m_Mode = MODE_MANUAL;
}

void SoundManagerClass::OpenCapture(const char* path) {
  m_CaptureFile = os::osCreateWrite(path);
  m_CaptureBytes = 0;
  uint8_t header[WAV_HEADER_BYTES];
  // A header with a data size of 0 reserves the space; CloseCapture overwrites it with the real
  // size.
  wavWriteHeader(header, 2, kOutputRate, 0);
  if (m_CaptureFile < 0 || os::osWrite(m_CaptureFile, header, sizeof header) != int(sizeof header)) {
    shellPrintf("...Audiodriver: unable to write the capture file %s.", path);
    CloseCapture();
  }
}

void SoundManagerClass::CloseCapture() {
  if (m_CaptureFile < 0) return;
  // The sizes are known only now.
  uint8_t header[WAV_HEADER_BYTES];
  wavWriteHeader(header, 2, kOutputRate, m_CaptureBytes);
  if (os::osSeek(m_CaptureFile, 0, 0) == 0) os::osWrite(m_CaptureFile, header, sizeof header);
  os::osClose(m_CaptureFile);
  m_CaptureFile = -1;
}

// Writes the frames as little-endian 16-bit stereo, 1024 at a time, and calls itself for the rest.
void SoundManagerClass::Capture(const int16_t* stereo, int frames) {
  if (m_CaptureFile < 0 || frames <= 0) return;
  uint8_t bytes[4 * 1024];
  int n = frames > 1024 ? 1024 : frames;
  for (int i = 0; i < 2 * n; ++i) {
    // Low byte first whatever the machine's order: -2 is 0xFFFE and is stored as FE FF.
    bytes[2 * i] = uint8_t(uint16_t(stereo[i]));
    bytes[2 * i + 1] = uint8_t(uint16_t(stereo[i]) >> 8);
  }
  // A WAV file ends at 4 GiB; a capture that long stops growing.
  if (m_CaptureBytes > 0xFFFFFFFFu - 36 - uint32_t(4 * n)) return;
  if (os::osWrite(m_CaptureFile, bytes, uint32_t(4 * n)) == 4 * n) m_CaptureBytes += uint32_t(4 * n);
  if (frames > n) Capture(stereo + 2 * n, frames - n);
}

void SoundManagerClass::AudioCallback(void* user, uint8_t* stream, int length) {
  // The length is in bytes, and one stereo frame of two 16-bit samples takes four.
  static_cast<SoundManagerClass*>(user)->Mix(reinterpret_cast<int16_t*>(stream), length / 4);
}

// The one way into the mixer, used by the device callback and by AdvanceMs. The lock is held for
// the whole block, so host calls that change channels wait until it is done.
void SoundManagerClass::Mix(int16_t* out, int frames) {
  os::CriticalLock lock(m_Lock);
  mixFrames(m_Mix, kMaxChannels, &m_Stream.mix, m_ReverseStereo, out, frames);
}

void SoundManagerClass::ReadOptions() {
  if (BorrowedOptionsIni options; options) {
    SetChannelCount(options->GetInt("SoundOptions", "NumChannels", kDefaultChannels));
    SetReverseStereo(options->GetInt("SoundOptions", "ReverseStereo", 0));
  }
}

void SoundManagerClass::SetChannelCount(int count) {
  os::CriticalLock lock(m_Lock);
  // The settings page stores 0 for a choice it does not know.
  if (count < 1) count = kDefaultChannels;
  if (count > kMaxChannels) count = kMaxChannels;
  m_ChannelCount = count;
  // Sounds on slots beyond the new count stop at once; Allocate and Live look no further than
  // m_ChannelCount.
  for (int i = count; i < kMaxChannels; ++i) m_Mix[i].active = false;
}

void SoundManagerClass::SetReverseStereo(int flag) {
  os::CriticalLock lock(m_Lock);
  m_ReverseStereo = flag != 0;
}

// Refresh stamps and their timeout both use this clock, so in virtual mode looping sounds expire
// by virtual time, however long the machine took.
uint32_t SoundManagerClass::NowMs() { return m_Mode == MODE_VIRTUAL ? m_VirtualMs : os::osTimeMs(); }

void SoundManagerClass::Trace(const char* format, ...) {
  if (m_TraceFile < 0) return;
  char line[512];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf answers the length it wanted, not what it wrote. A longer line is cut to 510
  // characters, which leaves room for the newline.
  if (n > int(sizeof line) - 2) n = int(sizeof line) - 2;
  line[n++] = '\n';
  os::osWrite(m_TraceFile, line, uint32_t(n));
}

// ---- sounds ----------------------------------------------------------------------

void SoundManagerClass::sndSetDirectory(const char* path) { strCopy(m_Directory, path ? path : "", sizeof m_Directory); }

// Tries the name as given, with the extension added only if it has none, then the same name under
// m_Directory. Returns nonzero when out names an existing file; after a failure out may hold the
// last path tried.
int SoundManagerClass::ResolveFile(const char* name, const char* extension, char* out, int size) {
  if (strIsEmpty(name) || !g_Shell.fmg) return 0;
  strCopy(out, name, size);
  char ext[16];
  if (strIsEmpty(pathGetExtension(out, ext, sizeof ext))) pathAppendExtension(size, out, extension);
  if (g_Shell.fmg->fmgFileExists(out, 0)) return 1;
  if (strIsEmpty(m_Directory)) return 0;
  pathCombineWithExt(m_Directory, name, extension, out, size);
  return g_Shell.fmg->fmgFileExists(out, 0);
}

// Names are compared without regard to case, so "Gun" and "gun" share one record. An empty name
// matches nothing.
SoundManagerClass::SoundRecord* SoundManagerClass::FindByName(const char* name) {
  if (strIsEmpty(name)) return nullptr;
  for (auto& [id, sound] : m_Sounds)
    if (strCompareNoCase(sound.name.c_str(), name) == 0) return &sound;
  return nullptr;
}

SoundManagerClass::SoundRecord* SoundManagerClass::FindById(int id) {
  auto it = m_Sounds.find(id);
  return it == m_Sounds.end() ? nullptr : &it->second;
}

SoundManagerClass::SoundRecord* SoundManagerClass::LoadFile(const char* name, const char* file,
                                                            const SoundSettings& settings) {
  char path[KESH_MAX_PATH];
  if (!ResolveFile(file, "wav", path, sizeof path)) {
    shellPrintf("...Audiodriver: sound file %s not found.", file ? file : "");
    return nullptr;
  }
  FMGInterface* fmg = g_Shell.fmg;
  int size = fmg->fmgGetFileSize(path);
  // Room for the headers and chunks around the largest data we keep.
  if (size > int(WAV_MAX_SOUND_BYTES + (1u << 20))) {
    shellPrintf("...Audiodriver: unable to load sound %s: file too large.", path);
    return nullptr;
  }
  int id = fmg->fmgOpenFile(path, 0);
  if (id == -1) return nullptr;
  // A negative size gives an empty buffer and a count of 0, which the comparison with size below
  // then reports as a failed read.
  std::vector<uint8_t> bytes(size_t(size > 0 ? size : 0));
  int got = size > 0 ? fmg->fmgReadFile(id, bytes.data(), size) : 0;
  fmg->fmgCloseFile(id);
  WavDataClass data;
  char error[96];
  if (got != size) {
    shellPrintf("...Audiodriver: unable to load sound %s: read failed.", path);
    return nullptr;
  }
  if (!wavParse(bytes.data(), uint32_t(size), &data, error, sizeof error)) {
    shellPrintf("...Audiodriver: unable to load sound %s: %s.", path, error);
    return nullptr;
  }
  int soundId = m_NextSoundId++;
  // The record is created only after the parse succeeded, so a failed load leaves nothing behind.
  // Channels keep pointers to these records, so the container must not move them when others are
  // added.
  SoundRecord& sound = m_Sounds[soundId];
  sound.id = soundId;
  sound.name = name;
  sound.data = std::move(data);
  sound.volume = clampPercent(settings.volume);
  // Kept above zero because ComputeGains divides by it.
  sound.range = settings.range > 0.0f ? settings.range : kDefaultRange;
  sound.loop = settings.loop != 0;
  sound.priority = settings.priority;
  Trace("load %d %s %s", soundId, name, path);
  return &sound;
}

// Takes one reference on the named sound, loading it first if needed. If the name is already
// loaded, file and settings are ignored and the first load's values stay. Two loads of one name
// give the same id and need two unloads. On failure the id and the handle are -1.
int SoundManagerClass::Acquire(int* handle, const char* name, const char* file, const SoundSettings& settings) {
  SoundRecord* sound = FindByName(name);
  if (!sound && !strIsEmpty(name)) sound = LoadFile(name, file, settings);
  int id = sound ? sound->id : -1;
  if (sound) ++sound->references;
  if (handle) *handle = id;
  return id;
}

int SoundManagerClass::sndLoadSound(int* handle, const char* nameOrFile, int flags) {
  return Acquire(handle, nameOrFile, nameOrFile, SoundSettings{});
}

// Copies the template's settings into a newly loaded sound. An unknown template id leaves the
// defaults, and a sound that is already loaded keeps its own settings.
int SoundManagerClass::sndLoadSoundLike(int* handle, const char* nameOrFile, int templateId) {
  SoundSettings settings;
  if (const SoundRecord* like = FindById(templateId)) {
    settings.volume = like->volume;
    settings.range = like->range;
    settings.loop = like->loop;
    settings.priority = like->priority;
  }
  return Acquire(handle, nameOrFile, nameOrFile, settings);
}

namespace {

// The keys of a sound list entry or a data section, with their defaults.
void readSettings(IniFileClass& ini, const char* section, int* volume, float* range, int* loop, int* priority) {
  *volume = ini.GetInt(section, "Volume", 100);
  *range = ini.GetFloat(section, "Range", SoundManagerClass::kDefaultRange);
  *loop = ini.GetInt(section, "Loop", 0);
  *priority = ini.GetInt(section, "Priority", 0);
}

}  // namespace

// Looks for a section called name in the data file and takes the sound file and settings from it.
// If the data file, the section or its File key is missing, name itself is loaded as a sound file
// with default settings.
int SoundManagerClass::sndLoadSoundFromData(int* handle, const char* name, const char* dataFile, int flags) {
  if (FindByName(name) || strIsEmpty(dataFile)) return Acquire(handle, name, name, SoundSettings{});
  char path[KESH_MAX_PATH];
  if (ResolveFile(dataFile, "ini", path, sizeof path)) {
    IniFileClass ini(path, 0, 0, 0);
    if (ini.SectionExists(name)) {
      char file[KESH_MAX_PATH];
      ini.GetString(name, "File", "", file, sizeof file);
      SoundSettings s;
      readSettings(ini, name, &s.volume, &s.range, &s.loop, &s.priority);
      if (!strIsEmpty(file)) return Acquire(handle, name, file, s);
    }
  }
  return Acquire(handle, name, name, SoundSettings{});
}

void SoundManagerClass::sndLoadSoundList(const char* file) {
  char path[KESH_MAX_PATH];
  if (!ResolveFile(file, "ini", path, sizeof path)) {
    shellPrintf("...Audiodriver: sound list %s not found.", file ? file : "");
    return;
  }
  IniFileClass ini(path, 0, 0, 0);
  int loaded = 0, failed = 0;
  // Sections run from Sound000 to Sound999. Gaps are allowed, so every number is tried instead of
  // stopping at the first missing one.
  for (int i = 0; i < 1000; ++i) {
    char section[16];
    snprintf(section, sizeof section, "Sound%03d", i);
    if (!ini.SectionExists(section)) continue;
    char name[KESH_MAX_PATH], soundFile[KESH_MAX_PATH];
    ini.GetString(section, "File", "", soundFile, sizeof soundFile);
    // An entry without a Name is known by its file name.
    ini.GetString(section, "Name", soundFile, name, sizeof name);
    SoundSettings s;
    readSettings(ini, section, &s.volume, &s.range, &s.loop, &s.priority);
    int id = Acquire(nullptr, name, soundFile, s);
    if (SoundRecord* sound = FindById(id)) {
      // Marks the reference Acquire just took as the list's own. listReferences is thus a part of
      // references, which sndUnloadSound and sndUnloadSoundList rely on.
      ++sound->listReferences;
      ++loaded;
    } else {
      ++failed;
    }
  }
  shellPrintf("...Audiodriver: sound list %s: %d sounds loaded, %d failed.", path, loaded, failed);
}

void SoundManagerClass::sndFinishLoading() {}

void SoundManagerClass::sndUnloadSoundList() {
  // Ids are collected first because FreeSound erases from m_Sounds, which would invalidate the
  // running loop.
  std::vector<int> ids;
  for (auto& [id, sound] : m_Sounds)
    if (sound.listReferences > 0) ids.push_back(id);
  for (int id : ids)
    if (SoundRecord* sound = FindById(id)) {
      // Drops only the list's share: with 3 references, 2 of them from the list, the sound stays
      // loaded for its remaining holder.
      sound->references -= sound->listReferences;
      sound->listReferences = 0;
      if (sound->references <= 0) FreeSound(sound);
    }
}

int SoundManagerClass::sndFindSound(const char* name) {
  SoundRecord* sound = FindByName(name);
  return sound ? sound->id : -1;
}

// Drops one reference and frees the record with the last one, after which the pointer is dead.
// With fromList set, the list's share shrinks too.
void SoundManagerClass::Release(SoundRecord* sound, int fromList) {
  if (fromList && sound->listReferences > 0) --sound->listReferences;
  if (--sound->references <= 0) FreeSound(sound);
}

// Stops the channels that play the sound before erasing it, since their mixer states point into
// its samples. The trace comes before the erase because it still reads the name.
void SoundManagerClass::FreeSound(SoundRecord* sound) {
  {
    // The mixer may be reading its samples right now.
    os::CriticalLock lock(m_Lock);
    for (ChannelRecord& c : m_Channels)
      if (c.sound == sound) {
        m_Mix[c.slot].active = false;
        c.sound = nullptr;
      }
  }
  Trace("unload %d %s", sound->id, sound->name.c_str());
  m_Sounds.erase(sound->id);
}

void SoundManagerClass::sndUnloadSound(int* handle) {
  if (!handle) return;
  if (SoundRecord* sound = FindById(*handle)) {
    // The list's own hold stays until the list goes.
    if (sound->references > sound->listReferences) Release(sound, 0);
  }
  *handle = -1;
}

// Drops all sounds whatever their reference counts, after silencing every channel. Ids held by
// callers then find nothing, as m_NextSoundId is not reset and old numbers are not given out
// again.
void SoundManagerClass::sndReleaseAllSounds() {
  {
    os::CriticalLock lock(m_Lock);
    for (ChannelRecord& c : m_Channels) {
      m_Mix[c.slot].active = false;
      c.sound = nullptr;
    }
  }
  m_Sounds.clear();
}

float SoundManagerClass::sndGetSoundRange(int id) {
  const SoundRecord* sound = FindById(id);
  return sound ? sound->range : 0.0f;
}

// The value handed out is the sound's priority, cut to 16 bits; an unknown id gives 0.
int16_t SoundManagerClass::sndGetSoundValue(int id) {
  const SoundRecord* sound = FindById(id);
  return sound ? int16_t(sound->priority) : int16_t(0);
}

// ---- volumes ---------------------------------------------------------------------

void SoundManagerClass::sndSetOutputFormat(int bitsPerSample, int frequency) {
  // Kept for reports only: every sound is resampled to the device's own rate.
  m_OutputBits = bitsPerSample;
  m_OutputFrequency = frequency;
}

void SoundManagerClass::sndSetFadeLevel(int percent) {
  os::CriticalLock lock(m_Lock);
  m_FadeLevel = clampPercent(percent);
  ComputeAllGains();
}

void SoundManagerClass::sndSetSoundVolume(int percent) {
  // The host sets the volumes at each phase start: the moment to pick up changed options.
  ReadOptions();
  // Taken only after ReadOptions, whose setters take the lock themselves.
  os::CriticalLock lock(m_Lock);
  m_SoundVolume = clampPercent(percent);
  ComputeAllGains();
}

void SoundManagerClass::sndSetStreamVolume(int percent) {
  os::CriticalLock lock(m_Lock);
  m_StreamVolume = clampPercent(percent);
  ComputeAllGains();
}

// ---- channels --------------------------------------------------------------------

SoundManagerClass::ChannelRecord* SoundManagerClass::Live(int handle) {
  if (handle < 0) return nullptr;
  // Allocate builds a handle as a multiple of kMaxChannels plus the slot, so the remainder finds
  // the record directly.
  ChannelRecord& c = m_Channels[handle % kMaxChannels];
  // The full handle has to match as well: once the slot has been given to another sound, the old
  // handle is refused. Callers hold m_Lock, because the mixer clears active when a sound ends.
  if (c.handle != handle || c.slot >= m_ChannelCount || !m_Mix[c.slot].active) return nullptr;
  return &c;
}

// Gives out the first idle slot or steals one, and returns null if every channel is more
// important. The caller holds m_Lock and must follow with StartChannel before releasing it, since
// the slot is not marked active here.
SoundManagerClass::ChannelRecord* SoundManagerClass::Allocate(int priority) {
  ChannelRecord* pick = nullptr;
  for (int i = 0; i < m_ChannelCount; ++i)
    if (!m_Mix[i].active) {
      pick = &m_Channels[i];
      break;
    }
  if (!pick) {
    // Full: the least important goes, the oldest among equals, never a more important one.
    for (int i = 0; i < m_ChannelCount; ++i) {
      ChannelRecord& c = m_Channels[i];
      int cp = c.sound ? c.sound->priority : 0;
      // An equal priority may be stolen, a higher one may not. With channels at 5, 2 and 2 and a
      // request of 2, the first is passed over and the older of the other two goes.
      if (cp > priority) continue;
      int pp = pick && pick->sound ? pick->sound->priority : 0;
      if (!pick || cp < pp || (cp == pp && c.serial < pick->serial)) pick = &c;
    }
    if (!pick) return nullptr;
    Trace("steal %d", pick->handle);
  }
  // The serial serves both as the age compared when stealing and as the upper part of the handle.
  // Serial 5 on slot 3 gives 5 * kMaxChannels + 3.
  uint32_t serial = m_NextSerial++;
  // Handles keep growing so a holder's stale handle never names a new sound.
  pick->handle = int((serial & 0x3FFFFFFu) * kMaxChannels + uint32_t(pick->slot));
  pick->serial = serial;
  return pick;
}

// Starts the sound from its first frame on a channel the caller has picked, under the caller's
// lock. The channel's volume, pitch and velocity return to their defaults, but its handle stays,
// so a holder can switch sounds without a new one.
void SoundManagerClass::StartChannel(ChannelRecord* c, const SoundRecord* sound, int positioned) {
  c->sound = sound;
  c->positioned = positioned;
  c->velocity = VectorClass{0.0f, 0.0f, 0.0f};
  c->volume = 100;
  // 0 stands for the sound's natural pitch.
  c->pitch = 0;
  c->refreshMs = NowMs();
  MixChannel& m = m_Mix[c->slot];
  // A bare pointer into the record's samples; it holds until FreeSound or sndReleaseAllSounds
  // stops the channel.
  m.samples = sound->data.samples.data();
  m.frames = sound->data.format.frames();
  m.channels = sound->data.format.channels;
  m.position = 0.0;
  m.loop = sound->loop;
  m.mono = positioned;
  m.active = true;
  ComputeGains(*c);
}

// Derives the mixer's gains and step from the volumes, the pitch and, for positioned sounds, the
// listener. It must run under m_Lock after any of these change, because the mixer sees only the
// results.
void SoundManagerClass::ComputeGains(ChannelRecord& c) {
  MixChannel& m = m_Mix[c.slot];
  if (!c.sound) return;
  // The volumes multiply: a sound at 50, a channel at 80, the master at 100 and a fade of 50 give
  // 0.2.
  float gain = c.sound->volume / 100.0f * (c.volume / 100.0f) * (m_SoundVolume / 100.0f) * (m_FadeLevel / 100.0f);
  float rate = float(c.sound->data.format.rate) * (c.pitch > 0 ? c.pitch / 100.0f : 1.0f);
  float left = gain, right = gain;
  if (c.positioned) {
    double dx = c.position.x - m_ListenerPosition.x;
    double dy = c.position.y - m_ListenerPosition.y;
    double dz = c.position.z - m_ListenerPosition.z;
    float distance = float(std::sqrt(dx * dx + dy * dy + dz * dz));
    // Loudness falls in a straight line to silence at the range: at distance 25 with range 100 it
    // is 0.75. Beyond the range the value is negative and counts as 0 below.
    float fall = 1.0f - distance / c.sound->range;
    gain *= fall > 0.0f ? fall : 0.0f;
    float pan = 0.0f, doppler = 1.0f;
    // With the source practically at the listener there is no direction to divide out, so the
    // sound stays centred and unshifted.
    if (distance > 1e-3f) {
      VectorClass toSource{float(dx / distance), float(dy / distance), float(dz / distance)};
      VectorClass rightAxis = m_ListenerOrientation.Right();
      rightAxis.Normalize();
      pan = toSource.Dot(rightAxis);
      pan = pan > 1.0f ? 1.0f : (pan < -1.0f ? -1.0f : pan);
      // Speeds towards each other raise the pitch; kept below the speed of sound.
      float listener = m_ListenerVelocity.Dot(toSource);
      float source = c.velocity.Dot(toSource);
      // With both speeds held to 0.9 of the speed of sound, the divisor below stays positive and
      // the factor lies between 1/19 and 19.
      float limit = 0.9f * kSpeedOfSound;
      listener = listener > limit ? limit : (listener < -limit ? -limit : listener);
      source = source > limit ? limit : (source < -limit ? -limit : source);
      // toSource points from listener to source, so a listener moving along it approaches and
      // raises the pitch, while a source moving along it recedes and lowers it.
      doppler = (kSpeedOfSound + listener) / (kSpeedOfSound + source);
    }
    rate *= doppler;
    // Only the far ear is lowered: a pan of 1, fully right, leaves the right at full gain and the
    // left at 0.2 of it.
    left = gain * (1.0f - kPanDepth * (pan > 0.0f ? pan : 0.0f));
    right = gain * (1.0f - kPanDepth * (pan < 0.0f ? -pan : 0.0f));
  }
  m.gainLeft = left;
  m.gainRight = right;
  // Source frames per output frame: a sound at half the output rate and natural pitch gets 0.5, so
  // each of its frames spans two output frames.
  m.step = double(rate) / kOutputRate;
}

// Called under m_Lock when a master volume or the fade changes. The stream follows its own volume
// and the fade, not the sound volume.
void SoundManagerClass::ComputeAllGains() {
  for (ChannelRecord& c : m_Channels)
    if (m_Mix[c.slot].active) ComputeGains(c);
  m_Stream.mix.gain = m_StreamVolume / 100.0f * (m_FadeLevel / 100.0f);
}

void SoundManagerClass::sndStopAllSounds() {
  os::CriticalLock lock(m_Lock);
  for (MixChannel& m : m_Mix) m.active = false;
  Trace("stop all");
}

// Repeated calls with the same live handle and sound leave it playing instead of restarting it. A
// live handle with another sound, or a positioned one, is restarted on the same channel. Otherwise
// a slot is allocated, and if none can be had the handle becomes -1.
int SoundManagerClass::sndPlaySound(int* channel, int sound, int flags) {
  const SoundRecord* s = FindById(sound);
  if (!s) return -1;
  os::CriticalLock lock(m_Lock);
  ChannelRecord* c = channel ? Live(*channel) : nullptr;
  if (c && c->sound == s && !c->positioned) return c->handle;
  if (!c) c = Allocate(s->priority);
  if (!c) {
    if (channel) *channel = -1;
    return -1;
  }
  StartChannel(c, s, 0);
  if (channel) *channel = c->handle;
  Trace("play %d %s", c->handle, s->name.c_str());
  return c->handle;
}

// Meant to be called again while the sound plays: the same live handle and sound only get a new
// position and refresh stamp. Another sound restarts on the held channel.
int SoundManagerClass::sndPlaySound3D(int* channel, int sound, const void* source, int flags) {
  const SoundRecord* s = FindById(sound);
  if (!s || !source) return -1;
  // Only the leading world position of the caller's record is ours to read.
  PositionClass where;
  // The caller's record must hold at least a whole PositionClass at its start.
  memcpy(&where, source, sizeof where);
  os::CriticalLock lock(m_Lock);
  ChannelRecord* c = channel ? Live(*channel) : nullptr;
  if (c && (c->sound != s || !c->positioned)) {
    StartChannel(c, s, 1);
  } else if (!c) {
    c = Allocate(s->priority);
    if (!c) {
      if (channel) *channel = -1;
      return -1;
    }
    StartChannel(c, s, 1);
    Trace("play3d %d %s", c->handle, s->name.c_str());
  }
  c->position = where;
  // Holds off the expiry in sndUpdate, which stops looping positioned sounds that have not been
  // refreshed for kRefreshTimeoutMs.
  c->refreshMs = NowMs();
  ComputeGains(*c);
  if (channel) *channel = c->handle;
  return c->handle;
}

void SoundManagerClass::sndStopSound(int* channel) {
  if (!channel) return;
  os::CriticalLock lock(m_Lock);
  if (ChannelRecord* c = Live(*channel)) {
    m_Mix[c->slot].active = false;
    Trace("stop %d", c->handle);
  }
  *channel = -1;
}

int SoundManagerClass::sndIsPlaying(int channel) {
  os::CriticalLock lock(m_Lock);
  return Live(channel) ? 1 : 0;
}

void SoundManagerClass::sndSetVolume(int channel, int percent) {
  os::CriticalLock lock(m_Lock);
  if (ChannelRecord* c = Live(channel)) {
    c->volume = clampPercent(percent);
    ComputeGains(*c);
  }
}

void SoundManagerClass::sndSetFrequency(int channel, int percent) {
  os::CriticalLock lock(m_Lock);
  if (ChannelRecord* c = Live(channel)) {
    // A percentage out of range returns to the natural pitch and is not clamped: 1500 plays like
    // 100, not like 1000.
    c->pitch = percent > 0 && percent <= kMaxPitch ? percent : 0;
    ComputeGains(*c);
  }
}

void SoundManagerClass::sndSetSoundVelocity(int channel, const VectorClass* velocity) {
  if (!velocity) return;
  os::CriticalLock lock(m_Lock);
  if (ChannelRecord* c = Live(channel)) {
    c->velocity = *velocity;
    ComputeGains(*c);
  }
}

// The listener setters only store. The change is heard when ComputeGains next runs, which
// sndUpdate does for the positioned channels still playing.
void SoundManagerClass::sndSetListenerPosition(const PositionClass* position) {
  if (position) m_ListenerPosition = *position;
}

void SoundManagerClass::sndSetListenerVelocity(const VectorClass* velocity) {
  if (velocity) m_ListenerVelocity = *velocity;
}

void SoundManagerClass::sndSetListenerOrientation(const MatrixClass* orientation) {
  if (orientation) m_ListenerOrientation = *orientation;
}

void SoundManagerClass::AdvanceMs(uint32_t ms) {
  // The remainder carries the part of a frame that does not fit, so many short steps add up
  // exactly. At 44100 Hz, 16 ms make 705600 thousandths: 705 frames now and 600 carried over.
  uint64_t total = uint64_t(ms) * kOutputRate + m_FrameRemainder;
  uint64_t frames = total / 1000;
  m_FrameRemainder = uint32_t(total % 1000);
  int16_t scratch[2 * 1024];
  while (frames > 0) {
    int n = frames > 1024 ? 1024 : int(frames);
    Mix(scratch, n);
    Capture(scratch, n);
    frames -= uint64_t(n);
    // A long pause must not starve the stream: it is refilled as it goes.
    if (m_Stream.file >= 0) FillStream();
  }
}

// To be called regularly in every mode. Without a device it also does the mixing; with one it
// expires and repositions sounds and keeps the stream ring filled.
void SoundManagerClass::sndUpdate() {
  if (m_Mode == MODE_VIRTUAL) {
    // A fixed step wins over the clock service; with neither, virtual time stands still.
    int ms = m_FrameMs ? int(m_FrameMs) : m_Clock ? m_Clock->clkGetFrameMs() : 0;
    if (ms > 0) {
      m_VirtualMs += uint32_t(ms);
      AdvanceMs(uint32_t(ms));
    }
  } else if (m_Mode == MODE_WALLCLOCK) {
    uint32_t now = os::osTimeMs();
    // After a long stall (a load without updates) every sound has long ended;
    // a minute of catching up is plenty and keeps this call short.
    uint32_t elapsed = os::osTimeDiff(now, m_LastUpdateMs);
    AdvanceMs(elapsed < kMaxCatchUpMs ? elapsed : kMaxCatchUpMs);
    m_LastUpdateMs = now;
  }
  {
    os::CriticalLock lock(m_Lock);
    uint32_t now = NowMs();
    for (ChannelRecord& c : m_Channels) {
      MixChannel& m = m_Mix[c.slot];
      if (!m.active || !c.positioned) continue;
      // Only loops need this, as other sounds run out by themselves. A caller that no longer
      // reports its source would otherwise leave the loop playing on.
      if (m.loop && os::osTimeDiff(now, c.refreshMs) > kRefreshTimeoutMs) {
        m.active = false;
        Trace("expire %d", c.handle);
        continue;
      }
      // Recomputed at each update because the listener may have moved even if the source did not.
      ComputeGains(c);
    }
  }
  if (m_Stream.file >= 0) FillStream();
}

// ---- stream ----------------------------------------------------------------------

void SoundManagerClass::CloseStream() {
  {
    // Detaches the ring from the mixer first; after this block it may be freed without holding the
    // lock.
    os::CriticalLock lock(m_Lock);
    m_Stream.mix.active = false;
    m_Stream.mix.ring = nullptr;
    m_Stream.mix.capacity = 0;
  }
  if (m_Stream.file >= 0 && g_Shell.fmg) g_Shell.fmg->fmgCloseFile(m_Stream.file);
  m_Stream.file = -1;
  m_Stream.ring.clear();
  m_Stream.ring.shrink_to_fit();
}

// Plays one file in place of the current stream, which stops even if the new file turns out to be
// missing or unreadable. The ring is filled before returning, so sound starts without waiting for
// sndUpdate.
void SoundManagerClass::sndPlayStream(const char* file, int loop) {
  sndStopStream();
  char path[KESH_MAX_PATH];
  if (!ResolveFile(file, "wav", path, sizeof path)) {
    shellPrintf("...Audiodriver: stream file %s not found.", file ? file : "");
    return;
  }
  FMGInterface* fmg = g_Shell.fmg;
  uint32_t size = uint32_t(fmg->fmgGetFileSize(path));
  int id = fmg->fmgOpenFile(path, 0);
  if (id == -1) return;
  FmgSource source(id);
  WavFormat format;
  char error[96];
  if (!wavReadHeader(source, size, &format, error, sizeof error)) {
    fmg->fmgCloseFile(id);
    shellPrintf("...Audiodriver: unable to play stream %s: %s.", path, error);
    return;
  }
  // From here on CloseStream is responsible for closing the file.
  m_Stream.file = id;
  m_Stream.name = path;
  m_Stream.format = format;
  // A looping file without frames would rewind forever.
  m_Stream.loop = loop && format.frames() > 0;
  m_Stream.dataLeft = format.dataBytes;
  uint32_t capacity = uint32_t(format.rate) * kStreamSeconds;
  // Low rates still get room for two pieces: at 4000 Hz two seconds are 8000 frames, raised to
  // 8192.
  if (capacity < 2 * kStreamPieceFrames) capacity = 2 * kStreamPieceFrames;
  m_Stream.ring.assign(size_t(capacity) * size_t(format.channels), 0);
  {
    os::CriticalLock lock(m_Lock);
    MixStream& m = m_Stream.mix;
    m = MixStream{};
    m.ring = m_Stream.ring.data();
    m.capacity = capacity;
    m.channels = format.channels;
    m.step = double(format.rate) / kOutputRate;
    m.gain = m_StreamVolume / 100.0f * (m_FadeLevel / 100.0f);
    // Set last, under the same lock, so the mixer meets the ring only with its capacity and step
    // in place.
    m.active = true;
  }
  Trace("stream %s %d", path, loop);
  FillStream();
}

// Tops up the ring in pieces until it is full or the data ends, and closes the stream once it has
// played out. Reading and decoding happen without the lock, so a slow disk does not hold up the
// callback. The first pass does no seek and reads on from where wavReadHeader left the file.
void SoundManagerClass::FillStream() {
  StreamRecord& s = m_Stream;
  const WavFormat& f = s.format;
  const uint32_t align = uint32_t(f.blockAlign());
  std::vector<uint8_t> bytes;
  std::vector<int16_t> frames;
  for (;;) {
    uint64_t room;
    {
      os::CriticalLock lock(m_Lock);
      if (!s.mix.active || s.mix.endOfData) break;
      // Both counters run on from the stream's start: with capacity 88200, 90000 written and 50000
      // read, 40000 are waiting and there is room for 48200. The mixer can only enlarge this room
      // while the lock is free.
      room = s.mix.capacity - (s.mix.writeFrame - s.mix.readFrame);
    }
    if (room == 0) break;
    if (s.dataLeft == 0) {
      if (!s.loop) {
        os::CriticalLock lock(m_Lock);
        s.mix.endOfData = true;
        // Nothing left to play: ended now, not at the next mix.
        if (s.mix.readFrame >= s.mix.writeFrame) s.mix.active = false;
        break;
      }
      if (!SeekFromStart(s.file, f.dataOffset)) {
        shellPrintf("...Audiodriver: unable to rewind stream %s.", s.name.c_str());
        // Without the loop, the next pass marks the end of the data, and what is already in the
        // ring still plays out.
        s.loop = 0;
        continue;
      }
      s.dataLeft = f.dataBytes;
    }
    uint32_t want = room < kStreamPieceFrames ? uint32_t(room) : kStreamPieceFrames;
    if (want > s.dataLeft / align) want = s.dataLeft / align;
    bytes.resize(size_t(want) * align);
    int got = g_Shell.fmg->fmgReadFile(s.file, bytes.data(), int(bytes.size()));
    // A partial frame at the end is dropped: 10 bytes of 4-byte frames count as 2. A failed read
    // counts as none.
    uint32_t whole = got > 0 ? uint32_t(got) / align : 0;
    if (whole < want) {
      // The file shrank under us: play what came and end there.
      shellPrintf("...Audiodriver: stream %s ends early.", s.name.c_str());
      s.dataLeft = 0;
      s.loop = 0;
    } else {
      s.dataLeft -= want * align;
    }
    frames.resize(size_t(whole) * size_t(f.channels));
    wavDecode(f, bytes.data(), whole, frames.data());
    os::CriticalLock lock(m_Lock);
    for (uint32_t i = 0; i < whole; ++i) {
      // Wrapped for each frame, since a piece may cross the ring's end: with capacity 8192, frames
      // 8190 to 8193 go to 8190, 8191, 0 and 1.
      size_t at = size_t((s.mix.writeFrame + i) % s.mix.capacity) * size_t(f.channels);
      for (int ch = 0; ch < f.channels; ++ch) s.ring[at + size_t(ch)] = frames[size_t(i) * size_t(f.channels) + size_t(ch)];
    }
    // Moved on only after the copy and under the same lock, so the mixer never reads frames that
    // are not yet written.
    s.mix.writeFrame += whole;
  }
  int ended;
  {
    os::CriticalLock lock(m_Lock);
    ended = !s.mix.active;
  }
  // The mixer only clears active, as it cannot close files; the file and the ring are given back
  // here on the host's side.
  if (ended && s.file >= 0) {
    Trace("stream end %s", s.name.c_str());
    CloseStream();
  }
}

int SoundManagerClass::sndIsStreamPlaying() {
  // Filling first lets a stream that has just run out be noticed and closed before the answer.
  if (m_Stream.file >= 0) FillStream();
  os::CriticalLock lock(m_Lock);
  return m_Stream.mix.active ? 1 : 0;
}

// May be called with no stream open: nothing is traced then, and CloseStream has no file to close.
void SoundManagerClass::sndStopStream() {
  if (m_Stream.file >= 0) Trace("stream stop %s", m_Stream.name.c_str());
  CloseStream();
}
