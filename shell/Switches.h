/*
 * One table describes each environment switch, and the rest of the header is derived from it. An
 * enum value is the index of its entry: two compile-time checks hold the list and the enum
 * together, so switchInfo() can index without a search. switchText() takes the name from the entry
 * and asks the environment again on each call; nothing is cached here. switchReadmeRow() and
 * switchHelpText() turn the same entries into Markdown and plain text, so a changed name, value or
 * help sentence reaches both.
 */
#pragma once

// The KESH_* environment switches, declared once: `Kesh --help` and README's two tables
// are made from this list, and every read of one goes through switchText(). Header-only,
// so the platform layers, which link no shell, read them the same way.

#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

// The numeric value of each name is its position in kSwitchList, so a new switch needs its entry
// at the same place in the list, and moving a name here means moving its entry too. Count stays
// last and is no switch: it gives the number of entries, and passing it to switchInfo() would
// index one past the end.
enum class KeshSwitch {
  DebugLog,
  NoMessageBox,
  InputScript,
  DspDump,
  ScreenDumpDir,
  SndVirtual,
  SndTrace,
  SndCapture,
  PtsTrace,
  FfbVirtual,
  ExpFile,
  ObjProbe,
  AvnProbe,
  FmTrace,
  LandunitProfile,
  DebugTimes,
  RandomSeed,
  ObjTrace,
  NetPeer,
  // Of the tests only.
  E2eKeepDir,
  // The place in this enum does not make a switch one of the tests: the help text goes by testOnly
  // in its entry.
  UpdateRasterReferences,
  RasterPicture,
  UpdateModelReferences,
  ModelPicture,
  ModelShadowPicture,
  PtsShot,
  PictureDir,
  BenchDiffs,
  ScreenTestKeep,
  RecordTrace,
  RecordScript,
  E2ePace,
  E2eFrameMs,
  E2eShowsLog,
  SndFrameMs,
  E2eWeapons,
  E2eWingmen,
  E2eFight,
  FuzzSeconds,
  Count
};

// Describes the value for readers of the table. switchText() hands out the raw text whatever the
// type, so turning it into a number, checking its range or opening the file is left to the code
// that asks.
enum class SwitchType { Flag, File, Folder, Number, Text };

// The pointers refer to string literals, so an entry owns nothing, stays valid for the whole run
// and can be built at compile time. The name must be spelled exactly as in the environment, since
// getenv() gets it unchanged.
struct SwitchInfo {
  KeshSwitch id;
  const char* name;
  SwitchType type;
  // What the value looks like in --help ("FILE", "1", "N"); README writes each capital word as <word>.
  const char* value;
  // One sentence, `code` in backticks as README shows it.
  const char* help;
  // True moves the switch from the explained part of the help text to its closing list, where just
  // the name and value appear; switchReadmeRow() writes the help sentence either way.
  bool testOnly;
};

