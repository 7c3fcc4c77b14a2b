// tessaloo: the GUI program.

#include <vector>

#include "app/startup.h"
#include "plat/args.h"

// Passes the program's arguments to app::run and exits with its result.
int main(int argc, char** argv) {
    std::vector<std::string> args = plat::program_arguments(argc, argv);
    return app::run(args);
}
