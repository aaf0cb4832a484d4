// LookupTable1DClass: a uniformly spaced table of one variable (atmosphere by
// altitude, coefficients by speed or angle), interpolated linearly.
#pragma once
#include <cstdint>

class IniFileClass;

// A Data text is read to 4096 characters: no table can give more values than that.
constexpr int LOOKUP_TABLE_MAX_VALUES = 4096;

class LookupTable1DClass {
 public:
  LookupTable1DClass() = default;
  ~LookupTable1DClass() { Free(); }
  LookupTable1DClass(const LookupTable1DClass&) = delete;
  LookupTable1DClass& operator=(const LookupTable1DClass&) = delete;

  // Replaces the contents; values may be null (all zero). A spacing that is
  // not above 0 (or not finite) is refused with a message and leaves the
  // table empty. 0 when refused or without memory.
  int Create(int count, float deltaX, float startX, const float* values);
  // The default value while the table has no values; the end values (or the
  // end slopes, when extrapolating) beyond the ends.
  float Interpolate(float x) const;
  // Releases the values; the extrapolate flag, StartX and the default stay.
  void Free();

  int GetCount() const { return m_Count; }
  const float* GetValues() const { return m_pValues; }

  // In the order the table has always kept them. The extrapolate flag and the
  // default value belong to the owner: Create and the reader never set them.
  int32_t m_Count = 0;
  int32_t m_Extrapolate = 0;  // nonzero: straight lines beyond both ends; 0: the end values hold
  float m_DeltaX = 0.0f;
  float m_InvDeltaX = 0.0f;
  float m_StartX = 0.0f;
  float m_Default = 0.0f;  // every look-up while there are no values

 private:
  // The reader fills the values in place.
  friend int iniReadLookupTable1D(IniFileClass* ini, const char* section, const char* prefix,
                                  LookupTable1DClass* table);
  float* m_pValues = nullptr;  // through shellAlloc, owned
};

// Reads prefix + "NumData", "DeltaX", "StartX" and "Data" of a section. 0 and
// the table untouched when NumData is missing or not positive; 0 with an empty
// table when the spacing or a count above LOOKUP_TABLE_MAX_VALUES is refused, or
// memory runs out.
int iniReadLookupTable1D(IniFileClass* ini, const char* section, const char* prefix, LookupTable1DClass* table);
