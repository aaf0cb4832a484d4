// VMG: the view manager. Owns the views: eye position, orientation, field of view and the
// object a view belongs to.
#pragma once
#include "forward.h"

class VMGInterface {
 public:
  // Views are known at once (after the flight loaded its control map).
  virtual void vmgInitialize(const char* viewListFile) = 0;
  virtual void vmgShutdown() = 0;
  // -1 for an unknown name.
  virtual int vmgFindView(const char* name) = 0;
  // Keeps the view's object. flag 1 resets the look angles and zoom, 0 keeps them.
  virtual void vmgSelectView(int view, int flag) = 0;
  virtual void vmgSelectObjectView(int view, int objectId, int flag) = 0;
  // Real seconds; after vmgSelectObjectView and vmgUpdate (0) the eye is valid.
  virtual void vmgUpdate(float seconds) = 0;
  virtual void vmgGetViewPosition(PositionClass* out) = 0;
  virtual void vmgGetViewVelocity(VectorClass* out) = 0;
  virtual void vmgGetViewOrientation(MatrixClass* out) = 0;
  // Degrees.
  virtual float vmgGetFieldOfView() = 0;
  // Non-zero in an inside view.
  virtual int vmgIsCockpitView() = 0;
  // The view keeps the id when its object disappears.
  virtual int vmgGetViewObjectId() = 0;
  // 0: the view controls do nothing.
  virtual void vmgSetEnabled(int flag) = 0;
  virtual int vmgIsViewCommand(int controlId) = 0;
  // Performs the command even while disabled.
  virtual int vmgHandleCommand(int controlId) = 0;
  virtual void vmgRenderOverlay() = 0;

 protected:
  ~VMGInterface() = default;
};
