// The one game record, zero at program start.
#include "game/GameState.h"

GameState s;
