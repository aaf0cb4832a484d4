#include "Movie.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <vector>

#include "os/Os.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace movie {

namespace {

struct TestInput {
  int afterFrames = -1;
  int key = 0;
  int mouseButton = 0;
  int count = 1;
};
TestInput g_TestInput;
void (*g_FrameHook)(int framesShown) = nullptr;

constexpr const char* kPlayerClassName = "Corvane Movie Player";
// Longest wait between two looks at the event queue, so a skip acts at once.
constexpr uint64_t kPollStepMs = 10;
// The sound is read this far ahead of what the device plays, so it never runs
// dry while a frame waits for its time.
constexpr double kAudioLeadSeconds = 0.5;
// Video packets read ahead for the sound, at the most: a sound stream that
// ends early must not make the whole movie wait in memory.
constexpr size_t kMaxPendingPackets = 64;

std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatText(const char* format, ...) {
  char text[1023];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

bool isSkipKey(SDL_Keycode key) {
  return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE || key == SDLK_SPACE;
}

bool isSkipButton(uint8_t button) {
  return button == SDL_BUTTON_LEFT || button == SDL_BUTTON_MIDDLE || button == SDL_BUTTON_RIGHT;
}

// Input events: the player is the topmost full-screen window while it runs, so
// every key and mouse event is its own, whichever window SDL names.
bool isInputEvent(uint32_t type) {
  return (type >= SDL_KEYDOWN && type < SDL_JOYAXISMOTION) || type == SDL_TEXTINPUT || type == SDL_TEXTEDITING;
}

class MoviePlayerClass {
 public:
  explicit MoviePlayerClass(MovieReport& report) : m_Report(report) {}
  ~MoviePlayerClass();
  MoviePlayerClass(const MoviePlayerClass&) = delete;
  MoviePlayerClass& operator=(const MoviePlayerClass&) = delete;

  int32_t Open(const char* file);
  int32_t OpenDecoder();
  // A movie without sound, or whose sound cannot be played, plays silent.
  void OpenSound();
  int32_t CreateWindow(SDL_Window* given, const char* file);
  int32_t CreateRenderer();
  int32_t Run();

 private:
  int32_t Fail(MovieStep step, int32_t code) {
    m_Report.failedStep = step;
    return code;
  }
  void DecodeWaitingFrames();
  bool SoundWanted();
  void QueueSound(const AVPacket* packet);
  void QueueDecodedSound();
  double QueuedSoundSeconds();
  void DrainSound();
  void ShowFrame(const AVFrame* frame);
  bool Convert(const AVFrame* frame);
  void WaitUntil(double streamSeconds);
  void PollEvents();
  void InjectTestInput();
  void Skip();
  void GiveBackEvents();

  MovieReport& m_Report;
  AVFormatContext* m_Format = nullptr;
  AVCodecContext* m_Codec = nullptr;
  AVPacket* m_Packet = nullptr;
  AVFrame* m_Frame = nullptr;
  SwsContext* m_Scale = nullptr;
  int m_Stream = -1;
  std::deque<AVPacket*> m_Pending;  // video packets read ahead of their turn
  double m_TimeBase = 0;   // seconds per timestamp unit
  double m_FrameStep = 0;  // seconds per frame, for frames without a timestamp

  std::vector<uint8_t> m_Pixels;  // BGRA
  int m_Width = 0, m_Height = 0;

  bool m_VideoStarted = false;
  SDL_Window* m_Window = nullptr;
  bool m_OwnWindow = false;
  SDL_Renderer* m_Renderer = nullptr;
  bool m_OwnRenderer = false;
  SDL_Texture* m_Texture = nullptr;

  // Pacing: the first frame's timestamp is shown at m_StartMs.
  bool m_ClockStarted = false;
  uint64_t m_StartMs = 0;
  double m_FirstTime = 0;
  double m_LastTime = 0;

  // Sound: decoded, converted to 16-bit interleaved and queued to the device.
  int m_AudioStream = -1;
  AVCodecContext* m_AudioCodec = nullptr;
  AVFrame* m_AudioFrame = nullptr;
  SwrContext* m_Resample = nullptr;
  std::vector<uint8_t> m_AudioBuffer;
  SDL_AudioDeviceID m_AudioDevice = 0;
  bool m_AudioStarted = false;
  int m_AudioRate = 0, m_AudioChannels = 0;

  bool m_Playing = true;
  bool m_Skipped = false;
  // Events of other windows (and the quit request), queued again afterwards.
  std::vector<SDL_Event> m_Others;
};

MoviePlayerClass::~MoviePlayerClass() {
  if (m_AudioDevice) {
    SDL_CloseAudioDevice(m_AudioDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  swr_free(&m_Resample);
  av_frame_free(&m_AudioFrame);
  avcodec_free_context(&m_AudioCodec);
  for (AVPacket*& p : m_Pending) av_packet_free(&p);
  if (m_Texture) SDL_DestroyTexture(m_Texture);
  if (m_Renderer && m_OwnRenderer) SDL_DestroyRenderer(m_Renderer);
  if (m_Window && m_OwnWindow) SDL_DestroyWindow(m_Window);
  if (m_VideoStarted) {
    GiveBackEvents();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  sws_freeContext(m_Scale);
  av_frame_free(&m_Frame);
  av_packet_free(&m_Packet);
  avcodec_free_context(&m_Codec);
  avformat_close_input(&m_Format);
}

int32_t MoviePlayerClass::Open(const char* file) {
  std::string native;
  if (!os::osNativePath(file, &native)) return Fail(MovieStep::Open, kMovieFailed);
  int r = avformat_open_input(&m_Format, native.c_str(), nullptr, nullptr);
  if (r < 0) return Fail(MovieStep::Open, r);
  r = avformat_find_stream_info(m_Format, nullptr);
  if (r < 0) return Fail(MovieStep::Open, r);
  // Cover art of a sound file is a "video" stream of one picture: not a movie.
  for (unsigned i = 0; i < m_Format->nb_streams; ++i) {
    const AVStream* s = m_Format->streams[i];
    if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      m_Stream = static_cast<int>(i);
      break;
    }
  }
  if (m_Stream < 0) return Fail(MovieStep::NoVideo, AVERROR_STREAM_NOT_FOUND);
  return 0;
}

int32_t MoviePlayerClass::OpenDecoder() {
  AVStream* stream = m_Format->streams[m_Stream];
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!decoder) return Fail(MovieStep::Open, AVERROR_DECODER_NOT_FOUND);
  m_Codec = avcodec_alloc_context3(decoder);
  m_Packet = av_packet_alloc();
  m_Frame = av_frame_alloc();
  if (!m_Codec || !m_Packet || !m_Frame) return Fail(MovieStep::Open, AVERROR(ENOMEM));
  int r = avcodec_parameters_to_context(m_Codec, stream->codecpar);
  if (r >= 0) r = avcodec_open2(m_Codec, decoder, nullptr);
  if (r < 0) return Fail(MovieStep::Open, r);
  m_TimeBase = av_q2d(stream->time_base);
  AVRational rate = av_guess_frame_rate(m_Format, stream, nullptr);
  m_FrameStep = rate.num > 0 && rate.den > 0 ? 1.0 / av_q2d(rate) : 1.0 / 25;
  return 0;
}

void MoviePlayerClass::OpenSound() {
  const AVCodec* decoder = nullptr;
  int stream = av_find_best_stream(m_Format, AVMEDIA_TYPE_AUDIO, -1, m_Stream, &decoder, 0);
  if (stream < 0 || !decoder) return;
  m_AudioCodec = avcodec_alloc_context3(decoder);
  m_AudioFrame = av_frame_alloc();
  if (!m_AudioCodec || !m_AudioFrame) return;
  if (avcodec_parameters_to_context(m_AudioCodec, m_Format->streams[stream]->codecpar) < 0 ||
      avcodec_open2(m_AudioCodec, decoder, nullptr) < 0 || m_AudioCodec->sample_rate <= 0 ||
      m_AudioCodec->ch_layout.nb_channels <= 0) {
    m_Report.soundError = "the sound cannot be decoded";
    return;
  }
  // Mono stays mono; anything wider is mixed down to stereo by the resampler.
  m_AudioRate = m_AudioCodec->sample_rate;
  m_AudioChannels = m_AudioCodec->ch_layout.nb_channels == 1 ? 1 : 2;
  AVChannelLayout out;
  av_channel_layout_default(&out, m_AudioChannels);
  int r = swr_alloc_set_opts2(&m_Resample, &out, AV_SAMPLE_FMT_S16, m_AudioRate, &m_AudioCodec->ch_layout,
                              m_AudioCodec->sample_fmt, m_AudioRate, 0, nullptr);
  if (r < 0 || swr_init(m_Resample) < 0) {
    m_Report.soundError = "the sound cannot be converted";
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    m_Report.soundError = SDL_GetError();
    return;
  }
  SDL_AudioSpec want = {};
  want.freq = m_AudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<uint8_t>(m_AudioChannels);
  want.samples = 1024;
  // SDL converts to what the device takes; the queue holds our format.
  m_AudioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (!m_AudioDevice) {
    m_Report.soundError = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  m_AudioStream = stream;
  m_Report.soundRate = m_AudioRate;
  m_Report.soundChannels = m_AudioChannels;
}

bool MoviePlayerClass::SoundWanted() { return m_AudioDevice && QueuedSoundSeconds() < kAudioLeadSeconds; }

double MoviePlayerClass::QueuedSoundSeconds() {
  return m_AudioDevice ? SDL_GetQueuedAudioSize(m_AudioDevice) / (2.0 * m_AudioChannels * m_AudioRate) : 0.0;
}

// packet null: the end of the stream, the decoder's and the resampler's last samples.
void MoviePlayerClass::QueueSound(const AVPacket* packet) {
  if (!m_AudioDevice) return;
  int r = avcodec_send_packet(m_AudioCodec, packet);
  if (r == AVERROR(EAGAIN)) {
    QueueDecodedSound();
    r = avcodec_send_packet(m_AudioCodec, packet);
  }
  // A damaged packet only loses its sound.
  if (r < 0 && packet) return;
  QueueDecodedSound();
  if (packet) return;
  for (;;) {
    uint8_t* out[1] = {nullptr};
    int room = swr_get_out_samples(m_Resample, 0);
    if (room <= 0) break;
    m_AudioBuffer.resize(size_t(room) * 2 * m_AudioChannels);
    out[0] = m_AudioBuffer.data();
    int n = swr_convert(m_Resample, out, room, nullptr, 0);
    if (n <= 0) break;
    SDL_QueueAudio(m_AudioDevice, m_AudioBuffer.data(), uint32_t(n) * 2 * m_AudioChannels);
    m_Report.soundSamples += n;
  }
}

void MoviePlayerClass::QueueDecodedSound() {
  while (avcodec_receive_frame(m_AudioCodec, m_AudioFrame) == 0) {
    int room = swr_get_out_samples(m_Resample, m_AudioFrame->nb_samples);
    if (room > 0) {
      m_AudioBuffer.resize(size_t(room) * 2 * m_AudioChannels);
      uint8_t* out[1] = {m_AudioBuffer.data()};
      int n = swr_convert(m_Resample, out, room, const_cast<const uint8_t**>(m_AudioFrame->extended_data),
                          m_AudioFrame->nb_samples);
      if (n > 0) {
        SDL_QueueAudio(m_AudioDevice, m_AudioBuffer.data(), uint32_t(n) * 2 * m_AudioChannels);
        m_Report.soundSamples += n;
      }
    }
    av_frame_unref(m_AudioFrame);
  }
}

// After the last frame the sound plays out, as long as the player lets it.
void MoviePlayerClass::DrainSound() {
  if (!m_AudioDevice) return;
  if (!m_AudioStarted) {
    SDL_PauseAudioDevice(m_AudioDevice, 0);
    m_AudioStarted = true;
  }
  uint64_t limit = SDL_GetTicks64() + static_cast<uint64_t>(QueuedSoundSeconds() * 1000.0) + 1000;
  while (m_Playing && SDL_GetQueuedAudioSize(m_AudioDevice) > 0 && SDL_GetTicks64() < limit) {
    PollEvents();
    SDL_Delay(kPollStepMs);
  }
  // The device's own buffer still holds its last block.
  uint64_t tail = SDL_GetTicks64() + 1024 * 1000 / uint64_t(m_AudioRate) + 20;
  while (m_Playing && SDL_GetTicks64() < tail) {
    PollEvents();
    SDL_Delay(kPollStepMs);
  }
}

int32_t MoviePlayerClass::CreateWindow(SDL_Window* given, const char* file) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(MovieStep::Window, kMovieFailed);
  m_VideoStarted = true;
  if (given) {
    m_Window = given;
  } else {
    std::string title = formatText("%s: %s", kPlayerClassName, file);
    // The whole primary display from the start: without a window manager a
    // full-screen request alone leaves the window at the movie's size.
    SDL_Rect screen = {SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, m_Codec->width, m_Codec->height};
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) screen = bounds;
    m_Window = SDL_CreateWindow(title.c_str(), screen.x, screen.y, screen.w, screen.h,
                                SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!m_Window) return Fail(MovieStep::Window, kMovieFailed);
    m_OwnWindow = true;
  }
  SDL_RaiseWindow(m_Window);
  return 0;
}

int32_t MoviePlayerClass::CreateRenderer() {
  m_Renderer = SDL_GetRenderer(m_Window);
  if (!m_Renderer) {
    m_Renderer = SDL_CreateRenderer(m_Window, -1, SDL_RENDERER_ACCELERATED);
    if (!m_Renderer) m_Renderer = SDL_CreateRenderer(m_Window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_Renderer) return Fail(MovieStep::Show, kMovieFailed);
    m_OwnRenderer = true;
  }
  // Letterboxed to the window, keeping the movie's shape.
  if (m_Codec->width > 0 && m_Codec->height > 0) SDL_RenderSetLogicalSize(m_Renderer, m_Codec->width, m_Codec->height);
  SDL_SetRenderDrawColor(m_Renderer, 0, 0, 0, 255);
  SDL_RenderClear(m_Renderer);
  SDL_RenderPresent(m_Renderer);
  return 0;
}

int32_t MoviePlayerClass::Run() {
  InjectTestInput();
  PollEvents();
  bool ended = false;
  while (m_Playing) {
    // Sound goes to the device as it is read; video packets wait their turn.
    while (!ended && (m_Pending.empty() || SoundWanted()) && m_Pending.size() < kMaxPendingPackets) {
      // End of file, or a read error, which ends the movie the same way.
      if (av_read_frame(m_Format, m_Packet) < 0) {
        ended = true;
        QueueSound(nullptr);
        break;
      }
      if (m_Packet->stream_index == m_Stream) {
        if (AVPacket* p = av_packet_clone(m_Packet)) m_Pending.push_back(p);
      } else if (m_Packet->stream_index == m_AudioStream) {
        QueueSound(m_Packet);
      }
      av_packet_unref(m_Packet);
    }
    if (m_Pending.empty()) break;
    AVPacket* p = m_Pending.front();
    m_Pending.pop_front();
    if (avcodec_send_packet(m_Codec, p) >= 0) DecodeWaitingFrames();
    av_packet_free(&p);
  }
  // The decoder still holds its last frames.
  if (m_Playing) {
    avcodec_send_packet(m_Codec, nullptr);
    DecodeWaitingFrames();
  }
  // The last frame stays up for its own duration, and the sound plays out.
  if (m_Playing && m_ClockStarted) WaitUntil(m_LastTime + m_FrameStep);
  DrainSound();
  return m_Skipped ? kMovieSkipped : kMovieEnded;
}

void MoviePlayerClass::DecodeWaitingFrames() {
  // A damaged packet only loses its frames; the movie goes on.
  while (m_Playing && avcodec_receive_frame(m_Codec, m_Frame) == 0) {
    ShowFrame(m_Frame);
    av_frame_unref(m_Frame);
  }
}

void MoviePlayerClass::ShowFrame(const AVFrame* frame) {
  double t = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp * m_TimeBase
                                                             : m_LastTime + m_FrameStep;
  if (!m_ClockStarted) {
    m_ClockStarted = true;
    m_StartMs = SDL_GetTicks64();
    m_FirstTime = t;
    // The sound starts with the first picture.
    if (m_AudioDevice && !m_AudioStarted) {
      SDL_PauseAudioDevice(m_AudioDevice, 0);
      m_AudioStarted = true;
    }
  }
  m_LastTime = t;
  if (!Convert(frame)) return;
  WaitUntil(t);
  if (!m_Playing) return;
  SDL_UpdateTexture(m_Texture, nullptr, m_Pixels.data(), m_Width * 4);
  SDL_RenderClear(m_Renderer);
  SDL_RenderCopy(m_Renderer, m_Texture, nullptr, nullptr);
  SDL_RenderPresent(m_Renderer);
  ++m_Report.framesShown;
  if (g_FrameHook) g_FrameHook(m_Report.framesShown);
  InjectTestInput();
  PollEvents();
}

bool MoviePlayerClass::Convert(const AVFrame* frame) {
  if (frame->width <= 0 || frame->height <= 0) return false;
  m_Scale = sws_getCachedContext(m_Scale, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                 frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                 nullptr);
  if (!m_Scale) return false;
  if (!m_Texture || frame->width != m_Width || frame->height != m_Height) {
    if (m_Texture) SDL_DestroyTexture(m_Texture);
    m_Texture = SDL_CreateTexture(m_Renderer, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STREAMING, frame->width,
                                  frame->height);
    if (!m_Texture) return false;
    SDL_SetTextureScaleMode(m_Texture, SDL_ScaleModeLinear);
    SDL_RenderSetLogicalSize(m_Renderer, frame->width, frame->height);
    m_Width = frame->width;
    m_Height = frame->height;
    m_Pixels.assign(size_t(m_Width) * m_Height * 4, 0);
  }
  uint8_t* planes[4] = {m_Pixels.data(), nullptr, nullptr, nullptr};
  int strides[4] = {m_Width * 4, 0, 0, 0};
  sws_scale(m_Scale, frame->data, frame->linesize, 0, m_Height, planes, strides);
  const uint8_t* c = &m_Pixels[(size_t(m_Height / 2) * m_Width + m_Width / 2) * 4];
  m_Report.centrePixel = uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
  m_Report.width = m_Width;
  m_Report.height = m_Height;
  return true;
}

void MoviePlayerClass::WaitUntil(double streamSeconds) {
  double offset = (streamSeconds - m_FirstTime) * 1000.0;
  uint64_t due = m_StartMs + (offset > 0 ? static_cast<uint64_t>(offset) : 0);
  for (;;) {
    PollEvents();
    if (!m_Playing) return;
    uint64_t now = SDL_GetTicks64();
    if (now >= due) return;
    SDL_Delay(static_cast<uint32_t>(due - now < kPollStepMs ? due - now : kPollStepMs));
  }
}

void MoviePlayerClass::PollEvents() {
  uint32_t ownId = SDL_GetWindowID(m_Window);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_KEYDOWN && isSkipKey(e.key.keysym.sym)) {
      Skip();
    } else if (e.type == SDL_MOUSEBUTTONDOWN && isSkipButton(e.button.button)) {
      Skip();
    } else if (isInputEvent(e.type) || (m_OwnWindow && e.type == SDL_WINDOWEVENT && e.window.windowID == ownId)) {
      // the player's own: dropped (a window we were lent keeps its events)
    } else {
      // A request to quit ends the movie early; the host still gets it.
      if (e.type == SDL_QUIT) {
        m_Playing = false;
        m_Skipped = true;
        if (m_AudioDevice) SDL_ClearQueuedAudio(m_AudioDevice);
      }
      m_Others.push_back(e);
    }
  }
}

