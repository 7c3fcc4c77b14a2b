#include "plat/search_path.h"

#include "plat/paths.h"

namespace plat {

std::string refreshed_path() { return merge_search_paths({env("PATH").value_or("")}, ':', false); }

}  // namespace plat
