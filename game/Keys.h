// The key symbols the game reads, as both platforms report them.
#pragma once

// SDL 1.2's numbers.
enum {
    KeyBackspace = 8,
    KeyReturn = 13,
    KeyEscape = 27,
    KeySpace = 32,
    KeyPlus = 43,
    KeyMinus = 45,
    KeyEquals = 61,   // "+" without the shift
    KeyH = 104,
    KeyM = 109,
    KeyN = 110,
    KeyP = 112,
    KeyS = 115,
    KeyT = 116,
    KeyU = 117,
    KeyPadMinus = 269,
    KeyPadPlus = 270,
    KeyPadEnter = 271,
    KeyUp = 273,
    KeyDown = 274,
    KeyRight = 275,
    KeyLeft = 276,
    KeyPageUp = 280,
    KeyPageDown = 281,
    KeyF1 = 282,
};
