/*
 * Judges a changed path by its names alone, without touching the disk. The path is split into
 * names; an ignored folder above the last one ends the matter, and otherwise the last name decides
 * on the rescan and the whole path on the remap.
 */
#include "space/scan/relevance.h"

#include <string>
#include <vector>

#include "core/classify.h"
#include "core/text.h"

namespace scan {

namespace {

// Folders whose files are tools' output or installed packages, never the
// project's own.
bool ignored_folder(std::string_view name) {
    // Covers every folder with a leading dot, such as ".git" or ".venv", so those need no place in
    // the list.
    if (name.starts_with('.')) return true;
    std::string folded = core::ascii_lower(name);
    for (std::string_view skip :
         {"node_modules", "target", "vendor", "out", "dist", "venv", "build", "__pycache__", "coverage"})
        if (folded == skip) return true;
    return false;
}

// Compares whole names, which the caller must have lower-cased.
bool is_lock_file(std::string_view lowered) {
    for (std::string_view name : {"uv.lock", "bun.lock", "pdm.lock", "yarn.lock", "bun.lockb", "poetry.lock",
                                  "pipfile.lock", "schema.prisma", "pnpm-lock.yaml", "package-lock.json"})
        if (lowered == name) return true;
    return false;
}

}  // namespace

bool is_env_template(std::string_view file_name) {
    std::string name = core::ascii_lower(file_name);
    if (name.starts_with(".env")) {
        // A bare ".env" is four bytes long and no template; ".env.local" fails the endings below,
        // ".env.example" passes.
        if (name.size() <= 4) return false;
        for (std::string_view end : {".example", ".sample", ".template", ".dist"})
            if (name.ends_with(end)) return true;
        return false;
    }
    return name.ends_with(".env.example");
}

ChangeRelevance change_relevance(std::string_view path) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0; from <= path.size();) {
        std::size_t end = path.find_first_of("/\\", from);
        if (end == std::string_view::npos) end = path.size();
        // Skips the empty names that doubled, leading or final separators leave, so "src/" is the
        // one name "src".
        if (end > from) parts.push_back(path.substr(from, end - from));
        from = end + 1;
    }
    if (parts.empty()) return {};
    // The last name is left out, or the leading dot of ".env.example" would get it ignored.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        if (ignored_folder(parts[i])) return {};
    std::string last = core::ascii_lower(parts.back());
    // The folder itself appeared or went, which can change what is installed, while changes inside
    // it were turned away above.
    if (last == ".venv" || last == "node_modules") return {true, false};
    const bool remap = core::is_source_path(path);
    if (is_lock_file(last)) return {true, remap};
    auto category = core::vault_category(parts.back());
    const bool rescan = is_env_template(parts.back()) ||
                        (category && (*category == core::VaultCategory::Config || *category == core::VaultCategory::Database));
    return {rescan, remap};
}

}  // namespace scan
