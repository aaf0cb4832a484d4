// The drawing passes of a frame: avionics TV and cockpit mirror into their textures, the
// outside world in depth ranges, the cockpit, or the map; then the 2-D layer.
#include <cmath>
#include <cstring>

#include "FlightSession.h"
#include "Shell.h"
#include "interfaces/avn.h"
#include "interfaces/com.h"
#include "interfaces/ctl.h"
#include "interfaces/env.h"
#include "interfaces/hud.h"
#include "interfaces/msg.h"
#include "interfaces/msn.h"
#include "interfaces/obj.h"
#include "interfaces/pts.h"
#include "interfaces/ter.h"
#include "interfaces/vmg.h"

namespace {

// Changes only the two planes and ignores a null camera. The passes call it several times a frame
// to split the depth range.
void setClip(CameraClass* camera, float farClip, float nearClip) {
  if (CameraParams* p = cameraParams(camera)) {
    p->farDistance = farClip;
    p->nearDistance = nearClip;
  }
}

// Tolerates a null camera, as setClip does, so the passes need no check of their own.
void updateCamera(CameraClass* camera) {
  if (camera) camera->Update();
}

}  // namespace

// The last view position is the fallback when there is no camera. The passes use the answer to
// decide whether terrain and target areas are drawn at all.
int FlightSessionClass::BelowDeck(CameraClass* camera) {
  PositionClass position = m_ViewPosition;
  if (camera) camera->GetPosition(&position);
  return g_Flight.env->envIsBelowCloudDeck(static_cast<float>(position.z));
}

// ---- set-up at load -----------------------------------------------------------------------------

void FlightSessionClass::SetUpMirror(int playerId) {
  // Cleared before the early returns, so that a flight without mirrors leaves DrawMirror nothing
  // to work with.
  g_Cameras.mirror = nullptr;
  m_MirrorTexture = -1;
  if (!m_CockpitMirrors) return;
  if (ObjectInfoClass* info = fltObjectInterface<ObjectInfoClass>(playerId, OBJECT_KIND_INFO)) {
    // An aircraft without a mirror switches the option off for this flight only.
    int texture = info->GetState(56);
    // Both conditions must hold: a non-zero state 55 and a real texture in state 56. Otherwise no
    // camera is made, and the cleared option also makes Draw3DView skip the mirror pass.
    if (info->GetState(55) == 0 || texture == -1) {
      m_CockpitMirrors = 0;
      return;
    }
    m_MirrorTexture = texture;
  }
  GFXInterface* gfx = g_Flight.gfx;
  g_Cameras.mirror = gfx->gfxCreateCamera(0);
  if (CameraParams* p = cameraParams(g_Cameras.mirror)) {
    int width = 0, height = 0;
    gfx->gfxGetTextureSize(m_MirrorTexture, &width, &height);
    p->nearDistance = m_FarScene.nearClip;
    p->left = p->top = 0;
    // The viewport edges are inclusive: a texture 256 wide runs from 0 to 255.
    p->right = width - 1;
    p->bottom = height - 1;
    p->aspect = 1.0f;
    p->minPixelRadius = m_MinPixelSize;
    p->fov = 45.0f;
  }
}

// Makes the TV camera only if the avionics supply a texture to draw into. With either missing, the
// camera stays null and DrawAvionicsDisplay returns at once.
void FlightSessionClass::SetUpAvionicsDisplay(int) {
  g_Cameras.tv = nullptr;
  m_AvionicsTexture = -1;
  if (!m_Avn) return;
  m_AvionicsTexture = m_Avn->avnGetTVScopeTexture();
  if (m_AvionicsTexture == -1) return;
  g_Cameras.tv = g_Flight.gfx->gfxCreateCamera(0);
  if (CameraParams* p = cameraParams(g_Cameras.tv)) {
    p->nearDistance = m_FarScene.nearClip;
    p->minPixelRadius = m_MinPixelSize;
  }
}

// ---- passes -------------------------------------------------------------------------------------

