// COM: an optional radio-menu module of the flight.
#pragma once

class COMInterface {
 public:
  virtual void comLoad(const char* dataFile) = 0;
  virtual void comUnload() = 0;
  // Every frame, with the clamped frame time.
  virtual void comUpdate(float seconds) = 0;
  // In the 2-D layer of both views.
  virtual void comDraw() = 0;
  virtual void comOpenMenu() = 0;

 protected:
  ~COMInterface() = default;
};
