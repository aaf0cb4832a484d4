// Bytes as an effect file's text, read against the recording device (no GL:
// reading compiles no programs). Every read must end in a refusal that names
// its line, or in an effect whose every parameter, annotation and technique
// describes itself consistently.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FxEffect.h"
#include "RecordingDevice.h"

namespace {

using namespace raster;

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "FxEffectFuzz: %s\n", what);
  abort();
}

// "line N: ..." with N at least 1.
bool namesALine(const std::string& error) {
  if (error.rfind("line ", 0) != 0) return false;
  size_t i = 5;
  while (i < error.size() && error[i] >= '0' && error[i] <= '9') ++i;
  return i > 5 && error[5] != '0' && error.compare(i, 2, ": ") == 0 && error.size() > i + 2;
}

void checkObject(const FxEffect& fx, FxHandle h, bool annotation) {
  FxParameterDesc d;
  Check(fx.GetParameterDesc(h, &d) == kOk, "a listed object has no description");
  Check(d.name && d.semantic, "a description without its names");
  Check(d.rows >= 1 && d.rows <= 4 && d.columns >= 1 && d.columns <= 4, "a shape outside 1..4");
  Check(d.elements >= 0 && d.annotations >= 0, "a negative count");
  const char* text = nullptr;
  Check((fx.GetString(h, &text) == kOk) == (d.type == FxType::String), "GetString disagrees with the type");
  if (text) (void)strlen(text);
  if (annotation) return;
  for (int i = 0; i < d.annotations; ++i) checkObject(fx, fx.GetAnnotation(h, i), true);
  Check(!fx.GetAnnotation(h, d.annotations), "an annotation beyond the count");
  // The value holds exactly its stated bytes; writing it back changes nothing.
  if (d.bytes == 0) return;
  std::vector<uint8_t> value(d.bytes + 4, 0xA5), again(d.bytes + 4, 0x5A);
  Check(fx.GetValue(h, value.data(), d.bytes + 4) == kOk, "a value that cannot be read");
  Check(value[d.bytes] == 0xA5, "a value longer than its bytes");
  Check(const_cast<FxEffect&>(fx).SetValue(h, value.data(), d.bytes) == kOk, "a value that cannot be set");
  fx.GetValue(h, again.data(), d.bytes);
  Check(memcmp(value.data(), again.data(), d.bytes) == 0, "a value changed by setting itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RecordingSystem system;
  static RecordingDevice device(&system, PresentParams{});
  // Its own copy, so the sanitizers see a read past its end (and never null).
  std::unique_ptr<char[]> text(new char[size]);
  if (size) memcpy(text.get(), data, size);
  std::unique_ptr<FxEffect> fx;
  std::string errors;
  Result r = FxEffect::Create(&device, text.get(), size, &fx, &errors);
  if (r != kOk) {
    Check(!fx, "a refused effect was made");
    Check(namesALine(errors), "a refusal that names no line");
    return 0;
  }
  Check(fx != nullptr, "an accepted effect was not made");
  FxEffectDesc desc;
  Check(fx->GetDesc(&desc) == kOk && desc.parameters >= 0 && desc.techniques >= 0, "no description");
  for (int i = 0; i < desc.parameters; ++i) {
    FxHandle p = fx->GetParameter(nullptr, i);
    Check(p != nullptr, "a parameter missing below the count");
    checkObject(*fx, p, false);
    FxParameterDesc d;
    fx->GetParameterDesc(p, &d);
    FxHandle byName = fx->GetParameterByName(nullptr, d.name);
    Check(byName != nullptr, "a parameter not found by its name");
  }
  Check(!fx->GetParameter(nullptr, desc.parameters), "a parameter beyond the count");
  for (int i = 0; i < desc.techniques; ++i) {
    FxHandle t = fx->GetTechnique(i);
    Check(t != nullptr, "a technique missing below the count");
    for (int a = 0; fx->GetAnnotation(t, a); ++a) checkObject(*fx, fx->GetAnnotation(t, a), true);
  }
  Check(!fx->GetTechnique(desc.techniques), "a technique beyond the count");
  system.log.clear();
  return 0;
}
