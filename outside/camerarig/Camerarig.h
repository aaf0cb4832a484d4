// Camerarig: the view manager (VMG). Owns the views of a flight and follows the object each
// view belongs to.
#pragma once
#include <string>
#include <vector>

#include "MatrixClass.h"
#include "PositionClass.h"
#include "VectorClass.h"
#include "interfaces/vmg.h"

class OBJInterface;
class CTLInterface;
class WLDInterface;
class GFXInterface;

enum CameraViewType { VIEW_COCKPIT, VIEW_CHASE, VIEW_EXTERNAL, VIEW_FLYBY, VIEW_TARGET };

struct CameraView {
  std::string name;
  CameraViewType type = VIEW_CHASE;
  std::string command;  // control name
  int commandId = -1;
  float fieldOfView = 60.0f;  // degrees
  float distance = 30.0f;     // metres
  float height = 8.0f;        // metres
  float lag = 0.0f;           // seconds; 0 snaps
};

class CamerarigClass final : public VMGInterface {
 public:
  void vmgInitialize(const char* viewListFile) override;
  void vmgShutdown() override;
  int vmgFindView(const char* name) override;
  void vmgSelectView(int view, int flag) override;
  void vmgSelectObjectView(int view, int objectId, int flag) override;
  void vmgUpdate(float seconds) override;
  void vmgGetViewPosition(PositionClass* out) override;
  void vmgGetViewVelocity(VectorClass* out) override;
  void vmgGetViewOrientation(MatrixClass* out) override;
  float vmgGetFieldOfView() override;
  int vmgIsCockpitView() override;
  int vmgGetViewObjectId() override;
  void vmgSetEnabled(int flag) override;
  int vmgIsViewCommand(int controlId) override;
  int vmgHandleCommand(int controlId) override;
  void vmgRenderOverlay() override;

  // Tests hand in their own services; otherwise they are fetched through the shell at
  // vmgInitialize and released at vmgShutdown.
  void SetServices(OBJInterface* obj, CTLInterface* ctl, WLDInterface* wld, GFXInterface* gfx = nullptr);
  // The module's exit: shuts down and releases what it fetched.
  void Release();

  int GetCurrentView() const { return m_Current; }
  int GetViewCount() const { return static_cast<int>(m_Views.size()); }
  const CameraView* GetView(int view) const;
  // The name the overlay shows, null once its two seconds are over.
  const char* GetOverlayText() const;
  float GetLookYaw() const { return m_LookYaw; }
  float GetZoom() const { return m_Zoom; }

 private:
  void DrawBlackout();
  static void controlCallback(int controlId, int state, int userValue);
  void LoadViews(const char* file);
  void BindControls();
  void Perform(int userValue);
  void Switch(int view, int flag);
  void ResetEye();
  int ReadObject(PositionClass* pos, MatrixClass* orient);
  int ReadTarget(PositionClass* out);
  void ClampLook(void* playerView);
  // The seat's eye moved by the head within the seat's movement limits.
  PositionClass MoveHead(void* playerView, const PositionClass& eye, const MatrixClass& seat) const;
  void KeepAboveGround(PositionClass* eye);

  OBJInterface* m_Obj = nullptr;
  CTLInterface* m_Ctl = nullptr;
  WLDInterface* m_Wld = nullptr;
  GFXInterface* m_Gfx = nullptr;  // null until the graphics engine registers
  bool m_Fetched = false;
  bool m_Initialized = false;

  std::vector<CameraView> m_Views;
  std::string m_NextName, m_PrevName, m_YawName, m_PitchName, m_ZoomName;
  int m_NextId = -1, m_PrevId = -1, m_YawId = -1, m_PitchId = -1, m_ZoomId = -1;

  int m_Current = -1;
  int m_ObjectId = -1;
  int m_Enabled = 1;
  bool m_Snap = true;
  float m_LookYaw = 0.0f, m_LookPitch = 0.0f, m_Zoom = 0.0f;  // radians; zoom in doublings
  PositionClass m_Eye{0.0, 0.0, 0.0};
  VectorClass m_Velocity{0.0f, 0.0f, 0.0f};
  MatrixClass m_Orientation = MatrixClass::Identity();
  PositionClass m_FlybyPoint{0.0, 0.0, 0.0};
  bool m_FlybyValid = false;
  float m_OverlayTime = 0.0f;
};

extern CamerarigClass g_Camerarig;
