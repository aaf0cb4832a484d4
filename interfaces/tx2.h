// TX2: the text manager's second tag. One object is registered under both TXT and TX2, so the
// operations (and the pointer a module holds) are the same.
#pragma once
#include "txt.h"

using TX2Interface = TXTInterface;
