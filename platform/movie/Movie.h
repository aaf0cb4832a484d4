// The intro movie player: a file decoded with FFmpeg and shown full-window
// through SDL2, paced by the stream's own timestamps, its sound played through
// SDL's audio device. Enter, Escape, Space or a mouse button skips it.
#pragma once
#include <cstdint>
#include <string>

struct SDL_Window;

namespace movie {

// Results of moviePlay. Failures are negative: an FFmpeg error code
// (AVERROR) or one of these.
constexpr int32_t kMovieEnded = 0;
constexpr int32_t kMovieSkipped = 1;
constexpr int32_t kMovieNoFile = static_cast<int32_t>(0x80004003);  // E_POINTER
constexpr int32_t kMovieFailed = static_cast<int32_t>(0x80004005);  // E_FAIL

// The step a movie failed at; each has its own message.
enum class MovieStep {
  None,
  NoFile,    // no file named: no message
  Window,    // the player window could not be made: no message
  Open,      // the file cannot be read or has no decoder
  NoVideo,   // the file holds no video stream
  Show,      // the window cannot show frames
};

struct MovieReport {
  MovieStep failedStep = MovieStep::None;
  // The message to show for the failure; empty for none.
  std::string message;
  int framesShown = 0;
  // Skip presses acted on: never more than one.
  int skips = 0;
  int width = 0, height = 0;
  // The last frame's centre pixel as 0xRRGGBB, after conversion.
  uint32_t centrePixel = 0;
  // The sound as queued to the audio device: 16-bit samples per channel, at
  // the movie's own rate; rate 0 when the movie played silent.
  int soundRate = 0, soundChannels = 0;
  int64_t soundSamples = 0;
  // Why a movie with sound played silent; empty otherwise.
  std::string soundError;
};

// The failure message of a step, formatted into at most 1022 characters;
// empty for the steps that show none. file is the name as the caller gave it.
std::string movieFailureText(MovieStep step, int32_t code, const char* file);

// Plays one movie and returns when it ends, is skipped or fails: kMovieEnded,
// kMovieSkipped, or a negative failure code. file is a system path text.
// window: the window to show it in, or null for a borderless full-screen
// window of the player's own. report (may be null) says what happened.
int32_t moviePlay(const char* file, SDL_Window* window, MovieReport* report);

// Test hook: every later movie receives `count` presses of `key` (an SDL key
// code) or of mouse button `mouseButton` (1 left, 2 middle, 3 right; 0 none)
// after it has shown `afterFrames` frames. afterFrames < 0 turns it off.
void movieSetTestInput(int afterFrames, int key, int mouseButton = 0, int count = 1);

// Test hook: called with the number of frames shown so far, right after each
// frame reaches the screen; null turns it off.
void movieSetFrameHook(void (*hook)(int framesShown));

}  // namespace movie
