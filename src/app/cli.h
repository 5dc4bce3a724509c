// The command line of the game.
#pragma once

namespace ph {
int run_cli(int argc, char** argv);  // the process exit code: 0 ok, 1 a failed expectation, 2 bad input
}
