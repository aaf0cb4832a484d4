/*
 * Writes the player object's motion to a CSV file while reporting is on. Switching it on resets
 * the clock, takes OBJ and creates the file; expUpdate then adds frame times to m_Time and writes
 * a line once m_NextLine is reached. A file handle of -1 or a null m_Obj leaves the log active but
 * without lines, so WriteLine checks both. Stop clears both, so Shutdown may follow it without
 * harm.
 */
#include "FlightLog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Path.h"
#include "PositionClass.h"
#include "Shell.h"
#include "Text.h"
#include "VectorClass.h"
#include "interfaces/obj.h"
#include "shell/Switches.h"

std::string FlightLogClass::LogPath() {
  const char* name = switchText(KeshSwitch::ExpFile);
  if (strIsEmpty(name)) name = "flightlog.csv";
  char path[KESH_MAX_PATH];
  const char* working = g_Shell.app ? shellGetWorkingDirectory() : nullptr;
  pathCombine(strIsEmpty(working) ? ".\\" : working, name, path, sizeof path);
  return path;
}

void FlightLogClass::expSetReportingActive(int flag) {
  if (flag && !m_Active) Start();
  if (!flag && m_Active) Stop();
}

void FlightLogClass::Start() {
  m_Active = 1;
  m_Time = 0;
  // Zero makes the first update write a line at once, however short its frame.
  m_NextLine = 0;
  if (!shellGetInterface("OBJ", &m_Obj)) {
    m_Obj = nullptr;
    shellPrintf("...Flightlog: no object manager; the log stays empty.");
  }
  std::string path = LogPath();
  m_File = g_Shell.fmg ? g_Shell.fmg->fmgCreateFile(path.c_str()) : -1;
  if (m_File == -1) {
    shellPrintf("...Flightlog: unable to create flight log %s!", path.c_str());
    return;
  }
  Write("time,object,x,y,z,vx,vy,vz,pitch,heading,roll\n");
}

void FlightLogClass::Stop() {
  if (m_File != -1) g_Shell.fmg->fmgCloseFile(m_File);
  m_File = -1;
  if (m_Obj) shellReleaseInterface("OBJ", &m_Obj);
  m_Obj = nullptr;
  m_Active = 0;
}

void FlightLogClass::Shutdown() { Stop(); }

void FlightLogClass::expUpdate(float seconds) {
  if (!m_Active) return;
  // A NaN added once would stay in m_Time for the rest of the flight, and a negative step would
  // run the time column backwards.
  if (std::isfinite(seconds) && seconds > 0) m_Time += seconds;
  // A small allowance, so that frames adding up to a line time in floats still reach it.
  if (m_Time + 1e-6 < m_NextLine) return;
  // The mark moves on even if no line could be written, so a missing player leaves a gap, not a
  // burst of late lines.
  WriteLine();
  // One line however long the frame was; the next on the next interval mark.
  m_NextLine = (std::floor((m_Time + 1e-6) / kLineIntervalSeconds) + 1) * kLineIntervalSeconds;
}

void FlightLogClass::WriteLine() {
  if (m_File == -1 || !m_Obj) return;
  int id = m_Obj->objGetPlayerObjectID();
  if (id == -1) return;
  void* found = nullptr;
  m_Obj->objGetObjectInterface(id, OBJECT_KIND_MOTION, &found);
  auto* motion = static_cast<ObjectMotionClass*>(found);
  if (!motion) return;
  PositionClass p{};
  VectorClass v{}, a{};
  motion->GetPosition(&p);
  motion->GetVelocity(&v);
  motion->GetAngles(&a);
  char line[320];
  std::snprintf(line, sizeof line, "%.3f,%d,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.5f,%.5f,%.5f\n", m_Time, id, p.x, p.y, p.z,
                double(v.x), double(v.y), double(v.z), double(a.x), double(a.y), double(a.z));
  Write(line);
}

void FlightLogClass::Write(const char* text) {
  int length = int(std::strlen(text));
  // A short write counts as a failure too. The -1 then stops further lines, while m_Active stays
  // set until Stop.
  if (g_Shell.fmg->fmgWriteFile(m_File, text, length) != length) {
    shellPrintf("...Flightlog: unable to write the flight log; it stops here.");
    g_Shell.fmg->fmgCloseFile(m_File);
    m_File = -1;
  }
}
