// The movie player on the real SDL offscreen driver, with movies that the
// ffmpeg program made; skip presses are pushed into SDL's event queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "Movie.h"
#include "MovieFixture.h"

namespace {

using movietest::MovieFiles;

using Clock = std::chrono::steady_clock;
Clock::time_point g_FirstFrame, g_LastFrame;
void NoteFrame(int shown) {
  g_LastFrame = Clock::now();
  if (shown == 1) g_FirstFrame = g_LastFrame;
}
long MsBetween(Clock::time_point from, Clock::time_point to) {
  return long(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

// A busy machine slows opening and closing the window and the decoders most: times that must not
// be too long are taken from the pictures on, and bound only what a fault would make far longer.
class MoviePlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(MovieFiles::Get().dir.empty());
    movie::movieSetFrameHook(&NoteFrame);
  }
  void TearDown() override {
    movie::movieSetTestInput(-1, 0);
    movie::movieSetFrameHook(nullptr);
  }

  int32_t Play(const std::string& file, SDL_Window* window = nullptr) {
    g_FirstFrame = g_LastFrame = Clock::time_point();
    Clock::time_point start = Clock::now();
    int32_t r = movie::moviePlay(file.c_str(), window, &report);
    Clock::time_point end = Clock::now();
    totalMs = MsBetween(start, end);
    if (report.framesShown > 0) {
      sinceFirstMs = MsBetween(g_FirstFrame, end);
      afterLastMs = MsBetween(g_LastFrame, end);
      firstToLastMs = MsBetween(g_FirstFrame, g_LastFrame);
    }
    return r;
  }

  movie::MovieReport report;
  // From the call to the return, from the first picture to the return, from the last one to the
  // return, and between them.
  long totalMs = -1, sinceFirstMs = -1, afterLastMs = -1, firstToLastMs = -1;
};

TEST_F(MoviePlayer, SpaceAfterThreeFramesSkipsTheMovie) {
  movie::movieSetTestInput(3, SDLK_SPACE);
  EXPECT_EQ(movie::kMovieSkipped, Play(MovieFiles::Get().Clip()));
  EXPECT_EQ(3, report.framesShown);
  EXPECT_EQ(1, report.skips);
  EXPECT_EQ(160, report.width);
  EXPECT_EQ(120, report.height);
  EXPECT_LT(afterLastMs, 5000) << "the 9.9 s the movie had left were not waited out";
  EXPECT_TRUE(report.message.empty());
}

TEST_F(MoviePlayer, SpacePressedTwiceStopsTheMovieOnce) {
  movie::movieSetTestInput(2, SDLK_SPACE, 0, 2);
  EXPECT_EQ(movie::kMovieSkipped, Play(MovieFiles::Get().Clip()));
  EXPECT_EQ(2, report.framesShown);
  EXPECT_EQ(1, report.skips);
}

struct SkipInput {
  const char* what;
  int key;
  int button;
};

TEST_F(MoviePlayer, EnterEscapeAndTheThreeMouseButtonsSkip) {
  const SkipInput inputs[] = {{"Enter", SDLK_RETURN, 0},        {"keypad Enter", SDLK_KP_ENTER, 0},
                              {"Escape", SDLK_ESCAPE, 0},       {"left button", 0, SDL_BUTTON_LEFT},
                              {"middle button", 0, SDL_BUTTON_MIDDLE}, {"right button", 0, SDL_BUTTON_RIGHT}};
  for (const SkipInput& in : inputs) {
    movie::movieSetTestInput(1, in.key, in.button);
    EXPECT_EQ(movie::kMovieSkipped, Play(MovieFiles::Get().Clip())) << in.what;
    EXPECT_EQ(1, report.framesShown) << in.what;
  }
}

TEST_F(MoviePlayer, OtherKeysAndButtonsDoNotSkip) {
  const SkipInput inputs[] = {{"A", SDLK_a, 0}, {"F1", SDLK_F1, 0}, {"side button", 0, SDL_BUTTON_X1}};
  for (const SkipInput& in : inputs) {
    movie::movieSetTestInput(1, in.key, in.button);
    EXPECT_EQ(movie::kMovieEnded, Play(MovieFiles::Get().ShortRed())) << in.what;
    EXPECT_EQ(10, report.framesShown) << in.what;
    EXPECT_EQ(0, report.skips) << in.what;
  }
}

TEST_F(MoviePlayer, RunsToItsEndPacedByTheTimestamps) {
  EXPECT_EQ(movie::kMovieEnded, Play(MovieFiles::Get().ShortRed()));
  EXPECT_EQ(10, report.framesShown);
  // 10 frames at 25 a second: the last one leaves the screen at 0.4 s. The pictures themselves may
  // be late on a busy machine, but never early; a pace of a quarter of the timestamps' is too slow.
  EXPECT_GE(totalMs, 380);
  EXPECT_LT(firstToLastMs, 1440);
  // ffmpeg's "red" is 255,0,0; the trip through YUV may move it a little.
  uint32_t p = report.centrePixel;
  EXPECT_GE(int(p >> 16 & 0xff), 240) << std::hex << p;
  EXPECT_LE(int(p >> 8 & 0xff), 16) << std::hex << p;
  EXPECT_LE(int(p & 0xff), 16) << std::hex << p;
}

TEST_F(MoviePlayer, ShowsInAWindowItIsGivenAndLeavesItOpen) {
  ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("main", 0, 0, 320, 200, 0);
  ASSERT_NE(nullptr, window) << SDL_GetError();
  movie::movieSetTestInput(2, SDLK_ESCAPE);
  EXPECT_EQ(movie::kMovieSkipped, Play(MovieFiles::Get().Clip(), window));
  EXPECT_EQ(2, report.framesShown);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(320, w);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(MoviePlayer, SoundOnlyFileFailsAtTheMessageDrainStep) {
  const std::string& file = MovieFiles::Get().SoundOnly();
  int32_t r = Play(file);
  EXPECT_LT(r, 0);
  EXPECT_EQ(movie::MovieStep::NoVideo, report.failedStep);
  EXPECT_EQ(0, report.framesShown);
  char expected[1024];
  snprintf(expected, sizeof expected,
           "Failed(0x%08x) to set message drain for %s.\r\n\r\nThis sample is designed to play videos, but the file "
           "selected has no video component.",
           static_cast<unsigned>(r), file.c_str());
  EXPECT_EQ(expected, report.message);
}

TEST_F(MoviePlayer, MissingOrUnreadableFilesFailAtTheRenderStep) {
  std::string missing = MovieFiles::Get().dir + "/missing.avi";
  int32_t r = Play(missing);
  EXPECT_LT(r, 0);
  EXPECT_EQ(movie::MovieStep::Open, report.failedStep);
  char expected[512];
  snprintf(expected, sizeof expected, "Failed(0x%08x) in RenderFile(%s)!\r\n", static_cast<unsigned>(r),
           missing.c_str());
  EXPECT_EQ(expected, report.message);

  EXPECT_EQ(movie::kMovieNoFile, movie::moviePlay(nullptr, nullptr, &report));
  EXPECT_EQ(movie::MovieStep::NoFile, report.failedStep);
  EXPECT_TRUE(report.message.empty());
}

// What reaches the audio side: SDL's disk driver writes every sample the
// device plays to a file, compared with ffmpeg's own decoding of the movie.
class MovieSound : public MoviePlayer {
 protected:
  void SetUp() override {
    MoviePlayer::SetUp();
    heard = MovieFiles::Get().dir + "/heard.raw";
    std::filesystem::remove(heard);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
  }
  void TearDown() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    MoviePlayer::TearDown();
  }
  static std::vector<int16_t> ReadSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }
  // The movie's sound as ffmpeg decodes it: interleaved 16-bit samples.
  std::vector<int16_t> Reference(const std::string& movie) {
    std::string raw = MovieFiles::Get().dir + "/reference.raw";
    std::string command = std::string(KESH_FFMPEG) + " -nostdin -loglevel error -y -i " + movie +
                          " -map 0:a -f s16le -acodec pcm_s16le " + raw;
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    return ReadSamples(raw);
  }
  static size_t Loud(const std::vector<int16_t>& s) {
    return size_t(std::count_if(s.begin(), s.end(), [](int16_t v) { return v > 1000 || v < -1000; }));
  }

