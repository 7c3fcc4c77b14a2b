#include "plat/listing.h"

#include "core/utf8.h"

namespace plat {

bool is_hidden_entry(const FolderEntry& entry) {
    if (entry.hidden) return true;
    return core::valid_utf8(entry.name).starts_with('.');
}

std::optional<std::string> entry_name(const FolderEntry& entry) {
    if (!entry.name_valid) return std::nullopt;
    return entry.name;
}

}  // namespace plat
