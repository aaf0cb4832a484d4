/*
 * Writes the flight-model trace one line per component step. BeginFlight takes the path from the
 * switch, and BeginStep opens the file when first needed and prints the head of the line. Code
 * that runs during the step may add text through Printf, and EndStep prints the sums and the
 * newline. m_Writing is set only between a successful BeginStep and its EndStep.
 */
#include "FlightTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Shell.h"
#include "Text.h"
#include "interfaces/fmg.h"
#include "shell/Switches.h"

FlightTraceClass g_FlightTrace;

void FlightTraceClass::BeginFlight() {
  Close();
  m_Clock = 0.0f;
  m_Refused = 0;
  const char* path = switchText(KeshSwitch::FmTrace);
  m_On = !strIsEmpty(path);
  strCopy(m_Path, m_On ? path : "", sizeof m_Path);
}

void FlightTraceClass::EndFlight() {
  Close();
  m_On = 0;
}

void FlightTraceClass::Close() {
  if (m_File != -1 && g_Shell.fmg) g_Shell.fmg->fmgCloseFile(m_File);
  m_File = -1;
  m_Writing = 0;
}

void FlightTraceClass::BeginStep(float stallValue, const VectorClass& v, const VectorClass& w) {
  m_Writing = 0;
  if (!m_On) return;
  m_Clock += 0.1f;
  if (m_Clock >= kEndTime) {
    Close();
    return;
  }
  // The clock has already moved, so with kStartTime at 0 the first step (0.1) opens the file even
  // without a stall.
  if (m_File == -1 && !m_Refused && (m_Clock > kStartTime || stallValue > 0.0f)) {
    m_File = g_Shell.fmg ? g_Shell.fmg->fmgCreateFile(m_Path) : -1;
    if (m_File == -1) {
      // Once: a trace that cannot be written is no reason to stop the flight.
      shellPrintf("Jetbody: unable to create the flight-model trace %s; no trace is written", m_Path);
      m_Refused = 1;
      return;
    }
  }
  if (m_File == -1) return;
  m_Writing = 1;
  Printf("V[\t%6.2f\t%6.2f\t%6.2f\t] R(\t%5.2f\t%5.2f\t%5.2f\t)", double(v.x), double(v.y), double(v.z), double(w.x),
         double(w.y), double(w.z));
}

void FlightTraceClass::EndStep(const VectorClass& f, const VectorClass& m) {
  if (!m_Writing) return;
  Printf("| T F[\t%5.0f\t%5.0f\t%6.0f\t] M(\t%5.0f\t%5.0f\t%5.0f\t)\n", double(f.x), double(f.y), double(f.z),
         double(m.x), double(m.y), double(m.z));
  m_Writing = 0;
}

void FlightTraceClass::Printf(const char* format, ...) {
  if (m_File == -1 || !g_Shell.fmg) return;
  char line[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the length the full text needs, so a cut line is written as the 511
  // characters that fit.
  if (n >= int(sizeof line)) n = int(sizeof line) - 1;
  if (g_Shell.fmg->fmgWriteFile(m_File, line, n) != n) {
    shellPrintf("Jetbody: unable to write the flight-model trace %s; it stops here", m_Path);
    Close();
    // Without this the next BeginStep would find no open file and create it again.
    m_Refused = 1;
  }
}
