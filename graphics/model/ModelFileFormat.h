// The binary LOD and SHD files, read from and written to byte buffers field
// by field (little-endian, the files' own widths). Every count, index and
// offset is checked against the bytes and the arrays before it is used: a
// damaged file is refused with a message, never read past its end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ModelFileRecords.h"

namespace modelfile {

// Reads a LOD file as level `level` (0-based) of a model of `levelCount`
// levels. Level 0 makes the node list (each node with levelCount level
// slots), the materials as stored and the animation sequences; a higher level
// adds meshes to the nodes of the same names. 1, or 0 after the message; a
// failed higher level may leave the meshes it had added.
int readLodFile(ModelFileData& model, const uint8_t* data, size_t size, const char* fileName, int level,
                int levelCount);
// Reads a SHD file onto the nodes of a model read at level 0. 1, or 0 after
// the message; on failure no node keeps a shadow mesh from the file.
int readShdFile(ModelFileData& model, const uint8_t* data, size_t size, const char* fileName);

// The file images. A level-L file lists the nodes whose slot L is present; the
// level-0 file also carries the materials and the present sequences. Counts
// are written as the records hold them: check a model with checkModelForWriting first.
std::vector<uint8_t> writeLodFile(const ModelFileData& model, int level);
// Lists the nodes with shadowFromFile.
std::vector<uint8_t> writeShdFile(const ModelFileData& model);
// Empty when the model can be written as it stands, else what is wrong.
std::string checkModelForWriting(const ModelFileData& model);

// What the loader does to each material read from a level-0 file: the first
// stage's texture name upper-cased, its MipMap flag cleared without
// keepMipMaps or for a BLEND_SRC_ALPHA material (which also stops writing
// depth), every texture id and the renderer id -1.
void prepareLoadedMaterial(MaterialClass& material, int keepMipMaps);

// Re-orthonormalises a node orientation read from a file (row 0 normalised,
// row 2 = row 0 x row 1 normalised, row 1 = row 2 x row 0). true when the
// result is exactly the identity.
bool orthonormalizeOrientation(float rows[3][3]);

}  // namespace modelfile
