/*
 * Finds the files a source file imports by reading its text and turning each import into paths to
 * look up in the index. file_imports picks the reader by the path's extension. The Rust reader
 * works from the crate root and the file's own module path, the Python one from a list of base
 * folders, and the JavaScript one from candidate paths tried with a row of suffixes. An import
 * that matches no path adds nothing. find_js_import and find_python_from resolve a single import
 * by the same rules.
 */
#include "space/scan/imports.h"

#include <array>

#include "core/text.h"
#include "space/scan/jssource.h"
#include "space/scan/pysource.h"
#include "space/scan/titles.h"

namespace scan {

namespace {

// The order is the priority: the path as written, then with an extension added, then files inside
// a folder of that name. "./x" in src/a.ts tries src/x and src/x.ts before src/x/index.ts.
constexpr std::array<std::string_view, 16> kJsSuffixes = {
    "",        ".ts",        ".tsx",       ".js",        ".jsx",        ".mjs",         ".cjs",      ".vue",
    ".svelte", "/index.ts", "/index.tsx", "/index.js", "/index.jsx", "/+page.svelte", "/page.tsx", "/route.ts"};

// "src/scan/a.rs" gives "src/scan". A path without a slash gives "", which stands for the top, so
// climbing by repeated calls ends there.
std::string_view folder_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

// The text's lines, each trimmed (which drops a carriage return before its line feed).
std::vector<std::string_view> trimmed_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(core::trim(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

// Empty parts are kept, and even an empty text gives one part, so callers may use back() on the
// result.
std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t next = text.find(at); next != std::string_view::npos; next = text.find(at, start)) {
        parts.push_back(text.substr(start, next - start));
        start = next + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Cuts an alias away: "b as c" gives "b".
std::string_view first_word(std::string_view text) {
    text = core::trim(text);
    std::size_t end = 0;
    while (end < text.size() && !core::is_ascii_space(text[end])) ++end;
    return text.substr(0, end);
}

// PathHash and equal_to<> are transparent, so the view is looked up without building a string from
// it.
std::optional<std::uint32_t> lookup(std::string_view path, const PathIndex& index) {
    auto found = index.find(path);
    if (found == index.end()) return std::nullopt;
    return found->second;
}

// `count` must not exceed the number of names.
std::string joined(const std::vector<std::string>& names, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += '/';
        out += names[i];
    }
    return out;
}

// ---- Rust ----

bool is_ident(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Climbs from the file's folder to the nearest one that holds main.rs or lib.rs. When none does,
// the climb ends at the top and gives "", the same as for a crate whose root is the top.
std::string rust_crate_root(std::string_view path, const PathIndex& index) {
    std::string_view folder = folder_of(path);
    while (!folder_has_file(folder, "main.rs", index) && !folder_has_file(folder, "lib.rs", index) && !folder.empty())
        folder = folder_of(folder);
    return std::string(folder);
}

std::vector<std::string> rust_module_path(std::string_view path, std::string_view root) {
    std::string_view rest = path;
    if (rest.starts_with(root)) rest.remove_prefix(root.size());
    while (rest.starts_with('/')) rest.remove_prefix(1);
    std::vector<std::string> names;
    for (std::string_view part : split(rest, '/')) names.emplace_back(part);
    const std::string_view stem = file_stem(names.back());
    if (stem == "main" || stem == "lib" || stem == "mod")
        names.pop_back();
    else
        names.back() = std::string(stem);
    return names;
}

// Every run of two or more "::"-joined segments, comments and strings included.
std::vector<std::vector<std::string_view>> rust_paths(std::string_view text) {
    std::vector<std::vector<std::string_view>> runs;
    std::size_t i = 0;
    while (i < text.size()) {
        // A run may not start inside a word or right after a colon. The later segments of a path
        // therefore open no runs of their own, and a path written with a leading "::" is passed
        // over.
        const bool starts = is_ident(text[i]) && (i == 0 || (!is_ident(text[i - 1]) && text[i - 1] != ':'));
        if (!starts) {
            ++i;
            continue;
        }
        std::vector<std::string_view> run;
        std::size_t at = i;
        for (;;) {
            std::size_t end = at;
            while (end < text.size() && is_ident(text[end])) ++end;
            run.push_back(text.substr(at, end - at));
            at = end;
            // Anything but a name after "::" ends the run, such as a brace or a star:
            // crate::scan::{a, b} gives crate, scan.
            if (at + 2 < text.size() && text[at] == ':' && text[at + 1] == ':' && is_ident(text[at + 2]))
                at += 2;
            else
                break;
        }
        if (run.size() >= 2) runs.push_back(std::move(run));
        // The run holds at least one character, so `at` lies past `i` and the scan moves on.
        i = at;
    }
    return runs;
}

// Two passes add files, one over the `mod name;` lines and one over the "::" paths, so a file can
// be added by both. `self` is this file's own position, which `add` leaves out.
void rust_imports(std::string_view path, std::string_view text, const PathIndex& index,
                  std::optional<std::uint32_t> self, std::vector<std::uint32_t>& out) {
    const std::string root = rust_crate_root(path, index);
    const std::vector<std::string> module = rust_module_path(path, root);
    const auto add = [&](std::optional<std::uint32_t> file) {
        if (file && file != self) out.push_back(*file);
    };

    for (std::string_view line : trimmed_lines(text)) {
        while (line.starts_with("pub ")) line.remove_prefix(4);
        while (line.starts_with("pub(crate) ")) line.remove_prefix(11);
        // A `mod name { ... }` block has its body in this file, so only the form that ends in a
        // semicolon is looked up.
        if (!line.starts_with("mod ") || line.size() <= 4 || !line.ends_with(';')) continue;
        std::vector<std::string> names = module;
        // The 5 characters taken off are "mod " and the semicolon: "mod files;" in src/scan/mod.rs
        // gives scan, files and finds src/scan/files.rs. When the child has no file, the shorter
        // prefixes can lead back to this file, which `add` drops.
        names.emplace_back(core::trim(line.substr(4, line.size() - 5)));
        add(resolve_rust_module(root, names, index));
    }

    for (const auto& run : rust_paths(text)) {
        const std::string_view first = run.front();
        // These name the standard library, so a project file that happens to have the same name is
        // not taken for them.
        if (first == "std" || first == "core" || first == "alloc") continue;
        if (first == "crate" || first == "self" || first == "super") {
            std::vector<std::string> base;
            // Names count from the crate root, so `crate` starts from none and `self` from this
            // file's module. In the module scan, files, the path super::git::run gives scan, git,
            // run. A `super` beyond the root changes nothing.
            if (first != "crate") base = module;
            if (first == "super" && !base.empty()) base.pop_back();
            for (std::size_t s = 1; s < run.size(); ++s) {
                if (run[s] == "super") {
                    if (!base.empty()) base.pop_back();
                } else {
                    base.emplace_back(run[s]);
                }
            }
            add(resolve_rust_module(root, base, index));
            continue;
        }
        // The first word may be a child module or an outside crate. An unknown word can still
        // resolve through the shorter prefixes to this very file, so that result is treated like
        // finding nothing.
        std::vector<std::string> names = module;
        names.emplace_back(first);
        const auto head = resolve_rust_module(root, names, index);
        if (!head || head == self) continue;
        // The head alone may be only the outer module: in src/main.rs, scan::files::walk has the
        // head src/scan/mod.rs, while the full path reaches src/scan/files.rs.
        for (std::size_t s = 1; s < run.size(); ++s) names.emplace_back(run[s]);
        add(resolve_rust_module(root, names, index));
    }
}

// ---- Python ----

// A relative module (the module of `from . import x` or `from ..pkg import y`)
// lies in its base folder alone, never in the folders an absolute one is
// searched from.
std::optional<std::uint32_t> find_python_relative(std::string_view dotted, std::string_view base,
                                                  const PathIndex& index) {
    // An empty `dotted`, as from `from . import x`, means the base folder's own package: with the
    // base "app" the lookup tries app.py, then app/__init__.py.
    std::string module_path(dotted);
    for (char& c : module_path)
        if (c == '.') c = '/';
    return python_module_in({std::string(base)}, module_path, index);
}

// One `import a.b as c, d` or `from .x import (y, z)` statement.
void python_statement_imports(std::string_view path, std::string_view statement, const PathIndex& index,
                              std::vector<std::uint32_t>& out) {
    const auto add = [&](std::optional<std::uint32_t> file) {
        if (file) out.push_back(*file);
    };
    if (statement.starts_with("from ")) {
        const std::size_t import_at = statement.find(" import ", 5);
        if (import_at == std::string_view::npos) return;
        const std::string_view module = core::trim(statement.substr(5, import_at - 5));
        std::size_t dots = 0;
        while (dots < module.size() && module[dots] == '.') ++dots;
        const std::string_view rest = core::trim(module.substr(dots));
        std::string_view base;
        // One dot means the file's own folder and each further dot one folder up: in
        // app/core/x.py, "..pkg" gets the base "app". More dots than there are folders stay at the
        // top.
        if (dots > 0) {
            base = folder_of(path);
            for (std::size_t d = 1; d < dots; ++d) base = folder_of(base);
        }

        std::string_view names = statement.substr(import_at + 8);
        const auto wrapper = [](char c) { return c == '(' || c == ')' || c == ' '; };
        while (!names.empty() && wrapper(names.front())) names.remove_prefix(1);
        while (!names.empty() && wrapper(names.back())) names.remove_suffix(1);
        std::size_t used = 0;
        // An imported name may be a module itself or something defined inside one, so both
        // readings are tried: `from pkg import a` looks for pkg/a here and for pkg after the loop.
        for (std::string_view piece : split(names, ',')) {
            const std::string_view name = first_word(piece);
            if (name.empty()) continue;
            // Blank pieces, as after a trailing comma, are not counted. The 9th name ends the
            // loop, but the module itself is still looked up below.
            if (used++ == kMaxPythonNames) break;
            const std::string dotted = rest.empty() ? std::string(name) : std::string(rest) + "." + std::string(name);
            add(dots > 0 ? find_python_relative(dotted, base, index) : find_python_module(dotted, base, path, index));
        }
        add(dots > 0 ? find_python_relative(rest, base, index) : find_python_module(rest, base, path, index));
    } else if (statement.starts_with("import ")) {
        // One statement may import several modules: `import a.b as c, d` looks up a.b and d.
        for (std::string_view piece : split(statement.substr(7), ',')) {
            const std::string_view name = first_word(piece);
            if (!name.empty()) add(find_python_module(name, "", path, index));
        }
    }
}

void python_imports(std::string_view path, std::string_view text, const PathIndex& index,
                    std::vector<std::uint32_t>& out) {
    static constexpr std::string_view kImportWords[] = {"from", "import"};
    const PythonStatements read = python_statements(text, kImportWords);
    for (const PythonStatement& statement : read.statements) python_statement_imports(path, read.text(statement), index, out);
}

// ---- JavaScript family ----

std::vector<std::string> js_candidates(std::string_view path, std::string_view specifier) {
    if (specifier.starts_with('.')) {
        std::vector<std::string> segments;
        // The empty folder splits into one empty part, which must not become a segment, or the
        // joined path would start with a slash.
        for (std::string_view part : split(folder_of(path), '/'))
            if (!part.empty()) segments.emplace_back(part);
        for (std::string_view part : split(specifier, '/')) {
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                // The specifier climbs above the top of the build, where the index has no paths.
                if (segments.empty()) return {};
                segments.pop_back();
            } else {
                segments.emplace_back(part);
            }
        }
        return {joined(segments, segments.size())};
    }
    if (specifier.starts_with("@/") || specifier.starts_with("~/")) {
        const std::string rest(specifier.substr(2));
        // web/src/app/x.ts importing "@/ui/y" gives web/src/ui/y, then src/ui/y, then ui/y. In
        // src/app/x.ts there is no "/src/" to find, so the root is plain "src".
        const std::size_t src = path.find("/src/");
        const std::string root = src == std::string_view::npos ? std::string("src") : std::string(path.substr(0, src)) + "/src";
        return {root + "/" + rest, "src/" + rest, rest};
    }
    // Any other specifier is taken for a package's name and gets no candidates.
    return {};
}

}  // namespace

bool folder_has_file(std::string_view folder, std::string_view name, const PathIndex& index) {
    // Paths at the top carry no leading slash, so "/main.rs" would match nothing.
    if (folder.empty()) return index.contains(name);
    std::string path(folder);
    path += '/';
    path += name;
    return index.contains(path);
}

std::optional<std::uint32_t> resolve_rust_module(std::string_view root, const std::vector<std::string>& names,
                                                 const PathIndex& index) {
    // The last segments may be items inside a module, so they are dropped one at a time. With root
    // "src", the names scan, files, walk try src/scan/files/walk.rs, src/scan/files/walk/mod.rs,
    // then src/scan/files.rs. The crate's main.rs or lib.rs is not a fallback: no names give
    // nothing.
    for (std::size_t n = names.size(); n >= 1; --n) {
        std::string p = root.empty() ? std::string() : std::string(root) + "/";
        p += joined(names, n);
        if (auto file = lookup(p + ".rs", index)) return file;
        if (auto file = lookup(p + "/mod.rs", index)) return file;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> python_module_in(const std::vector<std::string>& bases, std::string_view module_path,
                                              const PathIndex& index) {
    // The bases are the outer loop, so a package folder in an earlier base wins over a .py file in
    // a later one.
    for (const std::string& base : bases) {
        std::string full;
        if (base.empty())
            full = module_path;
        else if (module_path.empty())
            full = base;
        else
            full = base + "/" + std::string(module_path);
        if (auto file = lookup(full + ".py", index)) return file;
        if (auto file = lookup(full + "/__init__.py", index)) return file;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> find_python_module(std::string_view dotted, std::string_view first_base,
                                                std::string_view importing_path, const PathIndex& index) {
    std::string module_path(dotted);
    for (char& c : module_path)
        if (c == '.') c = '/';
    // The order decides between modules of the same name. In app/core/x.py with an empty first
    // base, "util" is looked for as util, src/util, app/core/util and app/util; the empty first
    // base only repeats the top.
    std::vector<std::string> bases = {std::string(first_base), "", "src"};
    for (std::string_view folder = folder_of(importing_path); !folder.empty(); folder = folder_of(folder))
        bases.emplace_back(folder);
    return python_module_in(bases, module_path, index);
}

// The whole row of suffixes is tried on one candidate before the next, so an earlier candidate
// wins even through a late suffix.
std::optional<std::uint32_t> find_js_module(const std::vector<std::string>& candidates, const PathIndex& index) {
    for (const std::string& candidate : candidates)
        for (std::string_view suffix : kJsSuffixes)
            if (auto file = lookup(candidate + std::string(suffix), index)) return file;
    return std::nullopt;
}

std::optional<std::uint32_t> find_js_import(std::string_view path, std::string_view specifier, const PathIndex& index) {
    if (specifier.empty()) return std::nullopt;
    return find_js_module(js_candidates(path, specifier), index);
}

// Counts dots as python_statement_imports does, but looks up the module alone and not the names
// imported from it.
std::optional<std::uint32_t> find_python_from(std::string_view path, std::string_view module, const PathIndex& index) {
    std::size_t dots = 0;
    while (dots < module.size() && module[dots] == '.') ++dots;
    std::string_view base;
    if (dots > 0) {
        base = folder_of(path);
        for (std::size_t d = 1; d < dots; ++d) base = folder_of(base);
        return find_python_relative(module.substr(dots), base, index);
    }
    return find_python_module(module, base, path, index);
}

std::vector<std::uint32_t> file_imports(std::string_view path, std::string_view text, const PathIndex& index) {
    std::vector<std::uint32_t> out;
    const std::size_t dot = path.rfind('.');
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    if (dot != std::string_view::npos && ext == "rs") {
        rust_imports(path, text, index, lookup(path, index), out);
    } else if (dot != std::string_view::npos && ext == "py") {
        python_imports(path, text, index, out);
    } else if (dot != std::string_view::npos &&
               (ext == "go" || ext == "htm" || ext == "css" || ext == "html" || ext == "scss" || ext == "sass" ||
                ext == "less")) {
        // These kinds get no import reading, so their list stays empty.
        return out;
    } else {
        // Every other extension, and a path without a dot, is read as script.
        std::vector<std::string_view> specifiers;
        std::string scripts;
        if (is_component_file(path)) {
            // `scripts` is declared outside this branch because the views in `specifiers` may
            // point into it and are read after the branch ends.
            scripts = script_elements(text);
            script_import_specifiers(scripts, specifiers);
        } else {
            script_import_specifiers(text, specifiers);
        }
        for (std::string_view specifier : specifiers) {
            if (specifier.empty()) continue;
            if (auto file = find_js_module(js_candidates(path, specifier), index)) out.push_back(*file);
        }
    }
    return out;
}

}  // namespace scan
