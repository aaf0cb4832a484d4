/*
 * Steps an object that may be the player's and answers for it through three small tables. Update
 * stores the frame time, lets a controller act, then runs components, motion and damage, so the
 * controller's decisions take effect in the same step. STATUS_PLAYER in m_State.status selects the
 * player paths for controls, cockpit and view. The tables hold no data of their own: they work on
 * the owner's body, control values and cockpit. DoInitialize must run before control values can be
 * stored.
 */
#include "InputObjectClass.h"

#include <cstring>

#include "CockpitClass.h"
#include "ObjectAIClass.h"
#include "ObjectWorld.h"
#include "PlayerControlList.h"
#include "Shell.h"
#include "interfaces/obj.h"
#include "interfaces/vmg.h"

int InputObjectClass::s_DeathViewId = -1;

InputObjectClass::~InputObjectClass() {
  delete[] m_ControlValues;
  m_ControlValues = nullptr;
}

// The cast to the interface type comes before the pointer becomes a void*, because the receiver
// casts it straight back to that type. Kinds not listed here fall through to the base class.
int InputObjectClass::GetInterface(int kind, void** out) {
  if (!out) return 0;
  switch (kind) {
    case OBJECT_KIND_DYNAMICS: *out = static_cast<ObjectDynamicsClass*>(&m_DynamicsTable); return 1;
    case OBJECT_KIND_PLAYER: *out = static_cast<ObjectPlayerClass*>(&m_PlayerTable); return 1;
    case OBJECT_KIND_PLAYER_VIEW: *out = static_cast<PlayerViewClass*>(&m_ViewTable); return 1;
    default: return GameObjectClass::GetInterface(kind, out);
  }
}

void InputObjectClass::Update(float dt) {
  // Written as a negated test so that a NaN dt is turned away along with zero and negative ones.
  if (!(dt > 0.0f) || !m_State.model) return;
  m_State.frameTime = dt;
  UpdateController();
  UpdateComponents();
  IntegrateMotion();
  UpdateDamageState();
  // Tests the status bit alone, so the cockpit keeps updating while STATUS_PLAYER_HELD_OFF stops
  // the player's input.
  if ((m_State.status & STATUS_PLAYER) && m_Cockpit) m_Cockpit->Update();
}

void InputObjectClass::UpdateGraphics(float dt) {
  // Set before the base call; UpdatePlayerView and CheckDeathView later rely on this stored value
  // instead of asking again.
  m_InsideView = (m_State.status & STATUS_PLAYER) && g_ObjWorld.vmg && g_ObjWorld.vmg->vmgIsCockpitView();
  GameObjectClass::UpdateGraphics(dt);
}

void InputObjectClass::UpdateController() {
  if (IsRemote()) return;
  if (IsPlayerControlled()) {
    // The values are read first so that UpdatePlayer runs with this frame's input. With the player
    // held off, the ordinary controller branch below runs instead.
    g_PlayerControls.ReadValues(m_ControlValues);
    if (m_PlayerController) m_PlayerController->UpdatePlayer();
  } else if (m_State.controller) {
    m_State.controller->Update();
  }
}

void InputObjectClass::UpdatePlayerView() {
  if (m_State.status & STATUS_PLAYER) {
    int viewObject = g_ObjWorld.vmg ? g_ObjWorld.vmg->vmgGetViewObjectId() : -1;
    // The cockpit view ends only when both signs agree: the view is not inside and it is on
    // another object. Without a view manager viewObject is -1, so m_InsideView, which is then 0,
    // leaves the ID to decide.
    if (!m_InsideView && viewObject != m_ID)
      EndCockpitView();
    else
      BeginCockpitView();
  }
  GameObjectClass::UpdateViewState();
}

int InputObjectClass::CheckDeathView() {
  // The base result only decides whether the view is handed over; the value returned at the end
  // comes from m_Active.
  int finished = GameObjectClass::IsFinished();
  if (finished && (m_State.status & STATUS_PLAYER)) {
    int viewObject = g_ObjWorld.vmg ? g_ObjWorld.vmg->vmgGetViewObjectId() : -1;
    if (m_InsideView || viewObject == m_ID) {
      // The player object is unset before the view changes, and both happen only if the view was
      // still on this object.
      if (g_ObjWorld.obj) g_ObjWorld.obj->objSetPlayerObjectID(-1);
      if (g_ObjWorld.vmg) g_ObjWorld.vmg->vmgSelectView(s_DeathViewId, 0);
    }
  }
  return m_Active == 0;
}

