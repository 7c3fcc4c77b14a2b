#include "space/agents/crew.h"

#include <algorithm>
#include <cstdio>

#include "core/aside.h"
#include "core/file.h"
#include "core/names.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "core/toml.h"
#include "core/utf8.h"

namespace agents {

namespace {

struct RosterRow {
    std::string_view role, name, title;
    std::string_view old_name, old_title;  // recognised when a file is read
};

constexpr std::string_view kManagerTitle = "Answers questions, picks up unassigned tasks";

constexpr RosterRow kBuiltinMembers[] = {
    {"backend", "Theo", "Backend engineer", "Backend", "APIs and data"},
    {"frontend", "Juno", "Frontend engineer", "Frontend", "Components, pages"},
    {"devops", "Otto", "DevOps engineer", "DevOps", "Builds and deploys"},
    {"product", "Nadia", "Product manager", "Product", "Scope and specs"},
};

constexpr std::string_view kRetiredRoles[] = {"designer", "security"};

const RosterRow* builtin_row(std::string_view role) {
    for (const RosterRow& row : kBuiltinMembers) {
        if (row.role == role) return &row;
    }
    return nullptr;
}

const core::JsonText* string_at(const core::Json& object, std::string_view key) {
    const core::Json* value = object.get(key);
    return value ? value->as_string() : nullptr;
}

std::string string_or_empty(const core::Json& object, std::string_view key) {
    const core::JsonText* text = string_at(object, key);
    return text ? std::string(*text) : std::string();
}

std::optional<std::uint32_t> colour_of_text(std::string_view text) {
    text = core::trim_white_space(text);
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    std::uint32_t colour = 0;
    for (char ch : text) {
        int digit = -1;
        if (ch >= '0' && ch <= '9') digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
        if (digit < 0) return std::nullopt;
        colour = colour * 16 + static_cast<std::uint32_t>(digit);
    }
    return colour;
}

std::string first_chars(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t chars = 0; pos < text.size() && chars < count; ++chars) pos += core::decode_utf8(text, pos).length;
    return std::string(text.substr(0, pos));
}

std::string colour_text_of(std::uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(colour & 0xFFFFFFu));
    return text;
}

bool is_retired(std::string_view role) {
    return std::ranges::find(kRetiredRoles, role) != std::ranges::end(kRetiredRoles);
}

}  // namespace

const CrewMember* Crew::at(std::size_t position) const {
    if (position == 0) return &manager;
    return position <= members.size() ? &members[position - 1] : nullptr;
}

CrewMember new_crew_member(std::string_view role, std::string_view name, std::string_view title,
                           std::uint32_t colour) {
    CrewMember member;
    member.role = role;
    member.name = name;
    member.title = title;
    member.colour = colour;
    return member;
}

std::optional<std::pair<std::string_view, std::string_view>> builtin_role_defaults(std::string_view role) {
    if (role == "manager") return std::pair{std::string_view("Manager"), kManagerTitle};
    if (const RosterRow* row = builtin_row(role)) return std::pair{row->name, row->title};
    return std::nullopt;
}

CrewMember default_manager() { return new_crew_member("manager", "Manager", kManagerTitle, kCrewPalette[0]); }

std::vector<CrewMember> default_members() {
    std::vector<CrewMember> members;
    for (std::size_t i = 0; i < std::size(kBuiltinMembers); ++i) {
        const RosterRow& row = kBuiltinMembers[i];
        members.push_back(new_crew_member(row.role, row.name, row.title, kCrewPalette[(i + 2) % kCrewPalette.size()]));
    }
    return members;
}

Crew default_crew() { return Crew{default_manager(), default_members(), 0}; }

std::optional<CrewMember> crew_member_from_json(const core::Json& value, std::size_t colour_index) {
    if (!value.is_object()) return std::nullopt;
    const core::JsonText* role = string_at(value, "role");
    if (!role) return std::nullopt;

    CrewMember member;
    member.role = *role;
    const core::JsonText* name = string_at(value, "name");
    member.name = name && !core::trim_white_space(*name).empty() ? *name : *role;
    member.title = string_or_empty(value, "title");
    if (const RosterRow* row = builtin_row(member.role)) {
        if (member.name == row->old_name) member.name = row->name;
        if (member.title == row->old_title) member.title = row->title;
    }
    const core::JsonText* colour_text = string_at(value, "color");
    std::optional<std::uint32_t> colour = colour_text ? colour_of_text(*colour_text) : std::nullopt;
    member.colour = colour ? *colour : kCrewPalette[colour_index % kCrewPalette.size()];
    const core::JsonText* cli = string_at(value, "cli");
    member.tool = cli ? agent_kind_of_name(core::trim_white_space(*cli)) : AgentKind::None;
    const core::JsonText* access = string_at(value, "access");
    member.edit_access = !(access && *access == "read");
    member.prompt = string_or_empty(value, "prompt");
    member.scope = string_or_empty(value, "scope");
    const core::Json* ask = value.get("ask");
    member.ask = ask && ask->as_bool() == true;
    return member;
}

