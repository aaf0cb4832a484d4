// The file, path and directory routines only the plug-in side has. Out
// buffers get at most size - 1 characters and are always terminated.
#pragma once

class StringBufferClass;

// Renames or moves existingName to newName (the new name first); fails when
// newName exists. Nonzero on success.
int fileMove(const char* newName, const char* existingName);
// dir, one backslash, name: no doubled separator when either side has one; an
// empty dir gives name, an empty name gives dir.
char* pathJoin(const char* name, const char* dir, char* out, int size);
// path, with ext appended when its file part holds no '.'.
char* pathAddDefaultExtension(const char* path, const char* ext, char* out, int size);
// path up to its last separator (removed); ".\" for a bare file name.
char* pathGetDirectory(const char* path, char* out, int size);
// The file name without its last extension.
char* pathGetFileTitle(const char* path, char* out, int size);
// Subdirectories of the current directory, "." and ".." not counted.
int dirCountSubdirectories();
// Adds each subdirectory's name to list (a name that no longer fits is left
// out); answers the number of subdirectories found.
int dirListSubdirectories(StringBufferClass* list);
