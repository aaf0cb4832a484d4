// shellAllocBlock's block left as the allocator gives it (same checks and messages), for
// records the caller initialises itself. Freed with shellFree.
#pragma once
#include <cstddef>

void* shellAllocBlockUncleared(int count, size_t recordSize);
