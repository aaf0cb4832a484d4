// Bytes as each of the three binary weapon files: the weapon type list, the gun type list and
// the ballistic table. Every read must end in a refusal with a message, or in records whose
// texts end inside their fields and whose numbers are finite.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "WeaponListReader.h"

namespace {

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "WeaponListFuzz: %s\n", what);
  abort();
}

void CountMessage(void* context, const char*) { ++*static_cast<int*>(context); }

void CheckFields(const void* record, const ListFieldSpan& span) {
  const uint8_t* base = static_cast<const uint8_t*>(record);
  for (int i = 0; i < span.count; ++i) {
    const ListField& f = span.fields[i];
    if (f.type == LIST_TEXT) Check(std::memchr(base + f.recordOffset, 0, f.count) != nullptr, "a text without its end");
    if (f.type != LIST_F32) continue;
    for (int k = 0; k < f.count; ++k) {
      float v;
      std::memcpy(&v, base + f.recordOffset + 4 * k, 4);
      Check(std::isfinite(v), "a number that is not finite");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader's own copy, so the sanitizers see a read past its end.
  std::vector<uint8_t> bytes(data, data + size);
  int messages = 0;
  ListReporter reporter{CountMessage, &messages};

  std::vector<WeaponTypeRecord*> weapons;
  if (wpnReadWeaponList(bytes.data(), bytes.size(), "fuzz", reporter, &weapons)) {
    for (WeaponTypeRecord* w : weapons) {
      ListFieldSpan parts[3];
      int n = wpnRecordLayout(w->storeKind, parts);
      Check(n > 0, "a record of no kind");
      for (int k = 0; k < n; ++k) CheckFields(w, parts[k]);
      if (w->storeKind == STORE_RACK) Check(w->rack.positionCount >= 0 && w->rack.positionCount <= 6, "rack count");
      delete w;
    }
  } else {
    Check(weapons.empty(), "a refused weapon list keeps records");
    Check(messages > 0, "a weapon list refused without a message");
  }

  messages = 0;
  std::vector<GunTypeRecord*> guns;
  int whole = wpnReadGunList(bytes.data(), bytes.size(), "fuzz", reporter, &guns);
  Check(whole || messages > 0, "a gun list cut short without a message");
  for (GunTypeRecord* g : guns) {
    CheckFields(g, wpnGunLayout());
    delete g;
  }

  messages = 0;
  float step = 0.0f, start = 0.0f;
  std::vector<float> values;
  if (wpnReadBallisticTable(bytes.data(), bytes.size(), "fuzz", reporter, &step, &start, &values)) {
    Check(step > 0.0f && std::isfinite(step) && std::isfinite(start) && !values.empty(), "a bad table header");
    Check(values.size() <= (bytes.size() - 12) / 4, "more values than the file holds");
    for (float v : values) Check(std::isfinite(v), "a table value that is not finite");
  } else {
    Check(values.empty() && messages > 0, "a table refused without a message");
  }
  return 0;
}
