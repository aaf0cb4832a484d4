// FLT: the flight engine. Runs one flight for the host: load, frame loop, unload.
#pragma once

class FLTInterface {
 public:
  // 1 when the game is to end (the player quit, or the flight failed to load), else 0.
  virtual int fltRunFlight(const char* flightDirectory, const char* startupFile) = 0;
  // 0 running, 1 back to the menus, 2 quit the game; the loop ends after this frame.
  virtual void fltSetExitCode(int code) = 0;
  // 1 = real time.
  virtual float fltGetTimeCompression() = 0;
  virtual int fltIsPaused() = 0;
  // Refused (with msnCanPause's answer) in multiplayer modes and during a skip to next.
  virtual int fltPause(int flag) = 0;
  virtual void fltSetScreenShotDirectory(const char* directory) = 0;
  virtual void fltTakeScreenShot() = 0;
  // Copies the flight directory into buffer; answers buffer.
  virtual char* fltGetFlightDirectory(char* buffer, int size) = 0;
  // Sub-steps per second of the last frame; 0 when it simulated nothing.
  virtual float fltGetStepRate() = 0;
  virtual float fltReserved9() = 0;
  // 1 in a network flight while the chat entry is open.
  virtual int fltIsNetworkReady() = 0;
  // 0 when the stamp equals this module's build stamp; 2 when empty or different.
  virtual int fltCheckHostIdentity(const char* stamp) = 0;
  // 1 on success.
  virtual int fltLoadFlight(const char* startupFile) = 0;
  virtual void fltUnloadFlight() = 0;
  virtual void fltFrameStep() = 0;
  // Why the last fltLoadFlight refused the flight (the failed step's message), copied into
  // buffer; "" after a load that succeeded or before any. Answers buffer.
  virtual char* fltGetLoadFailure(char* buffer, int size) = 0;

 protected:
  ~FLTInterface() = default;
};
