// HUD: an optional flight overlay module (not the aircraft's head-up display).
#pragma once
#include "forward.h"

class HUDInterface {
 public:
  virtual void hudLoad(const char* dataFile) = 0;
  virtual void hudUnload() = 0;
  virtual void hudToggleDebug(int flag) = 0;
  // Non-zero lets the avionics TV display run while looking from the player's aircraft.
  virtual int hudIsVisible() = 0;
  // This frame's eye, before hudUpdate.
  virtual void hudSetViewPosition(const PositionClass* position) = 0;
  virtual void hudSetViewOrientation(const MatrixClass* orientation) = 0;
  // Draws the overlay in the 2-D layer of the 3-D view.
  virtual void hudUpdate() = 0;
  // Draws on the map view.
  virtual void hudDraw() = 0;

 protected:
  ~HUDInterface() = default;
};
