// A percent-chance draw from the module's RND, and the screens' own draws.
#pragma once

// 1 at 100 or more, 0 at 0 or less; otherwise a draw 0..99 not above percent,
// so 50 succeeds on 51 of the 100 draws. 0 when the module holds no RND.
int rndPercentChance(int percent);

// 0..n-1 for what a screen shows or plays at its own pace (a typed key's click, an ambient
// noise's delay), from a sequence of the module's own: how fast the machine runs the menus never
// moves the numbers a mission or a flight draws from RND after them. 0 for n <= 0.
int rndScreenDraw(int n);