  std::string heard;
};

TEST_F(MovieSound, EverySampleOfTheSoundReachesTheAudioDeviceInOrder) {
  const std::string& movie = MovieFiles::Get().ToneClip();
  EXPECT_EQ(movie::kMovieEnded, Play(movie));
  EXPECT_EQ(25, report.framesShown);
  EXPECT_TRUE(report.soundError.empty()) << report.soundError;
  EXPECT_EQ(22050, report.soundRate);
  EXPECT_EQ(2, report.soundChannels);
  EXPECT_EQ(22050, report.soundSamples);
  std::vector<int16_t> reference = Reference(movie);
  ASSERT_EQ(44100u, reference.size());
  std::vector<int16_t> played = ReadSamples(heard);
  // The device plays silence until the first picture: find where the sound
  // starts by a stretch well inside it, then compare the whole of it.
  auto at = std::search(played.begin(), played.end(), reference.begin() + 4000, reference.begin() + 4400);
  ASSERT_NE(played.end(), at) << "the tone never reached the device (" << played.size() << " samples heard)";
  size_t start = size_t(at - played.begin());
  ASSERT_GE(start, 4000u);
  start -= 4000;
  ASSERT_EQ(0u, start % 2) << "left and right stay in their places";
  ASSERT_LE(start + reference.size(), played.size()) << "the end of the sound was cut off";
  EXPECT_TRUE(std::equal(reference.begin(), reference.end(), played.begin() + long(start)));
  // After the last picture the sound plays out, what was queued ahead (0.5 s) and a device block,
  // and the player gives a late device a second more: no longer.
  EXPECT_LT(afterLastMs, 5000);
}

