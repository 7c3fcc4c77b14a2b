#include "core/classify.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/file.h"
#include "core/names.h"
#include "core/path.h"
#include "core/text.h"
#include "core/utf8.h"

namespace core {

namespace fs = std::filesystem;

namespace {

// A .git file naming the repository's folder, and HEAD, are one line.
constexpr std::size_t kMaxGitPointerBytes = 64 * 1024;

constexpr std::string_view config_names[] = {
    "package.json", "cargo.toml",    "pyproject.toml", "go.mod",          "composer.json",  "gemfile",
    "dockerfile",   ".npmrc",        ".yarnrc",        ".yarnrc.yml",     ".nvmrc",         ".editorconfig",
    ".prettierrc",  ".eslintrc",     ".babelrc",       "makefile",        "procfile",       "netlify.toml",
    "vercel.json",  "wrangler.toml", "fly.toml",       "firebase.json",   "tessaloo.toml",  "rust-toolchain.toml",
    "requirements.txt", "pubspec.yaml", ".node-version", ".python-version", "tauri.conf.json", "deno.json",
    "deno.jsonc",   "rust-toolchain",
};

constexpr std::string_view config_stems[] = {
    "tsconfig",        "jsconfig",       "docker-compose",  "compose",        "vite.config",     "next.config",
    "webpack.config",  "tailwind.config", "postcss.config", "eslint.config",  "prettier.config", "babel.config",
    "jest.config",     "vitest.config",  "svelte.config",   "nuxt.config",    "astro.config",    "drizzle.config",
    "playwright.config", ".prettierrc",  ".eslintrc",       "settings",       "config",          "appsettings",
};

constexpr std::string_view config_stem_extensions[] = {".js",  ".ts",   ".cjs",  ".mjs",  ".mts",  ".yml",  ".ini",
                                                       ".cfg", ".json", ".yaml", ".toml", ".conf", ".jsonc"};

constexpr std::string_view source_extensions[] = {"rs",  "ts",  "js",   "py",   "go",   "tsx",  "jsx",  "mjs",   "cjs",
                                                  "vue", "htm", "css",  "html", "scss", "sass", "less", "svelte"};

constexpr std::string_view non_source_folders[] = {
    "out",    "env",    "bin",      "obj",      "e2e",       "dist",       "venv",        "test",
    "spec",   "build",  "tests",    "target",   "vendor",    "public",     "assets",      "coverage",
    "fixtures", "__tests__", "migrations", "__pycache__", "node_modules", "site-packages",
};

template <std::size_t N>
bool one_of(std::string_view text, const std::string_view (&list)[N]) {
    return std::find(std::begin(list), std::end(list), text) != std::end(list);
}

// Lower-casing for comparisons with ASCII names. Of all Unicode lower-case
// mappings only the Kelvin sign (U+212A) gives an ASCII letter; every other
// non-ASCII character stays non-ASCII and can never complete an ASCII name,
// prefix or suffix, so folding ASCII letters and the Kelvin sign decides
// these comparisons exactly as full lower-casing would.
std::string fold_for_names(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        DecodedChar c = decode_utf8(text, pos);
        if (c.code == 0x212A) {
            out += 'k';
        } else if (c.code >= 'A' && c.code <= 'Z') {
            out += static_cast<char>(c.code - 'A' + 'a');
        } else {
            out.append(text.substr(pos, c.length));
        }
        pos += c.length;
    }
    return out;
}

std::optional<VaultCategory> config_by_extension(std::string_view n) {
    std::size_t dot = n.rfind('.');
    std::string_view stem = n, extension;
    if (dot != std::string_view::npos && dot != 0) stem = n.substr(0, dot), extension = n.substr(dot);
    bool config_stem = std::any_of(std::begin(config_stems), std::end(config_stems), [&](std::string_view s) {
        return stem == s || (stem.size() > s.size() && stem.starts_with(s) && stem[s.size()] == '.');
    });
    if (config_stem) {
        if (one_of(extension, config_stem_extensions)) return VaultCategory::Config;
    } else if (extension == ".ini" || extension == ".cfg" || extension == ".conf") {
        return VaultCategory::Config;
    }
    return std::nullopt;
}

}  // namespace

std::optional<VaultCategory> vault_category(std::string_view file_name) {
    std::string n = ascii_lower(file_name);
    if (n == ".env" || n.starts_with(".env.") || n.ends_with(".env")) return VaultCategory::Env;
    if (n.ends_with(".sqlite") || n.ends_with(".sqlite3") || n.ends_with(".db")) return VaultCategory::Database;
    if (one_of(n, config_names)) return VaultCategory::Config;
    if (auto category = config_by_extension(n)) return category;
    if (n.size() >= 7 && n.ends_with(".config")) return VaultCategory::Config;
    return std::nullopt;
}

bool is_source_file(std::string_view file_name) {
    std::string n = fold_for_names(file_name);
    std::size_t dot = n.rfind('.');
    if (dot == std::string::npos) return false;
    std::string_view stem = std::string_view(n).substr(0, dot);
    std::string_view extension = std::string_view(n).substr(dot + 1);
    if (!one_of(extension, source_extensions)) return false;
    // Tests.
    if (stem.ends_with(".test") || stem.ends_with(".spec") || stem.ends_with("_test")) return false;
    if (n.starts_with("test_") || stem == "conftest") return false;
    // Configuration, type declarations and build scripts.
    if (stem.ends_with(".config") || stem.ends_with(".d")) return false;
    return stem != "build" && stem != "setup";
}

bool is_source_path(std::string_view path) {
    std::size_t start = 0;
    for (;;) {
        std::size_t sep = path.find_first_of("/\\", start);
        std::string_view piece = path.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start);
        if (sep == std::string_view::npos) return is_source_file(piece);
        if (piece.starts_with('.') || one_of(fold_for_names(piece), non_source_folders)) return false;
        start = sep + 1;
    }
}

std::optional<std::string> git_branch(const std::string& folder) {
    std::error_code ec;
    fs::path current = fs::absolute(path_from_utf8(folder), ec);
    if (ec) current = path_from_utf8(folder);
    for (;;) {
        fs::path dot_git = current / ".git";
        fs::file_status status = fs::status(dot_git, ec);
        if (ec || !fs::exists(status)) {
            fs::path parent = current.parent_path();
            if (parent.empty() || parent == current) return std::nullopt;
            current = parent;
            continue;
        }

        fs::path git_folder = dot_git;
        if (fs::is_regular_file(status)) {
            auto text = read_file(path_to_utf8(dot_git), kMaxGitPointerBytes);
            if (!text) return std::nullopt;
            std::string_view link = trim_white_space(*text);
            if (!link.starts_with("gitdir:")) return std::nullopt;
            git_folder = current / path_from_utf8(trim_white_space(link.substr(7)));
        }

        auto head = read_file(path_to_utf8(git_folder / "HEAD"), kMaxGitPointerBytes);
        if (!head) return std::nullopt;
        std::string_view value = trim_white_space(*head);
        if (value.size() < 4) return std::nullopt;
        if (value.starts_with("ref:")) {
            std::string_view ref = trim_white_space(value.substr(4));
            while (ref.starts_with("refs/heads/")) ref.remove_prefix(11);
            return std::string(ref);
        }
        bool hex = std::all_of(value.begin(), value.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        });
        if (value.size() >= 7 && hex) return std::string(value.substr(0, 7));
        return std::nullopt;
    }
}

}  // namespace core
