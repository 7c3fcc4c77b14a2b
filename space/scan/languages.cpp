/*
 * Measures a project's files by name and size: bytes per language, counts, and bounded lists of
 * paths. The paths come from git, with the sizes asked for one by one, or from a walk that already
 * knows them. Both ways sort by path and drop repeats before they meet in measure_sorted, which
 * relies on that order for its lists. A file counts for a language or as media, never both, and
 * one that fits neither still adds to the file and folder counts.
 */
#include "space/scan/languages.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/path.h"
#include "plat/listing.h"
#include "space/scan/files.h"

namespace scan {

namespace {

// Stays an aggregate: the table's braces then keep each extension array alive as long as the
// table. A constructor taking the list would leave `extensions` pointing at an array already gone.
struct Language {
    std::string_view name;
    std::uint32_t colour;
    std::initializer_list<std::string_view> extensions;
};

// Makefile and Dockerfile go by their whole names.
const Language kLanguages[] = {
    {"Makefile", 0x427819, {}},
    {"Dockerfile", 0x384D54, {}},
    {"C", 0x555555, {"c", "h"}},
    {"C++", 0xF34B7D, {"cc", "hh", "cpp", "cxx", "hpp"}},
    {"C#", 0x178600, {"cs"}},
    {"Rust", 0xDEA584, {"rs"}},
    {"TypeScript", 0x3178C6, {"ts", "mts", "cts"}},
    {"TSX", 0x3178C6, {"tsx"}},
    {"JavaScript", 0xF1E05A, {"js", "mjs", "cjs"}},
    {"JSX", 0xF1E05A, {"jsx"}},
    {"Python", 0x3572A5, {"py"}},
    {"Go", 0x00ADD8, {"go"}},
    {"Kotlin", 0xA97BFF, {"kt", "kts"}},
    {"Java", 0xB07219, {"java"}},
    {"Swift", 0xF05138, {"swift"}},
    {"Dart", 0x00B4AB, {"dart"}},
    {"Ruby", 0x701516, {"rb"}},
    {"PHP", 0x4F5D95, {"php"}},
    {"Lua", 0x000080, {"lua"}},
    {"Zig", 0xEC915C, {"zig"}},
    {"Shell", 0x89E051, {"sh", "zsh", "bash"}},
    {"PowerShell", 0x012456, {"ps1", "psm1"}},
    {"Batchfile", 0xC1F12E, {"bat", "cmd"}},
    {"SQL", 0xE38C00, {"sql"}},
    {"Inno Setup", 0x264B99, {"iss"}},
    {"HTML", 0xE34C26, {"htm", "html"}},
    {"CSS", 0x563D7C, {"css"}},
    {"SCSS", 0xC6538C, {"scss", "sass"}},
    {"Less", 0x1D365D, {"less"}},
    {"Vue", 0x41B883, {"vue"}},
    {"Svelte", 0xFF3E00, {"svelte"}},
    {"Shader", 0x5686A5, {"glsl", "wgsl", "hlsl"}},
};

const std::unordered_map<std::string_view, const Language*>& languages_by_extension() {
    static const auto table = [] {
        // Built on the first call and then kept; keys and pointers refer to the static table.
        // emplace keeps the first entry, so an extension listed twice would belong to the earlier
        // language.
        std::unordered_map<std::string_view, const Language*> by;
        for (const Language& language : kLanguages)
            for (std::string_view extension : language.extensions) by.emplace(extension, &language);
        return by;
    }();
    return table;
}

struct Media {
    MediaKind kind;
    std::initializer_list<std::string_view> extensions;
};

const Media kMedia[] = {
    {MediaKind::Picture,
     {"png", "jpg", "gif", "svg", "ico", "bmp", "tif", "jpeg", "webp", "avif", "tiff", "heic", "lottie"}},
    {MediaKind::Video, {"mp4", "mov", "avi", "mkv", "webm"}},
    {MediaKind::Sound, {"mp3", "wav", "ogg", "m4a", "aac", "flac", "opus"}},
    {MediaKind::Font, {"ttf", "otf", "eot", "woff", "woff2"}},
};

// The longest extension of either table; longer ones are looked up nowhere.
constexpr std::size_t kLongestExtension = 6;

std::string_view file_name(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The lower-cased text of `name` after its last ".", in `buffer`; empty
// when there is none or it is too long for either table.
std::string_view lower_extension(std::string_view name, char (&buffer)[kLongestExtension]) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    const std::string_view extension = name.substr(dot + 1);
    // This also guards the copy below, as the buffer has 6 characters: "svelte" just fits, while
    // ".gitignore" has the 9 of "gitignore" and gives none. The view returned at the end points
    // into the caller's buffer and lasts only as long as that.
    if (extension.size() > kLongestExtension) return {};
    for (std::size_t i = 0; i < extension.size(); ++i) {
        const char c = extension[i];
        buffer[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return {buffer, extension.size()};
}

// `lower` must already be lower case; only `text` is converted, and only A to Z.
bool equals_lower(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[i]) return false;
    }
    return true;
}

// The language a file's name gives: its whole name, else its extension, in
// any letter case.
const Language* find_language(std::string_view path) {
    const std::string_view name = file_name(path);
    // The two entries are taken by position, so they must stay first and second in kLanguages.
    if (equals_lower(name, "makefile")) return &kLanguages[0];
    if (equals_lower(name, "dockerfile")) return &kLanguages[1];
    char buffer[kLongestExtension];
    const std::string_view extension = lower_extension(name, buffer);
    if (extension.empty()) return nullptr;
    const auto& table = languages_by_extension();
    const auto found = table.find(extension);
    return found == table.end() ? nullptr : found->second;
}

}  // namespace

std::optional<MediaKind> media_kind(std::string_view path) {
    char buffer[kLongestExtension];
    const std::string_view extension = lower_extension(file_name(path), buffer);
    if (extension.empty()) return std::nullopt;
    for (const Media& media : kMedia)
        if (std::find(media.extensions.begin(), media.extensions.end(), extension) != media.extensions.end())
            return media.kind;
    return std::nullopt;
}

namespace {

// `files` in path order, each once.
LanguageStats measure_sorted(const std::vector<SizedFile>& files) {
    LanguageStats stats;
    std::unordered_map<const Language*, std::uint64_t> bytes;
    // Views into the paths of `files`, so no folder name is copied.
    std::unordered_set<std::string_view> folders;
    for (const auto& [path, size] : files) {
        ++stats.file_count;
        // Walks up until a folder already known: its parents are known too.
        for (std::string_view folder = path;;) {
            const std::size_t slash = folder.rfind('/');
            if (slash == std::string_view::npos) break;
            folder = folder.substr(0, slash);
            // After "a/b/c.ts" the set holds "a/b" and "a". "a/d.ts" then finds "a" there and
            // stops, which leaves two folders; a file with no "/" adds none.
            if (!folders.insert(folder).second) break;
        }
        if (const Language* language = find_language(path)) {
            bytes[language] += size;
        } else if (media_kind(path)) {
            // Counted before the bound is tested: 501 pictures give a count of 501 and a list of
            // 500.
            ++stats.media_count;
            if (stats.media.size() < kMaxStatsMedia) stats.media.push_back(path);
        }
        if (stats.files.size() < kMaxStatsFiles) stats.files.push_back(path);
    }
    // A language whose files are all empty is left out, though the files were counted. The map has
    // no fixed order, so the sort below is what makes the result repeatable.
    for (const auto& [language, total] : bytes)
        if (total > 0) stats.languages.push_back({std::string(language->name), total, language->colour});
    std::sort(stats.languages.begin(), stats.languages.end(), [](const LanguageShare& a, const LanguageShare& b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.name < b.name;
    });
    stats.folder_count = folders.size();
    stats.ready = true;
    return stats;
}

// Plain byte order, not folder by folder: "-" (0x2D) sorts before "/" (0x2F), so "a-b" comes
// before "a/b".
bool path_less(const SizedFile& a, const SizedFile& b) { return a.path < b.path; }
bool path_same(const SizedFile& a, const SizedFile& b) { return a.path == b.path; }

}  // namespace

LanguageStats measure_files(std::vector<std::string> paths, const SizeOf& size_of) {
    std::sort(paths.begin(), paths.end());
    // unique removes only neighbours, so the sort has to come first. size_of is then asked once
    // per path, and a path without a size enters no count.
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    std::vector<SizedFile> files;
    files.reserve(paths.size());
    for (std::string& path : paths)
        if (const auto size = size_of(path)) files.push_back({std::move(path), *size});
    return measure_sorted(files);
}

LanguageStats measure_sized_files(std::vector<SizedFile> files) {
    std::sort(files.begin(), files.end(), path_less);
    // Only paths are compared, so of a repeat with different sizes one is kept, and which one is
    // not defined.
    files.erase(std::unique(files.begin(), files.end(), path_same), files.end());
    return measure_sorted(files);
}

LanguageStats language_stats(std::string_view project) {
    std::vector<std::string> paths;
    if (auto listed = git_file_list(project)) {
        paths = std::move(*listed);
    } else {
        std::vector<SizedFile> walked;
        walk_sized_files(project, walked);
        return measure_sized_files(std::move(walked));
    }
    const std::filesystem::path root = core::path_from_utf8(project);
    return measure_files(std::move(paths), [&root](const std::string& path) -> std::optional<std::uint64_t> {
        // Links are never followed and folders (a submodule git lists) hold no bytes of their own.
        const auto facts = plat::entry_facts(core::path_to_utf8(root / core::path_from_utf8(path)));
        // A path that is gone, a folder or a link gives nothing and so is missing from the counts
        // and lists too, not only from the bytes.
        if (!facts || facts->is_folder || facts->is_link) return std::nullopt;
        return facts->size;
    });
}

}  // namespace scan
