// The game's screen and its raw events, as platform/device.h has them.
export const WIDTH = 240, HEIGHT = 320;
export const ACTIVE = 1, KEY_DOWN = 2, KEY_UP = 3, BUTTON_DOWN = 5, BUTTON_UP = 6, QUIT = 12;
export const INPUT_FOCUS = 0x02, LEFT_BUTTON = 1;
export const LOST_FOCUS = [ACTIVE, 0, INPUT_FOCUS, 0, 0, 0, 0];   // pauses play, as on the desktop
export const QUIT_EVENT = [QUIT, 0, 0, 0, 0, 0, 0];
// What the game is doing, as platform/SDLinterface.h has it, and what the page
// says when no game runs.
export const ACTIVITY_MENU = 0, ACTIVITY_LEVEL = 1, ACTIVITY_PLAYING = 2, ACTIVITY_STOPPED = -1;
