/*
 * Shows the radars that illuminate the owner's aircraft as symbols around a centre, and sounds a
 * tone when one tracks or locks it. Load reads the settings, Attach names the owner, and Update
 * refreshes the own position and the flashers. Draw walks the aircraft and then the ground
 * objects, and EmitterStep handles each one, both drawing its symbol and raising the tone request.
 * UpdateTone turns that request into sound and clears it, so it belongs after Draw in each frame.
 * A set without a picture still needs Draw, since its tones come from the same walk.
 */
#include "RwrDisplay.h"

#include <cmath>

#include "Dir.h"
#include "IniFile.h"
#include "ObjectWorld.h"
#include "Shell.h"
#include "Text.h"
#include "interfaces/flt.h"
#include "interfaces/gfx.h"
#include "interfaces/obj.h"
#include "interfaces/snd.h"

namespace {

// The position of a name is the type value returned for it, so the order has to match the RWR_
// constants. The code also compares types by size: a higher one includes the tones of the lower.
const char* const kRwrTypeNames[] = {"NONE", "AUDIO_ONLY", "3_RING", "12_LIGHTS", "TEWS"};
// Search, track, lock for air, then the same for ground. EmitterStep adds the ring number to the
// first index of either group, so this order must hold.
const char* const kSymbolKeys[RwrDisplayClass::SYMBOL_COUNT] = {
    "AirSearchTexture", "AirTrackTexture", "AirLockTexture", "GroundSearchTexture", "GroundTrackTexture",
    "GroundLockTexture"};

constexpr int kNameSize = 260;

// The record must stay the first member, because the callback casts its address back to the whole
// struct.
struct RwrEnumeration {
  ObjectEnumerationRecord record;
  RwrDisplayClass* rwr;
  int ground;
};

// The answer is 0 for each object so that the walk goes on to the end; several emitters can show
// at once.
int emitterCallback(BaseObjectClass* object, ObjectEnumerationRecord* record) {
  RwrEnumeration* e = reinterpret_cast<RwrEnumeration*>(record);
  e->rwr->EmitterStep(object, e->ground);
  return 0;
}

}  // namespace

// Case and surrounding blanks do not matter. A missing or unknown name gives RWR_NONE, which turns
// the whole device off.
int rwrTypeFromName(IniFileClass* ini, const char* section, const char* key) {
  char text[64];
  ini->GetString(section, key, "", text, sizeof text);
  strTrim(text);
  for (int i = 0; i < 5; ++i)
    if (strEqual(text, kRwrTypeNames[i], 0)) return i;
  return RWR_NONE;
}

