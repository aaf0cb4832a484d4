// SoundManagerClass: the SND service. Sounds are WAV files held whole in memory,
// played on a fixed set of channels and one stream, mixed at 44100 Hz stereo
// on SDL's audio thread under m_Lock. Everything else runs on the host's thread.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Mixer.h"
#include "Os.h"
#include "PositionClass.h"
#include "MatrixClass.h"
#include "VectorClass.h"
#include "WavFile.h"
#include "interfaces/clk.h"
#include "interfaces/snd.h"
#include "interfaces/types.h"

class SoundManagerClass final : public SNDInterface {
 public:
  static constexpr int kOutputRate = 44100;
  static constexpr int kMaxChannels = 32;
  static constexpr int kDefaultChannels = 16;
  static constexpr float kDefaultRange = 1000.0f;  // metres
  static constexpr float kSpeedOfSound = 340.0f;   // m/s, for the Doppler shift
  // A looping positioned channel nobody refreshes for this long stops.
  static constexpr uint32_t kRefreshTimeoutMs = 2000;

  // How time passes for the channels and the stream.
  enum Mode {
    MODE_MANUAL = 0,   // only Mix advances them (tests)
    MODE_DEVICE = 1,   // SDL's audio callback
    MODE_VIRTUAL = 2,  // sndUpdate, by CLK's frame time (KESH_SND_VIRTUAL=1; KESH_SND_CAPTURE=file keeps the mix)
    MODE_WALLCLOCK = 3 // sndUpdate, by real time: no audio device could be opened
  };

  SoundManagerClass();
  ~SoundManagerClass();
  SoundManagerClass(const SoundManagerClass&) = delete;
  SoundManagerClass& operator=(const SoundManagerClass&) = delete;

  // Reads the options and the KESH_SND_ switches, opens the device (or picks a
  // virtual mode). Shutdown closes it and frees every sound.
  void Startup();
  void Shutdown();
  Mode GetMode() const { return m_Mode; }

  void sndSetDirectory(const char* path) override;
  void sndLoadSoundList(const char* file) override;
  void sndFinishLoading() override;
  void sndUnloadSoundList() override;
  int sndLoadSound(int* handle, const char* nameOrFile, int flags) override;
  int sndLoadSoundLike(int* handle, const char* nameOrFile, int templateId) override;
  int sndLoadSoundFromData(int* handle, const char* name, const char* dataFile, int flags) override;
  int sndFindSound(const char* name) override;
  void sndUnloadSound(int* handle) override;
  void sndReleaseAllSounds() override;
  float sndGetSoundRange(int id) override;
  int16_t sndGetSoundValue(int id) override;
  void sndSetOutputFormat(int bitsPerSample, int frequency) override;
  void sndSetFadeLevel(int percent) override;
  void sndSetSoundVolume(int percent) override;
  void sndSetStreamVolume(int percent) override;
  void sndStopAllSounds() override;
  int sndPlaySound(int* channel, int sound, int flags) override;
  int sndPlaySound3D(int* channel, int sound, const void* source, int flags) override;
  void sndStopSound(int* channel) override;
  int sndIsPlaying(int channel) override;
  void sndSetVolume(int channel, int percent) override;
  void sndSetFrequency(int channel, int percent) override;
  void sndSetSoundVelocity(int channel, const VectorClass* velocity) override;
  void sndSetListenerPosition(const PositionClass* position) override;
  void sndSetListenerVelocity(const VectorClass* velocity) override;
  void sndSetListenerOrientation(const MatrixClass* orientation) override;
  void sndUpdate() override;
  int sndIsStreamPlaying() override;
  void sndPlayStream(const char* file, int loop) override;
  void sndStopStream() override;

  // Mixes frames stereo frames (left, right, 16-bit) of the current state into
  // out and advances it, as the audio callback does. For tests and the callback.
  void Mix(int16_t* out, int frames);
  // Channels in use: the options' NumChannels (1..32); channels above stop.
  void SetChannelCount(int count);
  int GetChannelCount() const { return m_ChannelCount; }
  void SetReverseStereo(int flag);

