// The module entries of Sensorpack70: AVN, and for tests its probe.
#include <cstdlib>
#include <cstring>

#include "Avionics.h"
#include "AvionicsProbe.h"
#include "DisplayKit.h"
#include "HudProbe.h"
#include "Shell.h"
#include "interfaces/txt.h"
#include "shell/Switches.h"

namespace {

// InitDLL loads the table under this name and ExitDLL unloads it under the same one, so the two
// calls stay a pair.
const char* const kTextFile = "Sensorpack70.str";

// Turns a record pointer into its index in m_ModeRecords, or -1 when it is null or not in the
// table. The table can hold empty slots, so the null test matters: with records A, null, B, the
// pointer B gives 2, and a null pointer gives -1 instead of matching slot 1.
int modeOf(const AvionicsClass& a, const RadarModeClass* record) {
  for (int i = 0; i < a.m_ModeRecordCount; ++i)
    if (a.m_ModeRecords[i] == record && record) return i;
  return -1;
}

// Keeps no state of its own: each call works on the one live g_AvionicsObject. Not every call is a
// mere read, since the painting and limit methods below change that object.
class AvionicsProbe final : public AvionicsProbeInterface {
 public:
  // Builds a zeroed local snapshot and copies it out in one go at the end; a null out gets
  // nothing. Record and object pointers are turned into indices and ids, so the caller can compare
  // plain numbers and keep the result after the avionics move on.
  void GetState(AvionicsProbeState* out) override {
    const AvionicsClass& a = g_AvionicsObject;
    AvionicsProbeState s{};
    s.mode = a.m_Mode;
    s.rangeIndex = a.m_RangeIndex;
    s.barIndex = a.m_BarIndex;
    s.scanDirection = a.m_ScanDirection;
    s.barDirection = a.m_BarDirection;
    s.radarPresent = a.m_RadarPresent;
    s.startMode = a.m_StartMode;
    s.modeBeforeLock = a.m_ModeBeforeLock;
    s.previousMode = a.m_PreviousMode;
    s.gunsightRangingOnly = a.m_GunsightRangingOnly;
    s.frameCount = a.m_FrameCount;
    s.azimuthStep = a.m_AzimuthStep;
    s.radarPosition = a.m_RadarPosition;
    s.displayTexture = a.m_DisplayTexture;
    s.imageTexture = a.m_ImageTexture;
    s.radarTexture = a.m_RadarTexture;
    s.radarAGTexture = a.m_RadarAGTexture;
    s.hasDisplayTexture = a.m_HasDisplayTexture;
    s.currentMode = modeOf(a, a.m_CurrentMode);
    s.appliedMode = modeOf(a, a.m_Applied);
    s.acquisitionOnContact = a.m_AcquisitionOnContact;
    s.acquisitionEnabled = a.m_AcquisitionEnabled;
    s.lockProgress = a.m_LockProgress;
    s.acquisitionTimer = a.m_AcquisitionTimer;
    s.acquisitionX = a.m_AcquisitionX;
    s.acquisitionY = a.m_AcquisitionY;
    s.antennaAzimuth = a.m_AntennaAzimuth;
    s.antennaElevation = a.m_AntennaElevation;
    s.displayElevation = a.m_DisplayElevation;
    s.displayRange = a.m_DisplayRange;
    s.scanArc = a.m_ScanArc;
    s.beamCosine = a.m_BeamCosine;
    s.mapPpiArc = a.m_MapPpiArc;
    s.ppi = a.m_Ppi;
    // The size is the destination's, so m_Limits must be at least as large as the probe's array.
    std::memcpy(s.limits, a.m_Limits, sizeof s.limits);
    s.ownPitch = a.m_OwnPitch;
    s.ownHeading = a.m_OwnHeading;
    s.ownerId = a.m_Owner.GetId();
    s.lockedTargetId = a.m_LockedTarget.GetId();
    s.targetRange = a.m_TargetRange;
    s.closureRate = a.m_ClosureRate;
    s.contactCount = a.m_ContactCount;
    s.contactFirst = a.m_ContactFirst;
    s.designatedContact = a.m_DesignatedContact;
    // Inactive slots are copied too, which keeps each contact at its own ring index. The tests
    // rely on that when they compare a found index with designatedContact.
    for (int i = 0; i < RADAR_MAX_CONTACTS; ++i) {
      const RadarContact& c = a.m_Contacts[i];
      // The values are matched by position, so their order must follow the field order of the
      // probe's contact struct.
      s.contacts[i] = {c.active, c.strength, c.azimuth, c.range, c.objectId, c.lastFrame, c.hits, c.friendly};
    }
    s.hasGroundImage = a.m_GroundImage != nullptr;
    s.displayFont = GetDisplayFont();
    const RwrDisplayClass& r = a.m_Rwr;
    s.rwrType = r.m_Type;
    s.rwrTexture = r.m_RenderTarget;
    s.rwrBackground = r.m_Texture;
    s.rwrWidth = r.m_Width;
    s.rwrHeight = r.m_Height;
    s.rwrHasDisplay = r.m_HasDisplay;
    for (int i = 0; i < 6; ++i) s.rwrSymbols[i] = r.m_SymbolTextures[i];
    // These three arrays share one index order: 0 search, 1 track, 2 lock. A change to one needs
    // the same change in the other two, or the loop mixes the rings.
    const float radii[3] = {r.m_SearchRadius, r.m_TrackRadius, r.m_LockRadius};
    const float sizes[3] = {r.m_SearchSize, r.m_TrackSize, r.m_LockSize};
    const FlasherClass* flashers[3] = {&r.m_SearchFlasher, &r.m_TrackFlasher, &r.m_LockFlasher};
    for (int i = 0; i < 3; ++i) {
      s.rwrRadii[i] = radii[i];
      s.rwrSizes[i] = sizes[i];
      s.rwrFlasherEnabled[i] = flashers[i]->m_Enabled;
      s.rwrFlasherVisible[i] = flashers[i]->m_Visible;
      s.rwrFlasherPeriod[i] = flashers[i]->m_Period;
    }
    s.trackSound = r.m_TrackSound;
    s.lockSound = r.m_LockSound;
    s.toneRequested = r.m_ToneRequested;
    s.toneState = r.m_ToneState;
    s.previousToneState = r.m_PreviousToneState;
    s.toneChannel = r.m_ToneChannel;
    if (out) *out = s;
  }
  void GetRadarData(RadarDataClass* out) override {
    if (out) *out = g_AvionicsObject.m_Data;
  }
  int GetModeRecord(int mode, RadarModeClass* out) override {
    const AvionicsClass& a = g_AvionicsObject;
    // The range tests come first, so the slot is read only for a valid index. On a 0 return the
    // caller's record is untouched.
    if (mode < 0 || mode >= a.m_ModeRecordCount || !a.m_ModeRecords[mode] || !out) return 0;
    *out = *a.m_ModeRecords[mode];
    return 1;
  }
  void RadarToPixel(float azimuth, float range, int* px, int* py) override {
    g_AvionicsObject.RadarToPixel(azimuth, range, px, py);
  }
  void RadarToScreen(float azimuth, float range, float* x, float* y) override {
    g_AvionicsObject.RadarToScreen(azimuth, range, x, y);
  }
  // Hands out the live pointer, not a copy, and null when there is no image; later painting shows
  // through it.
  const float* GetGroundImage() override { return g_AvionicsObject.m_GroundImage; }
  void PaintGroundReturn(float dx, float dy, float distance, float strength) override {
    g_AvionicsObject.PaintGroundReturn(dx, dy, distance, strength);
  }
  void PaintGroundMap() override { g_AvionicsObject.PaintGroundMap(); }
  void DrawDisplayText(float x, float y, const char* text) override {
    const float position[2] = {x, y};
    ::DrawDisplayText(position, text, 0);
  }
  // The leading :: is essential: this method has the same name and parameters as the free
  // function, so a plain call would call itself without end.
  void DrawDisplayImage(int texture, float x, float y, float w, float h) override {
    ::DrawDisplayImage(texture, x, y, w, h);
  }
  const TvDisplayClass* GetTv() override { return &g_AvionicsObject.m_Tv; }
  // Sets both ends of the sweep by hand, then runs one map update with a time step of zero. The
  // two azimuths are not put back afterwards, so they replace the live antenna state.
  void PaintGroundMapStep(float previous, float azimuth) override {
    AvionicsClass& a = g_AvionicsObject;
    a.m_PreviousAzimuth = previous;
    a.m_AntennaAzimuth = azimuth;
    a.UpdateGroundMap(0.0f);
  }
  // Returns the mode's full symbol count, not the number written, or -1 for a mode without a
  // record. With 7 symbols and max 4 it fills 4 entries and returns 7; with max 0 it only counts
  // and touches neither array.
  int GetSymbols(int mode, int* kinds, uint32_t* flags, int max) override {
    const AvionicsClass& a = g_AvionicsObject;
    if (mode < 0 || mode >= a.m_ModeRecordCount || !a.m_ModeRecords[mode]) return -1;
    const RadarModeClass& r = *a.m_ModeRecords[mode];
    for (int i = 0; i < r.m_SymbolCount && i < max; ++i) {
      kinds[i] = r.m_Symbols[i]->m_Kind;
      flags[i] = r.m_Symbols[i]->m_Flags;
    }
    return r.m_SymbolCount;
  }
  void GetImageLimits(int16_t out[4]) override {
    AvionicsClass& a = g_AvionicsObject;
    a.SetImageLimits();
    // The copy has to sit between the set and restore calls, while the image's limits are in
    // m_Limits. The size comes from the member because out, as a parameter, is only a pointer.
    std::memcpy(out, a.m_Limits, sizeof a.m_Limits);
    a.RestoreLimits();
  }
} g_Probe;

// Gathers its snapshot from two places: the HUD object inside the avionics and the shared g_Hud
// state.
class HudProbe final : public HudProbeInterface {
 public:
  void GetState(HudProbeState* out) override {
    if (!out) return;
    HudClass& hud = g_AvionicsObject.m_Hud;
    const HudStateClass& h = g_Hud;
    HudProbeState s{};
    for (int i = 0; i < 4; ++i) {
      s.viewport[i] = hud.m_Viewport[i];
      s.drawnViewport[i] = hud.m_DrawnViewport[i];
    }
    s.lastPass = hud.m_LastPass;
    // Codes the list pointer as 0, 1 or 2 in the same order as counts below, so a value other than
    // -1 also indexes counts. Null or an unknown list gives -1.
    s.lastList = hud.m_LastList == &hud.m_NavSymbols ? 0
                 : hud.m_LastList == &hud.m_AASymbols ? 1
                 : hud.m_LastList == &hud.m_AGSymbols ? 2
                                                      : -1;
    s.counts[0] = hud.m_NavSymbols.GetCount();
    s.counts[1] = hud.m_AASymbols.GetCount();
    s.counts[2] = hud.m_AGSymbols.GetCount();
    s.font = hud.m_Font;
    s.boresightOffset[0] = hud.m_BoresightOffset[0];
    s.boresightOffset[1] = hud.m_BoresightOffset[1];
    for (int i = 0; i < 2; ++i) {
      s.boresightPixel[i] = h.boresightPixel[i];
      s.boresightFraction[i] = h.boresightFraction[i];
    }
    s.screenWidth = h.screenWidth;
    s.screenHeight = h.screenHeight;
    s.sx = h.sx;
    s.sy = h.sy;
    s.k = h.k;
    s.zoom = h.zoom;
    s.xScale = h.xScale;
    s.yScale = h.yScale;
    s.baseColour = h.baseColour;
    s.colour = h.colour;
    s.gunBoresight = h.gunBoresight;
    s.rocketBoresight = h.rocketBoresight;
    s.maxG = h.maxG;
    s.ccipPresent = h.ccipPresent;
    s.solutionActive = h.solutionActive;
    s.impactValid = h.impactValid;
    s.impactDirection = h.impactDirection;
    s.lockedTargetId = h.lockedTargetId;
    *out = s;
  }
  void FormatValue(float value, int thousands, int zeroLSD, float factor, const char* format, char* out,
                   int size) override {
    hudFormatValue(value, thousands, zeroLSD, factor, format, out, size);
  }
} g_HudProbe;

// Each flag is true only after a successful registration, and ExitDLL withdraws a probe's tag only
// when its flag is set.
bool g_ProbeRegistered = false;
bool g_HudProbeRegistered = false;

}  // namespace

