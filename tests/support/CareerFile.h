// A pilot's career file (.plt) as Python's struct writes it from the file's layout, not from the
// mission core's writer: version 3, a last name at 208, and at 348 the flying time and the kills
// (hours, minutes, seconds, air kills, ground kills as 16-bit words).
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "TestTemp.h"

// 0 when python wrote the file.
inline int writeCareerFileWithPython(const std::string& python, const std::string& path, const std::string& lastName,
                                     int hours, int minutes, int airKills, int groundKills) {
  const std::string program = testTempPath("career.py");
  std::ofstream(program) << "import struct, sys\n"
                            "b = bytearray(544)\n"
                            "struct.pack_into('<ihhi', b, 0, 3, 0, 2, 1500)\n"
                            "name = sys.argv[2].encode()\n"
                            "b[208:208 + len(name)] = name\n"
                            "struct.pack_into('<hhhhh', b, 348, "
                         << hours << ", " << minutes << ", 0, " << airKills << ", " << groundKills
                         << ")\n"
                            "open(sys.argv[1], 'wb').write(bytes(b))\n";
  const int result = std::system((python + " '" + program + "' '" + path + "' '" + lastName + "'").c_str());
  std::remove(program.c_str());
  return result;
}
