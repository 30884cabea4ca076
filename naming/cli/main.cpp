// quorvel-cli: every naming operation from the command line.
#include "naming/cli/cli_app.hpp"

#include <iostream>

int main(int argc, char** argv) {
    return quorvel::naming::cli::runQuorvelCli(argc, argv, std::cout, std::cerr);
}