void FlightSessionClass::ScenePass(float dt, int flag, float firstNear, float lastNear, int clearBlack) {
  // Draws the world for the TV and the mirror in depth ranges. It works on whatever camera is
  // current, so the caller must first set the render target, the camera and the lighting, fog and
  // shadow switches. firstNear bounds the sky and object stage, lastNear the final scene render.
  GFXInterface* gfx = g_Flight.gfx;
  ENVInterface* env = g_Flight.env;
  CameraClass* camera = gfx->gfxGetCurrentCamera();
  setClip(camera, m_FarScene.farClip, firstNear);
  updateCamera(camera);
  if (clearBlack) {
    // A zero-filled environment for the clear only: black, whatever the sky is.
    SceneEnvironment black{};
    CameraParams* p = cameraParams(camera);
    // The camera is made current again after each change of environment. The pointer must be null
    // again before this block ends, since black lives on the stack and the camera outlives it.
    if (p) p->environment = &black;
    gfx->gfxSetCurrentCamera(camera);
    gfx->gfxClearBackground();
    if (p) p->environment = nullptr;
    gfx->gfxSetCurrentCamera(camera);
  }
  // Asked once and kept, so that starting and ending the target areas stay paired throughout the
  // pass.
  int below = BelowDeck(camera);
  env->envRenderSky(m_NormalScene.farClip);
  if (below) {
    g_Flight.ter->terRender(m_NormalScene.farClip);
    g_Flight.msn->msnDrawTargetAreas();
  }
  g_Flight.pts->ptsRender();
  g_Flight.obj->objDrawObjects(dt);
  env->envRenderCloudLayer();
  setClip(camera, m_FarScene.farClip, m_FarScene.nearClip);
  gfx->gfxRestoreFpuControl();
  gfx->gfxApplyLights();
  gfx->gfxBeginRender(1);
  env->envRenderForeground(flag);
  if (below) {
    g_Flight.ter->terRenderAfterObjects();
    g_Flight.msn->msnEndDrawTargetAreas();
  }
  gfx->gfxEndRender();
  setClip(camera, m_NormalScene.farClip, lastNear);
  // Depth values written with the earlier clip planes can't be compared with those of the new
  // range, so they are dropped before the nearer scene goes over the top.
  gfx->gfxClearDepth();
  gfx->gfxRenderScene();
  env->envBeginFrame(flag);
  // Empties the lists so that the next pass, with another camera, doesn't start with this one's
  // objects.
  gfx->gfxClearSceneLists();
}

void FlightSessionClass::DrawAvionicsDisplay() {
  if (!m_Avn || !m_Avn->avnIsTvActive() || !g_Cameras.tv || m_AvionicsTexture == -1) return;
  GFXInterface* gfx = g_Flight.gfx;
  CameraClass* tv = g_Cameras.tv;
  // Comes before the flags are read, because the infrared mark is looked up on the camera as the
  // avionics set it up.
  m_Avn->avnSetupTvCamera(tv);
  CameraParams* p = cameraParams(tv);
  // An infrared picture passes 0 to the environment's foreground and frame calls, an ordinary one
  // passes 1.
  int flag = p && (p->flags & CAMERA_INFRARED) ? 0 : 1;
  gfx->gfxSetRenderTarget(m_AvionicsTexture);
  gfx->gfxSetCurrentCamera(tv);
  PositionClass position{};
  MatrixClass orientation = MatrixClass::Identity();
  m_Avn->avnGetTvCameraPosition(&position);
  m_Avn->avnGetTvCameraOrientation(&orientation);
  tv->SetPosition(&position);
  tv->SetOrientation(&orientation);
  gfx->gfxSetLightingEnable(1);
  gfx->gfxSetFogEnable(1);
  gfx->gfxSetShadowEnable(0);
  gfx->gfxSetAntialias(0);
  // The last near plane grows with the camera's level-of-detail factor: a near clip of 2 and a
  // factor of 3 give 6. The background is cleared to black first.
  ScenePass(0.0f, flag, m_NearScene.nearClip, tv->GetLodFactor() * m_NearScene.nearClip, 1);
  // Target and camera both go back to the main view, which Draw3DView goes on to draw.
  gfx->gfxSetRenderTarget(-1);
  gfx->gfxSetCurrentCamera(g_Cameras.main);
}