// The compiler takes the size from the entries, which lets the check below compare it with Count.
// Neighbouring string literals are joined with nothing between them, so a help sentence split over
// source lines needs its space inside the quotes. A bar is written plainly here, because
// switchReadmeRow() escapes it.
inline constexpr SwitchInfo kSwitchList[] = {
    {KeshSwitch::DebugLog, "KESH_DEBUG_LOG", SwitchType::File, "FILE", "appends every debug message of a run to that file",
     false},
    {KeshSwitch::NoMessageBox, "KESH_NO_MESSAGEBOX", SwitchType::Flag, "1",
     "message boxes go to stderr and the debug output only", false},
    {KeshSwitch::InputScript, "KESH_INPUT_SCRIPT", SwitchType::File, "FILE",
     "plays scripted input (outside/stickreader/README.md); a script that cannot be read or parsed ends the run with "
     "its message and exit code 1",
     false},
    {KeshSwitch::DspDump, "KESH_DSP_DUMP", SwitchType::Folder, "FOLDER",
     "writes every composed menu screen there as a BMP (`KESH_SCREEN_DUMP_DIR` is read when it is not set); beside "
     "each picture its list of items and texts, texts painted inside text areas and lists as indented `PAINTED "
     "\"text\" x,y` lines",
     false},
    {KeshSwitch::ScreenDumpDir, "KESH_SCREEN_DUMP_DIR", SwitchType::Folder, "FOLDER",
     "the folder of the screen dumps when `KESH_DSP_DUMP` is not set", false},
    {KeshSwitch::SndVirtual, "KESH_SND_VIRTUAL", SwitchType::Flag, "1",
     "the sound manager mixes by the game clock, without an audio device", false},
    {KeshSwitch::SndTrace, "KESH_SND_TRACE", SwitchType::File, "FILE", "writes the sound manager's calls to that file",
     false},
    {KeshSwitch::SndCapture, "KESH_SND_CAPTURE", SwitchType::File, "FILE",
     "with `KESH_SND_VIRTUAL=1`: what the sound manager mixed, as a 44100 Hz 16-bit stereo WAV", false},
    {KeshSwitch::PtsTrace, "KESH_PTS_TRACE", SwitchType::File, "FILE", "writes the particle system's calls to that file",
     false},
    {KeshSwitch::FfbVirtual, "KESH_FFB_VIRTUAL", SwitchType::Flag, "1",
     "a virtual force-feedback device that logs its calls", false},
    {KeshSwitch::ExpFile, "KESH_EXP_FILE", SwitchType::File, "FILE",
     "the exporter's flight log (default flightlog.csv in the run folder)", false},
    {KeshSwitch::ObjProbe, "KESH_OBJ_PROBE", SwitchType::Flag, "1",
     "the object manager also registers its test probe \"OBP\"", false},
    {KeshSwitch::AvnProbe, "KESH_AVN_PROBE", SwitchType::Flag, "1",
     "the avionics modules also register their test probes (Sensorpack70's `AVP` and `HDP`, the radar-only module's "
     "`ROP`)",
     false},
    {KeshSwitch::FmTrace, "KESH_FM_TRACE", SwitchType::File, "FILE",
     "the aircraft module writes its flight model trace (FM.out) to that file", false},
    {KeshSwitch::LandunitProfile, "KESH_LANDUNIT_PROFILE", SwitchType::Flag, "1",
     "the ground units print their time by sensors, AI and weapons at the end of a flight", false},
    {KeshSwitch::DebugTimes, "KESH_DEBUG_TIMES", SwitchType::Flag, "1",
     "each line of the `KESH_DEBUG_LOG` file starts with the milliseconds since start", false},
    {KeshSwitch::RandomSeed, "KESH_RANDOM_SEED", SwitchType::Number, "N",
     "the random numbers start from n instead of the time, at start-up and again as each flight starts (one seed, "
     "one flight; a generated mission draws from it too)",
     false},
    {KeshSwitch::ObjTrace, "KESH_OBJ_TRACE", SwitchType::File, "FILE",
     "the object manager writes a line for every object created, removed and deleted (flight time, id, class, "
     "group, position)",
     false},
    {KeshSwitch::NetPeer, "KESH_NET_PEER", SwitchType::Text, "SETTINGS",
     "the network layer's transport: `port=` the enumeration port (6073), `bind=` the local address, `broadcast=` "
     "where enumerations go (255.255.255.255), `timeout=<min>[,<max>]` the link time-out in ms; the tests run on "
     "127.0.0.1 with ports of their own and, for their unreliable packets, `drop=`, `delay=<%>,<ms>`, `reorder=` "
     "and `seed=`",
     false},

    {KeshSwitch::E2eKeepDir, "KESH_E2E_KEEP_DIR", SwitchType::Folder, "FOLDER",
     "the e2e cases keep their screenshots there (edge of the world, weapons with its debug.txt, rwr.bmp with "
     "rwr-debug.txt and rwr-sound.txt, radar-search.bmp, radar-lock.bmp, the simplified avionics' lite-scope.bmp "
     "and lite-lock.bmp, the radar-only avionics' bscope-search.bmp and bscope-track.bmp, the rear attack's rear-2.bmp and rear-3.bmp with rear-debug.txt, tv.bmp, groundmap.bmp, "
     "the test mission's airfield.bmp; that mission's log gives each placed target's screen point and distance at "
     "the first screenshot key; the menus' road under `road/`, the saved missions' roads under `saved-road/` and "
     "`saved-runway/` (debug.txt, effects.txt, flightlog.csv, the screen dump and the flight's screenshots), the "
     "real single mission's screens under `solosortie/`, the modes' run as modes.txt and modes-N.bmp, the AI fight "
     "as fight.txt and its pictures)",
     true},
    {KeshSwitch::UpdateRasterReferences, "KESH_UPDATE_RASTER_REFERENCES", SwitchType::Flag, "1",
     "the device's stored-picture test stores its picture in platform/raster/tests/references instead of comparing "
     "(look at it first)",
     true},
    {KeshSwitch::RasterPicture, "KESH_RASTER_PICTURE", SwitchType::File, "FILE", "keeps a copy of what that test drew",
     true},
    {KeshSwitch::UpdateModelReferences, "KESH_UPDATE_MODEL_REFERENCES", SwitchType::Flag, "1",
     "the renderer's model picture tests store their pictures as references instead of comparing (look at them "
     "first)",
     true},
    {KeshSwitch::ModelPicture, "KESH_MODEL_PICTURE", SwitchType::File, "FILE",
     "keeps a copy of the model the renderer's picture test drew", true},
    {KeshSwitch::ModelShadowPicture, "KESH_MODEL_SHADOW_PICTURE", SwitchType::File, "FILE",
     "keeps a copy of the model and its shadow the renderer's picture test drew", true},
    {KeshSwitch::PtsShot, "KESH_PTS_SHOT", SwitchType::File, "FILE",
     "keeps the particle system's picture test's screenshot there, converted by ImageMagick", true},
    {KeshSwitch::PictureDir, "KESH_PICTURE_DIR", SwitchType::Folder, "FOLDER",
     "the terrain's picture tests keep their PNG pictures there", true},
    {KeshSwitch::BenchDiffs, "KESH_BENCH_DIFFS", SwitchType::Flag, "1",
     "the renderer benchmark lists the pixels where its two pictures differ", true},
    {KeshSwitch::ScreenTestKeep, "KESH_SCREEN_TEST_KEEP", SwitchType::Folder, "FOLDER",
     "`mission_screen_run_tests` and the menu screens' in-process runs keep the last run's screen dumps there", true},
    {KeshSwitch::RecordTrace, "KESH_RECORD_TRACE", SwitchType::File, "FILE",
     "the recording modules (tests/recording) write every call to that file", true},
    {KeshSwitch::RecordScript, "KESH_RECORD_SCRIPT", SwitchType::File, "FILE",
     "the recording modules take their answers from that file", true},
    {KeshSwitch::E2ePace, "KESH_E2E_PACE", SwitchType::Flag, "1",
     "the flight engine stretches each flight frame to 50 ms at least, so that with the flight's MaxDeltaT at 0.04 s "
     "frame n falls at one flight time however loaded the machine is",
     true},
    {KeshSwitch::E2eFrameMs, "KESH_E2E_FRAME_MS", SwitchType::Number, "N",
     "paced frames (the flight engine's, with `KESH_E2E_PACE`) last n ms (more than 50, up to 2000) instead of 50, "
     "as on a slow machine",
     true},
    {KeshSwitch::E2eShowsLog, "KESH_E2E_SHOWS_LOG", SwitchType::Flag, "1",
     "with the flight probe listed: once a frame, each store off its launcher (its record `store-off`: frame, id, "
     "type, launcher, target, place) and its end (`store-gone`), and each change of a ground unit's target "
     "(`ground-target`); at every screenshot key the probe logs each formation group of the "
     "ground, its lead and its members where the camera puts them, whatever this switch says",
     true},
    {KeshSwitch::SndFrameMs, "KESH_SND_FRAME_MS", SwitchType::Number, "N",
     "with `KESH_SND_VIRTUAL=1`, each frame mixes n ms of sound (1-1000) whatever the frame took, so a paced flight "
     "hears the same radio on any machine",
     true},
    {KeshSwitch::E2eWeapons, "KESH_E2E_WEAPONS", SwitchType::Flag, "1",
     "the flight probe stages weapons before the chase view, on the paced frames' flight time: a Testbody \"Box\" "
     "600 m ahead of and 80 m over the player as a Dart leaves beside him at 0.3 s (records `weapons-target` "
     "and `weapons-missile`), 12 cannon rounds a second for 3 s, a Pommi250 40 m over "
     "the ground 600 m ahead at 2.5 s; pictures at 0.8, 1.95, 2.3, 3.6 and 4.6 s, the last ending the flight",
     true},
    {KeshSwitch::E2eWingmen, "KESH_E2E_WINGMEN", SwitchType::Flag, "1",
     "the flight probe logs the player's flight every 25 frames (position, heading, bank, speed, place beside the "
     "lead, waypoint) and, at each screenshot key, where the picture shows each member; with it or `KESH_E2E_FIGHT` "
     "the probe also logs the mission's entries and members, new events, each new radio caller, and every "
     "aircraft's bursts and launches, with their frames",
     true},
    {KeshSwitch::E2eFight, "KESH_E2E_FIGHT", SwitchType::Text, "FRAME,FRAME,…",
     "the flight probe puts the target view on the first member with a target of the flight after the player's two "
     "frames before each frame named and takes a picture at it; at the first kill it puts the external view on the "
     "killer, takes its picture 15 frames later and ends the flight 20 frames after the kill. With the word `player` "
     "in the list (`KESH_E2E_FIGHT=player`) the first store released at the player, round or missile that hits him "
     "(from the mission's event log: kinds 6, 7 and 8; the jet he started in, even once a hit has killed him), or "
     "burst fired at him (the gun trigger held with him for target, the nose within 10 "
     "degrees and 2 km of him), from an aircraft of the other side (the record `shot-at-player`: "
     "what, launch|hit|missile-hit|guns, by, frame, flight time) ends the flight so instead of the first kill, the view on the "
     "shooter. With the word `duel` (`KESH_E2E_FIGHT=duel`), once another player's aircraft has flown in the program for "
     "10 frames and the player's gun trigger is down, the probe holds the player 100 m behind it, on its nose's line and at its "
     "velocity, for 200 frames or until it is gone (the record `duel` when it first puts him there), then puts him back in "
     "level flight at his height, heading and speed from before the hold (`duel-release`). With the word `strafe` "
     "(`KESH_E2E_FIGHT=strafe`), from frame 10 the probe holds the player 300 m short of the nearest ground object of the "
     "target area around him, 25 m above it, on his start heading with his nose on it, at 120 m/s, for 150 frames or until "
     "it is gone (the record `strafe` when it first puts him there), then lets him go level (`strafe-release`)",
     true},
    {KeshSwitch::FuzzSeconds, "KESH_FUZZ_SECONDS", SwitchType::Number, "N",
     "scripts/test.sh runs each fuzz target for n seconds instead of 30", true},
};
// A forgotten or surplus entry stops the build here. Two entries in swapped places would still
// pass, which is why the order has a check of its own.
static_assert(std::size(kSwitchList) == size_t(KeshSwitch::Count), "one entry for every switch");

