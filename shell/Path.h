// Path texts in the system's form: backslash separators (a '/' is accepted on
// input), at most size - 1 characters in every output buffer.
#pragma once

// Appends name, inserting a backslash unless path is empty or ends with a separator.
char* pathAppend(int size, char* path, const char* name);
// Appends the extension, inserting "." unless the extension already holds one.
char* pathAppendExtension(int size, char* path, const char* extension);
// Joins path to base, resolving leading ".." and "." components; an empty base
// means ".\". A path with a drive colon, or any path joined to the current
// directory, stands as it is. An empty path gives an empty result.
char* pathCombine(const char* base, const char* path, char* out, int size);
// The text after the last "." of the file part; empty when none.
char* pathGetExtension(const char* path, char* out, int size);
// The text after the last separator.
char* pathGetFileName(const char* path, char* out, int size);
// The path without the last "." of its file part and what follows.
char* pathStripExtension(const char* path, char* out, int size);
// pathStripExtension, then pathAppendExtension when an extension is given.
char* pathReplaceExtension(const char* path, const char* extension, char* out, int size);
// pathCombine, then the default extension when the file part has no ".".
char* pathCombineWithExt(const char* base, const char* path, const char* defaultExtension,
                         char* out, int size);

// 1 for '\\' and '/'.
int pathIsSeparator(char c);
