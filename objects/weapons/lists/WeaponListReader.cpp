/*
 * Turns the bytes of weapon lists, gun lists and ballistic tables into records and values, and
 * reports what is wrong through a ListReporter. The list readers check the header, then the bytes
 * left for each entry, and only then let wpnReadFields copy the fields by the layout tables.
 * Weapon records get a last step that sets the kind, converts angles and limits rack positions.
 * The readers return 1 for success and 0 for failure, and the caller owns the records left in out.
 */
#include "WeaponListReader.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/ByteOrder.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

const char* nameOf(const char* fileName) { return fileName ? fileName : "(no name)"; }

// Reads the header of a list: count and version.
bool readHeader(const uint8_t* data, size_t size, int* count, int* version) {
  // The header is two signed 16-bit numbers, so a count reaches 32767 at most, and bytes FF FF
  // read as -1, which the callers turn down.
  if (size < 4) return false;
  *count = static_cast<int16_t>(getLE16(data));
  *version = static_cast<int16_t>(getLE16(data + 2));
  return true;
}

const char* kindWord(int type) {
  switch (type) {
    case LIST_TEXT: return "text";
    default: return "number";
  }
}

void reportField(const ListReporter& r, const char* what, int entry, const char* file, const ListField* f) {
  r.Printf("%s #%d in %s: the %s %s at +%d is %s!", what, entry, file, kindWord(f->type), f->key, f->fileOffset,
           f->type == LIST_TEXT ? "not terminated" : "not a finite number");
}

// What a kind's fields need beyond the file's own values.
void finishWeaponRecord(WeaponTypeRecord* w, int kind, int entry, const char* file, const ListReporter& r) {
  // The kind comes from the number in front of the record, not from the copy inside it.
  w->storeKind = kind;
  if (kind == STORE_SENSOR_POD) {
    int pod = w->sensorPod.podKind;
    // Only these pod kinds get bit 0x10 and angles in radians; for other pods the angles keep the
    // file's values.
    if (pod == 4 || pod == 6 || pod == 7) {
      w->sensorPod.cameraFlags |= 0x10;
      for (float& a : w->sensorPod.angles) a *= kDegreesToRadians;
    }
  } else if (kind == STORE_RACK) {
    int n = w->rack.positionCount;
    // The count is limited before the loop below uses it to index angles: -1 becomes 0, and
    // anything above RACK_POSITIONS becomes RACK_POSITIONS.
    if (n < 0 || n > RACK_POSITIONS) {
      r.Printf("Weapon #%d in %s: a rack of %d positions holds %d at most; %d are used.", entry, file, n, RACK_POSITIONS,
               n < 0 ? 0 : RACK_POSITIONS);
      n = w->rack.positionCount = n < 0 ? 0 : RACK_POSITIONS;
    }
    for (int i = 0; i < n; ++i)
      for (float& a : w->rack.angles[i]) a *= kDegreesToRadians;
  }
}

}  // namespace

void ListReporter::Printf(const char* format, ...) const {
  // Without a callback the message is dropped; text beyond 511 characters is cut.
  if (!report) return;
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  report(context, text);
}

// Copies the fields of one table from a file record into the struct with no bounds test, so the
// caller must first check that the whole record is there. On unterminated text or a NaN or
// infinite float it stops, points bad at the field and returns 0. The record is then partly filled
// and must be dropped.
int wpnReadFields(const uint8_t* bytes, const ListFieldSpan& span, void* record, const ListField** bad) {
  uint8_t* base = static_cast<uint8_t*>(record);
  for (int i = 0; i < span.count; ++i) {
    const ListField& f = span.fields[i];
    const uint8_t* p = bytes + f.fileOffset;
    uint8_t* to = base + f.recordOffset;
    switch (f.type) {
      case LIST_TEXT:
        // The terminator must lie within the count bytes, so a 64-byte name holds at most 63
        // characters.
        if (!std::memchr(p, 0, f.count)) {
          if (bad) *bad = &f;
          return 0;
        }
        std::memcpy(to, p, f.count);
        break;
      case LIST_U8: std::memcpy(to, p, f.count); break;
      case LIST_I16:
        for (int k = 0; k < f.count; ++k) {
          int16_t v = static_cast<int16_t>(getLE16(p + 2 * k));
          std::memcpy(to + 2 * k, &v, 2);
        }
        break;
      case LIST_F32:
        for (int k = 0; k < f.count; ++k) {
          float v = getLEFloat(p + 4 * k);
          if (!std::isfinite(v)) {
            if (bad) *bad = &f;
            return 0;
          }
          std::memcpy(to + 4 * k, &v, 4);
        }
        break;
      default:
        for (int k = 0; k < f.count; ++k) {
          uint32_t v = getLE32(p + 4 * k);
          std::memcpy(to + 4 * k, &v, 4);
        }
        break;
    }
  }
  return 1;
}

