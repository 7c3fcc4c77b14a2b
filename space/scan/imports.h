#pragma once
// Which files of one code-map build a source file imports, by the rules of
// its language family (Rust, Python, or the JavaScript family with
// TypeScript, Vue and Svelte). Every candidate is looked up among the
// build's own paths, never on the disk.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scan {

struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The build's paths ("/" between names) and their positions.
using PathIndex = std::unordered_map<std::string, std::uint32_t, PathHash, std::equal_to<>>;

// At most this many names of one Python `from … import` line are looked up.
inline constexpr std::size_t kMaxPythonNames = 8;

// Positions of the files `path` imports; may hold its own and repeats.
std::vector<std::uint32_t> file_imports(std::string_view path, std::string_view text, const PathIndex& index);

// The first existing file for the longest prefix of `names` under the crate
// root: "{root}/{names}.rs", then "{root}/{names}/mod.rs".
std::optional<std::uint32_t> resolve_rust_module(std::string_view root, const std::vector<std::string>& names,
                                                 const PathIndex& index);
// "{folder}/{name}" (the name alone in the empty folder) is a path of the build.
bool folder_has_file(std::string_view folder, std::string_view name, const PathIndex& index);
// A dotted module name searched from the first base folder, the top, "src",
// and the importing file's folders upwards.
std::optional<std::uint32_t> find_python_module(std::string_view dotted, std::string_view first_base,
                                                std::string_view importing_path, const PathIndex& index);
std::optional<std::uint32_t> python_module_in(const std::vector<std::string>& bases, std::string_view module_path,
                                              const PathIndex& index);
// The first candidate that exists with one of the JavaScript suffixes.
std::optional<std::uint32_t> find_js_module(const std::vector<std::string>& candidates, const PathIndex& index);
// The file a script at `path` means by an import's specifier ("./x",
// "../x", "@/x", "~/x"); nothing for a package's name.
std::optional<std::uint32_t> find_js_import(std::string_view path, std::string_view specifier, const PathIndex& index);
// The module a Python `from` names ("..pkg.mod", "pkg"), from a file at `path`.
std::optional<std::uint32_t> find_python_from(std::string_view path, std::string_view module, const PathIndex& index);

}  // namespace scan