// Old handles are overwritten here, not released, so ReleaseTextures and ReleaseSounds have to run
// before a second Load. The owner is cleared as well, so Attach must follow.
void RwrDisplayClass::Load(IniFileClass* ini, const char* dataFileName) {
  m_RenderTarget = m_Texture = -1;
  for (int32_t& t : m_SymbolTextures) t = -1;
  m_Width = m_Height = m_HasDisplay = 0;
  m_SearchFlasher.Reset();
  m_TrackFlasher.Reset();
  m_LockFlasher.Reset();
  m_Type = rwrTypeFromName(ini, "RWR", "Type");
  GFXInterface* gfx = g_Avn.gfx;
  if (m_Type >= RWR_3_RING) {
    char background[kNameSize], symbols[SYMBOL_COUNT][kNameSize];
    ini->GetString("TextureData", "RWRTexture", "", background, sizeof background);
    for (int i = 0; i < SYMBOL_COUNT; ++i) ini->GetString("RWR", kSymbolKeys[i], "", symbols[i], kNameSize);
    // Request 0 is the background and symbol i is request i + 1. The loader writes through the
    // handle pointers, which were preset to -1 above.
    AvnTextureRequest requests[SYMBOL_COUNT + 1] = {{background, &m_Texture, 0}};
    for (int i = 0; i < SYMBOL_COUNT; ++i) requests[i + 1] = {symbols[i], &m_SymbolTextures[i], 1};
    avnLoadTextures(requests, SYMBOL_COUNT + 1);
    if (m_Texture == -1 && !strIsEmpty(background))
      shellPrintf("RWR: background texture %s not found; no warning display.", background);
    for (int i = 0; i < SYMBOL_COUNT; ++i)
      if (m_SymbolTextures[i] == -1 && !strIsEmpty(symbols[i]))
        shellPrintf("RWR: symbol texture %s not found; that symbol is not drawn.", symbols[i]);
    if (m_Texture != -1 && gfx) {
      m_RenderTarget = avnRenderTargetFor(m_Texture, &m_Width, &m_Height);
      // The display counts as present only once the render target exists; otherwise the device
      // goes on with tones alone.
      m_HasDisplay = m_RenderTarget != -1 ? 1 : 0;
    }
    m_SearchRadius = ini->GetFloat("RWR", "SearchPosition", 0.0f);
    m_TrackRadius = ini->GetFloat("RWR", "TrackPosition", 0.0f);
    m_LockRadius = ini->GetFloat("RWR", "LockPosition", 0.0f);
    m_SearchSize = ini->GetFloat("RWR", "SearchSize", 0.0f);
    m_TrackSize = ini->GetFloat("RWR", "TrackSize", 0.0f);
    m_LockSize = ini->GetFloat("RWR", "LockSize", 0.0f);
    m_SearchFlasher.Configure(ini->GetBool("RWR", "SearchFlash", 0), ini->GetFloat("RWR", "SearchFlashRate", 0.0f));
    m_TrackFlasher.Configure(ini->GetBool("RWR", "TrackFlash", 0), ini->GetFloat("RWR", "TrackFlashRate", 0.0f));
    m_LockFlasher.Configure(ini->GetBool("RWR", "LockFlash", 0), ini->GetFloat("RWR", "LockFlashRate", 0.0f));
  }
  m_TrackSound = m_LockSound = -1;
  // Types with a picture load the tones too. An unnamed or failed sound keeps the handle -1.
  if (m_Type >= RWR_AUDIO_ONLY && g_Avn.snd) {
    char name[kNameSize];
    const struct {
      const char* key;
      int32_t* handle;
    } tones[] = {{"TrackSound", &m_TrackSound}, {"LockSound", &m_LockSound}};
    for (const auto& tone : tones) {
      ini->GetString("RWR", tone.key, "", name, sizeof name);
      if (strIsEmpty(name)) continue;
      g_Avn.snd->sndLoadSoundFromData(tone.handle, name, dataFileName, 0);
      if (*tone.handle == -1) shellPrintf("RWR: sound %s of %s not loaded; its tone is silent.", name, dataFileName);
    }
  }
  m_ToneRequested = 0;
  m_ToneState = m_PreviousToneState = RWR_TONE_NONE;
  m_ToneChannel = -1;
  // The first three calls of Draw that have a display clear the target before the background is
  // drawn.
  m_ClearFrames = 3;
  m_Owner.Clear();
}

void RwrDisplayClass::Attach(BaseObjectClass* aircraft) {
  if (m_Type < RWR_AUDIO_ONLY) return;
  m_Owner.Set(aircraft);
  // Taken at once, so that a Draw before the first Update does not measure from an old position.
  if (aircraft) UpdateOwnState(aircraft);
}

// Without a motion interface the last known position and angles are kept.
void RwrDisplayClass::UpdateOwnState(BaseObjectClass* owner) {
  ObjectMotionClass* motion = avnInterfaceOf<ObjectMotionClass>(owner, OBJECT_KIND_MOTION);
  if (!motion) return;
  motion->GetPosition(&m_OwnPosition);
  motion->GetAngles(&m_OwnAngles);
}

