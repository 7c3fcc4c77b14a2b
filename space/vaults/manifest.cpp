/*
 * Turns a package manifest into a Manifest, line by line for the text formats and through the JSON
 * parser for the rest. A path comes in at read_manifest, which settles the ecosystem from the file
 * name before it touches the disk, refuses text that is not UTF-8 and passes the rest to
 * parse_manifest, which picks one reader by name. The readers append to the same Manifest; those
 * for TOML, go.mod, Gemfile and pubspec go over the lines once and remember which section or block
 * they are in. A line they do not recognise is skipped without a report.
 */
#include "space/vaults/manifest.h"

#include <algorithm>

#include "core/file.h"
#include "core/json.h"
#include "core/names.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "core/text.h"
#include "core/utf8.h"

namespace vaults {

namespace {

using core::Dependency;
using core::trim_white_space;

// Lines split at line feeds, a carriage return before the line feed removed.
std::vector<std::string_view> split_lines(std::string_view text) {
    // The views point into `text`, which must outlive them. A final line feed adds no empty line:
    // "a\n" gives one line, while "a\n\nb" gives three, the middle one empty.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return lines;
}

// Without the marker, find gives npos and substr keeps the whole line.
std::string_view cut_at(std::string_view line, std::string_view marker) { return line.substr(0, line.find(marker)); }

// Every double and single quote removed at both ends.
std::string_view unquote(std::string_view text) {
    while (!text.empty() && (text.front() == '"' || text.front() == '\'')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '"' || text.back() == '\'')) text.remove_suffix(1);
    return text;
}

// Unlike unquote, this leaves single quotes in place; it serves TOML keys and the names in table
// headers.
std::string_view strip_double_quotes(std::string_view text) {
    while (!text.empty() && text.front() == '"') text.remove_prefix(1);
    while (!text.empty() && text.back() == '"') text.remove_suffix(1);
    return text;
}

// Trimming gives a view into the same buffer, so a moved start means that something was cut off in
// front.
bool leading_white_space(std::string_view line) {
    return !line.empty() && core::trim_white_space_start(line).data() != line.data();
}

void read_json_manifest(Manifest& m, std::string_view text, std::string_view lower_name) {
    auto value = core::json_parse(text);
    // Text that does not parse, or whose top level is not an object, leaves the manifest with just
    // its path and ecosystem.
    if (!value || !value->is_object()) return;
    bool npm = lower_name == "package.json";
    const char* runtime_section = npm ? "dependencies" : "require";
    const char* dev_section = npm ? "devDependencies" : "require-dev";
    // map_dependencies keeps "php" and "ext-*" only for package.json.
    std::string_view map_name = npm ? "package.json" : "composer.json";
    // Runtime dependencies go in before the development ones wherever the file puts them.
    // vault_scan keeps the first entry of a name, so a package listed in both sections counts as a
    // runtime one.
    if (const core::Json* deps = value->get(runtime_section); deps && deps->as_object()) {
        core::map_dependencies(*deps->as_object(), map_name, false, m.dependencies);
    }
    if (const core::Json* deps = value->get(dev_section); deps && deps->as_object()) {
        core::map_dependencies(*deps->as_object(), map_name, true, m.dependencies);
    }
    // From composer.json nothing but dependencies is taken.
    if (!npm) return;
    if (const core::Json* pm = value->get("packageManager"); pm && pm->as_string()) m.package_manager = *pm->as_string();
    auto string_members = [&](const char* key, std::vector<NamedText>& out) {
        const core::Json* object = value->get(key);
        if (!object || !object->as_object()) return;
        for (const core::JsonMember& member : *object->as_object()) {
            // Members whose value is not a string are passed over; the others keep their order in
            // the file.
            if (const core::JsonText* s = member.value.as_string()) out.emplace_back(member.key, *s);
        }
    };
    string_members("engines", m.engines);
    string_members("scripts", m.scripts);
}

void add_requirements(Manifest& m, std::string_view text, bool dev) {
    // One line may hold several requirements: `["a>=1", "b"]` adds two. A line that is just "]"
    // holds no quoted string and adds none.
    for (std::string_view requirement : core::quoted_strings(text)) {
        m.dependencies.push_back(core::requirement_dependency(requirement));
        m.dependencies.back().dev = dev;
    }
}

// An array of requirement strings ends at a line that starts or ends with "]".
bool closes_array(std::string_view line) { return line.starts_with(']') || line.ends_with(']'); }

// The version of an inline table such as { version = "0.8", features = [...] }.
std::string inline_table_version(std::string_view value) {
    // In `{ version = "0.8", features = ["x"] }` the text after the seven letters of "version"
    // starts with "=", and the first quoted string behind it is 0.8. A table without a version,
    // such as `{ path = "../x" }`, gives an empty string.
    std::size_t at = value.find("version");
    if (at == std::string_view::npos) return {};
    std::string_view rest = core::trim_white_space_start(value.substr(at + 7));
    if (!rest.starts_with('=')) return {};
    auto quoted = core::quoted_strings(rest.substr(1));
    return quoted.empty() ? std::string() : std::string(quoted.front());
}

// Cargo.toml and pyproject.toml.
void read_toml_manifest(Manifest& m, std::string_view text, bool pyproject) {
    std::string section;
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    // An index, since push_back may move the vector's elements and leave a pointer dangling.
    std::size_t table_dependency = none;  // index of the one a [dependencies.x] header declared
    bool in_array = false;  // inside a multi-line array of requirement strings
    bool array_dev = false;  // that array lists an optional extra's requirements
    bool python_found = false;

    for (std::string_view raw : split_lines(text)) {
        std::string_view line = trim_white_space(cut_at(raw, "#"));
        if (line.empty()) continue;

        // Looked for ahead of the section and array handling, so it is found in whatever section
        // it stands; the first one wins. The name is 15 characters long, and `requires-python =
        // ">=3.10"` adds the engine "python" with ">=3.10".
        if (pyproject && !python_found && line.starts_with("requires-python")) {
            std::string_view rest = core::trim_white_space_start(line.substr(15));
            if (rest.starts_with('=')) {
                m.engines.emplace_back("python", std::string(unquote(trim_white_space(rest.substr(1)))));
                python_found = true;
            }
        }

        // A section header inside an unclosed array ends the array.
        if (in_array && !line.starts_with('[')) {
            // Requirements are taken before the end is tested, because the closing line may carry
            // one too: `"c"]` adds c and ends the array.
            add_requirements(m, line, array_dev);
            in_array = !closes_array(line);
            continue;
        }

        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = std::string(trim_white_space(line.substr(1, line.size() - 2)));
            // A new header ends the table of the dependency before it, so later keys cannot change
            // that one's version.
            table_dependency = none;
            in_array = false;
            // Such a header declares one dependency by itself. In "dev-dependencies.serde" the
            // match is at 4, the name starts 13 characters on at 17, and the four characters
            // before the match are "dev-", so serde is a development dependency. In
            // "dependencies.serde" the match is at 0 and nothing precedes it.
            std::size_t at = section.find("dependencies.");
            if (at != std::string::npos) {
                std::string_view name = strip_double_quotes(std::string_view(section).substr(at + 13));
                bool dev = at >= 4 && std::string_view(section).substr(at - 4, 4) == "dev-";
                m.dependencies.push_back(core::make_dependency(name, "", dev));
                table_dependency = m.dependencies.size() - 1;
            }
            continue;
        }

        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string_view key = strip_double_quotes(trim_white_space(line.substr(0, equals)));
        std::string_view value = trim_white_space(line.substr(equals + 1));

        // Inside a dependency's own table just the version matters. Its other keys, such as
        // features, must not reach the code below, which could take them for packages.
        if (table_dependency != none) {
            if (key == "version") {
                m.dependencies[table_dependency].version = std::string(trim_white_space(unquote(value)));
            }
            continue;
        }

        // Each extra lists requirement strings, as [project]'s dependencies do.
        if (pyproject && section == "project.optional-dependencies") {
            add_requirements(m, value, true);
            in_array = value.starts_with('[') && !closes_array(value);
            array_dev = true;
            continue;
        }

        std::string_view name = section;
        if (name.ends_with("dependencies")) {
            // In Poetry's tables this key gives the interpreter's version, not a package.
            if (key == "python") continue;
            // The value is either a plain string, `"1.0"`, or an inline table that holds the
            // version among other keys.
            std::string version = value.starts_with('{') ? inline_table_version(value) : std::string(unquote(value));
            // Matches Cargo's dev-dependencies, also below a target, and Poetry's group.dev and
            // older dev tables. Cargo's build-dependencies count as runtime ones.
            bool dev = name.find("dev-dependencies") != std::string_view::npos ||
                       name.find("group.dev.") != std::string_view::npos || name.ends_with("dev.dependencies");
            m.dependencies.push_back(core::make_dependency(key, version, dev));
            continue;
        }

        // [project] keeps its requirements in an array under one key, not as a key for each
        // package. `dependencies = [` opens the array, `"httpx>=0.27",` on the next line is added
        // by the array branch above, and "]" closes it.
        if (pyproject && section == "project" && key == "dependencies") {
            add_requirements(m, value, false);
            in_array = value.starts_with('[') && !closes_array(value);
            array_dev = false;
        }
    }
}

