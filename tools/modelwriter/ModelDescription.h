// The text description a model is written from (README.md gives the format):
// parsed into the same records the engine's model reader fills, so what the
// tool writes and what the reader reads can be compared field by field.
#pragma once
#include <array>
#include <string>

#include "ModelFileRecords.h"

namespace modelwriter {

struct ModelDescription {
  std::string title;                                     // base of every file name
  modelfile::ModelFileData model;                        // nodes sized to the level count, materials, sequences
  std::array<float, modelfile::kMaxLevels> distances{};  // metres, per level
  bool writeIni = true;
  bool castShadow = false;
  float maxVisibleDistance = 0, shadowCastDist = 0;
  bool shadowFile = false;  // some node has a shadow mesh
  std::string damagedPostFix, destroyedPostFix;
  // "sections <file>": INI sections of a file beside the description, written after the
  // model's own (an aircraft INI is also its model INI). The tool reads the file.
  std::string sectionsFile;
  std::string sectionsText;
};

// false with "source:line: what" in error.
bool parseDescription(const std::string& text, const std::string& source, ModelDescription& out, std::string& error);

// "<title>.LOD" for the first level, "<title>_<n>.LOD" for level n after it.
std::string lodFileName(const ModelDescription& d, int level);
std::string shdFileName(const ModelDescription& d);
// The model INI, CR LF line ends.
std::string iniText(const ModelDescription& d);
// Writes the INI (unless the description says not to), every level and the SHD file into folder.
bool writeModelFiles(const ModelDescription& d, const std::string& folder, std::string& error);

}  // namespace modelwriter
