// Where the fields of the weapon and gun records lie in the binary list files, and under which
// key the list tool's text names them. The readers and the list tool share these tables, so the
// file layout is written down once. Fields not listed (run-time fields, bytes of other modules)
// are zero in the files the tool writes and are not read.
#pragma once
#include <cstddef>
#include <cstdint>

#include "interfaces/weapons.h"

enum ListFieldType : uint8_t {
  LIST_I16,   // little-endian int16
  LIST_I32,   // int32
  LIST_U32,   // uint32
  LIST_F32,   // IEEE float, finite
  LIST_U8,
  LIST_TEXT,  // zero-terminated inside count bytes
};

struct ListField {
  const char* key;        // the text key, without regard to case
  uint16_t fileOffset;    // in the record
  uint8_t type;           // ListFieldType
  uint16_t count;         // numbers in a row, or the text field's size
  uint32_t recordOffset;  // in the in-memory record
};

struct ListFieldSpan {
  const ListField* fields;
  int count;
};

// The weapon type list: int16 count, int16 version, then per entry an int32 store kind and the
// record of that kind. The record holds its kind again at this offset.
constexpr int WEAPON_LIST_VERSION = 2;
constexpr int WEAPON_RECORD_KIND_OFFSET = 344;
// Bytes of a record of the kind; 0 for a kind outside 0..6.
int wpnRecordSize(int kind);
// The field tables of a record of the kind, common part first; answers how many (0 for a kind
// outside 0..6). At most three.
int wpnRecordLayout(int kind, ListFieldSpan parts[3]);

// The gun type list: int16 count, int16 version 0, count records.
constexpr int GUN_LIST_VERSION = 0;
constexpr int GUN_RECORD_SIZE = 564;
ListFieldSpan wpnGunLayout();

// Bytes of one field in the file.
int wpnFieldBytes(const ListField& field);
