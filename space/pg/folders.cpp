#include "space/pg/folders.h"

#include <chrono>
#include <cstdio>

#include "core/path.h"
#include "plat/captured.h"
#include "plat/fileio.h"
#include "plat/paths.h"

namespace pg {

namespace {

// The project folder's name is cut to this many characters before it is mapped.
constexpr std::size_t kNameCharacters = 40;

std::string join(std::string_view folder, std::string_view name) {
    return core::path_to_utf8(core::path_from_utf8(folder) / core::path_from_utf8(name));
}

bool is_separator(char c) { return c == '/' || (plat::file_names_fold_case() && c == '\\'); }

// The project folder as its hash sees it: without separators at its end and,
// where names fold case (Windows, where "\" and "/" both separate), with one
// spelling of separators and letters.
std::string hashed_text(std::string_view project_folder) {
    std::string text(project_folder);
    if (plat::file_names_fold_case()) {
        for (char& c : text) {
            if (c == '/') c = '\\';
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
    }
    while (!text.empty() && is_separator(text.back())) text.pop_back();
    return text;
}

std::uint32_t fnv1a(std::string_view bytes) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

// The last component, cut to its first characters (whole UTF-8 sequences),
// each ASCII letter lower-cased, digits and "_" kept, anything else "-".
std::string mapped_name(std::string_view project_folder) {
    std::string_view text = project_folder;
    while (!text.empty() && is_separator(text.back())) text.remove_suffix(1);
    std::size_t start = text.size();
    while (start > 0 && !is_separator(text[start - 1])) --start;
    text.remove_prefix(start);

    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size() && characters < kNameCharacters; ++characters) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        if (c >= 0x80) {
            while (i + length < text.size() && (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80) ++length;
        }
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
            out += static_cast<char>(c);
        else
            out += '-';
        i += length;
    }
    const std::size_t first = out.find_first_not_of('-');
    if (first == std::string::npos) return "project";
    return out.substr(first, out.find_last_not_of('-') - first + 1);
}

}  // namespace

std::string postgres_root(const std::optional<std::string>& override) {
    if (override) return *override;
    std::string base;
    if (auto local = plat::local_data_base())
        base = *local;
    else
        base = join(plat::settings_dir(), "local");
    return join(join(base, "tessaloo"), "services");
}

std::string postgres_bin_folder(std::string_view root, std::string_view version) {
    return join(join(join(root, "postgres"), version), "bin");
}

std::string data_folder_name(std::uint32_t slot, std::string_view project_folder) {
    char hash[9];
    std::snprintf(hash, sizeof hash, "%08x", static_cast<unsigned>(fnv1a(hashed_text(project_folder))));
    std::string name = mapped_name(project_folder) + "-" + hash;
    if (slot != 0) name += "-" + std::to_string(static_cast<std::uint64_t>(slot) + 1);
    return name;
}

std::string postgres_data_folder(std::uint32_t slot, std::string_view root, std::string_view project_folder) {
    return join(join(root, "postgres-data"), data_folder_name(slot, project_folder));
}

std::string postgres_cluster_folder(std::string_view data_folder) { return join(data_folder, "data"); }

void stop_postgres_cleanly(std::string_view program_folder, std::string_view cluster_folder) {
    plat::CapturePlan plan;
    plan.program = join(program_folder, plat::program_file_name("pg_ctl"));
    plan.args = {"stop", "-D", std::string(cluster_folder), "-m", "fast", "-w", "-t", "20"};
    // pg_ctl gives up by itself after its 20 seconds; this only ends one that
    // hangs. Its failure needs no word: the caller ends the server in any case.
    (void)plat::run_captured(plan, std::chrono::minutes(1));
}

}  // namespace pg