void InputObjectClass::DoInitialize(const void* record) {
  GameObjectClass::DoInitialize(record);
  // Frees the array of an earlier initialization, so the object can be initialized again without a
  // leak.
  delete[] m_ControlValues;
  m_ControlValueCount = g_PlayerControls.GetValueCount();
  // The trailing parentheses zero the array, so controls read 0 until the first ReadValues. With
  // no controls the pointer stays null, which the accessors check.
  m_ControlValues = m_ControlValueCount > 0 ? new float[m_ControlValueCount]() : nullptr;
}

void InputObjectClass::ReleaseResources() {
  delete[] m_ControlValues;
  m_ControlValues = nullptr;
  // The count goes to zero with the array, so a late GetControlValue returns 0 instead of reading
  // freed memory.
  m_ControlValueCount = 0;
  if (m_Cockpit) {
    m_Cockpit->Release();
    m_Cockpit = nullptr;
  }
  if (m_State.status & STATUS_PLAYER) EndCockpitView();
  m_PlayerController = nullptr;
  GameObjectClass::ReleaseResources();
}

void InputObjectClass::AttachCockpit(CockpitClass* cockpit, const void* cockpitData) {
  m_Cockpit = cockpit;
  if (cockpit) cockpit->Attach(cockpitData, &m_State);
}

void InputObjectClass::AttachController(ObjectAIClass* controller, BaseObjectClass* commander) {
  m_State.controller = controller;
  // Null for a controller of another type; UpdateController then still reads the control values
  // but skips UpdatePlayer.
  m_PlayerController = dynamic_cast<PlayerControllerClass*>(controller);
  // The controller is handed the address of m_State, so it works on this object's live state.
  if (controller) controller->Init(&m_State, commander);
}

void InputObjectClass::ForwardToCockpit(ModelClass* model) {
  if (m_Cockpit) m_Cockpit->ResolveNodes(model);
}

int InputObjectClass::IsPlayerControlled() {
  return (m_State.status & STATUS_PLAYER) && !(m_State.status & STATUS_PLAYER_HELD_OFF);
}

// ---- tables ---------------------------------------------------------------------------------

#define INPUT_TABLE_GET_INTERFACE(Name) \
  int Name::GetInterface(int kind, void** out) { return m_Owner->GetInterface(kind, out); }
// Each table passes the query back to its owner, so a caller holding one interface can reach the
// others.
INPUT_TABLE_GET_INTERFACE(InputObjectDynamicsTable)
INPUT_TABLE_GET_INTERFACE(InputObjectPlayerTable)
INPUT_TABLE_GET_INTERFACE(InputObjectViewTable)

#define BODY (m_Owner->m_Body)
void InputObjectDynamicsTable::SetWorldForce(const VectorClass* f) { BODY.worldForce = *f; }
// Adds to the force already gathered, whereas SetWorldForce replaces its value.
void InputObjectDynamicsTable::AddBodyForce(const VectorClass* f) { BODY.bodyForce = BODY.bodyForce + *f; }
void InputObjectDynamicsTable::AddForceAtPoint(const VectorClass* f, const VectorClass* p) { BODY.AddForce(*f, *p); }
void InputObjectDynamicsTable::AddBodyMoment(const VectorClass* m) { BODY.bodyMoment = BODY.bodyMoment + *m; }
void InputObjectDynamicsTable::GetAcceleration(VectorClass* out) { *out = BODY.acceleration; }
void InputObjectDynamicsTable::GetBodyVelocity(VectorClass* out) { *out = BODY.bodyVelocity; }
void InputObjectDynamicsTable::GetBodyAcceleration(VectorClass* out) { *out = BODY.bodyAcceleration; }
void InputObjectDynamicsTable::GetAngularVelocity(VectorClass* out) { *out = BODY.angularVelocity; }
void InputObjectDynamicsTable::GetAngularAcceleration(VectorClass* out) { *out = BODY.angularAcceleration; }
void InputObjectDynamicsTable::SetBodyVelocity(const VectorClass* v) { BODY.SetBodyVelocity(*v); }
void InputObjectDynamicsTable::SetAngularVelocity(const VectorClass* w) { BODY.angularVelocity = *w; }
#undef BODY

