#pragma once
// The project's crew: the Manager and the ordered members that tasks and
// jobs are handed to, kept in .tessaloo/agents.json. Tasks name a member by
// its crew position: 0 is the Manager, p is members[p - 1].

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "space/agents/commandline.h"
#include "space/agents/notice.h"

namespace agents {

struct CrewMember {
    std::string role;  // "manager", a built-in key, or any other ("custom")
    std::string name;
    std::string title;
    std::string prompt;
    std::string scope;
    std::uint32_t colour = 0;  // 0xRRGGBB
    bool edit_access = true;   // false: read-only
    bool ask = false;
    AgentKind tool = AgentKind::None;  // None: no preference

    bool operator==(const CrewMember&) const = default;
};

struct Crew {
    CrewMember manager;
    std::vector<CrewMember> members;
    std::uint64_t changes = 0;  // raised by every addition, removal and replacement
    // Set when agents.json is there but could not be read (nor kept aside):
    // the file is never written over, and saving stays off with this text.
    std::optional<std::string> unreadable{};

    std::size_t size() const { return members.size() + 1; }  // positions, the Manager included
    // The member at a crew position, or null outside the crew.
    const CrewMember* at(std::size_t position) const;
};

inline constexpr std::array<std::uint32_t, 11> kCrewPalette = {0xE8794A, 0x4F8EF7, 0x34B27B, 0xA77BF3,
                                                               0xF2B33D, 0xE5566F, 0x2FB8C4, 0x8E9AAF,
                                                               0xD9708F, 0x7DBA3C, 0x6C7BE8};
// The add rule refuses a member beyond this many (the Manager not counted).
inline constexpr std::size_t kMaxCrewMembers = 10;
// An edited name keeps at most this many characters.
inline constexpr std::size_t kMaxCrewNameChars = 40;

// Empty prompt and scope, edit access, no asking, no tool preference.
CrewMember new_crew_member(std::string_view role, std::string_view name, std::string_view title,
                           std::uint32_t colour);
// The same record under the name the role files use for it.
inline CrewMember new_agent_role(std::string_view role, std::string_view name, std::string_view title,
                                 std::uint32_t colour) {
    return new_crew_member(role, name, title, colour);
}

// The current default name and title of a built-in role key.
std::optional<std::pair<std::string_view, std::string_view>> builtin_role_defaults(std::string_view role);
CrewMember default_manager();
std::vector<CrewMember> default_members();
Crew default_crew();

std::optional<CrewMember> crew_member_from_json(const core::Json& value, std::size_t colour_index);
core::Json crew_member_to_json(const CrewMember& member);
// The whole file's text, a line feed at its end.
std::string crew_to_text(const Crew& crew);
std::string crew_file_path(std::string_view project);

// The largest agents.json that is read; a larger one is left as it is.
inline constexpr std::size_t kMaxCrewFileBytes = 1024 * 1024;

struct LoadedCrew {
    Crew crew;
    // 1-based positions of members the read dropped, highest first; the
    // open step renumbers the tasks' agents by them.
    std::vector<std::size_t> removed;
    // What was wrong with the file and what was done with it: it could not
    // be read (left as it is, and `crew.unreadable` keeps it from being
    // written over), or it was damaged and its text was kept aside as
    // agents.broken-N.json (then `rewrite`: the open step writes what was
    // read, the built-in crew where nothing was usable, in its place).
    std::optional<JobNotice> damaged;
    bool rewrite = false;
};

// Never fails: what cannot be read gives defaults.
LoadedCrew load_crew(std::string_view project);
// Refused while `crew.unreadable` is set, and for a text larger than
// kMaxCrewFileBytes; else the error of the atomic write.
std::expected<void, std::string> save_crew(const Crew& crew, std::string_view project);

// The save's error as the notice the views show.
JobNotice crew_not_saved(std::string_view project, std::string_view error);

// The project-open step: loads the crew and, when the read dropped members
// or the file was damaged, writes agents.json; when members were dropped it
// only then renumbers the tasks through
// `renumber_tasks` (which also saves them). A failed write renumbers nothing,
// and since the written file no longer reports positions the renumbering
// happens once.
struct OpenedCrew {
    Crew crew;
    std::vector<JobNotice> notices;
};
using RenumberTasks = std::function<std::expected<void, std::string>(std::span<const std::size_t> removed)>;
OpenedCrew open_crew(std::string_view project, const RenumberTasks& renumber_tasks);

// A task's or job's agent after the removals, in their order: the removed
// position becomes unassigned, later ones move down by one.
std::optional<std::uint32_t> renumbered_agent(std::optional<std::uint32_t> agent,
                                              std::span<const std::size_t> removed);

// The Manager and positions outside the crew change nothing.
void remove_crew_member(Crew& crew, std::size_t position);
void replace_crew_member(Crew& crew, std::size_t position, const CrewMember& edited);
// Appends "Agent {n}" with the first palette colour no member has; false
// (and nothing changes) when the crew holds kMaxCrewMembers already.
bool add_crew_member(Crew& crew);

}  // namespace agents