void RwrDisplayClass::Update(float dt) {
  if (m_Type < RWR_AUDIO_ONLY) return;
  BaseObjectClass* owner = m_Owner.Get();
  // Without an active owner the flashers stand still along with the position.
  if (!owner || !owner->IsActive()) return;
  UpdateOwnState(owner);
  m_SearchFlasher.Update(dt);
  m_TrackFlasher.Update(dt);
  m_LockFlasher.Update(dt);
}

void RwrDisplayClass::Draw() {
  if (m_Type < RWR_AUDIO_ONLY || !m_Owner.Get()) return;
  GFXInterface* gfx = g_Avn.gfx;
  int display = m_HasDisplay && gfx;
  if (display) {
    SetDisplayViewport(1, 1, m_Width - 2, m_Height - 2);
    gfx->gfxSetRenderTarget(m_RenderTarget);
    if (m_ClearFrames > 0) gfx->gfxClearBackground();
    gfx->gfxRestoreFpuControl();
    gfx->gfxBeginRender(1);
    gfx->gfxSetPrimitive3D(1);
    // One pixel short of the edges.
    DrawDisplayImage(m_Texture, 0.0f, 0.0f, 1.0f - 2.0f / float(m_Width), 1.0f - 2.0f / float(m_Height));
  }
  // Outside the display test on purpose of the tones: EmitterStep must see the emitters even when
  // nothing is drawn.
  if (OBJInterface* obj = g_Avn.obj) {
    const int targetable = g_ObjWorld.flags.targetable;
    // The index doubles as the ground flag: 0 for aircraft, 1 for ground objects.
    const int groups[2] = {g_Avn.aircraftGroup, g_Avn.groundGroup};
    for (int ground = 0; ground < 2; ++ground) {
      RwrEnumeration e{};
      e.record.mode = 0;
      e.record.groupId = groups[ground];
      e.record.flagMask = targetable;
      e.record.callback = emitterCallback;
      e.rwr = this;
      e.ground = ground;
      obj->objEnumerateObjects(0, 1, &e.record);
    }
  }
  if (display) {
    // Rendering ends only after both walks, because EmitterStep draws its symbols inside this
    // scene.
    gfx->gfxEndRender();
    gfx->gfxClearSceneLists();
  }
  if (m_ClearFrames > 0) --m_ClearFrames;
}

void RwrDisplayClass::EmitterStep(BaseObjectClass* object, int ground) {
  const int ownerId = m_Owner.GetId();
  // The owner is left out by id and by pointer, so its own radar does not raise a warning.
  if (!object || !object->IsActive() || (ownerId >= 0 && object->GetID() == ownerId) || object == m_Owner.Get())
    return;
  ObjectSignatureClass* sig = avnInterfaceOf<ObjectSignatureClass>(object, OBJECT_KIND_SIGNATURE);
  if (!sig) return;
  int state = sig->GetRadarState();
  if (!(sig->GetRadarStrengthAt(&m_OwnPosition, 1) > 0.0f)) return;
  int shown = 0, ring = 0;
  switch (state) {
    // A searching radar is shown whomever it looks at and asks for no tone.
    case 1:
      shown = m_SearchFlasher.IsVisible();
      ring = 0;
      break;
    case 2:
    case 3:
      if (sig->GetRadarTargetID() != ownerId) return;
      m_ToneRequested = 1;
      // Only raised from none, so a tracking radar met after a locking one does not lower the
      // tone. A lock overwrites either state, which makes the result independent of the walk's
      // order.
      if (m_ToneState == RWR_TONE_NONE) m_ToneState = RWR_TONE_TRACKED;
      shown = m_TrackFlasher.IsVisible();
      ring = 1;
      break;
    case 4:
      if (sig->GetRadarTargetID() != ownerId) return;
      m_ToneRequested = 1;
      m_ToneState = RWR_TONE_LOCKED;
      shown = m_LockFlasher.IsVisible();
      ring = 2;
      break;
    default:
      return;
  }
  // Tested after the tone request, so the dark phase of a flashing symbol does not interrupt the
  // sound.
  if (!shown || !m_HasDisplay) return;
  PositionClass p{};
  sig->GetRadarPosition(&p, &m_OwnPosition);
  // The bearing from the nose, nose up: the horizontal offset turned by the own heading.
  float x = float(p.x - m_OwnPosition.x), y = float(p.y - m_OwnPosition.y);
  // Only the heading counts, not pitch or bank. At heading h the nose points along (sin h, cos h),
  // which this turn maps to (0, 1): with h = 90 degrees the offset (1, 0) becomes (0, 1).
  float h = m_OwnAngles.y, c = std::cos(h), s = std::sin(h);
  float bx = x * c - y * s, by = x * s + y * c;
  float length = std::sqrt(bx * bx + by * by);
  // Scaled to length 1, so the distance from the centre tells the radar's state and not its range.
  // An emitter straight above or below has no bearing; the test avoids dividing by zero and leaves
  // it at the centre.
  if (length > 1.1920929e-7f) {
    bx /= length;
    by /= length;
  }
  const float radius[3] = {m_SearchRadius, m_TrackRadius, m_LockRadius};
  const float size[3] = {m_SearchSize, m_TrackSize, m_LockSize};
  // A ground radar that locks has ring 2 and so takes GROUND_SEARCH + 2, the ground lock symbol.
  int texture = m_SymbolTextures[(ground ? GROUND_SEARCH : AIR_SEARCH) + ring];
  DrawDisplayImage(texture, bx * radius[ring], by * radius[ring], size[ring], size[ring]);
}