// The order matters: the services are fetched before the text service is tested, and the avionics
// option is read before AVN is registered, so whoever obtains AVN finds the option already set.
extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("AVN", ifm);
  avnFetchServices();
  if (g_Avn.txt) g_Avn.txt->txtLoadTextFile(kTextFile);
  g_AvionicsOption = avnReadAvionicsOption();
  // The cast picks the interface part of the object. Clients get the address back untyped and
  // treat it as an AVNInterface, so it must be exactly that base's address.
  ifm->ifmRegisterInterface("AVN", static_cast<AVNInterface*>(&g_AvionicsObject), self);
  // Read only here, at load, which is why the tests set the switch just around loading the module.
  // Only the exact text "1" turns the probes on; "01" or no value leaves them off.
  const char* probe = switchText(KeshSwitch::AvnProbe);
  g_ProbeRegistered = probe && strcmp(probe, "1") == 0 &&
                      ifm->ifmRegisterInterface("AVP", static_cast<AvionicsProbeInterface*>(&g_Probe), self);
  // The HUD probe depends on the first: if AVP is off or refused, HDP is not offered either.
  g_HudProbeRegistered = g_ProbeRegistered &&
                         ifm->ifmRegisterInterface("HDP", static_cast<HudProbeInterface*>(&g_HudProbe), self);
  shellPrintf("Sensorpack70 DLL Initialized...");
}

// Undoes InitDLL. The avionics are unloaded while the services are still held, and g_Shell.ifm is
// used for the last time before shellExit.
extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  shellPrintf("Sensorpack70 DLL Deinitialized...");
  // Whatever the aircraft did not give back goes now.
  if (g_Avionics) g_AvionicsObject.avnUnload();
  // Must come before avnReleaseServices, as it still needs the text service.
  if (g_Avn.txt) g_Avn.txt->txtUnloadTextFile(kTextFile);
  avnReleaseServices();
  // Withdrawal goes by tag alone, so the flag keeps this from touching an entry the module did not
  // make.
  if (g_ProbeRegistered) g_Shell.ifm->ifmUnregisterInterface("AVP");
  g_ProbeRegistered = false;
  if (g_HudProbeRegistered) g_Shell.ifm->ifmUnregisterInterface("HDP");
  g_HudProbeRegistered = false;
  g_Shell.ifm->ifmUnregisterInterface("AVN");
  shellExit("AVN");
}
