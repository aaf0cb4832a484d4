// The sub-folders of the current folder in an order every machine agrees on.
#pragma once
#include <string>
#include <vector>

// Sorted without regard to case, then by bytes (the directory search's own order is the
// platform's, and type indices and texture sets are numbered in this order).
std::vector<std::string> objListSubfoldersSorted();
// 1 when the current folder has a sub-folder of that name, compared without regard to case.
int objHasSubfolder(const std::vector<std::string>& folders, const char* name);
