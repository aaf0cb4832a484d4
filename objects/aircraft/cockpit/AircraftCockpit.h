// The cockpit every aircraft carries: one seat of its type's cockpit data shown on the
// aircraft, the pilot's eye moved by a small spring-damper head, the view system's answers, and
// each frame the seat's instruments driven from the aircraft's state.
#pragma once
#include "CockpitClass.h"
#include "CockpitData.h"
#include "MatrixClass.h"
#include "VectorClass.h"

struct AircraftCockpitDataClass;
struct AircraftFlightState;
struct CockpitSeatViewClass;
struct InstrumentItemClass;
struct ObjectStateBlock;
class ModelClass;
class LightClass;

// The value's position by the item's set pairs (n = 0: the value itself).
float ckpMapInstrumentValue(const InstrumentItemClass& item, float value);
// The texture offsets of the digit images: 0..9, and 10 the blank.
const float* ckpDigitOffset(int digit);

// What the instruments read that is not the aircraft's own: the time of day and the
// navigation point's bearing and range, the controller's course.
struct CockpitWorldValues {
  int hours, minutes, seconds;
  float bearing, range, course;
};

class AircraftCockpitClass final : public CockpitClass {
 public:
  ~AircraftCockpitClass() override;
  void Attach(const void* cockpitData, ObjectStateBlock* owner) override;
  void SelectSeat(int seat) override;
  void Release() override;
  void GetViewOrientation(MatrixClass* out) override;
  PositionClass* GetViewPosition(PositionClass* out) override;
  void Update() override;
  void Draw(int show) override;
  int UpdateView() override;
  void ResolveNodes(ModelClass* model) override;
  int GetClipDistances(float* externalNear, float* internalFar, float* internalNear) override;
  // viewAngles: pitch (x) and heading (y) of the view.
  int GetHeadLimits(const VectorClass* viewAngles, float* maxYaw, float* minYaw, float* maxPitch,
                    float* minPitch) override;
  int GetMovementLimits(VectorClass* min, VectorClass* max) override;
  int IsOpenCockpit() override;
  int IsExternalViewBlocked() override;

  void ReleaseModel();
  void ResetHead();
  void ChangeSeat(int seat);
  void SetHeadMotionScale(float scale) { m_HeadMotionScale = scale; }
  void SetHeadBob(float amplitude, float frequency);
  void SetActive(int active);
  // The head step alone (Update also follows the peak load).
  void UpdateHead();
  void UpdateInstruments();
  // The time of day, and the bearing and range of the controller's navigation point and its
  // course (0 without a route).
  CockpitWorldValues WorldValues() const;
  void PlaceModel();
  // The cockpit's spot light at the eye (view: the camera's axes), from the seat's light values
  // (its night light while the day's light is at most the seat's threshold, else half the sun's
  // light, less looking into the sun), submitted.
  void LightCockpit(LightClass* light, const MatrixClass& view, float lightLevel, LightClass* sun);
  // The player's gunsight and HUD, once a drawn frame, on the view axes of the orientation and
  // the seat; 0 for an aircraft that is not the player's.
  int DrawGunsight(const MatrixClass& orientation, int suppress);
  // The value an instrument shows; 0 in flag when it is not to be driven.
  float InstrumentValue(const InstrumentItemClass& item, const CockpitInstrumentClass& in, const CockpitWorldValues& w,
                        int* drive);
  // The weapon panel's values, from the aircraft's stations and selections.
  float WeaponValue(const InstrumentItemClass& item, const CockpitInstrumentClass& in, int* drive);
  void DriveInstrument(const InstrumentItemClass& item, const CockpitInstrumentClass& in, float value, int flag);

  const CockpitSeatViewClass* Seat() const { return m_Seat; }
  ModelClass* Model() const { return m_Model; }
  const VectorClass& HeadPosition() const { return m_HeadPosition; }
  const VectorClass& HeadVelocity() const { return m_HeadVelocity; }
  void SetHead(const VectorClass& position, const VectorClass& velocity) {
    m_HeadPosition = position;
    m_HeadVelocity = velocity;
  }
  float PeakLoad() const { return m_PeakLoad; }
  float HeadMotionScale() const { return m_HeadMotionScale; }
  float BobAmplitude() const { return m_BobAmplitude; }
  float BobFrequency() const { return m_BobFrequency; }
  int IsActive() const { return m_Active; }

 private:
  CockpitSeatFileData* SeatFile();
  void CounterWheels(const InstrumentItemClass& item, const CockpitInstrumentClass& in, int first, int count,
                     float unit, float value);
  void DrumAltimeter(const InstrumentItemClass& item, const CockpitInstrumentClass& in, float* value);

  VectorClass m_EyeOffset = {0, 0, 0};
  VectorClass m_HeadPosition = {0, 0, 0}, m_HeadVelocity = {0, 0, 0};
  ObjectStateBlock* m_Owner = nullptr;
  AircraftCockpitDataClass* m_Data = nullptr;
  CockpitSeatViewClass* m_Seat = nullptr;
  int m_SeatIndex = -1;
  ModelClass* m_Model = nullptr;
  ModelClass* m_External = nullptr;
  float m_BobAmplitude = 0, m_BobFrequency = 0, m_BobPhase = 0;
  float m_HeadMotionScale = 1.0f;
  int m_Active = 0;
  float m_PeakLoad = 1.0f;
};