void InputObjectPlayerTable::SetPlayerControlled(int on) {
  InputObjectClass* o = m_Owner;
  const ObjectFlagMasks& f = g_ObjWorld.flags;
  if (on) {
    // Taking control twice is a no-op, so the seat is not selected again.
    if (o->m_State.status & STATUS_PLAYER) return;
    o->m_Flags = (o->m_Flags | f.playerObject) & ~f.remoteObject;
    o->m_State.status |= STATUS_PLAYER;
    if (o->m_Cockpit) o->m_Cockpit->SelectSeat(o->m_Seat);
  } else {
    // Runs while STATUS_PLAYER is still set; the flags and the status are cleared after it.
    o->EndCockpitView();
    o->m_Flags &= ~(f.notRendered | f.playerObject);
    o->m_State.status &= ~STATUS_PLAYER;
  }
}

// Unlike the owner's method of the same name, this stays true while the player is held off.
int InputObjectPlayerTable::IsPlayerControlled() { return (m_Owner->m_State.status & STATUS_PLAYER) != 0; }

int InputObjectPlayerTable::HandleControlEvent(int controlId, int) {
  // Turns the control's ID into its index in the player control list; the index is what
  // HandleCommand gets and the caller receives, or -1 for an unknown ID.
  int index = g_PlayerControls.FindByControlId(controlId);
  if (index < 0) return -1;
  m_Owner->HandleCommand(index);
  return index;
}

float InputObjectPlayerTable::GetControlValue(int index) {
  InputObjectClass* o = m_Owner;
  // An index out of range reads as 0, the same as a control at rest.
  return (index >= 0 && index < o->m_ControlValueCount && o->m_ControlValues) ? o->m_ControlValues[index] : 0.0f;
}

void InputObjectPlayerTable::SetControlValue(int index, float value) {
  InputObjectClass* o = m_Owner;
  if (index >= 0 && index < o->m_ControlValueCount && o->m_ControlValues) o->m_ControlValues[index] = value;
}

#define COCKPIT (m_Owner->m_Cockpit)
void InputObjectViewTable::GetViewOrientation(MatrixClass* out) { if (COCKPIT) COCKPIT->GetViewOrientation(out); }
void InputObjectViewTable::GetViewPosition(PositionClass* out) { if (COCKPIT) COCKPIT->GetViewPosition(out); }
void InputObjectViewTable::DrawCockpit(int show, int inCockpitView) {
  // Draws only in the cockpit view; show is passed on for the cockpit to interpret.
  if (COCKPIT && inCockpitView) COCKPIT->Draw(show);
}
void InputObjectViewTable::UpdateCockpitView() { if (COCKPIT) COCKPIT->UpdateView(); }
int InputObjectViewTable::GetClipDistances(float* sceneNear, float* cockpitFar, float* cockpitNear) {
  // Without a cockpit the result is 0 and the outputs are left untouched, so callers must test it
  // before using them.
  return COCKPIT ? COCKPIT->GetClipDistances(sceneNear, cockpitFar, cockpitNear) : 0;
}
int InputObjectViewTable::GetHeadLimits(const VectorClass* viewAngles, float* maxYaw, float* minYaw, float* maxPitch,
                                        float* minPitch) {
  return COCKPIT ? COCKPIT->GetHeadLimits(viewAngles, maxYaw, minYaw, maxPitch, minPitch) : 0;
}
int InputObjectViewTable::GetMovementLimits(VectorClass* min, VectorClass* max) {
  return COCKPIT ? COCKPIT->GetMovementLimits(min, max) : 0;
}
int InputObjectViewTable::IsOpenCockpit() { return COCKPIT ? COCKPIT->IsOpenCockpit() : 0; }
int InputObjectViewTable::IsExternalViewBlocked() { return COCKPIT ? COCKPIT->IsExternalViewBlocked() : 0; }
#undef COCKPIT
