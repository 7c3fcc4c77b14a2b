// tessaloo: the GUI program. Until the window layer lands it only reports
// where its settings live.

#include <cstdio>

#include "plat/paths.h"

int main() {
    std::printf("tessaloo: the window is not built yet; settings folder: %s\n",
                plat::settings_dir().c_str());
    return 0;
}