TEST_F(MovieSound, ASkipStopsTheSoundWithThePicture) {
  movie::movieSetTestInput(3, SDLK_ESCAPE);
  const std::string& movie = MovieFiles::Get().ToneClip();
  EXPECT_EQ(movie::kMovieSkipped, Play(movie));
  // The tone plays from the first picture to the skip after the third, then stops: the half second
  // queued ahead is dropped. The device plays in real time, so what it played is bounded by the time
  // from the first picture to the player's return, and a block of 1024 samples either side.
  size_t loud = Loud(ReadSamples(heard));
  EXPECT_GT(loud, 0u) << "the tone played until the skip";
  size_t bound = size_t(sinceFirstMs) * 22050 * 2 / 1000 + 2 * 2048;
  EXPECT_LT(loud, bound) << sinceFirstMs << " ms from the first picture to the return";
}

TEST_F(MovieSound, AMovieWithoutSoundOpensNoAudioDevice) {
  EXPECT_EQ(movie::kMovieEnded, Play(MovieFiles::Get().ShortRed()));
  EXPECT_EQ(0, report.soundRate);
  EXPECT_EQ(0, report.soundSamples);
  EXPECT_FALSE(std::filesystem::exists(heard));
}

TEST(MovieFailureText, IsCutAt1022Characters) {
  std::string longName(3000, 'x');
  std::string text = movie::movieFailureText(movie::MovieStep::Open, -1, longName.c_str());
  EXPECT_EQ(1022u, text.size());
  EXPECT_EQ("Failed(0xffffffff) in RenderFile(xxx", text.substr(0, 36));
  EXPECT_EQ("Failed(8badf00d) to set fullscreen!\r\n",
            movie::movieFailureText(movie::MovieStep::Show, static_cast<int32_t>(0x8badf00d), "f"));
  EXPECT_TRUE(movie::movieFailureText(movie::MovieStep::Window, -1, "f").empty());
}

}  // namespace
