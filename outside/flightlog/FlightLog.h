// FlightLogClass: the EXP service. While reporting is active it writes one CSV line every
// kLineIntervalSeconds of flight: time, player object id, position, velocity and angles,
// read from the player object's motion interface. A new file each flight.
#pragma once
#include <string>

#include "interfaces/exp.h"

class OBJInterface;

class FlightLogClass final : public EXPInterface {
 public:
  static constexpr double kLineIntervalSeconds = 0.1;

  void expSetReportingActive(int flag) override;
  void expUpdate(float seconds) override;

  // Module exit: closes the file and lets OBJ go.
  void Shutdown();

  // KESH_EXP_FILE, else "flightlog.csv"; a relative name is in the working directory.
  static std::string LogPath();

 private:
  void Start();
  void Stop();
  void WriteLine();
  void Write(const char* text);

  int m_Active = 0;
  int m_File = -1;
  OBJInterface* m_Obj = nullptr;
  double m_Time = 0;       // seconds since reporting began
  double m_NextLine = 0;   // time of the next line
};