 private:
  struct SoundRecord {
    int id = -1;
    std::string name;
    WavDataClass data;
    int volume = 100;  // percent
    float range = kDefaultRange;
    int loop = 0;
    int priority = 0;
    int references = 0;
    int listReferences = 0;  // of those, held by the sound list
  };
  // The settings a sound list entry, a data section or a template gives.
  struct SoundSettings {
    int volume = 100;
    float range = kDefaultRange;
    int loop = 0;
    int priority = 0;
  };
  struct ChannelRecord {
    int handle = -1;
    const SoundRecord* sound = nullptr;
    int positioned = 0;
    PositionClass position{0.0, 0.0, 0.0};
    VectorClass velocity{0.0f, 0.0f, 0.0f};
    int volume = 100;     // percent
    int pitch = 0;        // percent of the sound's own rate; 0 plays at that rate
    uint32_t refreshMs = 0;
    uint32_t serial = 0;  // start order, for the oldest of equal priority
    int slot = 0;         // its mixer state is m_Mix[slot]
  };
  struct StreamRecord {
    int file = -1;
    std::string name;
    WavFormat format;
    int loop = 0;
    uint32_t dataLeft = 0;  // bytes of the data chunk not yet read
    std::vector<int16_t> ring;
    MixStream mix;
  };

  static void AudioCallback(void* user, uint8_t* stream, int length);
  int OpenDevice();
  void ReadOptions();
  uint32_t NowMs();
  void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // KESH_SND_CAPTURE: what the virtual output mixed, as a WAV file (44100 Hz, 16-bit stereo).
  void OpenCapture(const char* path);
  void CloseCapture();
  void Capture(const int16_t* stereo, int frames);

  // Names as given, then in the sound folder, with the default extension. 1 when found.
  int ResolveFile(const char* name, const char* extension, char* out, int size);
  SoundRecord* FindByName(const char* name);
  SoundRecord* FindById(int id);
  // A new sound from its file (found by ResolveFile), or null with a message.
  SoundRecord* LoadFile(const char* name, const char* file, const SoundSettings& settings);
  // The sound of that name (one more reference), or one loaded from file.
  int Acquire(int* handle, const char* name, const char* file, const SoundSettings& settings);
  void Release(SoundRecord* sound, int fromList);
  void FreeSound(SoundRecord* sound);

  ChannelRecord* Live(int handle);
  ChannelRecord* Allocate(int priority);
  void StartChannel(ChannelRecord* channel, const SoundRecord* sound, int positioned);
  void ComputeGains(ChannelRecord& channel);
  void ComputeAllGains();

  void CloseStream();
  // Tops the stream's ring up from its file.
  void FillStream();
  void AdvanceMs(uint32_t ms);

  os::CriticalSection m_Lock;
  Mode m_Mode = MODE_MANUAL;
  uint32_t m_Device = 0;
  int m_SdlAudio = 0;
  CLKInterface* m_Clock = nullptr;
  uint32_t m_VirtualMs = 0;
  uint32_t m_FrameMs = 0;  // KESH_SND_FRAME_MS: each virtual update's step, 0 the clock's frame time
  uint32_t m_LastUpdateMs = 0;
  uint32_t m_FrameRemainder = 0;  // ms x rate not yet turned into frames
  int m_TraceFile = -1;
  int m_CaptureFile = -1;
  uint32_t m_CaptureBytes = 0;  // of the data chunk

  char m_Directory[KESH_MAX_PATH] = {};
  std::map<int, SoundRecord> m_Sounds;
  int m_NextSoundId = 1;

  ChannelRecord m_Channels[kMaxChannels];
  // What the mixer reads, one per channel record; guarded by m_Lock.
  MixChannel m_Mix[kMaxChannels];
  int m_ChannelCount = kDefaultChannels;
  uint32_t m_NextSerial = 1;
  int m_ReverseStereo = 0;

  StreamRecord m_Stream;

  int m_SoundVolume = 100;
  int m_StreamVolume = 100;
  int m_FadeLevel = 100;
  int m_OutputBits = 16;
  int m_OutputFrequency = kOutputRate;

  PositionClass m_ListenerPosition{0.0, 0.0, 0.0};
  VectorClass m_ListenerVelocity{0.0f, 0.0f, 0.0f};
  MatrixClass m_ListenerOrientation = MatrixClass::Identity();
};