// Gives the whole list or none of it: one bad entry deletes the records read before it and empties
// out. The clear at the start deletes nothing, so the caller must first free any records that out
// still holds.
int wpnReadWeaponList(const uint8_t* data, size_t size, const char* fileName, const ListReporter& r,
                      std::vector<WeaponTypeRecord*>* out) {
  const char* file = nameOf(fileName);
  out->clear();
  int count = 0, version = 0;
  bool failed = false;
  if (!readHeader(data, size, &count, &version)) {
    r.Printf("Weapon type list %s is too short for its header!", file);
    failed = true;
  } else if (version != WEAPON_LIST_VERSION) {
    r.Printf("Weapon type list %s has version %d; only %d is read!", file, version, WEAPON_LIST_VERSION);
    failed = true;
  } else if (count < 0) {
    r.Printf("Weapon type list %s counts %d entries!", file, count);
    failed = true;
  }
  // at never passes size: readHeader has made sure of the first 4 bytes, and at moves only after a
  // test of the bytes left. So the unsigned size - at cannot wrap.
  size_t at = 4;
  for (int i = 1; !failed && i <= count; ++i) {
    bool bad = false;
    int kind = -1;
    if (size - at < 4) {
      r.Printf("Weapon #%d in %s: the file ends before its kind!", i, file);
      bad = true;
    } else {
      kind = static_cast<int32_t>(getLE32(data + at));
      at += 4;
      // The kind decides the entry's length: a first entry of kind 0 takes 4 + 584 bytes from
      // offset 4, so the second starts at 592.
      int bytes = wpnRecordSize(kind);
      if (bytes == 0) {
        r.Printf("Weapon #%d in %s: kind %d is not 0 to %d!", i, file, kind, STORE_KIND_COUNT - 1);
        bad = true;
      } else if (size - at < static_cast<size_t>(bytes)) {
        r.Printf("Weapon #%d in %s: the file ends inside its %d bytes!", i, file, bytes);
        bad = true;
      } else {
        // The unique_ptr frees the record when a field is bad; release() hands it to out once it
        // is complete.
        std::unique_ptr<WeaponTypeRecord> w(new (std::nothrow) WeaponTypeRecord());
        if (!w) {
          r.Printf("Unable to allocate memory for missile #%d, %s!", i, file);
          r.Printf("Error while reading weapon #%d, %s!", i, file);
          failed = true;
          break;
        }
        ListFieldSpan parts[3];
        int n = wpnRecordLayout(kind, parts);
        for (int k = 0; k < n && !bad; ++k) {
          const ListField* field = nullptr;
          if (!wpnReadFields(data + at, parts[k], w.get(), &field)) {
            reportField(r, "Weapon", i, file, field);
            bad = true;
          }
        }
        at += bytes;
        if (!bad) {
          finishWeaponRecord(w.get(), kind, i, file, r);
          out->push_back(w.release());
        }
      }
    }
    if (bad) {
      r.Printf("Error while reading missile #%d, %s!", i, file);
      r.Printf("Error while reading weapon #%d, %s!", i, file);
      failed = true;
    }
  }
  if (!failed) return 1;
  r.Printf("read error while reading list file %s!", file);
  for (WeaponTypeRecord* w : *out) delete w;
  out->clear();
  return 0;
}

