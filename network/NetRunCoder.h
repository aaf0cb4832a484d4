// The run-length coder every packet's data passes through: a byte other than 0 and 255 stands
// for itself; a 0 or 255 is followed by a count (1 to 127) of that byte.
#pragma once
#include <cstddef>
#include <cstdint>

namespace netlink {

// Coded data can be twice as long as plain data (isolated 0 and 255 bytes).
constexpr size_t codedBound(size_t plainLength) { return plainLength * 2; }

// The bytes written, or -1 when the coded data would not fit capacity.
long netEncodeRuns(uint8_t* destination, size_t capacity, const uint8_t* source, size_t length);
// The bytes written, or -1 for data that would not fit capacity (a run can expand 8,172 coded
// bytes to over half a million) or that ends in a 0 or 255 without its count.
long netDecodeRuns(uint8_t* destination, size_t capacity, const uint8_t* source, size_t codedLength);

}  // namespace netlink
