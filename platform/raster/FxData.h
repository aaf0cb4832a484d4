// What an effect file holds once read: its parameters with their annotations
// and values, and its techniques with their passes and state assignments. The
// reader (FxReader.cpp) fills it; the effect (FxEffect.cpp) draws with it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "FxEffect.h"

namespace raster {

enum class FxKind { Parameter, Annotation, Technique };

struct FxAnnotation {
  FxKind kind = FxKind::Annotation;
  std::string name;
  FxType type = FxType::Void;
  FxClass cls = FxClass::Scalar;
  int rows = 1, columns = 1;
  std::string text;
  std::vector<double> numbers;
};

struct FxSamplerState {
  SAMP state;
  uint32_t value;
};

struct FxParameter {
  FxKind kind = FxKind::Parameter;
  std::string name, semantic;
  FxType type = FxType::Void;
  FxClass cls = FxClass::Scalar;
  int rows = 1, columns = 1, elements = 0;
  std::vector<FxAnnotation> annotations;
  std::vector<uint8_t> value;  // numbers: 4 bytes each, as the type says
  std::string text;            // strings
  std::string samplerTexture;  // samplers: the texture parameter named in sampler_state
  std::vector<FxSamplerState> samplerStates;
  Texture* texture = nullptr;
  uint32_t Bytes() const { return uint32_t(value.size()); }
};

struct FxState {
  RS state;
  uint32_t value;
};

struct FxPass {
  std::string name;
  std::vector<FxAnnotation> annotations;
  std::vector<FxState> states;
  Program* program = nullptr;
  std::vector<int> locations;  // per parameter, -1 when the program does not read it
};

struct FxTechnique {
  FxKind kind = FxKind::Technique;
  std::string name;
  std::vector<FxAnnotation> annotations;
  std::vector<FxPass> passes;
  bool tried = false, valid = false;
};

struct FxEffect::Data {
  std::vector<FxParameter> parameters;
  std::vector<FxTechnique> techniques;
};

// Reads the text into *out; false with the line and the fault in *error.
bool readFxEffect(const char* text, size_t bytes, FxEffect::Data* out, std::string* error);

}  // namespace raster