void read_requirements(Manifest& m, std::string_view text) {
    for (std::string_view requirement : core::requirement_lines(text))
        m.dependencies.push_back(core::requirement_dependency(requirement));
}

void declare_go_module(Manifest& m, std::string_view declaration) {
    std::vector<std::string_view> words;
    // Splits at blanks and tabs: "example/mod v1.2.0" gives the name and the version, and further
    // words are ignored. A lone name gets an empty version.
    while (!declaration.empty()) {
        declaration = core::trim_white_space_start(declaration);
        std::size_t end = 0;
        while (end < declaration.size() && declaration[end] != ' ' && declaration[end] != '\t') ++end;
        if (end == 0) break;
        words.push_back(declaration.substr(0, end));
        declaration.remove_prefix(end);
    }
    if (words.empty()) return;
    m.dependencies.push_back(core::make_dependency(words[0], words.size() > 1 ? words[1] : "", false));
}

void read_go_mod(Manifest& m, std::string_view text) {
    bool in_block = false;
    bool go_found = false;
    for (std::string_view raw : split_lines(text)) {
        std::string_view whole = trim_white_space(raw);
        if (!go_found && whole.starts_with("go ")) {
            m.engines.emplace_back("go", std::string(trim_white_space(whole.substr(3))));
            go_found = true;
        }
        // Cutting at "//" also drops the "// indirect" remark, so indirect modules are listed just
        // like direct ones.
        std::string_view line = trim_white_space(cut_at(raw, "//"));
        if (line.empty()) continue;
        // Just require blocks are entered. The lines of a replace or exclude block do not start
        // with "require " and so add nothing. The block form is tested before the single-line
        // form, which would otherwise take "(" for a module.
        if (in_block) {
            if (line == ")") in_block = false;
            else declare_go_module(m, line);
        } else if (line == "require (") {
            in_block = true;
        } else if (line.size() >= 8 && line.starts_with("require ")) {
            declare_go_module(m, line.substr(8));
        }
    }
}

