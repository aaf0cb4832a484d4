// Whole-file reads and safe replaces of the files the mission core writes (the target file's
// backup, career files, high scores), through the platform layer's osReplaceFileContents.
// Paths are the file manager's (under its base directory).
#pragma once
#include <cstdint>
#include <vector>

// 1 and the file's bytes, or 0 when it cannot be opened.
int msnReadWholeFile(const char* path, std::vector<uint8_t>& out);
// 1 when the bytes stand in the file.
int msnReplaceFile(const char* path, const void* bytes, int size);
// A copy of the file as path + ".BAK", replacing an older backup; 0 when the file cannot be
// read or the copy not written.
int msnBackUpFile(const char* path);
// Moves the file to path + suffix (".bad": a damaged file the player may want back), replacing
// an older one; 0 when it cannot be moved.
int msnSetFileAside(const char* path, const char* suffix);