// Gun records share one size, so entry i starts at 4 + (i - 1) * 564, the third at 1132. Records
// read before a bad one stay in out when 0 is returned, and the caller owns those too.
int wpnReadGunList(const uint8_t* data, size_t size, const char* fileName, const ListReporter& r,
                   std::vector<GunTypeRecord*>* out) {
  const char* file = nameOf(fileName);
  out->clear();
  int count = 0, version = 0;
  if (!readHeader(data, size, &count, &version)) {
    r.Printf("Gun type list %s is too short for its header!", file);
    return 0;
  }
  if (version != GUN_LIST_VERSION) {
    r.Printf("Gun type list %s has version %d; only %d is read!", file, version, GUN_LIST_VERSION);
    return 0;
  }
  if (count < 0) {
    r.Printf("Gun type list %s counts %d entries!", file, count);
    return 0;
  }
  size_t at = 4;
  ListFieldSpan layout = wpnGunLayout();
  for (int i = 1; i <= count; ++i, at += GUN_RECORD_SIZE) {
    if (size - at < static_cast<size_t>(GUN_RECORD_SIZE)) {
      r.Printf("Gun #%d in %s: the file ends inside its %d bytes!", i, file, GUN_RECORD_SIZE);
      r.Printf("Error while reading gun #%d, %s!", i, file);
      return 0;
    }
    std::unique_ptr<GunTypeRecord> g(new (std::nothrow) GunTypeRecord());
    if (!g) {
      r.Printf("Unable to allocate memory for gun #%d, %s!", i, file);
      return 0;
    }
    const ListField* field = nullptr;
    if (!wpnReadFields(data + at, layout, g.get(), &field)) {
      reportField(r, "Gun", i, file, field);
      r.Printf("Error while reading gun #%d, %s!", i, file);
      return 0;
    }
    out->push_back(g.release());
  }
  return 1;
}

// The file holds a count, the step, the start and then the floats. On failure values is empty;
// step and start are written only after all the values have passed.
int wpnReadBallisticTable(const uint8_t* data, size_t size, const char* fileName, const ListReporter& r,
                          float* step, float* start, std::vector<float>* values) {
  const char* file = nameOf(fileName);
  values->clear();
  if (size < 12) {
    r.Printf("Ballistic table %s is too short for its header!", file);
    r.Printf("Error while reading table 1D!");
    return 0;
  }
  int32_t n = static_cast<int32_t>(getLE32(data));
  float dx = getLEFloat(data + 4), x0 = getLEFloat(data + 8);
  if (n < 1) {
    r.Printf("Table size %d is less than zero!", n);
    return 0;
  }
  // Written as a negated test so that a NaN is turned down too, since NaN > 0 is false.
  if (!(dx > 0.0f) || !std::isfinite(dx)) {
    r.Printf("Delta-X %f is less than zero!", static_cast<double>(dx));
    return 0;
  }
  if (!std::isfinite(x0)) {
    r.Printf("Ballistic table %s: the start %f is not a finite number!", file, static_cast<double>(x0));
    r.Printf("Error while reading table 1D!");
    return 0;
  }
  // Counts the whole floats after the 12 header bytes: a file of 52 bytes holds 10. Bytes beyond
  // the last value are ignored.
  if ((size - 12) / 4 < static_cast<size_t>(n)) {
    r.Printf("Ballistic table %s holds %d values, not %d!", file, static_cast<int>((size - 12) / 4), n);
    r.Printf("Error while reading table 1D!");
    return 0;
  }
  for (int32_t i = 0; i < n; ++i) {
    if (!std::isfinite(getLEFloat(data + 12 + 4 * static_cast<size_t>(i)))) {
      r.Printf("Ballistic table %s: value %d is not a finite number!", file, i + 1);
      r.Printf("Error while reading table 1D!");
      return 0;
    }
  }
  values->resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) (*values)[i] = getLEFloat(data + 12 + 4 * static_cast<size_t>(i));
  *step = dx;
  *start = x0;
  return 1;
}
