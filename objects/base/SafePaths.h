// Names taken from data files stay inside the folder they are read in.
#pragma once

// One folder or file name: not empty, no separator, no drive, not "." or "..".
int objIsPlainName(const char* text);
// A relative path below the folder: not empty, no drive, not absolute, no ".." component.
int objIsInsidePath(const char* text);