void FlightSessionClass::DrawMirror() {
  CameraClass* mirror = g_Cameras.mirror;
  if (!mirror || m_MirrorTexture == -1) return;
  GFXInterface* gfx = g_Flight.gfx;
  gfx->gfxSetRenderTarget(m_MirrorTexture);
  gfx->gfxSetCurrentCamera(mirror);
  // Effect shaders are off for the mirror only and must be switched on again below, as must normal
  // culling.
  gfx->gfxSetEffectShaders(0);
  MatrixClass orientation = MatrixClass::Identity();
  if (ObjectMotionClass* motion = fltObjectInterface<ObjectMotionClass>(m_PlayerObjectId, OBJECT_KIND_MOTION))
    motion->GetOrientation(&orientation);
  // Looking backwards, one metre above the eye along the aircraft's up axis.
  orientation.row[1] = -orientation.row[1];
  // Falls back to the stored view position when there is no main camera.
  PositionClass position = m_ViewPosition;
  if (g_Cameras.main) g_Cameras.main->GetPosition(&position);
  position.x += orientation.row[2].x;
  position.y += orientation.row[2].y;
  position.z += orientation.row[2].z;
  // Negating a single axis makes the orientation a reflection, which turns the winding of the
  // triangles round. With normal culling the mirror would show their back faces.
  gfx->gfxSetReverseCulling(1);
  gfx->gfxSetLightingEnable(1);
  gfx->gfxSetFogEnable(1);
  gfx->gfxSetShadowEnable(0);
  gfx->gfxSetAntialias(0);
  mirror->SetOrientation(&orientation);
  mirror->SetPosition(&position);
  gfx->gfxClearBackground();
  ScenePass(0.0f, 1, m_NearScene.nearClip, m_NearScene.nearClip, 0);
  gfx->gfxSetEffectShaders(1);
  gfx->gfxSetRenderTarget(-1);
  gfx->gfxSetCurrentCamera(g_Cameras.main);
  gfx->gfxSetReverseCulling(0);
}

// Renders the TV and mirror textures first, since the cockpit drawn at the end of the frame can
// show them. Then come the far world, the nearer scene and the cockpit, each in its own depth
// range.
void FlightSessionClass::Draw3DView(float s) {
  GFXInterface* gfx = g_Flight.gfx;
  ENVInterface* env = g_Flight.env;
  VMGInterface* vmg = g_Flight.vmg;
  CameraClass* camera = g_Cameras.main;
  if (CameraParams* p = cameraParams(camera)) p->fov = vmg->vmgGetFieldOfView();
  int inCockpit = vmg->vmgIsCockpitView();
  // With m_LensFlare at 0 this is 1 in every view; at 1 it is 1 outside the cockpit and 0 inside;
  // at 2 or more it is 0.
  int foreground = m_LensFlare == 0 || (m_LensFlare == 1 && !inCockpit) ? 1 : 0;
  // Defaults for a closed cockpit, drawn between 0.01 and 10. An open cockpit may replace all
  // three distances below.
  float sceneNear = m_NearScene.nearClip, cockpitFar = 10.0f, cockpitNear = 0.01f;
  int viewFromPlayer = m_PlayerObjectId >= 0 && vmg->vmgGetViewObjectId() == m_PlayerObjectId;

  BaseObjectClass* player = m_PlayerObjectId >= 0 ? g_Flight.obj->objGetObject(m_PlayerObjectId) : nullptr;
  if (player) {
    // The flags are read once because the two texture passes set and clear the not-rendered bit on
    // the object itself. The final SetFlags writes the value meant for the main view over whatever
    // they left.
    int flags = player->GetFlags();
    if (m_FrameCounter > 1 && m_Avn && !m_Ejected && (inCockpit || (viewFromPlayer && m_Hud && m_Hud->hudIsVisible()))) {
      // The TV view never shows the own aircraft.
      player->SetFlags(flags | m_NotRenderedMask);
      DrawAvionicsDisplay();
      m_Avn->avnDrawRadar();
    }
    // Three cases for the main view: inside with the cockpit shown the aircraft is drawn, inside
    // with it hidden it is not, and from outside it is drawn again.
    if (inCockpit && m_CockpitShown) {
      if (m_CockpitMirrors) {
        // The mirror shows the own aircraft.
        player->SetFlags(flags & ~m_NotRenderedMask);
        DrawMirror();
      }
      flags &= ~m_NotRenderedMask;
    } else if (inCockpit) {
      flags |= m_NotRenderedMask;
    } else {
      flags &= ~m_NotRenderedMask;
    }
    player->SetFlags(flags);
    if (inCockpit) {
      auto* view = fltObjectInterface<PlayerViewClass>(m_PlayerObjectId, OBJECT_KIND_PLAYER_VIEW);
      if (view && view->IsOpenCockpit()) view->GetClipDistances(&sceneNear, &cockpitFar, &cockpitNear);
    }
  }

  // The texture passes leave these switches in their own state, so the main view sets each one it
  // depends on.
  gfx->gfxSetLightingEnable(1);
  gfx->gfxSetFogEnable(1);
  gfx->gfxSetAntialias(1);
  gfx->gfxSetShadowEnable(0);
  gfx->gfxClearBackground();

  setClip(camera, m_FarScene.farClip, sceneNear);
  updateCamera(camera);
  int below = BelowDeck(camera);
  env->envRenderSky(m_NormalScene.farClip);
  if (below) {
    g_Flight.ter->terRender(m_NormalScene.farClip);
    g_Flight.msn->msnDrawTargetAreas();
  }
  g_Flight.pts->ptsRender();
  g_Flight.obj->objDrawObjects(s);
  env->envRenderCloudLayer();
  g_Flight.obj->objDrawObjectsLate();
  gfx->gfxRestoreFpuControl();

  setClip(camera, m_FarScene.farClip, m_FarScene.nearClip);
  gfx->gfxSetShadowEnable(0);
  gfx->gfxApplyLights();
  gfx->gfxBeginRender(1);
  env->envRenderForeground(foreground);
  if (below) {
    g_Flight.ter->terRenderAfterObjects();
    g_Flight.msn->msnEndDrawTargetAreas();
  }
  env->envPrepareClouds();
  gfx->gfxEndRender();

  setClip(camera, m_NormalScene.farClip, sceneNear);
  // Inside the cockpit shadows need a Shadow option of at least 2. From outside they are enabled
  // whatever the option.
  gfx->gfxSetShadowEnable(inCockpit && m_Shadow < 2 ? 0 : 1);
  gfx->gfxClearDepth();
  gfx->gfxRenderScene();
  gfx->gfxNop103();
  gfx->gfxSetShadowEnable(0);
  gfx->gfxSetFogEnable(0);

  if (m_PlayerObjectId >= 0) {
    // The cockpit lies closer than the world's near plane, so it gets its own range. The depth
    // clear that follows keeps the scenery from covering it.
    setClip(camera, cockpitFar, cockpitNear);
    gfx->gfxBeginRender(0);
    gfx->gfxClearDepth();
    if (viewFromPlayer) {
      if (auto* view = fltObjectInterface<PlayerViewClass>(m_PlayerObjectId, OBJECT_KIND_PLAYER_VIEW))
        view->DrawCockpit(m_CockpitShown, inCockpit);
    }
    gfx->gfxEndRender();
    if (inCockpit) {
      vmg->vmgRenderOverlay();
    } else {
      // Leaving the cockpit undoes TOGGLE_COCKPIT.
      m_CockpitShown = 1;
    }
  }
  env->envBeginFrame(foreground);
  gfx->gfxEndRender();
  gfx->gfxClearLights();
  gfx->gfxClearSceneLists();
  gfx->gfxSetAntialias(0);
}

