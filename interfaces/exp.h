// EXP: the flight exporter, fed every simulated frame.
#pragma once

class EXPInterface {
 public:
  virtual void expSetReportingActive(int flag) = 0;
  // After the frame's sub-steps, with the raw frame time.
  virtual void expUpdate(float seconds) = 0;

 protected:
  ~EXPInterface() = default;
};
