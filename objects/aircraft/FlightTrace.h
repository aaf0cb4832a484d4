// The flight-model trace FM.out: for the player's aircraft, the body velocity and rates, every
// component's flow, coefficients, force and moment, and the force and moment sums of each
// component step. Written only while the test switch KESH_FM_TRACE names the file; the trace
// clock gains 0.1 each step and the file closes at 330.
#pragma once
#include "VectorClass.h"

class FlightTraceClass {
 public:
  // Reads the switch at the start of a flight.
  void BeginFlight();
  void EndFlight();
  // The player's component step begins: the clock moves and, while the file is open, the head
  // of the step's line is written.
  void BeginStep(float stallValue, const VectorClass& velocity, const VectorClass& rates);
  // The step's line ends with the sums of its forces and moments.
  void EndStep(const VectorClass& force, const VectorClass& moment);
  int IsWriting() const { return m_Writing; }
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  static constexpr float kStartTime = 0.0f;
  static constexpr float kEndTime = 330.0f;

 private:
  void Close();

  int m_On = 0;
  int m_File = -1;
  int m_Writing = 0;
  int m_Refused = 0;
  float m_Clock = 0.0f;
  char m_Path[260] = {};
};

extern FlightTraceClass g_FlightTrace;
