/*
 * Holds constant tables that map the fields of weapon and gun records from their byte offsets in
 * the list file to their offsets in the in-memory struct, with type, count and text key.
 * wpnRecordLayout picks the tables for a store kind, the common part first and then one or two of
 * its own, while wpnRecordSize gives the bytes such a record takes in the file. Guns have a single
 * table behind wpnGunLayout. Nothing here changes at run time, so the functions can be called in
 * any order.
 */
#include "WeaponListLayout.h"

#include <iterator>

namespace {

// The compiler works out these offsets, so moving a struct member needs no change here, while the
// file offsets in the tables are fixed by the format. The member must fit the table's type: the
// reader copies 2 bytes for LIST_I16, 4 for LIST_F32 and count bytes for text without looking at
// the member's size.
#define W(member) static_cast<uint32_t>(offsetof(WeaponTypeRecord, member))
#define G(member) static_cast<uint32_t>(offsetof(GunTypeRecord, member))

// Every kind starts with these. The last field ends at 424 + 64 = 488, and the tables of the kinds
// begin at 492 or later. The gap between ModelName's end at 340 and SubKind at 348 takes in the
// second copy of the kind at 344, which has no entry here.
constexpr ListField kCommon[] = {
    {"Name", 0, LIST_TEXT, 64, W(name)},
    {"FullName", 64, LIST_TEXT, 128, W(fullName)},
    {"Nation", 192, LIST_TEXT, 64, W(nationName)},
    {"Exported", 256, LIST_I16, 1, W(availability.exported)},
    {"Quantity", 258, LIST_I16, 1, W(availability.quantity)},
    {"FirstYear", 260, LIST_I16, 1, W(availability.firstYear)},
    {"LastYear", 262, LIST_I16, 1, W(availability.lastYear)},
    {"ExportFirstYear", 264, LIST_I16, 1, W(availability.exportFirstYear)},
    {"ExportLastYear", 266, LIST_I16, 1, W(availability.exportLastYear)},
    {"SupplyVariation", 268, LIST_I16, 1, W(availability.supplyVariation)},
    {"ExportSupplyVariation", 270, LIST_I16, 1, W(availability.exportSupplyVariation)},
    {"UnitPrice", 272, LIST_F32, 1, W(unitPrice)},
    {"ModelName", 276, LIST_TEXT, 64, W(modelName)},
    {"SubKind", 348, LIST_I32, 1, W(subKind)},
    {"TypeFlags", 352, LIST_U32, 1, W(typeFlags)},
    {"AttachmentBits", 356, LIST_U32, 1, W(attachmentBits)},
    {"ReleaseInterval", 360, LIST_F32, 1, W(releaseInterval)},
    {"Mass", 364, LIST_F32, 1, W(fullMass)},
    {"Diameter", 372, LIST_F32, 1, W(diameter)},
    {"Length", 376, LIST_F32, 1, W(length)},
    {"CrossSection", 380, LIST_F32, 1, W(crossSection)},
    {"ReferenceArea", 384, LIST_F32, 1, W(referenceArea)},
    {"SubsonicDrag", 388, LIST_F32, 1, W(subsonicDrag)},
    {"SupersonicDrag", 392, LIST_F32, 1, W(supersonicDrag)},
    {"Weathercock", 396, LIST_F32, 1, W(weathercock)},
    {"RateDamping", 400, LIST_F32, 1, W(rateDamping)},
    {"AttachmentName", 404, LIST_TEXT, 16, W(attachmentName)},
    {"EffectSection", 424, LIST_TEXT, 64, W(effectSection)},
};

// Kinds 0 and 1.
constexpr ListField kWarheadGuidance[] = {
    {"WarheadType", 492, LIST_I32, 1, W(warhead.warheadType)},
    {"ExplosiveMass", 496, LIST_F32, 1, W(warhead.explosiveMass)},
    {"FuzeDistance", 500, LIST_F32, 1, W(warhead.fuzeDistance)},
    {"BlastRadius", 504, LIST_F32, 1, W(warhead.blastRadius)},
    {"SubmunitionCount", 508, LIST_I32, 1, W(warhead.submunitionCount)},
    {"SubmunitionSpread", 512, LIST_F32, 1, W(warhead.submunitionSpread)},
    {"GuidanceType", 516, LIST_I16, 1, W(guidance.guidanceType)},
    {"HitChance", 518, LIST_I16, 1, W(guidance.hitChance)},
    {"GuidanceDelay", 520, LIST_F32, 1, W(guidance.guidanceDelay)},
    {"ManeuverLimit", 524, LIST_F32, 1, W(guidance.maneuverLimit)},
    {"Performance", 528, LIST_F32, 1, W(guidance.performance)},
    {"FieldOfView", 532, LIST_F32, 1, W(guidance.fieldOfView)},
    {"GimbalAngle", 536, LIST_F32, 1, W(guidance.gimbalAngle)},
    {"TrackRate", 540, LIST_F32, 1, W(guidance.trackRate)},
    {"MaxRange", 544, LIST_F32, 1, W(guidance.maxRange)},
    {"LockChance", 548, LIST_I16, 1, W(guidance.lockChance)},
    {"ValueCount", 550, LIST_I16, 1, W(guidance.valueCount)},
    {"AimErrorRadius", 552, LIST_F32, 1, W(guidance.aimErrorRadius)},
};

// Used after kWarheadGuidance, which ends at 552 + 4 = 556. Nozzle is three floats, so its 12
// bytes run from 1104 to 1116.
constexpr ListField kMissile[] = {
    {"AnimationSequence", 572, LIST_I32, 1, W(missile.animationSequence)},
    {"AnimationDuration", 576, LIST_F32, 1, W(missile.animationDuration)},
    {"AnimationStart", 580, LIST_F32, 1, W(missile.animationStart)},
    {"MinRange", 584, LIST_F32, 1, W(missile.minRange)},
    {"DefaultAimDistance", 588, LIST_F32, 1, W(missile.defaultAimDistance)},
    {"MaxFlightTime", 592, LIST_F32, 1, W(missile.maxFlightTime)},
    {"CountermeasureResistance", 596, LIST_F32, 1, W(missile.countermeasureResistance)},
    {"JammingResistance", 600, LIST_F32, 1, W(missile.jammingResistance)},
    {"GuidanceFlags", 604, LIST_U32, 1, W(missile.guidanceFlags)},
    {"IgnitionDelay", 608, LIST_F32, 1, W(missile.ignitionDelay)},
    {"BoostDuration", 612, LIST_F32, 1, W(missile.boostDuration)},
    {"BoostThrust", 616, LIST_F32, 1, W(missile.boostThrust)},
    {"SmokeTrail", 620, LIST_TEXT, 64, W(missile.smokeTrailName)},
    {"MotorSound", 684, LIST_TEXT, 64, W(missile.motorSoundName)},
    {"BoostFlame", 756, LIST_TEXT, 64, W(missile.boostFlameName)},
    {"BoostSound", 820, LIST_TEXT, 64, W(missile.boostSoundName)},
    {"BoosterNode", 884, LIST_TEXT, 64, W(missile.boosterNodeName)},
    {"SustainDuration", 960, LIST_F32, 1, W(missile.sustainDuration)},
    {"SustainThrust", 964, LIST_F32, 1, W(missile.sustainThrust)},
    {"SustainFlame", 968, LIST_TEXT, 64, W(missile.sustainFlameName)},
    {"SustainSound", 1032, LIST_TEXT, 64, W(missile.sustainSoundName)},
    {"Nozzle", 1104, LIST_F32, 3, W(missile.nozzle)},
    {"LoftAngle", 1128, LIST_F32, 1, W(missile.loftAngleDegrees)},
    {"DiveAngle", 1132, LIST_F32, 1, W(missile.diveAngleDegrees)},
    {"LoftAltitude", 1136, LIST_F32, 1, W(missile.loftAltitude)},
    {"LiftCoefficient", 1140, LIST_F32, 1, W(missile.liftCoefficient)},
};

// Tubes holds three floats per tube in one run. The 384 bytes from 712 to LaunchEffect at 1096
// have room for 32 tubes of 12 bytes, so a larger ROCKET_POD_TUBES would make the two fields
// overlap.
constexpr ListField kRocketPod[] = {
    {"Rocket", 492, LIST_TEXT, 64, W(pod.rocketName)},
    {"RoundCount", 564, LIST_I32, 1, W(pod.roundCount)},
    {"RoundsPerSecond", 568, LIST_F32, 1, W(pod.roundsPerSecond)},
    {"Node1", 576, LIST_TEXT, 64, W(pod.nodeNames[0])},
    {"Node2", 640, LIST_TEXT, 64, W(pod.nodeNames[1])},
    {"Tubes", 712, LIST_F32, ROCKET_POD_TUBES * 3, W(pod.tubes)},
    {"LaunchEffect", 1096, LIST_TEXT, 64, W(pod.launchEffectName)},
};

constexpr ListField kGunPod[] = {
    {"Gun", 492, LIST_TEXT, 64, W(gunPod.gunName)},
};

// CameraFlags is a single byte at 531, so it needs LIST_U8; a wider type would take in its
// neighbours. PodAngles are copied as they stand, and the reader converts them to radians only for
// some pod kinds.
constexpr ListField kSensorPod[] = {
    {"PodKind", 492, LIST_I32, 1, W(sensorPod.podKind)},
    {"CameraFlags", 531, LIST_U8, 1, W(sensorPod.cameraFlags)},
    {"PodAngles", 544, LIST_F32, 3, W(sensorPod.angles)},
};

constexpr ListField kTank[] = {
    {"ContentMass", 492, LIST_F32, 1, W(tank.contentMass)},
    {"HasSecondModel", 496, LIST_I32, 1, W(tank.hasSecondModel)},
    {"SecondModel", 500, LIST_TEXT, 64, W(tank.secondModelName)},
};

// Positions and Angles hold three floats per rack position. The 72 bytes from 508 to 580 have room
// for six, so RACK_POSITIONS cannot go past 6 without moving Angles. The reader takes the angles
// as degrees.
constexpr ListField kRack[] = {
    {"SubKindMask", 492, LIST_U32, 1, W(rack.subKindMask)},
    {"PositionCount", 496, LIST_I32, 1, W(rack.positionCount)},
    {"MaxStoreMass", 500, LIST_F32, 1, W(rack.maxStoreMass)},
    {"MaxStoreLength", 504, LIST_F32, 1, W(rack.maxStoreLength)},
    {"Positions", 508, LIST_F32, RACK_POSITIONS * 3, W(rack.positions)},
    {"Angles", 580, LIST_F32, RACK_POSITIONS * 3, W(rack.angles)},
};

// Offsets of ours in bytes the gun list's other readers leave free (64..199).
constexpr ListField kGun[] = {
    {"Name", 0, LIST_TEXT, 64, G(name)},
    {"CaseCalibre", 64, LIST_F32, 1, G(caseCalibre)},
    {"FireAnimationRate", 68, LIST_F32, 1, G(fireAnimationRate)},
    {"Reliability", 72, LIST_I32, 1, G(reliability)},
    {"UnjamChance", 76, LIST_I32, 1, G(unjamChance)},
    {"LoopedSound", 80, LIST_I32, 1, G(loopedSound)},
    {"DragDivisor", 84, LIST_F32, 1, G(dragDivisor)},
    {"MuzzleSpeed", 200, LIST_F32, 1, G(muzzleSpeed)},
    {"RoundMass", 204, LIST_F32, 1, G(roundMass)},
    {"ExplosiveMass", 208, LIST_F32, 1, G(explosiveMass)},
    {"Accuracy", 212, LIST_F32, 1, G(accuracy)},
    {"DragFactor", 220, LIST_F32, 1, G(dragFactor)},
    {"ShotInterval", 224, LIST_F32, 1, G(shotInterval)},
    {"BlastRadius", 228, LIST_F32, 1, G(blastRadius)},
    {"TimeOfFlightFactor", 232, LIST_F32, 1, G(timeOfFlightFactor)},
    {"FiringEffect", 244, LIST_TEXT, 64, G(firingEffectName)},
    {"FiringSound", 308, LIST_TEXT, 64, G(firingSoundName)},
    {"FlashLight", 382, LIST_I16, 1, G(flashLight)},
    {"FlashColour", 384, LIST_F32, 3, G(flashColour)},
    {"FlashRange", 396, LIST_F32, 1, G(flashRange)},
    {"FlashTime", 400, LIST_F32, 1, G(flashTime)},
    {"TracerTexture", 404, LIST_TEXT, 64, G(tracerTextureName)},
    {"TracerHalfWidth", 472, LIST_F32, 1, G(tracerHalfWidth)},
    {"TracerWidthGrowth", 476, LIST_F32, 1, G(tracerWidthGrowth)},
    {"TracerStreakLength", 480, LIST_F32, 1, G(tracerStreakLength)},
    {"TracerVisibleDistance", 484, LIST_F32, 1, G(tracerVisibleDistance)},
    {"TracerStreakDistance", 488, LIST_F32, 1, G(tracerStreakDistance)},
    {"EffectSection", 492, LIST_TEXT, 64, G(effectSection)},
    {"Flags", 560, LIST_I32, 1, G(flags)},
};

#undef W
#undef G

// N comes from the array itself, so a row added to a table is counted without a second edit.
template <size_t N>
constexpr ListFieldSpan span(const ListField (&a)[N]) {
  return {a, static_cast<int>(N)};
}

// Indexed by store kind, so the order must follow the kind numbers. Each size must reach past the
// last field of the kind's tables, since the reader checks the file against this size alone: a
// missile's last field ends at 1140 + 4 = 1144 of 1152 bytes.
constexpr int kRecordSizes[STORE_KIND_COUNT] = {584, 1152, 1168, 632, 780, 568, 656};

}  // namespace

