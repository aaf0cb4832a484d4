// DBG: the debug system. Every failure path formats its message here.
#pragma once
#include <cstdint>

class DBGInterface {
 public:
  // printf-style; the text is formatted whatever the output level.
  virtual void dbgPrint(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
  virtual void dbgReserved1(intptr_t a, intptr_t b, intptr_t c, intptr_t d) = 0;
  virtual void dbgReserved2(intptr_t a, intptr_t b, intptr_t c) = 0;
  virtual void dbgSetOutputLevel(int level) = 0;
  virtual void dbgReserved4(intptr_t value) = 0;

 protected:
  ~DBGInterface() = default;
};