// Compares each entry's id with its position. If the entries of DebugLog (0) and NoMessageBox (1)
// were swapped, position 0 would hold id 1 and the answer would be false.
constexpr bool switchListInOrder() {
  for (size_t i = 0; i < std::size(kSwitchList); ++i)
    if (size_t(kSwitchList[i].id) != i) return false;
  return true;
}
// Evaluated while compiling, so a wrong order cannot reach a run, where switchText() would ask for
// another switch's name.
static_assert(switchListInOrder(), "the list is indexed by KeshSwitch");

// The index is not checked at run time, so s must be below Count. The reference points into the
// table itself, not at a copy.
constexpr const SwitchInfo& switchInfo(KeshSwitch s) { return kSwitchList[size_t(s)]; }

// The switch's value as the environment holds it: nullptr when it is not set, "" when set empty.
inline const char* switchText(KeshSwitch s) { return std::getenv(switchInfo(s).name); }

// README's row of the switch: | `NAME=<value>` | help |.
inline std::string switchReadmeRow(const SwitchInfo& s) {
  std::string value;
  for (const char* p = s.value; *p; ++p) {
    if (*p >= 'A' && *p <= 'Z') {
      value += '<';
      for (; *p >= 'A' && *p <= 'Z'; ++p) value += char(*p - 'A' + 'a');
      value += '>';
      // The inner loop ends on the character after the word. Without this step back, the outer
      // loop's ++p would skip that character, such as the comma in "FRAME,FRAME", or run past the
      // terminator when the word ends the value.
      --p;
    } else {
      value += *p;
    }
  }
  std::string row = "| `" + std::string(s.name) + "=" + value + "` | ";
  // Backticks pass through, since Markdown shows them as code, but a bare bar would end the table
  // cell. "launch|hit" therefore becomes "launch\|hit". Only the help is escaped, so a value must
  // not contain a bar.
  for (const char* p = s.help; *p; ++p) {
    if (*p == '|') row += '\\';  // a bar inside a cell
    row += *p;
  }
  return row + " |";
}

