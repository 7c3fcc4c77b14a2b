#include "plat/ports.h"

#include <algorithm>

#include "plat/processes.h"

namespace plat {

std::vector<std::uint32_t> process_tree(std::uint32_t root) {
    const std::vector<ProcessEntry> all = list_processes();
    std::vector<std::uint32_t> tree{root};
    // Breadth first over the list; a parent id that points back into the
    // tree (ids reused in a loop) is taken once.
    for (std::size_t at = 0; at < tree.size(); ++at)
        for (const ProcessEntry& process : all)
            if (process.parent_id == tree[at] && process.id != 0 && std::ranges::find(tree, process.id) == tree.end())
                tree.push_back(process.id);
    return tree;
}

}  // namespace plat
