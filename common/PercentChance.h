// A percent-chance draw from the module's RND.
#pragma once

// 1 at 100 or more, 0 at 0 or less; otherwise a draw 0..99 not above percent,
// so 50 succeeds on 51 of the 100 draws. 0 when the module holds no RND.
int rndPercentChance(int percent);
