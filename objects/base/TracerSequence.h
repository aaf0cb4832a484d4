// Which rounds of a gun are tracers: every loading-th. Guns built one after another start at
// different places of the sequence, so the tracers of a formation's or a battery's guns are
// out of step; the module keeps the count of guns (`phase`) and resets it as a flight starts.
#pragma once
#include <cstdint>

class TracerSequenceClass {
 public:
  // A gun without tracers (loading 0 or less) keeps its place at -1 and leaves `phase` alone.
  void Start(int loading, int& phase) {
    m_Loading = static_cast<int16_t>(loading > 0 ? loading : 0);
    m_Place = m_Loading > 0 ? static_cast<int16_t>(phase++ % m_Loading) : int16_t(-1);
  }
  // Nonzero when the round fired now is a tracer.
  int Next() {
    if (m_Loading <= 0) return 0;
    m_Place = static_cast<int16_t>((m_Place + 1) % m_Loading);
    return m_Place == 0;
  }
  int Place() const { return m_Place; }

 private:
  int16_t m_Place = -1;
  int16_t m_Loading = 0;
};
