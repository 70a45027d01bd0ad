// Starwharf: the program entry. The game's logic is in the starwharf_game
// library; the one GameState of the run lives here, built before the entry
// and destroyed after it.
#include "game/frame_loop.h"

namespace {
sw::GameState game;
}  // namespace

int main() { return sw::RunStarwharf(game); }
