// Reading a model's files through the file manager (FMG), so they may lie on
// disk or in an appended catalog: the model INI with its levels of detail,
// shadow and damage sections, the LOD file of every level, the SHD file, and
// the texture set sections and Decals.ini used when instances are made.
#pragma once
#include <cstdint>
#include <vector>

#include "ModelFileRecords.h"

class IniFileClass;

namespace modelfile {

struct ModelLoadOptions {
  int objectDetail = 2;  // RendererOptions::objectDetail: 0 and 1 pull the switch distances in
  int shadowDetail = 0;  // RendererOptions::shadowDetail: 0 casts no shadow
  int keepMipMaps = 0;   // the model's mip-map flag
};

// The whole file through FMG; false when it cannot be opened.
bool readFileBytes(const char* name, std::vector<uint8_t>& bytes);

// Loads a model: name may carry a path and an extension; altLodName, when
// given, is the one level's file in place of the INI's level sections. The
// directory stack is pushed and popped around it. 1, or 0 after the messages
// (the record is then to be discarded).
int loadModelFiles(ModelFileData& model, const char* name, const char* altLodName, const ModelLoadOptions& options);

// One level's LOD file opened through FMG ("...unable to open file %s!").
int readLodLevel(ModelFileData& model, const char* fileName, int level, int levelCount);
// The Shadow section: the squared range, the cast distance, then the SHD file
// or, without one, the levels whose meshes will cast.
void setUpShadows(ModelFileData& model, IniFileClass& ini, int shadowDetail);
// Pulls the squared switch distances in for object detail 0 and 1.
void scaleSwitchValues(ModelFileData& model, int objectDetail);

// Texture set number `set` (0-based: section "TextureSet%03d" of set + 1).
// false when the section does not exist.
bool readTextureSet(IniFileClass& ini, int set, TextureSetRecord& out);
// A texture set's Decals.ini; false when it cannot be read.
bool readDecals(const char* path, DecalSetRecord& out);

}  // namespace modelfile
