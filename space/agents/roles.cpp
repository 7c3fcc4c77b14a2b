/*
 * Reads and writes role files: a settings block between two `---` lines, followed by the prompt.
 * `read_roles` walks the project's roles folder and passes `parse_role_file` to the entry reader,
 * which gives a sorted list of roles and a separate list of problems. `write_role_file` produces
 * the same form, and its quoting and line ends have to match what the parser undoes, so a change
 * on one side needs its counterpart on the other. The parsing and writing helpers work on text
 * alone; `read_roles` is where the disk comes in.
 */
#include "space/agents/roles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/names.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "core/roles.h"
#include "core/text.h"

namespace agents {

namespace {

// Runs parallel to `kRoleIcons`: a glyph belongs to the icon word at the same index, so the two
// have to be reordered or extended together.
constexpr std::array<char32_t, kRoleIcons.size()> kRoleGlyphs = {
    0xE093, 0xE20C, 0xE158, 0xE286, 0xE151, 0xE0BA, 0xE180, 0xE0AD,
    0xE153, 0xE129, 0xE0E2, 0xE1D0, 0xE0CC, 0xE1DD, 0xE0E8, 0xE154};

// The UTF-8 byte order mark, which some editors put before the first `---`.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

std::string trimmed(std::string_view text) { return std::string(core::trim_white_space(text)); }

// The search resumes after the inserted text, so a `to` that contains `from`, such as LF to CR LF,
// does not loop. `from` must not be empty.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The line without its comment: a "#" outside quoted runs and brackets.
std::string_view without_comment(std::string_view line) {
    // In `allow: [a#1] # note` the first "#" is inside brackets and stays, while the second starts
    // the comment. A quote that is never closed keeps the rest of the line, comment included.
    char quote = 0;
    int depth = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            // A stray "]" must not push the depth below zero, or a later "#" would no longer be
            // seen as a comment.
            if (depth > 0) --depth;
        } else if (c == '#' && depth == 0) {
            return line.substr(0, i);
        }
    }
    return line;
}

// Judges the text alone, without looking at the disk, and takes both slash styles as separators on
// every platform. "src/../x" is refused because one whole part is "..", while "a..b/c" passes. A
// colon anywhere is refused, which rules out drive forms such as "C:x".
bool inside_project(std::string_view entry) {
    if (entry.find(':') != std::string_view::npos) return false;
    if (!entry.empty() && (entry.front() == '/' || entry.front() == '\\')) return false;
    std::size_t start = 0;
    while (start <= entry.size()) {
        const std::size_t end = entry.find_first_of("/\\", start);
        const std::string_view part = entry.substr(start, end == std::string_view::npos ? end : end - start);
        if (part == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

std::string icon_names() {
    std::string out;
    for (std::string_view icon : kRoleIcons) {
        if (!out.empty()) out += ", ";
        out += icon;
    }
    return out;
}

// An entry as the list reader takes it back: bare where nothing in it means
// something to the reader, else quoted with a quote it does not hold.
std::string list_item_text(const std::string& item) {
    // The reader trims bare entries, so an item with outer spaces needs quotes to keep them. An
    // empty item is quoted as well, but `parse_role_list` drops it when it is read back.
    const bool plain = !item.empty() && item.find_first_of(",[]#\"'") == std::string::npos &&
                       core::trim_white_space(item).size() == item.size();
    if (plain) return item;
    if (item.find('"') == std::string::npos) return '"' + item + '"';
    if (item.find('\'') == std::string::npos) return '\'' + item + '\'';
    return item;  // holds both quotes: no form reads back whole
}

std::string list_text(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += list_item_text(items[i]);
    }
    return out + "]";
}

// The list's entries split at the commas outside quotes.
std::vector<std::string_view> list_entries(std::string_view inside) {
    // The entries are views into `inside`, and there is at least one: "a," gives "a" and an empty
    // entry, which `parse_role_list` drops.
    std::vector<std::string_view> entries;
    char quote = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < inside.size(); ++i) {
        const char c = inside[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ',') {
            entries.push_back(inside.substr(start, i - start));
            start = i + 1;
        }
    }
    entries.push_back(inside.substr(start));
    return entries;
}

}  // namespace

