/*
 * Checks the language shares, media lists and counts computed from a project's files. Most tests
 * go through measured, which hands scan::measure_files a list of paths and a size lookup backed by
 * a map, so they need no files on disk. The last two call scan::language_stats on a folder path,
 * which brings in the walk as well. Lists are compared whole, so their order is tested too.
 */
#include "space/scan/languages.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/core/project_fixture.h"

namespace {

using scan::LanguageShare;
using scan::MediaKind;

// Measures paths whose sizes the test gives; a path without one is gone.
scan::LanguageStats measured(const std::map<std::string, std::uint64_t>& sizes, std::vector<std::string> paths = {}) {
    // Without a list the map's keys serve as the paths, which makes them sorted and unique. A test
    // that needs repeats, another order or missing files passes its own list.
    if (paths.empty())
        for (const auto& [path, size] : sizes) paths.push_back(path);
    return scan::measure_files(std::move(paths), [&](const std::string& path) -> std::optional<std::uint64_t> {
        const auto found = sizes.find(path);
        // nullopt means the file is gone, which differs from a size of 0: an empty file still
        // counts as a file.
        if (found == sizes.end()) return std::nullopt;
        return found->second;
    });
}

TEST(LanguageStats, the_file_name_chooses_the_language) {
    struct Case {
        const char* path;
        std::optional<std::string_view> language;
    };
    // Case doesn't matter, but a special name must match whole, so "Makefile.am" is no Makefile.
    // Only the last extension counts, which leaves "x.tar.gz" without a language, and the dot in
    // the folder of "my.make/file" isn't taken for an extension.
    const Case cases[] = {
        {"lib/util.h", "C"},          {"Makefile", "Makefile"},       {"makefile", "Makefile"},
        {"src/MAKEFILE", "Makefile"}, {"docker/Dockerfile", "Dockerfile"}, {"a/Main.CPP", "C++"},
        {"x.tar.gz", std::nullopt},   {"Makefile.am", std::nullopt},  {"README", std::nullopt},
        {"a.tsx", "TSX"},             {"b.mts", "TypeScript"},        {"run.PS1", "PowerShell"},
        {"setup.iss", "Inno Setup"},  {"s.wgsl", "Shader"},           {"dot.", std::nullopt},
        {"my.make/file", std::nullopt},
    };
    for (const Case& c : cases) {
        // The size must not be 0: a language without bytes is hidden and would look like no
        // language at all.
        const scan::LanguageStats stats = measured({{c.path, 100}});
        std::optional<std::string_view> language;
        if (!stats.languages.empty()) language = stats.languages.front().name;
        EXPECT_EQ(language, c.language) << c.path;
        EXPECT_LE(stats.languages.size(), 1u) << c.path;
    }
}

TEST(LanguageStats, media_kinds_by_extension_in_any_case) {
    struct Case {
        const char* path;
        std::optional<MediaKind> kind;
    };
    // The extension comes from the file name alone. "png" has no dot and "img.png/readme" has its
    // dot in the folder, so neither is a picture; "x.png.txt" is judged by txt.
    const Case cases[] = {
        {"logo.PNG", MediaKind::Picture}, {"a/anim.lottie", MediaKind::Picture}, {"clip.webm", MediaKind::Video},
        {"s.Opus", MediaKind::Sound},     {"icon.woff2", MediaKind::Font},       {"x.png.txt", std::nullopt},
        {"png", std::nullopt},            {"a.", std::nullopt},                  {"img.png/readme", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(scan::media_kind(c.path), c.kind) << c.path;
}

TEST(LanguageStats, languages_by_bytes_then_name_and_empty_ones_hidden) {
    const scan::LanguageStats stats = measured({{"main.rs", 5000},
                                                {"main.go", 5000},
                                                {"a.py", 100},
                                                {"b.py", 7000},
                                                {"empty.ts", 0},
                                                {"also-empty.ts", 0}});
    // Python leads with 100 + 7000 = 7100 bytes. Go and Rust tie at 5000, so the name decides. The
    // two TypeScript files add up to 0 bytes and give no entry.
    EXPECT_EQ(stats.languages, (std::vector<LanguageShare>{
                                   {"Python", 7100, 0x3572A5}, {"Go", 5000, 0x00ADD8}, {"Rust", 5000, 0xDEA584}}));
    EXPECT_EQ(stats.file_count, 6u) << "empty files count as files";
    EXPECT_TRUE(stats.ready);
}

TEST(LanguageStats, a_file_is_a_language_or_media_never_both) {
    const scan::LanguageStats stats =
        measured({{"logo.PNG", 10}, {"clip.webm", 20}, {"icon.woff2", 30}, {"index.html", 40}, {"notes.txt", 5}});
    EXPECT_EQ(stats.media, (std::vector<std::string>{"clip.webm", "icon.woff2", "logo.PNG"}));
    EXPECT_EQ(stats.media_count, 3u);
    EXPECT_EQ(stats.languages, (std::vector<LanguageShare>{{"HTML", 40, 0xE34C26}}));
    // Three media files, one HTML file and notes.txt, which is neither but still counts: 3 + 1 + 1
    // = 5.
    EXPECT_EQ(stats.file_count, 5u);
    EXPECT_EQ(stats.files, (std::vector<std::string>{"clip.webm", "icon.woff2", "index.html", "logo.PNG", "notes.txt"}));
}

TEST(LanguageStats, folders_repeats_and_paths_that_are_gone) {
    const scan::LanguageStats stats =
        measured({{"a/b/c.txt", 1}, {"a/d.txt", 1}, {"top.txt", 1}},
                 {"a/d.txt", "a/b/c.txt", "gone/x.c", "a/d.txt", "top.txt"});
    EXPECT_EQ(stats.file_count, 3u) << "a repeat counts once and a vanished file not at all";
    EXPECT_EQ(stats.folder_count, 2u) << "a and a/b; gone/ held no counted file";
    // The paths were given out of order and come back sorted.
    EXPECT_EQ(stats.files, (std::vector<std::string>{"a/b/c.txt", "a/d.txt", "top.txt"}));
    EXPECT_TRUE(stats.languages.empty());
}

TEST(LanguageStats, the_lists_are_capped_but_the_counts_go_on) {
    std::map<std::string, std::uint64_t> sizes;
    for (int i = 0; i < 25000; ++i) {
        char name[32];
        // The zero-padded number makes name order equal to number order, so the entries at each
        // cap can be foretold. Files 0 to 599 are pictures and the rest are text.
        std::snprintf(name, sizeof name, "f%05d.%s", i, i < 600 ? "png" : "txt");
        sizes[name] = 1;
    }
    const scan::LanguageStats stats = measured(sizes);
    EXPECT_EQ(stats.file_count, 25000u);
    // These size checks are ASSERTs because front() and back() on an empty list are undefined.
    ASSERT_EQ(stats.files.size(), scan::kMaxStatsFiles);
    EXPECT_EQ(stats.files.front(), "f00000.png");
    // The list keeps the first names in order: a last entry of f19999 means 20000 files were kept,
    // and f00499 below means 500 media files.
    EXPECT_EQ(stats.files.back(), "f19999.txt");
    EXPECT_EQ(stats.media_count, 600u);
    ASSERT_EQ(stats.media.size(), scan::kMaxStatsMedia);
    EXPECT_EQ(stats.media.back(), "f00499.png");
}

TEST(LanguageStats, a_folder_that_cannot_be_read_measures_nothing) {
    ProjectFolder project;
    const scan::LanguageStats stats = scan::language_stats(project.file("missing"));
    // ready is set even though nothing could be read, so it doesn't tell whether files were found.
    EXPECT_TRUE(stats.ready);
    EXPECT_EQ(stats.file_count, 0u);
    EXPECT_TRUE(stats.files.empty());
    EXPECT_TRUE(stats.languages.empty());
}

TEST(LanguageStats, a_walked_folder_is_measured_by_its_sizes) {
    ProjectFolder project;
    project.write("src/main.cpp", std::string(300, 'x'));
    project.write("src/util.h", std::string(20, 'x'));
    project.write("assets/logo.svg", "<svg/>");
    // By far the largest file, so it would lead the shares if the walk entered node_modules. The
    // expected lists and the folder count leave it out.
    project.write("node_modules/lib/index.js", std::string(9000, 'x'));
    const scan::LanguageStats stats = scan::language_stats(project.dir());
    EXPECT_EQ(stats.languages, (std::vector<LanguageShare>{{"C++", 300, 0xF34B7D}, {"C", 20, 0x555555}}));
    EXPECT_EQ(stats.files, (std::vector<std::string>{"assets/logo.svg", "src/main.cpp", "src/util.h"}));
    // src and assets. The folder holding only a picture counts as well.
    EXPECT_EQ(stats.folder_count, 2u);
    EXPECT_EQ(stats.media, (std::vector<std::string>{"assets/logo.svg"}));
}

}  // namespace
