/*
 * Finds web routes in two stages: the constructor reads the sources that look worthwhile and ties
 * each mounted object to its parent, then routes_of resolves the receiver of each route in one
 * file and writes the route out under the object's prefixes. Both stages share a resolver that
 * follows names through imports and may read further files on the way. Objects are identified by
 * the address of their record inside the per-file facts, so those facts must stay put once read.
 * Const calls fill caches without a lock, so one instance serves one thread at a time.
 */
#include "space/scan/approutes.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "space/scan/imports.h"
#include "space/scan/routefacts.h"

namespace scan {

namespace {

using std::string_view;
constexpr std::size_t npos = string_view::npos;

// Hops through imports, or mounts above an object, followed at most.
constexpr int kMaxHops = 6;
// Prefixes one object's routes are given at most.
constexpr std::size_t kMaxPrefixes = 8;

enum class Language : std::uint8_t { None, Python, Script };

// Goes by the text after the last dot, matched with case: "types.d.ts" counts as a script, while
// "my.app/run" yields "app/run" and so no language.
Language language_of_path(string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == npos) return Language::None;
    const string_view extension = path.substr(dot + 1);
    if (extension == "py") return Language::Python;
    for (const string_view script : {"ts", "js", "tsx", "jsx", "mjs", "cjs", "mts"})
        if (extension == script) return Language::Script;
    return Language::None;
}

// Callers rule out None first, as whatever isn't Python is put to the script test.
bool worth_reading(Language language, string_view text) {
    return language == Language::Python ? python_worth_reading(text) : script_worth_reading(text);
}

}  // namespace

struct FrameworkRoutes::Project {
    std::span<const RouteSource> sources;
    PathIndex index;
    std::vector<Language> languages;
    // An empty slot means not read yet, while a file of no known language gets empty facts once
    // read. The vector is sized once, because nodes, mounts and map keys point into its elements.
    mutable std::vector<std::optional<FileFacts>> facts;

    struct Node {
        std::uint32_t file = 0;
        const Made* made = nullptr;
    };
    struct Placed {
        Node parent;
        const Mount* mount = nullptr;
    };
    // Each object's mounts, by the object.
    std::unordered_map<const Made*, std::vector<Placed>> mounts;
    // Filled on demand and not cleared, so it must stay unused until the mounts are all recorded;
    // a result stored earlier would lack the later ones.
    mutable std::unordered_map<const Made*, std::vector<std::string>> prefixes;

    const FileFacts& read(std::uint32_t file) const {
        if (!facts[file]) {
            const string_view text = sources[file].text;
            facts[file] = languages[file] == Language::Python ? python_route_facts(text)
                          : languages[file] == Language::Script ? script_route_facts(text)
                                                                : FileFacts{};
        }
        return *facts[file];
    }

    std::optional<std::uint32_t> python_module(std::uint32_t file, string_view module) const {
        return find_python_from(sources[file].path, module, index);
    }

    // Adds a dot unless one is there already: "pkg" and "mod" give "pkg.mod", while a relative "."
    // and "mod" give ".mod".
    static std::string submodule(string_view module, string_view name) {
        std::string out(module);
        if (!out.empty() && !out.ends_with('.')) out += '.';
        out += name;
        return out;
    }

    // Finds the object a name stands for: first among those the file makes, then through the
    // import that binds the name, calling itself on the target file. The hop limit ends imports
    // that lead round in a ring, and a name that can't be followed gives no value.
    std::optional<Node> resolve(std::uint32_t file, string_view dotted, int hops) const {
        if (hops > kMaxHops) return std::nullopt;
        const FileFacts& f = read(file);
        // A script's receivers are single names (and "require:…" stands for a module).
        const string_view first =
            languages[file] == Language::Script ? dotted : dotted.substr(0, dotted.find('.'));
        if (first.size() == dotted.size())
            for (const Made& made : f.made)
                if (made.name == dotted) return Node{file, &made};
        const auto bound = f.bindings.find(std::string(first));
        if (bound == f.bindings.end()) return std::nullopt;
        const Binding& binding = bound->second;
        if (languages[file] == Language::Script) {
            if (first.size() != dotted.size()) return std::nullopt;
            const auto target = find_js_import(sources[file].path, binding.module, index);
            if (!target || languages[*target] != Language::Script) return std::nullopt;
            // A default import doesn't say what the object is called in its own file, so the
            // target's default export supplies the name.
            const std::string name = binding.name == "default" ? read(*target).default_export : binding.name;
            if (name.empty()) return std::nullopt;
            return resolve(*target, name, hops + 1);
        }
        if (first.size() == dotted.size()) {
            if (binding.name.empty()) return std::nullopt;  // a module is no object
            // `from pkg import app`: the name in pkg, or pkg's module app.
            if (const auto target = python_module(file, binding.module))
                if (auto found = resolve(*target, binding.name, hops + 1)) return found;
            return std::nullopt;
        }
        // `users.router`, `pkg.mod.app`: a module, then the last name in it.
        const string_view rest = dotted.substr(first.size() + 1);
        // For "users.router" bound to module "api" and name "users", "router" is sought in
        // "api.users". For "pkg.mod.app" bound to the plain module "pkg", the rest is "mod.app",
        // so "app" is sought in "pkg.mod".
        const std::string base = binding.name.empty() ? binding.module : submodule(binding.module, binding.name);
        const std::string module = rest.find('.') == npos ? base : submodule(base, before_last_part(rest));
        const auto target = python_module(file, module);
        if (!target || languages[*target] != Language::Python) return std::nullopt;
        return resolve(*target, last_part(rest), hops + 1);
    }

