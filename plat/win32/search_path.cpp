#include "plat/search_path.h"

#include "plat/paths.h"
#include "plat/win32/registry.h"

namespace plat {

std::string refreshed_path() {
    std::vector<std::string> sources;
    if (auto machine = win32::read_registry_string(
            HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", L"Path"))
        sources.push_back(*machine);
    if (auto user = win32::read_registry_string(HKEY_CURRENT_USER, L"Environment", L"Path")) sources.push_back(*user);
    sources.push_back(env("PATH").value_or(""));
    return merge_search_paths(sources, ';', true);
}

}  // namespace plat
