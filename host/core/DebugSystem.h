// DBG: every failure message is formatted here. Nothing is written unless a
// sink is attached (tests) or KESH_DEBUG_LOG names a file for the run; with
// KESH_DEBUG_TIMES=1 each line of that file is headed by the milliseconds since
// the system started.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "Os.h"
#include "interfaces/dbg.h"

using DebugSink = void (*)(void* user, const char* text);

class DebugSystemClass final : public DBGInterface {
 public:
  void dbgPrint(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  void dbgReserved1(intptr_t, intptr_t, intptr_t, intptr_t) override {}
  void dbgReserved2(intptr_t, intptr_t, intptr_t) override {}
  void dbgSetOutputLevel(int level) override;
  void dbgReserved4(intptr_t) override {}

  void Initialize(const char* fileName);
  void Shutdown();
  int GetOutputLevel() const { return m_OutputLevel; }
  void SetSink(DebugSink sink, void* user);

 private:
  os::CriticalSection m_Lock;
  int m_Open = 0;
  FILE* m_Stream = nullptr;
  char m_FileName[260] = {};
  int m_OutputLevel = 4;
  int m_Times = 0;
  std::chrono::steady_clock::time_point m_Start;
  DebugSink m_Sink = nullptr;
  void* m_SinkUser = nullptr;
};
