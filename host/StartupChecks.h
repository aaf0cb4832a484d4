// The start-up graphics check and the intro movies. The check keeps the
// DirectX-style version number the rest of the system knows, filled from the
// OpenGL context the system gives us.
#pragma once
#include <cstdint>
#include <string>

struct SDL_Window;
namespace raster {
struct GlContextReport;
}

// Result codes of getDirectXVersion and playMovie (HRESULT values).
constexpr int32_t kHostOk = 0;
constexpr int32_t kHostFail = static_cast<int32_t>(0x80004005);

// (major << 16) | (minor << 8) | letter index: 1 for 'a', 2 for 'b', ..., 0 for
// no letter (9.0c is 0x00090003). A letter outside 'a'..'z' counts as none.
uint32_t packDirectXVersion(int major, int minor, char letter);
// "%d.%d", or "%d.%d%c" with the lower-case letter: at most 9 characters and
// never more than size - 1. Answers text.
char* formatDirectXVersion(uint32_t version, char* text, int size);

// The DirectX rule: a version above 0x00090002, that is 9.0c or later.
constexpr uint32_t kMinimumDirectXVersion = 0x00090003;
// Ours: an OpenGL 3.3 core context, packed the same way.
constexpr uint32_t kMinimumOpenGlVersion = 0x00030300;
inline bool hostVersionAccepted(uint32_t version, uint32_t minimum) { return version >= minimum; }

// The version of the OpenGL core context the system gives us, packed and
// formatted as above (no letter). kHostFail when no core context of any
// version can be had.
int32_t getDirectXVersion(uint32_t* version, char* text, int textSize);

// 1 to go on; 0 to stop, after the message box that tells the player why.
int hostCheckDirectX();

// Test hook: the check asks this instead of the real OpenGL check (same
// contract as raster::glCheckCoreContext); null restores the real one.
using GraphicsProbe = bool (*)(raster::GlContextReport* report, std::string* error);
void hostSetGraphicsProbe(GraphicsProbe probe);

// The window the intro movies show in: the main window when it is full-screen
// (a window of the player's own would open behind it), else null for the
// player's own full-screen window.
SDL_Window* hostMovieWindow();

// Plays the movies of the list's sections Movie001, Movie002, ... up to the
// first missing number; files that are not on disk are passed over. Answers
// the number of movies started. A missing list plays nothing. window: as for
// playMovie.
int playIntroMovies(const char* listPath, SDL_Window* window = nullptr);

// 0 after a movie that ran to its end, 1 after one the player skipped, a
// negative failure code otherwise (its message box shown first). window: the
// window to show it in, null for the player's own full-screen window.
int32_t playMovie(const char* file, SDL_Window* window);
