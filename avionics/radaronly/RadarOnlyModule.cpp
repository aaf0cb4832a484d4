// The module entries of Avionics, the radar-only avionics: AVN, and for tests its probe.
#include <cstdlib>
#include <cstring>

#include "AvionicsServices.h"
#include "RadarOnlyProbe.h"
#include "Shell.h"
#include "interfaces/ifm.h"
#include "interfaces/txt.h"
#include "shell/Switches.h"

namespace {

using radaronly::g_AvionicsObject;

// Reads the global avionics object directly and keeps no state of its own, so an answer reflects
// the radar as it stands at the moment of the call.
class Probe final : public RadarOnlyProbeInterface {
 public:
  void GetState(RadarOnlyProbeState* out) override {
    if (!out) return;
    const radaronly::AvionicsClass& a = g_AvionicsObject;
    // The state is built in a zeroed local and handed over in one assignment, so a field not set
    // below reads as 0.
    RadarOnlyProbeState s{};
    s.mode = a.m_Mode;
    s.previousMode = a.m_PreviousMode;
    s.rangeIndex = a.m_RangeIndex;
    s.availableModes = a.m_Data.availableModes;
    s.gunsightOnly = a.m_GunsightOnly;
    s.cameraView = a.m_CameraView;
    s.currentRange = a.m_CurrentRange;
    s.halfWidth = a.m_HalfWidth;
    s.antennaAzimuth = a.m_AntennaAzimuth;
    s.antennaElevation = a.m_AntennaElevation;
    s.worldElevation = a.m_WorldElevation;
    s.patternIndex = a.m_PatternIndex;
    s.barIndex = a.m_BarIndex;
    s.scanDirection = a.m_ScanDirection;
    s.barDirection = a.m_BarDirection;
    s.contactStart = a.m_ContactStart;
    s.contactCount = a.m_ContactCount;
    s.selectedContact = a.m_SelectedContact;
    s.cursorOnContact = a.m_CursorOnContact;
    s.trackCapableRange = a.m_TrackCapableRange;
    // Slots are copied in storage order, not by age: record k of the ring is at (contactStart + k)
    // % kMaxContacts, and slots outside contactCount may hold old data.
    std::memcpy(s.contacts, a.m_Contacts, sizeof s.contacts);
    s.cursorX = a.m_CursorX;
    s.cursorY = a.m_CursorY;
    s.progress = a.m_AcquisitionProgress;
    s.quality = a.m_AcquisitionQuality;
    s.lostTimer = a.m_LostTimer;
    s.targetRange = a.m_TargetRange;
    s.rangeRate = a.m_RangeRate;
    s.targetId = a.m_Target.GetId();
    s.lastSweepColumn = a.m_LastSweepColumn;
    s.elevationRow = a.m_ElevationRow;
    std::memcpy(s.limits, a.m_Display.limits, sizeof s.limits);
    s.displayTexture = a.m_DisplayTexture;
    s.imageTexture = a.m_ImageTexture;
    s.displayIsRenderTarget = a.m_DisplayIsRenderTarget;
    *out = s;
  }
  // This is the radar's own picture, not a copy, so its content can change with later updates.
  const float* GetImage() override { return g_AvionicsObject.m_Image; }
  const float* GetMap() override { return g_AvionicsObject.m_Map; }
  int ColumnOf(float azimuth) override { return g_AvionicsObject.AzimuthToColumn(azimuth); }
  int RowOf(float range) override { return g_AvionicsObject.RangeToRow(range); }
} g_Probe;

bool g_ProbeRegistered = false;

}  // namespace

extern "C" __attribute__((visibility("default"))) void InitDLL(ModuleHandle self, IFMInterface* ifm) {
  shellInit("AVN", ifm);
  // Must come before the test of g_Avn.txt on the next line.
  avnFetchServices();
  if (g_Avn.txt) g_Avn.txt->txtLoadTextFile(radaronly::kTextFile);
  radaronly::g_Realism = avnReadAvionicsOption();
  ifm->ifmRegisterInterface("AVN", static_cast<AVNInterface*>(&g_AvionicsObject), self);
  const char* probe = switchText(KeshSwitch::AvnProbe);
  // Only the exact text "1" asks for the probe. The result of the registration is kept so that
  // ExitDLL withdraws the probe only if it was really registered.
  g_ProbeRegistered = probe && strcmp(probe, "1") == 0 &&
                      ifm->ifmRegisterInterface("ROP", static_cast<RadarOnlyProbeInterface*>(&g_Probe), self);
  shellPrintf("Avionics DLL Initialized...");
}

extern "C" __attribute__((visibility("default"))) void ExitDLL() {
  shellPrintf("Avionics DLL Deinitialized...");
  // Whatever the aircraft did not give back goes now.
  if (g_AvionicsObject.m_Loaded) g_AvionicsObject.avnUnload();
  // The text file is given back while the services are still held, so this stays ahead of
  // avnReleaseServices.
  if (g_Avn.txt) g_Avn.txt->txtUnloadTextFile(radaronly::kTextFile);
  avnReleaseServices();
  // Both interfaces are withdrawn through g_Shell.ifm, so this comes before shellExit.
  if (g_ProbeRegistered) g_Shell.ifm->ifmUnregisterInterface("ROP");
  g_ProbeRegistered = false;
  g_Shell.ifm->ifmUnregisterInterface("AVN");
  shellExit("AVN");
}