core::Json crew_member_to_json(const CrewMember& member) {
    core::Json object = core::Json::object();
    object.set("role", core::Json::string(member.role));
    object.set("name", core::Json::string(member.name));
    object.set("title", core::Json::string(member.title));
    object.set("color", core::Json::string(colour_text_of(member.colour)));
    object.set("prompt", core::Json::string(member.prompt));
    object.set("access", core::Json::string(member.edit_access ? "edit" : "read"));
    object.set("scope", core::Json::string(member.scope));
    if (member.tool != AgentKind::None) object.set("cli", core::Json::string(std::string(program_name(member.tool))));
    if (member.ask) object.set("ask", core::Json::boolean(true));
    return object;
}

std::string crew_to_text(const Crew& crew) {
    core::Json document = core::Json::object();
    document.set("manager", crew_member_to_json(crew.manager));
    core::Json members = core::Json::array();
    for (const CrewMember& member : crew.members) members.push(crew_member_to_json(member));
    document.set("agents", std::move(members));
    std::string text = core::json_to_text(document);
    text += '\n';
    return text;
}

std::string crew_file_path(std::string_view project) {
    return core::path_to_utf8(core::path_from_utf8(project) / ".tessaloo" / "agents.json");
}

LoadedCrew load_crew(std::string_view project) {
    const std::string path = crew_file_path(project);
    LoadedCrew loaded{default_crew(), {}, std::nullopt};
    auto notice = [](std::string title, std::string text) {
        return JobNotice{NoticeKind::Warning, std::move(title), std::move(text)};
    };
    auto bytes = core::read_project_file(project, path, kMaxCrewFileBytes);
    if (!bytes) {
        if (bytes.error().missing) {
            // A project from before the file existed: its tasks still count
            // the two retired members at positions 1 and 6.
            loaded.removed = {6, 1};
        } else {
            loaded.crew.unreadable = "the file could not be read (" + bytes.error().message + "), so it is left as it is";
            loaded.damaged = notice("The agents could not be read", path + ": " + bytes.error().message +
                                                                         ". The built-in crew is used; the file is left as it is.");
        }
        return loaded;
    }
    // A broken byte reads as U+FFFD, as everywhere else.
    const bool utf8 = core::is_utf8(*bytes);
    std::optional<core::Json> document = utf8 ? core::json_parse(*bytes) : core::json_parse(core::valid_utf8(*bytes));
    // A damaged file's text is kept aside before anything is written in its
    // place; it stays where it is too, so that a failed write leaves no
    // project without agents.json (which would read as one from before it).
    auto keep_aside = [&](std::string what, std::string title) {
        if (auto kept = core::copy_aside(core::path_from_utf8(path), "agents", ".json", *bytes)) {
            loaded.damaged = notice(std::move(title), what + " The file as it was is kept as " + *kept + ".");
            loaded.rewrite = true;
        } else {
            loaded.crew.unreadable = "the file is damaged and could not be kept aside (" + kept.error() +
                                     "), so it is left as it is";
            loaded.damaged = notice(std::move(title), what + " It could not be kept aside (" + kept.error() +
                                                          "), so the crew is not saved until the file is mended or moved.");
        }
    };
    if (!document || !document->is_object()) {
        const std::string reason = !document && utf8 ? " is not valid JSON"
                                   : !document     ? " is not UTF-8 text"
                                                   : " is not a crew: its top level is not an object";
        keep_aside(path + reason + ". The built-in crew is used.", "The agents could not be read");
        return loaded;
    }

    std::vector<std::string> damage;
    if (!utf8) damage.push_back("it holds text that is not UTF-8, shown with \xEF\xBF\xBD in its place");
    Crew& crew = loaded.crew;
    const core::Json* agents = document->get("agents");
    const core::JsonArray* list = agents ? agents->as_array() : nullptr;
    std::vector<CrewMember> members;
    if (list) {
        std::size_t skipped = 0;
        for (std::size_t i = 0; i < list->size(); ++i) {
            std::optional<CrewMember> member = crew_member_from_json((*list)[i], i + 1);
            if (!member) ++skipped;
            else if (member->role != "manager") members.push_back(std::move(*member));
        }
        crew.members = std::move(members);
        if (skipped == 1) damage.push_back("1 entry of its \"agents\" is not a crew member and was left out");
        if (skipped > 1)
            damage.push_back(std::to_string(skipped) + " entries of its \"agents\" are not crew members and were left out");
    } else if (agents) {
        damage.push_back("its \"agents\" is not a list, so the built-in members stand in");
    }
    const core::Json* manager_value = document->get("manager");
    if (!agents && !manager_value) damage.push_back("it has neither \"manager\" nor \"agents\", so the built-in crew stands in");
    std::optional<CrewMember> manager = manager_value ? crew_member_from_json(*manager_value, 0) : std::nullopt;
    if (manager) {
        manager->role = "manager";
        crew.manager = std::move(*manager);
    } else if (manager_value) {
        damage.push_back("its \"manager\" is not a crew member, so the built-in Manager stands in");
    }

    for (std::size_t index = crew.members.size(); index-- > 0;) {
        if (!is_retired(crew.members[index].role)) continue;
        loaded.removed.push_back(index + 1);
        crew.members.erase(crew.members.begin() + static_cast<std::ptrdiff_t>(index));
        ++crew.changes;
    }
    if (!damage.empty()) {
        std::string what = path + " is damaged: ";
        for (std::size_t i = 0; i < damage.size(); ++i) what += (i ? "; " : "") + damage[i];
        keep_aside(what + ".", "The crew file is damaged");
    }
    return loaded;
}

