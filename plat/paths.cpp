/*
 * Returns a non-empty override untouched, or else appends the program's folder name through UTF-8
 * path conversions.
 */
#include "plat/paths.h"

#include "core/path.h"

namespace plat {

std::string settings_dir() {
    if (auto dir = env("TESSALOO_DIR"); dir && !dir->empty()) return *dir;
    return core::path_to_utf8(core::path_from_utf8(user_config_base()) / "tessaloo");
}

}  // namespace plat
