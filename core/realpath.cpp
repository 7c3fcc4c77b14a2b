/*
 * Walks a path one part at a time, asks the platform layer whether each part is a link and puts a
 * link's target in its place, so the result holds no link and no "..". The inside check then
 * compares two such paths part by part. It looks nothing up on the disk itself, so both paths must
 * have been through the walk first.
 */
#include "core/realpath.h"

#include <deque>

#include "core/path.h"
#include "plat/fileio.h"

namespace core {

namespace fs = std::filesystem;

namespace {

void push_front_parts(std::deque<fs::path>& pending, const fs::path& relative) {
    pending.insert(pending.begin(), relative.begin(), relative.end());
}

bool is_root_folder(const fs::path& part) { return part.has_root_directory() && !part.has_root_name() && !part.has_relative_path(); }

// Compared in the system's own form (UTF-16 on Windows), so that no two
// names meet in a conversion.
bool same_part(const fs::path& a, const fs::path& b, bool fold_case) {
    if (is_root_folder(a) && is_root_folder(b)) return true;  // "/" and "\\" alike
    const auto& x = a.native();
    const auto& y = b.native();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        auto c = x[i];
        auto d = y[i];
        if (fold_case) {
            if (c >= 'A' && c <= 'Z') c = static_cast<decltype(c)>(c - 'A' + 'a');
            if (d >= 'A' && d <= 'Z') d = static_cast<decltype(d)>(d - 'A' + 'a');
        }
        if (c != d) return false;
    }
    return true;
}

}  // namespace

std::expected<fs::path, std::string> real_path(const fs::path& path, const fs::path& base, DotDot dot_dot) {
    fs::path full = path.is_absolute() ? path : base / path;
    if (!full.is_absolute()) {
        std::error_code error;
        full = fs::absolute(full, error);
        if (error) return std::unexpected(error.message());
    }
    // With /p/l leading to /q/d, /p/l/../x becomes /p/x here before l is looked at; in the other
    // mode the walk reaches /q/d, goes up to /q and ends at /q/x.
    if (dot_dot == DotDot::FoldedFirst) full = full.lexically_normal();

    // `reached` never holds a link nor a "..": each part is added only once
    // the system says it is no link.
    fs::path reached = full.root_path();
    std::deque<fs::path> pending;
    push_front_parts(pending, full.relative_path());
    int links = 0;
    while (!pending.empty()) {
        const fs::path part = std::move(pending.front());
        pending.pop_front();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // At the root there is nothing above, so ".." is dropped there.
            if (reached.has_relative_path()) reached = reached.parent_path();
            continue;
        }
        fs::path next = reached / part;
        auto link = plat::read_link(next);
        if (!link) return std::unexpected(path_to_utf8(next) + ": " + link.error());
        if (!*link) {
            reached = std::move(next);
            continue;
        }
        // A link to itself puts its own name back in `pending` each time round, so this count is
        // what ends the walk: the 41st link fails.
        if (++links > kMaxLinksFollowed) return std::unexpected(path_to_utf8(full) + ": too many links (a loop?)");
        fs::path target = dot_dot == DotDot::FoldedFirst ? (*link)->lexically_normal() : **link;
        if (target.empty()) return std::unexpected(path_to_utf8(next) + ": the link leads nowhere");
        if (target.has_root_directory())
            reached = (target.has_root_name() ? target.root_name() : reached.root_name()) / target.root_directory();
        else if (target.has_root_name())  // a drive without its root: where it leads depends on the drive's own folder
            return std::unexpected(path_to_utf8(next) + ": the link's target cannot be followed");
        // The target's parts go before what is left: with b pending, a link to c/d leaves c, d, b.
        // `reached` still stands at the link's folder unless the target had a root.
        push_front_parts(pending, target.relative_path());
    }
    return reached;
}

bool path_is_inside(const fs::path& path, const fs::path& folder) {
    const bool fold_case = plat::file_names_fold_case();
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f) {
        if (f->empty()) continue;  // a trailing separator
        // `path` running out first means it lies above `folder`: /a is not inside /a/b.
        if (p == path.end() || !same_part(*p, *f, fold_case)) return false;
        ++p;
    }
    return true;
}

}  // namespace core