// Zooms the map by the bound axis and draws it from the map camera, using the terrain's alternate
// rendering instead of the 3-D passes.
void FlightSessionClass::DrawMap(float k) {
  GFXInterface* gfx = g_Flight.gfx;
  if (m_ZoomControlId >= 0) {
    // A positive axis value zooms in: at size 10000, with axis 0.5, rate 2000 and k 0.1, the size
    // drops by 100 to 9900. The limits below then apply, and the maximum wins if the two conflict.
    m_MapSize -= g_Flight.ctl->ctlGetAxisValue(m_ZoomControlId) * m_MapScaleRate * k;
    if (m_MapSize <= m_MapMinSize) m_MapSize = m_MapMinSize;
    if (m_MapSize >= m_MapMaxSize) m_MapSize = m_MapMaxSize;
  }
  // The planes follow the zoom: a map size of 20000 gives a far plane of 10000 and a near plane of
  // 1000.
  float farClip = m_MapSize * 0.5f;
  setClip(g_Cameras.map, farClip, farClip * 0.1f);
  gfx->gfxBeginRender(1);
  gfx->gfxClearBackground();
  g_Flight.ter->terRenderAlternate();
  g_Flight.msn->msnDraw();
  if (m_Hud) m_Hud->hudDraw();
  gfx->gfxEndRender();
}

void FlightSessionClass::Draw2DLayer(int mapView, float e) {
  GFXInterface* gfx = g_Flight.gfx;
  gfx->gfxBeginRender(1);
  // Drops the depth of the view underneath, so that the flat layer can't be hidden by it.
  gfx->gfxClearDepth();
  // The map draws the HUD itself, so this happens only for the 3-D view. The HUD gets the current
  // position and orientation before its update works with them.
  if (!mapView && m_Hud) {
    m_Hud->hudSetViewPosition(&m_ViewPosition);
    m_Hud->hudSetViewOrientation(&m_ViewOrientation);
    m_Hud->hudUpdate();
  }
  if (m_NetworkFlight && m_ChatEntryOpen) DrawChatLine(e);
  g_Flight.msg->msgDraw();
  if (m_Com) m_Com->comDraw();
}