void MoviePlayerClass::Skip() {
  // Only the first press acts: a second one finds the movie already stopped.
  if (m_Skipped) return;
  m_Skipped = true;
  m_Playing = false;
  ++m_Report.skips;
  // The sound stops with the picture.
  if (m_AudioDevice) {
    SDL_PauseAudioDevice(m_AudioDevice, 1);
    SDL_ClearQueuedAudio(m_AudioDevice);
  }
}

void MoviePlayerClass::InjectTestInput() {
  if (g_TestInput.afterFrames < 0 || m_Report.framesShown != g_TestInput.afterFrames) return;
  for (int i = 0; i < g_TestInput.count; ++i) {
    SDL_Event e = {};
    if (g_TestInput.mouseButton) {
      e.type = SDL_MOUSEBUTTONDOWN;
      e.button.windowID = SDL_GetWindowID(m_Window);
      e.button.button = static_cast<uint8_t>(g_TestInput.mouseButton);
      e.button.state = SDL_PRESSED;
      e.button.clicks = 1;
    } else {
      e.type = SDL_KEYDOWN;
      e.key.windowID = SDL_GetWindowID(m_Window);
      e.key.state = SDL_PRESSED;
      e.key.keysym.sym = g_TestInput.key;
      e.key.keysym.scancode = SDL_GetScancodeFromKey(g_TestInput.key);
    }
    SDL_PushEvent(&e);
  }
}

