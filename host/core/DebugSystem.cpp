/*
 * Formats each message once and passes it to an attached sink, an open log stream, or both.
 * Initialize reads the switches that choose the stream and the time prefix, and Shutdown closes
 * the stream. Initialize prints while it holds m_Lock and dbgPrint takes it again, so the lock
 * must be re-entrant.
 */
#include "DebugSystem.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include "shell/Switches.h"

void DebugSystemClass::Initialize(const char* fileName) {
  os::CriticalLock lock(m_Lock);
  snprintf(m_FileName, sizeof m_FileName, "%s", fileName ? fileName : "");
  m_OutputLevel = 4;
  const char* times = switchText(KeshSwitch::DebugTimes);
  m_Times = times && std::strcmp(times, "1") == 0;
  m_Start = std::chrono::steady_clock::now();
  // The debug file the system names is never written; a run can still keep
  // its messages for a bug report or a test.
  const char* log = switchText(KeshSwitch::DebugLog);
  if (log && *log) {
    m_Stream = fopen(log, "a");
    m_Open = m_Stream != nullptr;
  }
  dbgPrint("Debug System initialized...");
}

void DebugSystemClass::Shutdown() {
  dbgPrint("Debug System deinitialized...");
  os::CriticalLock lock(m_Lock);
  if (m_Stream) fclose(m_Stream);
  m_Stream = nullptr;
  m_Open = 0;
}

void DebugSystemClass::SetSink(DebugSink sink, void* user) {
  os::CriticalLock lock(m_Lock);
  m_Sink = sink;
  m_SinkUser = user;
}

void DebugSystemClass::dbgPrint(const char* format, ...) {
  if (!format) return;
  char text[2048];
  va_list args;
  va_start(args, format);
  // A message above 2047 characters is cut but stays zero-terminated. The buffer is local, so
  // formatting needs no lock.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  os::CriticalLock lock(m_Lock);
  if (m_Sink) m_Sink(m_SinkUser, text);
  if (m_Stream) {
    if (m_Times) {
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_Start);
      fprintf(m_Stream, "%7lld ", static_cast<long long>(ms.count()));
    }
    fputs(text, m_Stream);
    fputc('\n', m_Stream);
    // Flushed after each message, so that lines already printed are not lost in the stream's
    // buffer if the program dies.
    fflush(m_Stream);
  }
}

void DebugSystemClass::dbgSetOutputLevel(int level) {
  os::CriticalLock lock(m_Lock);
  m_OutputLevel = level;
}
