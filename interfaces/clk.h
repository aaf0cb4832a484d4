// CLK: the millisecond clock with per-tick frame times.
#pragma once

class CLKInterface {
 public:
  virtual void clkReset() = 0;
  virtual void clkSetStep(int value) = 0;
  virtual int clkGetElapsedMs() = 0;
  virtual float clkGetElapsedSeconds() = 0;
  virtual void clkTick() = 0;
  virtual int clkGetFrameMs() = 0;
  virtual float clkGetFrameSeconds() = 0;
  // -1 when the last frame took 0 ms.
  virtual float clkGetFrameRate() = 0;
  // Busy-waits until ms have passed since the last tick.
  virtual void clkWaitSinceTick(int ms) = 0;
  virtual void clkSetFixedStep(int on, int ms) = 0;

 protected:
  ~CLKInterface() = default;
};
