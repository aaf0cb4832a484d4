// Movies for the player's tests, made by the ffmpeg program into a temporary
// folder once per test program.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestTemp.h"

namespace movietest {

// Each movie is made the first time a test asks for it, since every test runs
// in a process of its own under CTest.
struct MovieFiles {
  std::string dir;

  static MovieFiles& Get() {
    static MovieFiles files;
    return files;
  }
  // 10 s of ffmpeg's test pattern, 160 x 120 at 25 frames a second: long enough that a movie not
  // stopped by a skip is plain from the time alone.
  const std::string& Clip() {
    return Make(m_Clip, "clip.avi", "-f lavfi -i testsrc=size=160x120:rate=25 -t 10 -c:v mpeg4 -pix_fmt yuv420p");
  }
  // Exactly 10 frames (0.4 s) of pure red.
  const std::string& ShortRed() {
    return Make(m_ShortRed, "red.avi", "-f lavfi -i color=c=red:size=160x120:rate=25 -frames:v 10 -c:v mpeg4 -q:v 2");
  }
  // 1 s of blue with sound: 440 Hz on the left, 1000 Hz at half strength on
  // the right, 16-bit PCM at 22050 Hz, so decoding gives back exact samples.
  const std::string& ToneClip() {
    return Make(m_ToneClip, "tone.avi",
                "-f lavfi -i color=c=blue:size=160x120:rate=25 -f lavfi "
                "-i aevalsrc='sin(2*PI*440*t)|0.5*sin(2*PI*1000*t)':s=22050 -t 1 -c:v mpeg4 -c:a pcm_s16le");
  }
  // 1 s of a sine tone, no video at all.
  const std::string& SoundOnly() {
    return Make(m_SoundOnly, "tone.wav", "-f lavfi -i sine=frequency=440:sample_rate=22050 -t 1");
  }

 private:
  MovieFiles() {
    // Headless unless the caller chose a driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string pattern = testTempPath("kesh-movie-XXXXXX");
    if (mkdtemp(pattern.data())) dir = pattern;
  }
  ~MovieFiles() {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  const std::string& Make(std::string& path, const char* name, const char* arguments) {
    if (!path.empty() || dir.empty()) return path;
    std::string target = dir + "/" + name;
    std::string command = std::string(KESH_FFMPEG) + " -nostdin -loglevel error -y " + arguments + " " + target;
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(target))
      ADD_FAILURE() << "ffmpeg could not make " << name << ": " << command;
    else
      path = target;
    return path;
  }

  std::string m_Clip, m_ShortRed, m_SoundOnly, m_ToneClip;
};

}  // namespace movietest