// The environment part of `Kesh --help`: each switch of the players with its help, wrapped,
// then the names of the tests' switches.
inline std::string switchHelpText() {
  // The help sentences start after 31 characters and lines end at 110 at the latest. Both are
  // counted in bytes, so a character of several bytes counts more than once.
  constexpr size_t kColumn = 31, kWidth = 110;
  std::string text = "Environment:\n";
  for (const SwitchInfo& s : kSwitchList) {
    if (s.testOnly) continue;
    std::string line = "  " + std::string(s.name) + "=" + s.value;
    // Pads up to the help column, or adds a single space when name and value already reach it. "
    // KESH_DEBUG_LOG=FILE" has 21 characters and gets 10 spaces.
    line.append(line.size() < kColumn ? kColumn - line.size() : 1, ' ');
    std::string_view help = s.help;
    // Each turn writes one output line. The switch's name goes out with the first piece of its
    // help, so an entry with an empty help would not be listed at all.
    while (!help.empty()) {
      std::string_view piece = help;
      if (line.size() + piece.size() > kWidth) {
        // The difference is unsigned, so the line must not already be longer than kWidth. Name and
        // value of the players' switches fit before the help column, so each line starts with 31
        // characters and has room for 110 - 31 = 79 more.
        const size_t room = kWidth - line.size();
        // Looks back from index 79 for the last space. A space at exactly that index is still
        // good, because the piece ends before it and fills the 79 characters. With no space, or
        // one at index 0, the piece is cut hard at the room: a cut of 0 would take nothing and the
        // loop would never end.
        const size_t cut = help.rfind(' ', room);
        piece = help.substr(0, cut == std::string_view::npos || cut == 0 ? room : cut);
      }
      // Backticks are dropped after the piece was measured, so a line with code in it can come out
      // shorter than the width allows.
      for (char c : piece)
        if (c != '`') line += c;
      text += line + "\n";
      // The piece ended before a space, which now leads the rest. It goes too, together with its
      // neighbours, so that the next line starts exactly at the help column.
      help.remove_prefix(piece.size());
      while (!help.empty() && help.front() == ' ') help.remove_prefix(1);
      // Continuation lines carry spaces in place of the name and value.
      line.assign(kColumn, ' ');
    }
  }
  // SDL reads these two itself, so they have no entry in the table and are written out by hand.
  // The line has 34 characters, past the help column, so its description goes on a line of its
  // own.
  text += "  SDL_VIDEODRIVER, SDL_AUDIODRIVER\n";
  text.append(kColumn, ' ');
  text += "SDL's drivers; offscreen and dummy run without a display\n";
  text += "\nSwitches of the tests only (README.md says what they do):\n";
  // One space here and one in front of each word give the same indent of two as above, with single
  // spaces between the words.
  std::string line = " ";
  for (const SwitchInfo& s : kSwitchList) {
    if (!s.testOnly) continue;
    std::string word = std::string(" ") + s.name + "=" + s.value;
    // A word that would pass the width starts a new line whole; names and values are never split.
    if (line.size() + word.size() > kWidth) {
      text += line + "\n";
      line = " ";
    }
    line += word;
  }
  // The loop writes a line only when the next word does not fit, so the last one is still pending
  // here.
  return text + line + "\n";
}