// No dot, slash or space gets through, so a valid name can stand in a file name as it is. The
// first character has to be a letter: "a-1" passes, "1a" and "-a" do not.
bool role_name_valid(std::string_view name) {
    if (name.empty() || name.size() > kMaxRoleNameBytes) return false;
    if (name == "shell" || name == "agent") return false;
    if (name.front() < 'a' || name.front() > 'z') return false;
    return std::ranges::all_of(name, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

std::optional<char32_t> role_icon_glyph(std::string_view icon) {
    for (std::size_t i = 0; i < kRoleIcons.size(); ++i)
        if (kRoleIcons[i] == icon) return kRoleGlyphs[i];
    return std::nullopt;
}

std::string_view role_icon_at(std::int64_t index) {
    // An index off either end gives the first icon instead of reading outside the array.
    if (index < 0) index = 0;
    if (index >= static_cast<std::int64_t>(kRoleIcons.size())) return kRoleIcons[0];
    return kRoleIcons[static_cast<std::size_t>(index)];
}

// Only white space outside the quotes is trimmed, and just one matching pair is removed: `" a "`
// keeps its inner spaces, and a lone quote stays.
std::string unquote(std::string_view text) {
    text = core::trim_white_space(text);
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        text = text.substr(1, text.size() - 2);
    return std::string(text);
}

// The brackets may be left out, so `[a, "b,c"]` and `a, "b,c"` both give "a" and "b,c". An opening
// bracket without its closing one, or the reverse, is an error.
std::expected<std::vector<std::string>, std::string> parse_role_list(std::string_view value) {
    std::string_view inside = core::trim_white_space(value);
    const std::string whole(inside);
    if (inside.empty() || inside == "[]") return std::vector<std::string>{};
    if (inside.front() == '[') {
        if (inside.size() < 2 || inside.back() != ']') return std::unexpected(whole + ": a list is [a, b]");
        inside = inside.substr(1, inside.size() - 2);
    } else if (inside.back() == ']') {
        return std::unexpected(whole + ": a list is [a, b]");
    }
    std::vector<std::string> items;
    for (std::string_view entry : list_entries(inside)) {
        std::string item = unquote(entry);
        if (!item.empty()) items.push_back(std::move(item));
    }
    return items;
}

std::expected<Role, std::string> parse_role_file(std::string_view name, std::string_view bytes) {
    if (!role_name_valid(name))
        return std::unexpected(std::string(name) +
                               ": a role's name is lowercase letters, digits and '-', and not shell or agent");
    if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
    // The searches below look for LF alone, so without this step a file with CR LF ends would fail
    // the very first `---` test.
    const std::string text = replace_all(std::string(bytes), "\r\n", "\n");
    if (!text.starts_with("---\n")) return std::unexpected("the file starts with its settings between two '---' lines");

    const std::string_view rest = std::string_view(text).substr(4);
    std::string_view settings;
    std::string_view body;
    // The first closing line ends the settings, so a later `---` line stays part of the prompt.
    // The 5 bytes skipped are the line break, the three dashes and the line break after them.
    if (const std::size_t end = rest.find("\n---\n"); end != std::string_view::npos) {
        settings = rest.substr(0, end);
        body = rest.substr(end + 5);
    } else if (rest.size() >= 4 && rest.ends_with("\n---")) {
        // The closing line may end the file without a line break. The body is then empty, so even
        // valid settings end in the empty-prompt error after the loop.
        settings = rest.substr(0, rest.size() - 4);
    } else {
        return std::unexpected("the settings' closing '---' line is missing");
    }

    Role role;
    role.name = std::string(name);
    role.prompt = trimmed(body);
    bool agent_read = false;
    std::size_t start = 0;
    while (start <= settings.size()) {
        const std::size_t end = settings.find('\n', start);
        std::string_view raw = settings.substr(start, end == std::string_view::npos ? end : end - start);
        // Moves on before any `continue` can skip it. After the last line it lands one past the
        // end, which is what stops the loop.
        start = end == std::string_view::npos ? settings.size() + 1 : end + 1;
        if (raw.ends_with('\r')) raw.remove_suffix(1);
        const std::string line = trimmed(without_comment(raw));
        if (line.empty()) continue;
        // Splitting at the first colon lets a value hold more of them. A key given twice takes its
        // later value.
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) return std::unexpected(line + ": settings are 'key: value'");
        const std::string key = trimmed(std::string_view(line).substr(0, colon));
        const std::string value = trimmed(std::string_view(line).substr(colon + 1));

        if (key == "icon") {
            const std::string icon = core::ascii_lower(unquote(value));
            if (!role_icon_glyph(icon))
                return std::unexpected("icon: " + unquote(value) + " is not one of the icons (" + icon_names() + ")");
            role.icon = icon;
        } else if (key == "agent") {
            const std::string agent = core::ascii_lower(unquote(value));
            // An unknown word also comes out as `None`, the value that stands for "any", so "any"
            // has to be told apart by its text.
            const AgentKind kind = agent == "any" ? AgentKind::None : agent_kind_of_name(agent);
            if (agent != "any" && kind == AgentKind::None)
                return std::unexpected("agent: " + unquote(value) + " is not claude, codex or any");
            role.agent = kind;
            agent_read = true;
        } else if (key == "allow") {
            auto entries = parse_role_list(value);
            if (!entries) return std::unexpected(entries.error());
            for (const std::string& entry : *entries)
                if (!inside_project(entry))
                    return std::unexpected("allow: " + entry +
                                           " is not a path inside the project (relative, without '..' or a drive)");
            role.allow = std::move(*entries);
        } else if (key == "skills") {
            auto entries = parse_role_list(value);
            if (!entries) return std::unexpected(entries.error());
            role.skills = std::move(*entries);
        } else if (key == "shell") {
            // Not lowercased, unlike `icon` and `agent`: "true" is taken, "True" is refused.
            const std::string flag = unquote(value);
            if (flag == "yes" || flag == "true")
                role.shell = true;
            else if (flag == "no" || flag == "false")
                role.shell = false;
            else
                return std::unexpected("shell: " + flag + " is not true or false");
        } else {
            return std::unexpected(key + ": not a role setting (icon, agent, allow, skills, shell)");
        }
    }
    // `agent` is the one setting that must be present; the others keep the defaults of `Role`.
    if (!agent_read) return std::unexpected("agent: missing (claude, codex or any)");
    if (role.prompt.empty()) return std::unexpected("the prompt (the text after the settings) is empty");
    return role;
}

std::string write_role_file(const Role& role) {
    const std::string_view agent = role.agent == AgentKind::None ? "any" : program_name(role.agent);
    std::string out = "---\n";
    out += "icon: " + role.icon + "\n";
    out += "agent: " + std::string(agent) + "\n";
    out += "allow: " + list_text(role.allow) + "\n";
    out += "skills: " + list_text(role.skills) + "\n";
    out += std::string("shell: ") + (role.shell ? "true" : "false") + "\n";
    out += "---\n";
    // The reader trims the body too, so trimming here loses nothing more. As for the step below: a
    // prompt with CR LF between "a" and "b" is stored with CR CR LF, and the reader's single
    // replacement turns that back into CR LF, while a plain LF goes out as CR LF and returns as
    // LF.
    out += trimmed(role.prompt) + "\n";
    // The reader takes CR LF for a line's end: a prompt that holds one is
    // written with CR LF ends throughout, so its own CR comes back.
    if (out.find("\r\n") != std::string::npos) out = replace_all(out, "\n", "\r\n");
    return out;
}

std::string roles_folder(std::string_view project) {
    return core::path_to_utf8(core::path_from_utf8(project) / ".tessaloo" / "roles");
}

RolesRead read_roles(std::string_view project) {
    RolesRead read;
    const std::string folder = roles_folder(project);
    auto real = core::project_path(project, folder);
    // Only a folder that leads out of the project is reported. Other failures, such as a folder
    // that is not there, give an empty result without a problem.
    if (!real) {
        if (real.error().outside_project)
            read.problems.push_back({NoticeKind::Warning, "The roles were not read",
                                     folder + ": " + real.error().message +
                                         ". Its roles are not used; the folder is left as it is."});
        return read;
    }
    std::error_code error;
    std::filesystem::directory_iterator it(*real, error);
    if (error) return read;
    // `increment` with an error code does not report failure by throwing; the walk ends and the
    // roles read so far are kept.
    for (const std::filesystem::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        auto file = core::role_from_entry(project, *it, parse_role_file);
        // There are two layers: an empty `file` is an entry passed over silently, while one that
        // holds an error is reported. A role that was read but does not parse still goes into
        // `entries`, with its error in `parsed`.
        if (!file) continue;
        if (!*file) {
            read.problems.push_back({NoticeKind::Warning, "A role was not read",
                                     file->error() + ". The role is not used; the file is left as it is."});
            continue;
        }
        read.entries.push_back(RoleEntry{std::move((*file)->name), std::move((*file)->text), std::move((*file)->parsed)});
    }
    // The directory iterator promises no order, so this is what puts the roles in name order for
    // the lists and notices built from them.
    std::ranges::sort(read.entries, {}, &RoleEntry::name);
    return read;
}

}  // namespace agents