int wpnRecordSize(int kind) { return kind >= 0 && kind < STORE_KIND_COUNT ? kRecordSizes[kind] : 0; }

// The caller supplies room for three spans; those past the returned number are left as they were.
int wpnRecordLayout(int kind, ListFieldSpan parts[3]) {
  if (kind < 0 || kind >= STORE_KIND_COUNT) return 0;
  parts[0] = span(kCommon);
  switch (kind) {
    case STORE_UNGUIDED: parts[1] = span(kWarheadGuidance); return 2;
    case STORE_MISSILE: parts[1] = span(kWarheadGuidance); parts[2] = span(kMissile); return 3;
    case STORE_ROCKET_POD: parts[1] = span(kRocketPod); return 2;
    case STORE_GUN_POD: parts[1] = span(kGunPod); return 2;
    case STORE_SENSOR_POD: parts[1] = span(kSensorPod); return 2;
    case STORE_DROP_TANK: parts[1] = span(kTank); return 2;
    // The range test above leaves only the rack for this branch. A kind added to the enum without
    // its own case would be read as a rack.
    default: parts[1] = span(kRack); return 2;
  }
}

ListFieldSpan wpnGunLayout() { return span(kGun); }

// Multiplies count by the width of one element: Nozzle with 3 floats gives 12. The default covers
// the three 4-byte types.
int wpnFieldBytes(const ListField& f) {
  switch (f.type) {
    case LIST_I16: return 2 * f.count;
    case LIST_U8:
    case LIST_TEXT: return f.count;
    default: return 4 * f.count;
  }
}