// Acts on what the last Draw collected. With no request the running tone stops.
void RwrDisplayClass::UpdateTone() {
  SNDInterface* snd = g_Avn.snd;
  if (!m_ToneRequested) {
    if (m_ToneChannel != -1 && snd) snd->sndStopSound(&m_ToneChannel);
  } else if (snd) {
    // A change between tracked and locked stops the old sound first, so that the channel is free
    // for the other one.
    if (m_ToneChannel != -1 && m_ToneState != m_PreviousToneState) snd->sndStopSound(&m_ToneChannel);
    if (m_ToneState == RWR_TONE_TRACKED) snd->sndPlaySound(&m_ToneChannel, m_TrackSound, 0);
    if (m_ToneState == RWR_TONE_LOCKED) snd->sndPlaySound(&m_ToneChannel, m_LockSound, 0);
  }
  m_PreviousToneState = m_ToneState;
  // Reset for the next frame: each Draw has to ask again, and the tone ends once no emitter does.
  m_ToneState = RWR_TONE_NONE;
  m_ToneRequested = 0;
}

// Handles are reset even without the graphics service, so a second call releases nothing twice.
// With m_HasDisplay at 0, a later Draw only collects tones.
void RwrDisplayClass::ReleaseTextures() {
  GFXInterface* gfx = g_Avn.gfx;
  for (int32_t& t : m_SymbolTextures) {
    if (t != -1 && gfx) gfx->gfxReleaseTexture(t);
    t = -1;
  }
  if (m_Texture != -1 && gfx) gfx->gfxReleaseTexture(m_Texture);
  if (m_RenderTarget != -1 && gfx) gfx->gfxReleaseTexture(m_RenderTarget);
  m_Texture = m_RenderTarget = -1;
  m_HasDisplay = 0;
}

void RwrDisplayClass::ReleaseSounds() {
  SNDInterface* snd = g_Avn.snd;
  if (snd) {
    // The channel is stopped before the sounds it may be playing are unloaded.
    if (m_ToneChannel != -1) snd->sndStopSound(&m_ToneChannel);
    if (m_TrackSound != -1) snd->sndUnloadSound(&m_TrackSound);
    if (m_LockSound != -1) snd->sndUnloadSound(&m_LockSound);
  }
  m_ToneChannel = m_TrackSound = m_LockSound = -1;
  m_ToneRequested = 0;
  m_ToneState = m_PreviousToneState = RWR_TONE_NONE;
}
