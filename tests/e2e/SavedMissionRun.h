// A flight of a saved mission through the real single-mission mode, from the menus as a player
// flies it: the options preselect the set-up screen's saved-mission page and the file, the
// script presses start, moves on from the base screen and presses the hangar's fly; then the
// flight's own input. Beside the real object modules the test's object list names the flight
// probe (FlightProbeModule.cpp): the loading screen's picture, paced frames, the horizon's row.
#pragma once
#include <functional>
#include <string>

#include "KeshRun.h"
#include "MenuScript.h"

namespace {

class SavedMissionFlightTest : public KeshRunTest {
 protected:
  // Flies <name>.MSN of the missions folder. `flight` is the flight's scripted input, its calls
  // and milliseconds counted from the flight's first frame (the flight's start flushes pending
  // input), however long the menus and the loading took. A flight that Escape did not end ends
  // 20 s in, and no sooner than 100 frames after the script's last framed line, so that on a slow
  // machine the quit never overtakes an Escape still to be handled; after an Escape the same quit
  // ends the program from the debrief.
  // `fromHangar`, when given, replaces the hangar's fly: script lines from the frame it is handed,
  // ending in the control that starts the flight. `fromMain`, when given, starts the run at the
  // main menu: its lines come first and end there, then the main menu's single mission.
  void PrepareSavedMission(const std::string& name, const std::string& flight,
                           const std::function<void(Script&, const Definitions&)>& fromHangar = nullptr,
                           const std::function<void(Script&)>& fromMain = nullptr) {
    std::ofstream(m_Run + "/Options.ini", std::ios::binary)
        << "[Solosortie]\r\nLoadMission=TRUE\r\nLoadMissionFilename=" << name << ".MSN\r\n";
    // A shipped mission as data/ has it: the run tree keeps the copy it first had, as a player's.
    const std::string shipped = std::string(KESH_DATA_DIR) + "/Missions/" + name + ".MSN";
    if (fs::exists(shipped)) fs::copy_file(shipped, m_Run + "/Missions/" + name + ".MSN", fs::copy_options::overwrite_existing);
    if (!fromMain) StartAt("SingleMissionScreen");
    ListProbe();
    Definitions d(m_Run + "/Menu/Screenframe.ini");
    Script s(20);
    if (fromMain) {
      fromMain(s);
      s.Click(button(d, "MainSingleMission"), 60);
    }
    // The base screen types on the clock: a click moves on at once, or lands harmlessly on the
    // hangar when the base screen moved on by itself.
    s.Click(button(d, "SoloStart"), 60).Click({320, 240}, 60);
    if (fromHangar)
      fromHangar(s, d);
    else
      s.Click(button(d, "HangarFly"), 10);
    int lastFrame = 0;
    for (size_t at = flight.find('@'); at != std::string::npos; at = flight.find('@', at + 1)) {
      char* end = nullptr;
      long n = std::strtol(flight.c_str() + at + 1, &end, 10);
      if (end != flight.c_str() + at + 1 && *end != 'm' && n > lastFrame) lastFrame = static_cast<int>(n);
    }
    std::ofstream(m_Run + "/input.txt") << s.Text() << "after flush\n"
                                        << flight << "@" << lastFrame + 100 << " @20000ms quit\n";
    m_Env += "KESH_INPUT_SCRIPT='" + m_Run + "/input.txt' ";
  }
  // A run that starts at the set-up screen, with the flight probe, paced frames and the screens
  // dumped; on the new-mission page the sample jet and a strike, then start and on past the
  // base screen to the hangar, where the script goes on.
  Script NewStrikeToTheHangar(const Definitions& d) { return NewMissionToTheHangar(d, 4); }
  // The same with the mission type of that row: the sample jet offers sweep (0), patrol,
  // intercept, escort, then strike (4).
  Script NewMissionToTheHangar(const Definitions& d, int typeRow) {
    StartAt("SingleMissionScreen");
    ListProbe();
    PaceFrames();
    DumpScreens();
    const Point page = origin(d, "SoloNewPage");
    // The drop-down's rows are 19 pixels apart.
    Point type = firstRow(d, "SoloMissionType", page);
    type.y += typeRow * 19;
    Script s(20);
    // The sample jet, the second of the flyable types by name (the Kestrel first).
    s.Click(field(d, "SoloAircraft", page), 15)
        .Click(listRow(d, "SoloAircraft", 1, page), 30)
        .Click(field(d, "SoloMissionType", page), 15)
        .Click(type, 30)
        .Click(button(d, "SoloStart"), 60)
        .Click({320, 240}, 60);
    return s;
  }
  // The screens' frames as the display manager dumps them (text lists and pictures).
  void DumpScreens() { m_Env += "KESH_DSP_DUMP='" + m_Run + "/dump' "; }

  // The screens a saved mission's road passes, in turn, before the flight ends by `exit`; "" when
  // they all came, else what is missing.
  std::string RoadFlown(const std::string& debug, const std::string& exit = "End Flight Loop, ExitCode=1") const {
    size_t p = 0;
    for (const char* screen : {"SingleMissionScreen", "BaseScreen", "HangarScreen"}) {
      p = debug.find(std::string("Loading Menu Surface ") + screen + "...", p);
      if (p == std::string::npos) return std::string(screen) + " in turn";
    }
    if ((p = debug.find("...|Start Flight Loop", p)) == std::string::npos) return "the flight's start";
    if (debug.find(exit, p) == std::string::npos) return "the flight's end: " + exit;
    return "";
  }
};

}  // namespace