void read_gemfile(Manifest& m, std::string_view text) {
    bool development = false;
    for (std::string_view raw : split_lines(text)) {
        std::string_view line = trim_white_space(cut_at(raw, "#"));
        if (line == "end") {
            development = false;
        } else if (line.starts_with("group ")) {
            // Each group line sets the flag afresh, so `group :production do` makes the gems after
            // it runtime ones again.
            development = line.find(":development") != std::string_view::npos || line.find(":test") != std::string_view::npos;
        } else if (line.starts_with("gem ")) {
            // `gem "rails", "~> 7.0"` gives the name and the version; further version limits on
            // the line are not kept, and a gem without a second string gets an empty version.
            auto quoted = core::quoted_strings(line.substr(4));
            if (quoted.empty()) continue;
            m.dependencies.push_back(core::make_dependency(quoted[0], quoted.size() > 1 ? quoted[1] : "", development));
        }
    }
}

void read_pubspec(Manifest& m, std::string_view text) {
    std::string section;
    constexpr std::size_t unset = static_cast<std::size_t>(-1);
    std::size_t entry_indent = unset;  // of the section's entries
    for (std::string_view raw : split_lines(text)) {
        // A YAML comment inside a line needs a blank before its "#", so a "#" within a value
        // stays. A comment at the start of a line has no such blank and is caught by the test
        // below.
        std::string_view line = cut_at(raw, " #");
        std::string_view trimmed = trim_white_space(line);
        if (trimmed.empty() || trimmed.starts_with('#')) continue;
        if (!leading_white_space(line)) {
            // A top-level key with a value on its line, such as `name: app`, clears the section,
            // so that indented lines after it are not read as packages.
            section = trimmed.ends_with(':') ? std::string(trimmed.substr(0, trimmed.size() - 1)) : std::string();
            entry_indent = unset;
            continue;
        }
        if (section != "dependencies" && section != "dev_dependencies") continue;
        std::size_t indent = static_cast<std::size_t>(core::trim_white_space_start(line).data() - line.data());
        // The first entry sets the indent for its section, and deeper lines belong to an entry.
        // With "flutter:" at 2, "sdk: flutter" at 4 and "http: ^1.0.0" at 2, flutter gets an empty
        // version, the sdk line is skipped and http gets ^1.0.0.
        if (entry_indent == unset) entry_indent = indent;
        if (indent != entry_indent) continue;
        std::size_t colon = trimmed.find(':');
        if (colon == std::string_view::npos) continue;
        m.dependencies.push_back(core::make_dependency(trim_white_space(trimmed.substr(0, colon)),
                                                       unquote(trim_white_space(trimmed.substr(colon + 1))),
                                                       section == "dev_dependencies"));
    }
}

}  // namespace