std::expected<void, std::string> save_crew(const Crew& crew, std::string_view project) {
    if (crew.unreadable) return std::unexpected(*crew.unreadable);
    const std::string text = crew_to_text(crew);
    // The next open would not read it: the file that reads stays.
    if (text.size() > kMaxCrewFileBytes)
        return std::unexpected("the crew would be larger than " + core::byte_limit_text(kMaxCrewFileBytes) +
                               ", more than is read back, so the file was left as it is");
    return core::write_file_atomic(crew_file_path(project), text);
}

JobNotice crew_not_saved(std::string_view project, std::string_view error) {
    return JobNotice{NoticeKind::Error, "The agents were not saved", crew_file_path(project) + ": " + std::string(error)};
}

OpenedCrew open_crew(std::string_view project, const RenumberTasks& renumber_tasks) {
    LoadedCrew loaded = load_crew(project);
    OpenedCrew opened{std::move(loaded.crew), {}};
    if (loaded.damaged) opened.notices.push_back(std::move(*loaded.damaged));
    if (loaded.removed.empty() && !loaded.rewrite) return opened;
    if (auto saved = save_crew(opened.crew, project); !saved) {
        opened.notices.push_back(crew_not_saved(project, saved.error()));
        return opened;
    }
    if (loaded.removed.empty()) return opened;
    if (auto renumbered = renumber_tasks(loaded.removed); !renumbered) {
        opened.notices.push_back(JobNotice{NoticeKind::Error, "The tasks were not saved", renumbered.error()});
    }
    return opened;
}

std::optional<std::uint32_t> renumbered_agent(std::optional<std::uint32_t> agent,
                                              std::span<const std::size_t> removed) {
    for (std::size_t position : removed) {
        if (!agent) break;
        if (*agent == position) agent.reset();
        else if (*agent > position) --*agent;
    }
    return agent;
}

void remove_crew_member(Crew& crew, std::size_t position) {
    if (position == 0 || position > crew.members.size()) return;
    crew.members.erase(crew.members.begin() + static_cast<std::ptrdiff_t>(position - 1));
    ++crew.changes;
}

void replace_crew_member(Crew& crew, std::size_t position, const CrewMember& edited) {
    if (position > crew.members.size()) return;
    CrewMember& stored = position == 0 ? crew.manager : crew.members[position - 1];
    std::string_view name = core::trim_white_space(edited.name);
    if (!name.empty()) stored.name = first_chars(name, kMaxCrewNameChars);
    stored.title = core::trim_white_space(edited.title);
    stored.scope = core::trim_white_space(edited.scope);
    stored.prompt = edited.prompt;
    stored.colour = edited.colour;
    stored.edit_access = edited.edit_access;
    stored.ask = edited.ask;
    stored.tool = edited.tool;
    ++crew.changes;
}

bool add_crew_member(Crew& crew) {
    if (crew.members.size() >= kMaxCrewMembers) return false;
    const std::size_t n = crew.members.size() + 1;
    std::uint32_t colour = kCrewPalette[n % kCrewPalette.size()];
    for (std::uint32_t candidate : kCrewPalette) {
        auto same = [&](const CrewMember& member) { return member.colour == candidate; };
        if (std::ranges::none_of(crew.members, same)) {
            colour = candidate;
            break;
        }
    }
    crew.members.push_back(new_crew_member("custom", "Agent " + std::to_string(n), "", colour));
    ++crew.changes;
    return true;
}

}  // namespace agents
