// Effect files (.fx) on the device layer, in place of D3DX's effects. The file
// is read for its parameters (type, semantic, annotations, initial value),
// sampler_state blocks, techniques and passes with their state assignments;
// function bodies are skipped. A pass draws with GLSL that the file carries in
// string annotations "VertexGlsl" and "PixelGlsl" (on the pass, or on the
// technique for all its passes); a technique is valid when every pass has both
// and they compile and link.
//
// In the GLSL, a numeric parameter is the uniform of its name; a sampler
// parameter is a sampler2D uniform of its name reading the texture its
// sampler_state names, with the filters and address modes given there; a
// texture parameter may also be read directly as a sampler2D of its name.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RasterDevice.h"

namespace raster {

// Begin's flag that the device state is not saved (nor restored by End).
constexpr uint32_t kFxDoNotSaveState = 0x1;

// Points at a parameter, annotation or technique of one effect; null for none.
using FxHandle = const void*;

enum class FxType : int { Void, Bool, Int, Float, String, Texture, Sampler };
enum class FxClass : int { Scalar, Vector, Matrix, Object, Struct };

struct FxParameterDesc {
  const char* name;
  const char* semantic;  // "" when none
  FxClass cls;
  FxType type;
  int rows, columns;
  int elements;  // 0: not an array
  int annotations;
  uint32_t bytes;  // of the value; 0 for objects
};

struct FxEffectDesc {
  int parameters;
  int techniques;
};

class FxEffect {
 public:
  // Reads the text and makes the effect; on a syntax error kErrInvalidCall with
  // the line and the fault in *errors.
  static Result Create(Device* device, const char* text, size_t bytes, std::unique_ptr<FxEffect>* out,
                       std::string* errors);
  ~FxEffect();

  Result GetDesc(FxEffectDesc* out) const;
  // Top-level parameters by index (parent null); null beyond the count.
  FxHandle GetParameter(FxHandle parent, int index) const;
  FxHandle GetParameterByName(FxHandle parent, const char* name) const;
  // Of a parameter or an annotation.
  Result GetParameterDesc(FxHandle parameterOrAnnotation, FxParameterDesc* out) const;
  // Annotations of a parameter or technique.
  FxHandle GetAnnotation(FxHandle object, int index) const;
  Result GetString(FxHandle parameterOrAnnotation, const char** out) const;
  FxHandle GetTechnique(int index) const;
  FxHandle GetTechniqueByName(const char* name) const;

  // The first valid technique after `after` (null: from the first); compiles the
  // programs of the techniques it tries. kErrNotAvailable when none is valid;
  // GetLog() then tells why.
  Result FindNextValidTechnique(FxHandle after, FxHandle* out);
  Result SetTechnique(FxHandle technique);
  FxHandle GetCurrentTechnique() const { return m_Current; }
  // Whether a pass program of the (valid) technique reads the parameter.
  bool IsParameterUsed(FxHandle parameter, FxHandle technique) const;
  const std::string& GetLog() const { return m_Log; }

  // Copies what fits of bytes into the value; numeric parameters only.
  Result SetValue(FxHandle parameter, const void* data, uint32_t bytes);
  Result GetValue(FxHandle parameter, void* data, uint32_t bytes) const;
  // Holds one reference to the texture until another is set or the device is lost.
  Result SetTexture(FxHandle parameter, Texture* texture);

  // The technique's pass count; flags are Direct3D's and state is never saved.
  Result Begin(int* passes, uint32_t flags);
  // The pass's program, states, values and textures go to the device.
  Result BeginPass(int pass);
  // Values set inside a pass reach its program.
  Result CommitChanges();
  Result EndPass();
  Result End();
  // Drops the texture references (they may be default-pool resources).
  Result OnLostDevice();
  Result OnResetDevice() { return kOk; }

  struct Data;

 private:
  explicit FxEffect(Device* device);
  void Upload();

  Device* m_Device;
  std::unique_ptr<Data> m_Data;
  FxHandle m_Current = nullptr;
  std::string m_Log;
  bool m_Begun = false;
  int m_Pass = -1;
};

}  // namespace raster
