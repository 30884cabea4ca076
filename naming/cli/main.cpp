// quorvel-cli: every naming operation from the command line.
#include "cli_app.hpp"

#include <iostream>

int main(int argc, char** argv) { return runQuorvelCli(argc, argv, std::cout, std::cerr); }
