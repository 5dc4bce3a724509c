/*
 * Passes the command line to run_cli and returns its result.
 */
#include "app/cli.h"

int main(int argc, char** argv) { return ph::run_cli(argc, argv); }
