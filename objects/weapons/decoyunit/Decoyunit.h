// Decoyunit: flares and chaff. A countermeasure is a falling point mass with a particle effect
// whose constant heat or radar signature the seekers read; the dispensing aircraft offers it
// to the missiles that chase it.
#pragma once
#include "MatrixClass.h"
#include "PointMass.h"
#include "WeaponModule.h"

// FlareData (index 0) and ChaffData (1) of Decoyunit.ini.
struct DecoyDataClass {
  // Tested before a particle effect is asked for, so -1 lets the countermeasure fly without one.
  int effectId;  // -1 none
  // A key absent from the ini reads as 0. dragFactor is the fraction of horizontal speed lost per
  // unit of dt, and lifeTime is counted down in that same unit.
  float maxVisibleDistance, heatSignature, radarCrossSection, dragFactor, lifeTime, velocityDeviation;
};

class DecoyunitFactory final : public WeaponFactoryBase {
 public:
  void BeginSession() override;
  BaseObjectClass* CreateObject(const void* record) override;

  // Indexed by the record's kind. Countermeasures keep pointers into this array, so it is refilled
  // in place and must outlive them.
  DecoyDataClass data[2] = {};
};
extern DecoyunitFactory g_DecoyunitFactory;

// Presents itself through three small parts, each with a pointer back to the countermeasure, so
// that motion, combat and signature read the same body and settings row and hold no state of their
// own.
class CountermeasureClass final : public BaseObjectClass {
 public:
  int GetInterface(int kind, void** out) override;
  void DoInitialize(const void* record) override;
  void Update(float dt) override;

  // Null until DoInitialize accepts a record; until then the signature getters answer 0.
  const DecoyDataClass* data = nullptr;
  PointMassClass body;
  // Passed by address to ptsCreateEffect on each step, so one handle serves the whole flight;
  // DoInitialize sets it back to -1.
  int handle = -1;
  // Starts at lifeTime; the step that takes it below zero ends the countermeasure.
  float life = 0.0f;

 private:
  struct Motion final : ObjectMotionClass {
    explicit Motion(CountermeasureClass* o) : o(o) {}
    // Forwarded to the owner, as in the other two parts, so a caller holding one part can reach
    // the rest and gets the same answers.
    int GetInterface(int kind, void** out) override { return o->GetInterface(kind, out); }
    void GetPosition(PositionClass* out) override { *out = o->body.position; }
    void GetVelocity(VectorClass* out) override { *out = o->body.velocity; }
    // The body has no attitude, so the answers are fixed and agree with each other: identity,
    // forward along +y, zero angles. The two orientation setters ignore their input for the same
    // reason.
    void GetOrientation(MatrixClass* out) override { *out = MatrixClass::Identity(); }
    void GetForward(VectorClass* out) override { *out = {0.0f, 1.0f, 0.0f}; }
    void GetAngles(VectorClass* out) override { *out = {0.0f, 0.0f, 0.0f}; }
    void SetPosition(const PositionClass* p) override { o->body.position = *p; }
    void SetVelocity(const VectorClass* v) override { o->body.velocity = *v; }
    void SetOrientation(const MatrixClass*) override {}
    void SetAngles(const VectorClass*) override {}
    CountermeasureClass* o;
  } m_Motion{this};
  // Answers as something that cannot be hit: not alive, no radius, no point inside and no segment
  // crossing. It has no target either, hence the id -1.
  struct Combat final : ObjectCombatClass {
    explicit Combat(CountermeasureClass* o) : o(o) {}
    int GetInterface(int kind, void** out) override { return o->GetInterface(kind, out); }
    int IsAlive() override { return 0; }
    float GetRadius() override { return 0.0f; }
    int IsPointInside(const PositionClass*) override { return 0; }
    int IntersectSegment(const PositionClass*, const PositionClass*, PositionClass*) override { return 0; }
    int HitsSegment(const PositionClass*, const PositionClass*) override { return 0; }
    int ReportCollision(int, float, int) override { return 0; }
    void NotifyKilledBy(int) override {}
    void ClearTarget() override {}
    int GetTargetID() override { return -1; }
    float GetTargetValue() override { return 0.0f; }
    CountermeasureClass* o;
  } m_Combat{this};
  // Every point the seekers ask for is the countermeasure's position.
  struct Signature final : ObjectSignatureClass {
    explicit Signature(CountermeasureClass* o) : o(o) {}
    int GetInterface(int kind, void** out) override { return o->GetInterface(kind, out); }
    void GetCenter(PositionClass* out) override { *out = o->body.position; }
    void GetTopPoint(PositionClass* out) override { *out = o->body.position; }
    void GetApparentPosition(PositionClass* out, const PositionClass*) override { *out = o->body.position; }
    void GetRadarPosition(PositionClass* out, const PositionClass*) override { *out = o->body.position; }
    // The row is checked because this part can be asked before DoInitialize has chosen one.
    float GetVisibleDistance() override { return o->data ? o->data->maxVisibleDistance : 0.0f; }
    float GetMaxVisibleDistance() override { return o->data ? o->data->maxVisibleDistance : 0.0f; }
    // The viewpoint is ignored, so the heat is the same from every side.
    float GetHeatSignature(const PositionClass*) override { return o->data ? o->data->heatSignature : 0.0f; }
    float GetRadarCrossSection(const PositionClass*) override { return o->data ? o->data->radarCrossSection : 0.0f; }
    // From here on the answers are those of an object with no radar and no jammer, and the setters
    // drop their input.
    float GetRadarStrengthAt(const PositionClass*, int) override { return 0.0f; }
    int GetRadarState() override { return 0; }
    int GetRadarTargetID() override { return -1; }
    float GetSignature12() override { return 0.0f; }
    float GetSignature13() override { return 0.0f; }
    float GetSignature14() override { return 0.0f; }
    void SetRadarMode(int) override {}
    void SetRadarTarget(int) override {}
    void NotifyRadarContact(int, int) override {}
    void MarkDetected() override {}
    int GetDetectedPosition(PositionClass*) override { return 0; }
    int IsJamming() override { return 0; }
    float GetJammingToward(const PositionClass*) override { return 0.0f; }
    float GetJammingStrength(BaseObjectClass*) override { return 0.0f; }
    void SetSignature23(intptr_t, intptr_t, intptr_t) override {}
    void SetSignature24(intptr_t, intptr_t, intptr_t) override {}
    CountermeasureClass* o;
  } m_Signature{this};
};