std::optional<std::string_view> manifest_ecosystem(std::string_view lower_name) {
    // Both Python formats share one ecosystem, so vault_scan lists a package named in both once.
    // The views point at string literals and stay valid after the return.
    static constexpr std::pair<std::string_view, std::string_view> table[] = {
        {"go.mod", "go"},         {"gemfile", "gem"},          {"cargo.toml", "cargo"},      {"package.json", "npm"},
        {"pubspec.yaml", "pub"},  {"composer.json", "composer"}, {"pyproject.toml", "pypi"}, {"requirements.txt", "pypi"},
    };
    for (const auto& [name, ecosystem] : table) {
        if (name == lower_name) return ecosystem;
    }
    return std::nullopt;
}

Manifest parse_manifest(std::string_view path, std::string_view ecosystem, std::string_view lower_name, std::string_view text) {
    Manifest m;
    m.path = std::string(path);
    m.ecosystem = std::string(ecosystem);
    // A byte-order mark left in place would become part of the first line or of the JSON text. A
    // name that matches no reader gives a manifest with just its path and ecosystem.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (lower_name == "package.json" || lower_name == "composer.json") read_json_manifest(m, text, lower_name);
    else if (lower_name == "cargo.toml") read_toml_manifest(m, text, false);
    else if (lower_name == "pyproject.toml") read_toml_manifest(m, text, true);
    else if (lower_name == "requirements.txt") read_requirements(m, text);
    else if (lower_name == "go.mod") read_go_mod(m, text);
    else if (lower_name == "gemfile") read_gemfile(m, text);
    else if (lower_name == "pubspec.yaml") read_pubspec(m, text);
    return m;
}

std::optional<Manifest> read_manifest(const std::string& project_folder, std::string_view path,
                                      std::size_t max_bytes) {
    std::size_t slash = path.rfind('/');
    std::string lower_name = core::ascii_lower(slash == std::string_view::npos ? path : path.substr(slash + 1));
    auto ecosystem = manifest_ecosystem(lower_name);
    if (!ecosystem) return std::nullopt;
    auto file = core::path_from_utf8(project_folder) / core::path_from_utf8(path);
    auto text = core::read_project_file(project_folder, core::path_to_utf8(file), max_bytes);
    // Text that valid_utf8 would change is refused whole, not parsed with altered bytes.
    if (!text || core::valid_utf8(*text) != *text) return std::nullopt;
    return parse_manifest(path, *ecosystem, lower_name, *text);
}

const std::string* script_command(const Manifest& manifest, std::string_view name) {
    // The pointer leads into `manifest.scripts` and is valid as long as that vector lives
    // unchanged.
    for (const auto& [script, command] : manifest.scripts)
        if (script == name) return &command;
    return nullptr;
}

std::optional<std::string_view> run_script(const Manifest& manifest) {
    // The order of kRunScripts decides, not that of the file: with "start" listed before "dev",
    // the answer is still "dev". The view points at the constant, so it may outlive the manifest.
    for (std::string_view name : kRunScripts)
        if (script_command(manifest, name)) return name;
    return std::nullopt;
}

}  // namespace vaults