void MoviePlayerClass::GiveBackEvents() {
  for (SDL_Event& e : m_Others) SDL_PushEvent(&e);
  m_Others.clear();
}

}  // namespace

std::string movieFailureText(MovieStep step, int32_t code, const char* file) {
  unsigned long hr = static_cast<uint32_t>(code);
  const char* name = file ? file : "";
  switch (step) {
    case MovieStep::Open:
      return formatText("Failed(0x%08lx) in RenderFile(%s)!\r\n", hr, name);
    case MovieStep::NoVideo:
      return formatText(
          "Failed(0x%08lx) to set message drain for %s.\r\n\r\nThis sample is designed to play videos, but the file "
          "selected has no video component.",
          hr, name);
    case MovieStep::Show:
      return formatText("Failed(%08lx) to set fullscreen!\r\n", hr);
    case MovieStep::None:
    case MovieStep::NoFile:
    case MovieStep::Window:
      break;
  }
  return {};
}

int32_t moviePlay(const char* file, SDL_Window* window, MovieReport* report) {
  MovieReport local;
  MovieReport& r = report ? *report : local;
  r = MovieReport{};
  if (!file) {
    r.failedStep = MovieStep::NoFile;
    return kMovieNoFile;
  }
  int32_t result;
  {
    // The file is read before any window opens, so a file that cannot play
    // never flashes a window.
    MoviePlayerClass player(r);
    result = player.Open(file);
    if (result == 0) result = player.OpenDecoder();
    if (result == 0) player.OpenSound();
    if (result == 0) result = player.CreateWindow(window, file);
    if (result == 0) result = player.CreateRenderer();
    if (result == 0) result = player.Run();
  }
  if (r.failedStep != MovieStep::None) r.message = movieFailureText(r.failedStep, result, file);
  return result;
}

void movieSetTestInput(int afterFrames, int key, int mouseButton, int count) {
  g_TestInput = TestInput{afterFrames, key, mouseButton, count};
}

void movieSetFrameHook(void (*hook)(int framesShown)) { g_FrameHook = hook; }

}  // namespace movie
