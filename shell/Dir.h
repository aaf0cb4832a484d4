// Directory and file routines of the shell. Names are system path texts; the
// operating-system layer converts them. Routines that go through the file
// manager do nothing (0) when the module does not hold FMG.
#pragma once

class StringBufferClass;

// The process's current directory, backslash-separated; answers buffer, or
// null for a null buffer or when the directory does not fit (buffer emptied).
char* dirGetCurrent(char* buffer, int size);
// 1 when the directory was created; 0 for an empty name.
int dirCreate(const char* name);
// Through fmgChangeDirectory when the module holds FMG, else directly; 0 for an
// empty name or a failure.
int dirChange(const char* name);
// 1 when the directory can be made current (the current one is kept); 0 when
// the current directory cannot be read.
int dirExists(const char* name);
// fmgPushDirectory / fmgPopDirectory.
int dirPush();
void dirPop();
// fmgFileExists; 0 without FMG or for an empty name.
int fileExists(const char* name, int diskOnly);
// fmgGetFileSize; 0 without FMG.
int fileGetSize(const char* name);
// Plain files (not directories) matching a pattern such as "*.MSN" or "Maps\*.ini".
int fileCount(const char* pattern);
// Adds the name of every plain file matching the pattern to buffer, without
// its extension when asked; answers the number added.
int fileList(StringBufferClass* buffer, const char* pattern, int stripExtension);
// 1 when the file was deleted.
int fileDelete(const char* name);
