// The readers of the three binary weapon files, on the file's bytes: the weapon type list, the
// gun type list and the ballistic drag table. They never read past the bytes given; what they
// refuse they name with the file and the entry. The records come zero-filled from new, with the
// kind's fields as the file holds them (run-time fields are the type lists' to set).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "WeaponListLayout.h"

// Where the readers' messages go (the module's debug print, a test's list).
struct ListReporter {
  void (*report)(void* context, const char* text);
  void* context;
  void Printf(const char* format, ...) const __attribute__((format(printf, 2, 3)));
};

// 1 and every record; 0, nothing in *out and the messages when any entry is bad or the
// version is not 2.
int wpnReadWeaponList(const uint8_t* data, size_t size, const char* fileName, const ListReporter& reporter,
                      std::vector<WeaponTypeRecord*>* out);
// The records up to the first bad one (named in a message); 0 when reading stopped early or
// the version is not 0.
int wpnReadGunList(const uint8_t* data, size_t size, const char* fileName, const ListReporter& reporter,
                   std::vector<GunTypeRecord*>* out);
// int32 count, float step, float start, count floats. 1 and the table; 0 with a message for a
// count below 1, a step that is not positive and finite, a start or value that is not finite,
// or a count the file cannot hold: all checked before anything is allocated.
int wpnReadBallisticTable(const uint8_t* data, size_t size, const char* fileName, const ListReporter& reporter,
                          float* step, float* start, std::vector<float>* values);

// One record's fields from its bytes (at least wpnRecordSize(kind) or GUN_RECORD_SIZE of them)
// into the in-memory record; 0 and the first bad field when a text is not terminated or a
// number is not finite.
int wpnReadFields(const uint8_t* bytes, const ListFieldSpan& fields, void* record, const ListField** bad);
