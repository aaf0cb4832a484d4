/*
 * Answers look-ups over the loaded target areas and copies their changing state out and back.
 * Distances are whole kilometres between area centres, and the search for an airfield's parent
 * builds on them. TakeSnapshot and RestoreSnapshot go through the same index over the pool and the
 * editor's added targets, so a state finds its target by position alone. A snapshot therefore fits
 * only a world with the same areas and targets in the same order. Air-defence counts and type bits
 * are not stored but worked out again after a restore.
 */
#include "MissionWorld.h"

#include <cmath>

#include "MissionGlobals.h"
#include "MissionWords.h"
#include "Text.h"

MissionWorldClass::MissionWorldClass() = default;

MissionWorldClass::~MissionWorldClass() {
  // The target file is not written from here: the manager frees the data (and writes pending
  // edits back) at its exit while the file manager is still held.
  m_Changed = 0;
  FreeTargetData();
  ReleaseSpareBlocks();
}

int MissionWorldClass::FindTargetAreaByName(const char* name) const {
  if (strIsEmpty(name)) return -1;
  for (int i = 0; i < m_TargetAreas.GetCount(); ++i)
    if (strEqual(m_TargetAreas.GetAt(i)->m_Name, name, 0)) return i;
  return -1;
}

int MissionWorldClass::GetTargetAreaDistanceKm(int a, int b) const {
  const TargetAreaClass* pa = GetTargetArea(a);
  const TargetAreaClass* pb = GetTargetArea(b);
  if (!pa || !pb) return -1;
  // Metres become kilometres and the fraction is cut off: offsets of 3900 and 5200 give 6500 m, so
  // 6. Callers must test for -1 before comparing, as it is below any real distance.
  return static_cast<int>(std::hypot(pa->m_Position.x - pb->m_Position.x, pa->m_Position.y - pb->m_Position.y) * 0.001);
}

int MissionWorldClass::FindAirfieldParentArea(int area) const {
  if (!GetTargetArea(area)) return -1;
  int best = -1, bestKm = 0;
  for (int i = 0; i < m_TargetAreas.GetCount(); ++i) {
    if (i == area) continue;
    const TargetAreaClass* other = m_TargetAreas.GetAt(i);
    bool hasRunway = false;
    for (int t = 0; t < other->GetTargetCount() && !hasRunway; ++t) {
      const TargetClass* target = other->GetTarget(t);
      // Presence and damage are not asked, so an area with a destroyed runway still counts as an
      // airfield and cannot be a parent.
      hasRunway = target->m_Type && (target->m_Type->m_TypeBit & TARGET_RUNWAYS);
    }
    if (hasRunway) continue;
    int km = GetTargetAreaDistanceKm(area, i);
    // On equal whole kilometres the lower index stays.
    if (best < 0 || km < bestKm) {
      best = i;
      bestKm = km;
    }
  }
  return best;
}

// The pool read from the file, then the targets the editor added, in the order they came.
int MissionWorldClass::SnapshotTargetCount() const { return GetTargetCount() + int(m_AddedTargets.size()); }
TargetClass* MissionWorldClass::SnapshotTarget(int i) const {
  // With 120 targets in the pool, index 125 is m_AddedTargets[5].
  return i < GetTargetCount() ? m_TargetPool.GetAt(i) : m_AddedTargets[size_t(i - GetTargetCount())].get();
}

void MissionWorldClass::TakeSnapshot(TargetSnapshotClass** snapshot) const {
  if (!snapshot) return;
  // The caller's pointer must be null or own a snapshot made with new, because the old one is
  // deleted here.
  delete *snapshot;
  auto* s = new TargetSnapshotClass;
  if (GetTargetAreaCount() > 0 && s->m_Areas.Allocate(GetTargetAreaCount())) {
    for (int i = 0; i < GetTargetAreaCount(); ++i) {
      const TargetAreaClass* a = GetTargetArea(i);
      *s->m_Areas.GetAt(i) = SnapshotAreaState{a->m_Active, a->m_InPlay, a->m_Alignment, a->m_SupplyCounter,
                                               a->m_TargetValue, a->m_Nation};
    }
  }
  const int targets = SnapshotTargetCount();
  if (targets > 0 && s->m_Targets.Allocate(targets)) {
    for (int i = 0; i < targets; ++i) {
      const TargetClass* t = SnapshotTarget(i);
      *s->m_Targets.GetAt(i) =
          SnapshotTargetState{t->m_Present, t->m_Detection, t->m_Damage, t->m_RepairProgress, t->m_LastDamage};
    }
  }
  *snapshot = s;
}

void MissionWorldClass::RestoreSnapshot(const TargetSnapshotClass* snapshot) {
  // A snapshot of other counts copies nothing; the counts are taken again in any case.
  if (!snapshot || snapshot->m_Areas.GetCount() != GetTargetAreaCount() ||
      snapshot->m_Targets.GetCount() != SnapshotTargetCount()) {
    RefreshTargetAreas();
    return;
  }
  for (int i = 0; i < GetTargetAreaCount(); ++i) {
    TargetAreaClass* a = GetTargetArea(i);
    const SnapshotAreaState& s = *snapshot->m_Areas.GetAt(i);
    a->m_Active = s.active;
    a->m_InPlay = s.inPlay;
    a->m_Alignment = s.alignment;
    a->m_SupplyCounter = s.supplyCounter;
    a->m_TargetValue = s.targetValue;
    a->m_Nation = s.nation;
  }
  for (int i = 0; i < SnapshotTargetCount(); ++i) {
    TargetClass* t = SnapshotTarget(i);
    const SnapshotTargetState& s = *snapshot->m_Targets.GetAt(i);
    t->m_Present = s.present;
    t->m_Detection = s.detection;
    t->m_Damage = s.damage;
    t->m_RepairProgress = s.repairProgress;
    t->m_LastDamage = s.lastDamage;
  }
  // Presence, detection and damage have just changed, and the counts and type bits derive from
  // them.
  RefreshTargetAreas();
}