    // Works upwards: what a mount contributes is put behind the prefixes of its parent, found by
    // this same method. The returned reference survives entries added by the recursion, since an
    // unordered_map doesn't move its elements when it grows.
    const std::vector<std::string>& prefixes_of(const Node& node, int hops) const {
        if (const auto known = prefixes.find(node.made); known != prefixes.end()) return known->second;
        std::vector<std::string> out;
        const auto placed = mounts.find(node.made);
        // An unmounted object has just its own prefix. Past the hop limit the same answer is
        // given, which ends a cycle through several objects; the test below catches only an object
        // mounted directly on itself.
        if (placed == mounts.end() || hops > kMaxHops) {
            out.push_back(node.made->prefix);
        } else {
            for (const Placed& at : placed->second) {
                const Mount& mount = *at.mount;
                // Reaching an object again, a cycle of mounts, adds nothing.
                if (at.parent.made == node.made) continue;
                // A Flask prefix given at the mount replaces the object's own: "/v2" over "/v1"
                // gives "/v2". In other styles the two add up: "/api" and "/users" give
                // "/api/users". has_prefix decides, not emptiness, so a prefix given as empty
                // still replaces.
                const std::string own = mount.style == Style::Flask && mount.has_prefix ? mount.prefix
                                        : mount.style == Style::Flask                  ? node.made->prefix
                                                                                        : mount.prefix + node.made->prefix;
                for (const std::string& above : prefixes_of(at.parent, hops + 1)) {
                    if (out.size() >= kMaxPrefixes) break;
                    std::string joined = above + own;
                    // Different mounts can lead to the same prefix; keeping it once avoids listing
                    // the routes twice.
                    if (std::find(out.begin(), out.end(), joined) == out.end()) out.push_back(std::move(joined));
                }
            }
            // Happens when the object is mounted only on itself. Without at least one prefix its
            // routes would vanish from the output.
            if (out.empty()) out.push_back(node.made->prefix);
        }
        return prefixes.emplace(node.made, std::move(out)).first->second;
    }

    // The methods a view class defines: in the file, in the module it is
    // imported from, else in any file read.
    const std::vector<std::string>* view_methods(std::uint32_t file, const std::string& name) const {
        const FileFacts& f = read(file);
        if (const auto own = f.class_methods.find(name); own != f.class_methods.end()) return &own->second;
        // The target file is searched under the imported name, not the local one, so a class
        // imported under an alias is still found.
        if (const auto bound = f.bindings.find(name); bound != f.bindings.end() && !bound->second.name.empty())
            if (const auto target = python_module(file, bound->second.module)) {
                const FileFacts& there = read(*target);
                if (const auto found = there.class_methods.find(bound->second.name); found != there.class_methods.end())
                    return &found->second;
            }
        // Takes the first class of this name in source order among the files read so far, and
        // opens no others.
        for (std::uint32_t other = 0; other < facts.size(); ++other) {
            if (!facts[other]) continue;
            if (const auto found = facts[other]->class_methods.find(name); found != facts[other]->class_methods.end())
                return &found->second;
        }
        return nullptr;
    }
};

FrameworkRoutes::FrameworkRoutes(std::span<const RouteSource> sources) : project_(std::make_unique<Project>()) {
    Project& p = *project_;
    p.sources = sources;
    p.facts.resize(sources.size());
    p.languages.reserve(sources.size());
    p.index.reserve(sources.size());
    for (std::uint32_t i = 0; i < sources.size(); ++i) {
        p.languages.push_back(language_of_path(sources[i].path));
        p.index.emplace(std::string(sources[i].path), i);
    }
    for (std::uint32_t i = 0; i < sources.size(); ++i)
        if (p.languages[i] != Language::None && worth_reading(p.languages[i], sources[i].text)) p.read(i);
    // Resolving needs the full path index and language list, so mounts wait for the loops above.
    // It may read more files here, which fills slots in facts without moving the mounts being
    // walked.
    for (std::uint32_t i = 0; i < sources.size(); ++i) {
        if (!p.facts[i]) continue;
        for (const Mount& mount : p.facts[i]->mounts) {
            const auto parent = p.resolve(i, mount.parent, 0);
            const auto child = p.resolve(i, mount.child, 0);
            // A mount counts only if both ends are known; otherwise it adds no prefix to the
            // child.
            if (parent && child) p.mounts[child->made].push_back({*parent, &mount});
        }
    }
}

FrameworkRoutes::~FrameworkRoutes() = default;

void FrameworkRoutes::routes_of(std::size_t at, std::vector<Route>& out) const {
    const Project& p = *project_;
    if (at >= p.facts.size() || !p.facts[at]) return;
    const auto file = static_cast<std::uint32_t>(at);
    for (const Pending& route : p.facts[at]->routes) {
        // The receiver may be made in another file. Its prefixes then come from there, while the
        // route is still listed under the file and line that declare it.
        const auto node = p.resolve(file, route.receiver, 0);
        if (!node) continue;
        std::vector<std::string> methods;
        // A method named by the route wins, then those of its view class; with neither, GET is
        // assumed.
        if (!route.method.empty())
            methods.push_back(route.method);
        else if (const auto* listed = p.view_methods(file, route.view_class))
            methods = *listed;
        if (methods.empty()) methods.push_back("GET");
        // Prefixes and methods are combined: two prefixes with GET and POST give four routes.
        for (const std::string& prefix : p.prefixes_of(*node, 0)) {
            std::string path = prefix + route.path;
            if (path.empty()) path = "/";
            for (const std::string& method : methods)
                out.push_back(Route{method, path, std::string(p.sources[at].path), route.line});
        }
    }
}

}  // namespace scan
