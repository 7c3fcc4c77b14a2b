/*
 * Moves a project's task list between its JSON file and in-memory records, and applies the rules
 * for changing those records. Loading goes from load_tasks through read_task and job_from_json;
 * saving goes from write_tasks through tasks_to_text and TextWriter, and open_tasks joins the two
 * when agents were removed or the file was damaged. Jobs refer to each other by position, counted
 * from 1, so code that drops a job has to renumber the rest. Once store.unreadable is set,
 * write_tasks refuses to save, which protects a file that could be neither read nor kept aside.
 * The functions that take a TaskStore to change it move its revision, while those that take a bare
 * Task leave it alone.
 */
#include "space/tasks/store.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/aside.h"
#include "core/file.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "core/utf8.h"
#include "space/agents/crew.h"
#include "space/tasks/texts.h"

namespace tasks {

namespace fs = std::filesystem;
using core::Json;
using core::JsonArray;

namespace {

// Indexed by the numeric value of TaskKind, so the order must follow the enum. These words are
// also what the file stores: read_task matches them by spelling, and a renamed word would make
// existing tasks load as Feature.
constexpr std::string_view kKindWords[] = {"feature", "change", "bug", "review"};
constexpr std::string_view kKindNames[] = {"Feature", "Change", "Bug fix", "Review"};
// Indexed by the numeric value of TaskStage and written to the file. Of these, read_task looks
// only for "review" and "working"; a finished task is recognised by its separate done flag.
constexpr std::string_view kStageWords[] = {"backlog", "planning", "queued", "working", "review", "done"};

// These caps are applied by set_plan alone. Loading does not shorten anything, so a file may hold
// longer titles and prompts.
constexpr std::size_t kPlanTitleChars = 200;
constexpr std::size_t kJobPromptChars = 8000;

// Plain decimal digits only: no sign, fraction, exponent or overflow.
std::optional<std::uint64_t> unsigned_number(const Json* value) {
    // A null pointer stands for a missing member, so the result of get() can be passed in
    // unchecked.
    if (!value) return std::nullopt;
    std::optional<std::string_view> text = value->as_number_text();
    if (!text || text->empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : *text) {
        if (c < '0' || c > '9') return std::nullopt;
        std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, since the product itself could wrap. With n at
        // 1844674407370955161, a digit of 5 gives a limit of the same value and passes as
        // UINT64_MAX; a digit of 6 lowers the limit by one and is refused.
        if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
        n = n * 10 + digit;
    }
    return n;
}

// Looks the members of one object up in about the order they were written:
// each lookup starts after the previous hit, so a record read in its
// writer's order costs one key comparison a field instead of a scan.
class MemberCursor {
public:
    // Keeps a reference, so the parsed object must outlive the cursor.
    explicit MemberCursor(const core::JsonObject& members) : members_(members) {}
    const Json* get(std::string_view key) const {
        const std::size_t count = members_.size();
        for (std::size_t step = 0; step < count; ++step) {
            // next_ is below count and so is step, so their sum is under twice count and one
            // subtraction is enough to wrap it.
            std::size_t at = next_ + step;
            if (at >= count) at -= count;
            const std::string_view name = members_[at].key.view();
            // Sizes and first bytes first: most misses end there, without a call.
            if (name.size() == key.size() && (key.empty() || name[0] == key[0]) && name == key) {
                // Only a hit moves the starting point. An absent optional key costs one full pass
                // but leaves the cursor in place for the key after it. A hit on the last member
                // wraps to 0, which keeps next_ a valid index.
                next_ = at + 1 == count ? 0 : at + 1;
                return &members_[at].value;
            }
        }
        return nullptr;
    }

private:
    const core::JsonObject& members_;
    // Mutable because get() is const: the helpers below take their object by const reference, and
    // the position is only a search hint that does not affect which keys can be found.
    mutable std::size_t next_ = 0;
};

// Missing, malformed and overflowing values all come back as 0, so this suits only fields where 0
// already means unset.
template <class Object>
std::uint64_t number_or_zero(const Object& object, std::string_view key) {
    return unsigned_number(object.get(key)).value_or(0);
}

// 0 and unreadable values mean none; a position past 32 bits stays past
// every crew.
template <class Object>
std::optional<std::uint32_t> agent_of(const Object& object) {
    std::uint64_t n = number_or_zero(object, "agent");
    if (n == 0) return std::nullopt;
    // Clamped rather than cast: 4294967297 cut to 32 bits would become 1 and name a different
    // agent, whereas here it becomes 4294967295.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, UINT32_MAX));
}

// The text of a string member, else the empty text; valid while the value is.
template <class Object>
std::string_view view_of(const Object& object, std::string_view key) {
    const Json* value = object.get(key);
    const core::JsonText* text = value ? value->as_string() : nullptr;
    return text ? text->view() : std::string_view();
}

// Like view_of, but it makes a copy, so the result may be kept after the parsed document is gone.
template <class Object>
std::string text_of(const Object& object, std::string_view key) {
    const Json* value = object.get(key);
    const core::JsonText* text = value ? value->as_string() : nullptr;
    return text ? std::string(*text) : std::string();
}

// Only a JSON true counts. A missing member reads the same as false, so a flag whose default is
// true needs its own lookup, as own_branch gets in read_task.
template <class Object>
bool flag_of(const Object& object, std::string_view key) {
    const Json* value = object.get(key);
    return value && value->as_bool() == std::optional<bool>(true);
}

// Elements that are not strings are skipped without failing the record. With `trim`, entries that
// are blank after trimming go too; without it, strings are kept exactly as stored, empty ones
// included.
template <class Object>
std::vector<std::string> strings_of(const Object& object, std::string_view key, bool trim) {
    std::vector<std::string> out;
    const Json* value = object.get(key);
    const JsonArray* items = value ? value->as_array() : nullptr;
    if (!items) return out;
    for (const Json& item : *items) {
        const core::JsonText* text = item.as_string();
        if (!text) continue;
        if (!trim) {
            out.push_back(*text);
        } else if (std::string t = trim_text(*text); !t.empty()) {
            out.push_back(std::move(t));
        }
    }
    return out;
}

// After a job at `removed` (from 0) leaves, the other jobs' numbers follow.
void renumber_after(std::vector<Job>& jobs, std::size_t removed) {
    // `after` counts from 1 while `removed` counts from 0. Removing index 1 makes gone 2, so a job
    // with after {1, 2, 3} ends with {1, 2}: the link to the removed job disappears and the old 3
    // becomes 2. The removed job must already be out of `jobs`.
    const std::uint64_t gone = removed + 1;
    for (Job& job : jobs) {
        std::vector<std::uint64_t> kept;
        for (std::uint64_t n : job.after) {
            if (n == gone) continue;
            kept.push_back(n > gone ? n - 1 : n);
        }
        job.after = std::move(kept);
    }
}

// A job follows only jobs before it, each once in a row.
void keep_earlier_after(std::vector<Job>& jobs) {
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        std::vector<std::uint64_t> kept;
        for (std::uint64_t n : jobs[i].after) {
            // The job at index i has number i + 1, so the numbers 1 to i are exactly the jobs
            // before it. For the third job, i is 2, and {0, 2, 2, 3} becomes {2}. This is also
            // what rules out cycles.
            if (n < 1 || n > i) continue;
            if (!kept.empty() && kept.back() == n) continue;
            kept.push_back(n);
        }
        jobs[i].after = std::move(kept);
    }
}

std::string folder_name(std::string_view project) {
    // A path ending in a separator has an empty filename, so the loop steps up until there is one:
    // "/work/app/" becomes "/work/app" and yields "app". A bare root has no relative part, which
    // ends the loop with an empty name.
    fs::path path = core::path_from_utf8(project);
    while (!path.empty() && !path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return core::path_to_utf8(path.filename());
}

}  // namespace

// The mask keeps any value inside the four-entry table, so an out-of-range kind wraps to a valid
// word instead of reading past the end. A fifth kind would need a different check.
std::string_view kind_word(TaskKind kind) { return kKindWords[static_cast<int>(kind) & 3]; }
std::string_view kind_display_name(TaskKind kind) { return kKindNames[static_cast<int>(kind) & 3]; }
std::string_view stage_word(TaskStage stage) {
    // Six entries do not fit a bit mask, so the index is compared instead. A negative value
    // becomes a huge unsigned one and also falls back to "backlog".
    const auto index = static_cast<std::size_t>(stage);
    return index < std::size(kStageWords) ? kStageWords[index] : kStageWords[0];
}

// The pointer refers to an element of `tasks`, so adding or removing a task may leave it dangling.
// Look the task up again after such a change.
Task* TaskStore::find(std::uint32_t id) {
    for (Task& task : tasks)
        if (task.id == id) return &task;
    return nullptr;
}
// Casting const away is sound here because the other overload changes nothing, and the result is
// made const again on return.
const Task* TaskStore::find(std::uint32_t id) const { return const_cast<TaskStore*>(this)->find(id); }

// Anything that is not a well-formed date gives a default TaskDate, never an error, so a bad date
// does not cost the task. Leading zeros are optional: "2024-3-07" reads as 2024, 3, 7. The day is
// checked against 31 whatever the month.
TaskDate parse_task_date(const Json& value) {
    const core::JsonText* text = value.as_string();
    if (!text) return {};
    const std::size_t first = text->find('-');
    if (first == std::string::npos) return {};
    // Splits at the first two dashes only. A third dash ends up in the day part and fails its
    // digit check, and a leading dash leaves the year empty, which fails too.
    const std::size_t second = text->find('-', first + 1);
    if (second == std::string::npos) return {};
    auto read = [](std::string_view part, bool allow_plus) -> std::optional<std::int64_t> {
        if (allow_plus && part.starts_with('+')) part.remove_prefix(1);
        // Ten digits are enough for INT32_MAX and cannot overflow the 64-bit sum. A value such as
        // 9999999999 gets through here and is turned down by the range check below, before the
        // narrowing casts.
        if (part.empty() || part.size() > 10) return std::nullopt;
        std::int64_t n = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        return n;
    };
    std::string_view all = *text;
    auto year = read(all.substr(0, first), true);
    auto month = read(all.substr(first + 1, second - first - 1), false);
    auto day = read(all.substr(second + 1), false);
    if (!year || !month || !day || *year < 1 || *year > INT32_MAX || *month < 1 || *month > 12 || *day < 1 ||
        *day > 31)
        return {};
    return TaskDate{static_cast<std::int32_t>(*year), static_cast<std::int32_t>(*month),
                    static_cast<std::int32_t>(*day)};
}

// A string title is the one requirement, though it may be empty; other members fall back to their
// defaults. The lookups follow the order in which write_job puts the keys, which is what keeps
// MemberCursor cheap.
std::optional<Job> job_from_json(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    const MemberCursor value(*json.as_object());
    const Json* title = value.get("title");
    if (!title || !title->is_string()) return std::nullopt;
    Job job;
    job.title = *title->as_string();
    job.done = flag_of(value, "done");
    job.agent = agent_of(value);
    job.prompt = text_of(value, "prompt");
    job.done_when = text_of(value, "done_when");
    job.report = text_of(value, "report");
    job.read = strings_of(value, "read", true);
    job.touch = strings_of(value, "touch", true);
    // The numbers are taken as they stand because a job does not know its own position here.
    // read_task checks them with keep_earlier_after once the whole list is known.
    if (const Json* after = value.get("after"); after && after->as_array()) {
        for (const Json& item : *after->as_array())
            if (auto n = unsigned_number(&item)) job.after.push_back(*n);
    }
    return job;
}

namespace {

// Fills `task`, a fresh record, from one task object; false when the object
// is no task. The loader reads straight into the store's list this way.
bool read_task(const Json& json, Task& task) {
    // After a false return `task` may be partly filled, so the caller has to discard it:
    // load_tasks pops the entry and task_from_json returns nothing. An empty object is refused
    // like a non-object.
    const core::JsonObject* members = json.as_object();
    if (!members || members->empty()) return false;
    const MemberCursor value(*members);
    // Read in the order the writer puts the keys, so each lookup finds its
    // key at the next member.
    // A num wider than its 32 bits is unreadable, not wrapped onto another
    // task's number: it is numbered after the load like a missing one.
    const std::uint64_t num = number_or_zero(value, "num");
    task.num = num <= UINT32_MAX ? static_cast<std::uint32_t>(num) : 0;
    const Json* title = value.get("title");
    if (!title || !title->is_string()) return false;
    task.title = *title->as_string();
    // A view into the parsed document, used only for the comparisons below. An unknown or missing
    // kind becomes Feature.
    const std::string_view kind = view_of(value, "kind");
    task.kind = kind == "bug" ? TaskKind::Bug
                : kind == "change" ? TaskKind::Change
                : kind == "review" ? TaskKind::Review
                                   : TaskKind::Feature;
    task.prompt = text_of(value, "prompt");
    task.ai_fill = flag_of(value, "ai_fill");
    task.files = strings_of(value, "files", false);
    task.agent = agent_of(value);
    const std::string_view stage = view_of(value, "stage");
    task.done = flag_of(value, "done");
    // The done flag outranks the stage word. A task saved as "working" returns as Review, while
    // "planning" and "queued" return as Backlog, as does "done" without the flag. No loaded task
    // therefore claims to be planning, queued or working.
    task.stage = task.done ? TaskStage::Done
                 : (stage == "review" || stage == "working") ? TaskStage::Review
                                                              : TaskStage::Backlog;
    if (const Json* start = value.get("start")) task.start = parse_task_date(*start);
    if (const Json* end = value.get("end")) task.end = parse_task_date(*end);
    task.auto_run = flag_of(value, "auto");
    if (const Json* jobs = value.get("subtasks"); jobs && jobs->as_array()) {
        const JsonArray& items = *jobs->as_array();
        // Holds positions in the file's array, in rising order, and is walked backwards below so
        // that the lower positions still match the numbering. With items 1 and 3 dropped, the
        // fifth job's after {3, 4} becomes {3} and then {2}. Walked forwards it would become {2,
        // 3} and stay so, making that job wait on itself.
        std::vector<std::size_t> dropped;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (auto job = job_from_json(items[i])) {
                task.subtasks.push_back(std::move(*job));
            } else {
                dropped.push_back(i);
            }
        }
        // Later jobs keep following the same jobs when one before them was
        // unreadable, and no job may wait on itself or on a later one.
        for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) renumber_after(task.subtasks, *it);
        keep_earlier_after(task.subtasks);
    }
    // Keeps the rule that a planned task has at least one job, which remove_job upholds as well.
    // If no job could be read, the task loads as unplanned.
    task.planned = flag_of(value, "planned") && !task.subtasks.empty();
    task.approach = text_of(value, "approach");
    task.branch = text_of(value, "branch");
    task.base = text_of(value, "base");
    task.changes = strings_of(value, "changes", false);
    task.pr = text_of(value, "pr");
    task.merged = flag_of(value, "merged");
    task.summary = text_of(value, "summary");
    task.merge = text_of(value, "merge");
    task.rewound = flag_of(value, "rewound");
    task.fix_reason = text_of(value, "fix_reason");
    task.created = number_or_zero(value, "created");
    task.finished = number_or_zero(value, "finished");
    task.prompted = text_of(value, "prompted");
    // Stored the other way round from the field. Only an explicit false sets in_place, so a file
    // without this key gives false.
    const Json* own = value.get("own_branch");
    task.in_place = own && own->as_bool() == std::optional<bool>(false);
    task.edited = strings_of(value, "edited", true);
    return true;
}

}  // namespace

// Leaves the id unset, and num at 0 when it is absent or unreadable. load_tasks fills both in for
// the tasks it reads.
std::optional<Task> task_from_json(const Json& json) {
    Task task;
    if (!read_task(json, task)) return std::nullopt;
    return task;
}


std::string tasks_file_path(std::string_view project) {
    return core::path_to_utf8(core::path_from_utf8(project) / ".tessaloo" / "tasks.json");
}

namespace {

// No broken sequence: a broken byte decodes as a one-byte U+FFFD, a real
// U+FFFD takes three.
bool is_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        // Eight plain ASCII bytes at a time: most of the file.
        std::uint64_t word;
        if (text.size() - at >= sizeof word) {
            // Copying with memcpy avoids an unaligned or aliased read of the text.
            std::memcpy(&word, text.data() + at, sizeof word);
            // The mask picks the top bit of each byte. Zero means all eight are below 0x80, and
            // the test does not depend on byte order.
            if ((word & 0x8080808080808080u) == 0) {
                at += sizeof word;
                continue;
            }
        }
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const core::DecodedChar c = core::decode_utf8(text, at);
        if (c.code == core::replacement_char && c.length == 1) return false;
        at += c.length;
    }
    return true;
}

}  // namespace

LoadedTasks load_tasks(std::string_view project) {
    LoadedTasks loaded;
    TaskStore& store = loaded.store;
    const std::string path = tasks_file_path(project);
    std::optional<Json> document;
    auto bytes = core::read_project_file(project, path, kMaxTasksFileBytes);
    if (!bytes) {
        // A missing file is the normal state of a project without tasks: the store stays empty and
        // writable, with no message.
        if (!bytes.error().missing) {
            store.unreadable = "tasks.json could not be read (" + bytes.error().message +
                               "); the tasks are not saved until it can be read";
            loaded.message = store.unreadable;
        }
    } else {
        // A broken byte reads as U+FFFD, as everywhere else, so that one
        // damaged title does not cost the other tasks.
        const bool utf8 = is_utf8(*bytes);
        document = utf8 ? core::json_parse(*bytes) : core::json_parse(core::valid_utf8(*bytes));
        if (!document || !document->is_object()) {
            // Names the first cause that holds, so text that is not UTF-8 is reported as such even
            // when it also fails to parse.
            const std::string reason = !utf8        ? "it is not UTF-8 text"
                                       : !document ? "it is not JSON"
                                                   : "it is not a task list: its top level is not an object";
            // Also discards valid JSON whose top level is not an object, so the block that fills
            // the store is skipped.
            document.reset();
            // Once the old file is out of the way, its path is free. store.unreadable stays unset,
            // and the empty store can be saved normally.
            if (auto moved = core::move_aside(core::path_from_utf8(path), "tasks", ".json")) {
                loaded.kept_aside = true;
                loaded.message = "tasks.json could not be read (" + reason + "); it was kept as " + *moved;
            } else {
                // Left where it is, so it must not be written over either.
                store.unreadable = "tasks.json could not be read (" + reason + ") nor kept aside (" + moved.error() +
                                   "); the tasks are not saved until it is mended or moved";
                loaded.message = store.unreadable;
            }
        } else if (!utf8) {
            // Recorded as damage and not as a failure: the repaired text did parse. The original
            // bytes are set aside further down.
            loaded.damage.push_back("it holds text that is not UTF-8, shown with \xEF\xBF\xBD in its place");
        }
    }

    if (document) {
        const Json& top = *document;
        if (const Json* prefix = top.get("prefix"); prefix && prefix->as_string()) store.prefix = *prefix->as_string();
        store.auto_run = flag_of(top, "auto");
        const Json* list = top.get("tasks");
        if (list && list->as_array()) {
            store.tasks.reserve(list->as_array()->size());
            std::size_t skipped = 0;
            for (const Json& item : *list->as_array()) {
                // Built in place to avoid moving a large record. A refused entry is popped again,
                // and since the id is taken only after success, ids have no gaps.
                Task& task = store.tasks.emplace_back();
                if (!read_task(item, task)) {
                    store.tasks.pop_back();
                    ++skipped;
                    continue;
                }
                // Ids are handed out afresh in file order at each load and are not written to the
                // file. What identifies a task across sessions is num.
                task.id = ++store.last_id;
            }
            if (skipped == 1) loaded.damage.push_back("1 entry of its list is not a task and was left out");
            if (skipped > 1)
                loaded.damage.push_back(std::to_string(skipped) + " entries of its list are not tasks and were left out");
        } else if (list) {
            // Reached only when the member exists with the wrong type. A file with no "tasks" at
            // all counts as an empty list, not as damage.
            loaded.damage.push_back("its \"tasks\" is not a list, so no task was read");
        }
        // The highest number is found before any is handed out, so a filled-in number cannot
        // collide with one further down the list. Numbers 3, 0, 7, 0 become 3, 8, 7, 9, and
        // next_num becomes 10.
        std::uint32_t highest = 0;
        for (const Task& task : store.tasks) highest = std::max(highest, task.num);
        for (Task& task : store.tasks)
            if (task.num == 0) task.num = ++highest;
        store.next_num = highest + 1;
    }
    // Damage is noted only after the file was read and parsed, so `bytes` holds a value here. The
    // copy is made from those raw bytes, not from the repaired text.
    if (!loaded.damage.empty()) {
        // What was read replaces the file at the open; the file as it was
        // is kept first, so that nothing of it is lost.
        std::string what = "tasks.json is damaged: ";
        for (std::size_t i = 0; i < loaded.damage.size(); ++i) what += (i ? "; " : "") + loaded.damage[i];
        if (auto kept = core::copy_aside(core::path_from_utf8(path), "tasks", ".json", *bytes)) {
            loaded.message = what + ". The file as it was is kept as " + *kept;
        } else {
            // The tasks that could be read are still returned for use, but saving is blocked,
            // because a save would overwrite the only copy of the damaged file.
            store.unreadable = what + ". It could not be kept aside (" + kept.error() +
                               "), so the tasks are not saved until it is mended or moved";
            loaded.message = store.unreadable;
        }
    }
    // Runs last so that it covers a new project, a failed read and a file without a prefix alike.
    // Once saved, the prefix is read back, so renaming the folder later does not change the
    // labels.
    if (store.prefix.empty()) store.prefix = derive_prefix(folder_name(project));
    return loaded;
}

OpenedTasks open_tasks(std::string_view project, std::span<const std::size_t> removed_agents) {
    LoadedTasks loaded = load_tasks(project);
    OpenedTasks opened{std::move(loaded.store), std::move(loaded.message), !loaded.damage.empty()};
    // A file read in part is written again as it was read (its old text is
    // kept aside), so that the next open finds it whole.
    bool rewrite = opened.damaged && !opened.store.unreadable;
    if (!removed_agents.empty()) {
        // Comparing the serialised store before and after catches a changed agent on a task or on
        // a job, and leaves the file alone when none changed.
        const std::string before = tasks_to_text(opened.store);
        for (Task& task : opened.store.tasks) {
            task.agent = agents::renumbered_agent(task.agent, removed_agents);
            for (Job& job : task.subtasks) job.agent = agents::renumbered_agent(job.agent, removed_agents);
        }
        opened.store.revision += removed_agents.size();
        // Otherwise only a file that was there and read whole is rewritten:
        // a missing one stays missing, a damaged one was kept aside and an
        // unreadable one is never written.
        std::error_code ec;
        // Every problem during loading sets a message, so having none means the file was either
        // read whole or missing, and exists() tells these two apart. With the error_code overload,
        // a failed check counts as missing instead of throwing.
        const bool read_whole = !opened.store.unreadable && !opened.message &&
                                fs::exists(core::path_from_utf8(tasks_file_path(project)), ec);
        if (read_whole && tasks_to_text(opened.store) != before) rewrite = true;
        // The crew has just been saved with its new positions: the list that
        // replaces a file kept aside starts beside it, so that no later
        // open reads an old list against the new crew.
        if (loaded.kept_aside) rewrite = true;
    }
    if (rewrite) {
        // A failed save does not fail the open. The store is returned with the failure added to
        // any earlier message, so neither of them is lost.
        if (auto written = write_tasks(opened.store, project); !written) {
            const std::string failure = "The tasks were not saved: " + tasks_file_path(project) + ": " + written.error();
            opened.message = opened.message ? *opened.message + ". " + failure : failure;
        }
    }
    return opened;
}

namespace {

// Writes the file's text straight from the records, in the layout of
// core::json_to_text (two spaces a level, "key": value, [] and {} when
// empty), without building the JSON tree first: the backlog is written
// after every change, and the tree doubled the cost of a save. Each piece
// asks for its room once and is then copied in place.
class TextWriter {
public:
    // With end_ equal to p_ there is no room yet, so the first write grows the string. Until the
    // writer is destroyed, the string is longer than its real content and must not be read or
    // changed elsewhere.
    explicit TextWriter(std::string& out) : out_(out), p_(out.data() + out.size()), end_(p_) {}
    // Cuts the text to what was written.
    ~TextWriter() { out_.resize(static_cast<std::size_t>(p_ - out_.data())); }

    void open(char bracket) {
        *room(1) = bracket;
        ++p_;
        empty_[++depth_] = true;
    }
    void close(char bracket) {
        // Reads the flag of the container being closed and then steps out, so the bracket is
        // indented at the parent's level. The room covers a newline, the indentation and the
        // bracket.
        const bool was_empty = empty_[depth_--];
        char* p = room(2 + 2 * depth_);
        // An empty container gets no line break, which gives [] and {} instead of brackets on two
        // lines.
        if (!was_empty) p = line(p);
        *p++ = bracket;
        done(p);
    }
    void key(std::string_view name) {
        // One request covers the comma, newline, indentation, quotes, name, colon and space,
        // because the copies below do no checks of their own. The name is not escaped, so it must
        // be plain text like the literals passed here.
        char* p = item(room(4 + 2 * depth_ + name.size() + 3));
        *p++ = '"';
        std::memcpy(p, name.data(), name.size());
        p += name.size();
        std::memcpy(p, "\": ", 3);
        done(p + 3);
    }
    // Starts the next element of the innermost list.
    void item() { done(item(room(2 + 2 * depth_))); }
    void text(std::string_view value) {
        // Room is requested for the value before it is written, and the writer returns the end of
        // what it used. `value` must not point into the output string, which may move while
        // growing.
        done(core::json_write_string(value, room(core::json_string_room(value.size()))));
    }
    void number(std::uint64_t value) {
        // UINT64_MAX has 20 digits, so the buffer always fits. Digits come out last first and fill
        // it from the end: 307 stores 7, 0, 3. The do-while makes 0 print as one digit.
        char digits[20];
        char* end = digits + sizeof digits;
        char* at = end;
        do {
            *--at = char('0' + value % 10);
            value /= 10;
        } while (value);
        put(at, std::size_t(end - at));
    }
    void flag(bool value) { value ? put("true", 4) : put("false", 5); }
    void null() { put("null", 4); }
    void texts(const std::vector<std::string>& values) {
        open('[');
        for (const std::string& value : values) {
            item();
            text(value);
        }
        close(']');
    }
    void date(const TaskDate& value) {
        // parse_task_date turns null back into a default date, so an unset date survives a save
        // and a load.
        if (!value.present()) return null();
        // Three ints take at most 11 characters each; with two dashes and the terminator that
        // makes 36 bytes.
        char digits[40];
        std::snprintf(digits, sizeof digits, "%04d-%02d-%02d", value.year, value.month, value.day);
        text(digits);
    }

    void text_field(std::string_view name, std::string_view value) {
        key(name);
        text(value);
    }
    void flag_field(std::string_view name, bool value) {
        key(name);
        flag(value);
    }
    void number_field(std::string_view name, std::uint64_t value) {
        key(name);
        number(value);
    }
    void texts_field(std::string_view name, const std::vector<std::string>& values) {
        key(name);
        texts(values);
    }
    void date_field(std::string_view name, const TaskDate& value) {
        key(name);
        date(value);
    }

private:
    // Room for `n` more bytes after the written ones; the string grows
    // without filling what is written next.
    char* room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) < n) grow(n);
        return p_;
    }
    void grow(std::size_t n) {
        // Kept as an offset because the resize may move the buffer, after which both pointers have
        // to be rebuilt.
        const std::size_t used = static_cast<std::size_t>(p_ - out_.data());
        // Taking at least the capacity uses memory already reserved without a new allocation,
        // doubling keeps repeated growth cheap, and used + n guarantees the request. The callback
        // returns the size unchanged and leaves the new bytes unset; they are either written later
        // or cut off by the destructor.
        out_.resize_and_overwrite(std::max({out_.capacity(), out_.size() * 2, used + n}),
                                  [](char*, std::size_t size) { return size; });
        p_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }
    void done(char* end) { p_ = end; }
    void put(const char* bytes, std::size_t n) {
        std::memcpy(room(n), bytes, n);
        p_ += n;
    }
    // Expects the caller to have secured the room already. The first element of a container gets
    // no comma, and writing it clears the flag that close() reads.
    char* item(char* p) {
        if (!empty_[depth_]) *p++ = ',';
        empty_[depth_] = false;
        return line(p);
    }
    char* line(char* p) const {
        *p++ = '\n';
        std::memset(p, ' ', 2 * depth_);
        return p + 2 * depth_;
    }

    std::string& out_;
    char* p_;    // where the next byte goes
    char* end_;  // the end of the string's size, all of it room
    // Per open container, from the file's top: nothing written in it yet.
    // The file nests six deep at most (the store, its tasks, a task, its
    // jobs, a job, its list).
    static constexpr std::size_t kMaxDepth = 8;
    // depth_ rises before a slot is used, so slot 0 stands for being outside any container and the
    // extra entry makes depth 8 valid. Nothing checks the bound while writing, so a deeper file
    // layout needs a larger kMaxDepth.
    std::array<bool, kMaxDepth + 1> empty_{};
    std::size_t depth_ = 0;
};

// Members other than title and done are written only when set, and job_from_json gives an absent
// one the same default. The title is written even when empty, because a job without one is refused
// on loading.
void write_job(TextWriter& w, const Job& job) {
    w.open('{');
    w.text_field("title", job.title);
    w.flag_field("done", job.done);
    if (job.agent) w.number_field("agent", *job.agent);
    if (!job.prompt.empty()) w.text_field("prompt", job.prompt);
    if (!job.done_when.empty()) w.text_field("done_when", job.done_when);
    if (!job.report.empty()) w.text_field("report", job.report);
    if (!job.read.empty()) w.texts_field("read", job.read);
    if (!job.touch.empty()) w.texts_field("touch", job.touch);
    if (!job.after.empty()) {
        w.key("after");
        w.open('[');
        for (std::uint64_t n : job.after) {
            w.item();
            w.number(n);
        }
        w.close(']');
    }
    w.close('}');
}

// The keys in the order the reader looks for them.
void write_task(TextWriter& w, const Task& task) {
    // Unlike write_job, this writes each key even when its value is empty. A new field belongs at
    // the same place here and in read_task, or the lookups lose their one-comparison path.
    w.open('{');
    w.number_field("num", task.num);
    w.text_field("title", task.title);
    w.text_field("kind", kind_word(task.kind));
    w.text_field("prompt", task.prompt);
    w.flag_field("ai_fill", task.ai_fill);
    w.texts_field("files", task.files);
    w.key("agent");
    if (task.agent)
        w.number(*task.agent);
    else
        w.null();
    w.text_field("stage", stage_word(task.stage));
    w.flag_field("done", task.done);
    w.date_field("start", task.start);
    w.date_field("end", task.end);
    w.flag_field("auto", task.auto_run);
    w.key("subtasks");
    w.open('[');
    for (const Job& job : task.subtasks) {
        w.item();
        write_job(w, job);
    }
    w.close(']');
    w.flag_field("planned", task.planned);
    w.text_field("approach", task.approach);
    w.text_field("branch", task.branch);
    w.text_field("base", task.base);
    w.texts_field("changes", task.changes);
    w.text_field("pr", task.pr);
    w.flag_field("merged", task.merged);
    w.text_field("summary", task.summary);
    w.text_field("merge", task.merge);
    w.flag_field("rewound", task.rewound);
    w.text_field("fix_reason", task.fix_reason);
    w.number_field("created", task.created);
    w.number_field("finished", task.finished);
    w.text_field("prompted", task.prompted);
    w.flag_field("own_branch", !task.in_place);
    w.texts_field("edited", task.edited);
    w.close('}');
}

}  // namespace

std::string tasks_to_text(const TaskStore& store) {
    std::string out;
    // A rough guess of 1 KB a task to avoid early reallocations; TextWriter grows past it when
    // needed.
    out.reserve(1024 + store.tasks.size() * 1024);
    {
        // The inner block matters: the writer's destructor trims the string to its real length,
        // and the final newline may only be added after that.
        TextWriter w(out);
        w.open('{');
        w.text_field("prefix", store.prefix);
        w.flag_field("auto", store.auto_run);
        w.key("tasks");
        w.open('[');
        for (const Task& task : store.tasks) {
            w.item();
            write_task(w, task);
        }
        w.close(']');
        w.close('}');
    }
    out += '\n';
    return out;
}

std::expected<void, std::string> write_tasks(const TaskStore& store, std::string_view project) {
    // Checked before anything is serialised, so a store whose file could not be read or kept aside
    // never reaches the disk.
    if (store.unreadable) return std::unexpected(*store.unreadable);
    const std::string text = tasks_to_text(store);
    // The next open would not read it: the file that reads stays.
    if (text.size() > kMaxTasksFileBytes)
        return std::unexpected("the list would be larger than " + core::byte_limit_text(kMaxTasksFileBytes) +
                               ", more than is read back, so the file was left as it is");
    return core::write_file_atomic(tasks_file_path(project), text);
}

// Gives two characters: the initials of the first two words, or the first two letters of a single
// one. "myCoolApp" splits into my, Cool, App and gives "MC", while "web-2024" gives "WE".
std::string derive_prefix(std::string_view folder_name) {
    const std::string name = core::valid_utf8(folder_name);
    std::vector<std::string> words;
    std::string word;
    auto end_word = [&] {
        // A moved-from string has no guaranteed content, so the clear() below is what makes the
        // next word start empty.
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
    };
    auto is_lower = [](char c) { return c >= 'a' && c <= 'z'; };
    auto is_upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    for (char c : name) {
        if (!is_lower(c) && !is_upper(c) && !is_digit(c)) {
            end_word();
            continue;
        }
        // Splits only where a lower-case letter meets an upper-case one, so "HTTPServer" stays one
        // word and gives "HT".
        if (is_upper(c) && !word.empty() && is_lower(word.back())) end_word();
        word.push_back(c);
    }
    // The last word has no separator after it, so it must be closed by hand.
    end_word();
    // No stored word is empty, so front() is valid. With the digit-led words gone, each remaining
    // one starts with a letter, and the result has at least one character.
    std::erase_if(words, [&](const std::string& w) { return is_digit(w.front()); });
    std::string result;
    // Reached by names such as "2024", or by those without any ASCII letter.
    if (words.empty()) return "TK";
    if (words.size() == 1) {
        for (char c : words.front())
            if (!is_digit(c) && result.size() < 2) result.push_back(c);
    } else {
        result = {words[0].front(), words[1].front()};
    }
    for (char& c : result)
        if (is_lower(c)) c = static_cast<char>(c - 'a' + 'A');
    // Fills up a single letter: "x86" leaves "X" once its digits are skipped and becomes "XK".
    if (result.size() != 2) result = (result + "K").substr(0, 2);
    return result;
}

std::string task_label(std::string_view prefix, const Task& task) {
    std::string number = std::to_string(task.num);
    // Pads to two digits and never shortens: 7 gives "TK-07" under the prefix TK, and 123 stays as
    // it is.
    if (number.size() < 2) number.insert(0, 2 - number.size(), '0');
    return std::string(prefix.empty() ? "TK" : prefix) + "-" + number;
}

std::string task_label(const TaskStore& store, std::uint32_t id) {
    const Task* task = store.find(id);
    return task ? task_label(store.prefix, *task) : std::string();
}

std::string job_label(std::string_view prefix, const Task& task, std::size_t index) {
    // Jobs are shown counting from 1, the same numbering `after` uses, so index 0 of TK-07 is
    // "TK-07.1".
    return task_label(prefix, task) + "." + std::to_string(index + 1);
}

std::uint32_t add_task(TaskStore& store, TaskKind kind, std::string_view text, bool ai_fill,
                       std::vector<std::string> files, std::optional<std::uint32_t> agent, std::uint64_t now) {
    ++store.revision;
    Task task;
    task.id = ++store.last_id;
    std::uint32_t highest = 0;
    for (const Task& t : store.tasks) highest = std::max(highest, t.num);
    // next_num stops the number of a removed task from being reused: after removing number 5 from
    // five tasks, the next one gets 6. It is not saved, so after a reload counting resumes from
    // the highest number still in the list.
    task.num = std::max(highest + 1, store.next_num);
    store.next_num = task.num + 1;
    task.prompt = trim_text(text);
    task.title = short_title(text, kind);
    task.kind = kind;
    task.ai_fill = ai_fill;
    task.files = std::move(files);
    // Agent positions count from 1, so 0 is stored as no agent.
    if (agent && *agent > 0) task.agent = agent;
    task.created = now;
    store.tasks.push_back(std::move(task));
    return store.last_id;
}

void remove_task(TaskStore& store, std::uint32_t id) {
    // The revision moves even when no task has this id.
    ++store.revision;
    std::erase_if(store.tasks, [id](const Task& task) { return task.id == id; });
}

// Both failure checks come before the first change to the task, so a false return leaves it as it
// was, although the revision has moved. The plan is taken by value because its jobs are moved out.
bool set_plan(TaskStore& store, std::uint32_t id, Plan plan) {
    ++store.revision;
    Task* task = store.find(id);
    if (!task) return false;
    std::vector<Job> jobs;
    std::vector<std::size_t> dropped;
    for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
        // Either a title or a prompt is enough to keep a job.
        if (trim_text(plan.jobs[i].title).empty() && trim_text(plan.jobs[i].prompt).empty()) {
            dropped.push_back(i);
        } else {
            jobs.push_back(std::move(plan.jobs[i]));
        }
    }
    if (jobs.empty()) return false;
    // The plan's `after` numbers count the dropped jobs too, so they are corrected from the last
    // one back, as read_task does.
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) renumber_after(jobs, *it);
    if (std::string title = trim_text(plan.title); !title.empty()) task->title = first_chars(title, kPlanTitleChars);
    for (Job& job : jobs) {
        std::string title = trim_text(job.title);
        // The filter above ensures that a job with a blank title has a prompt to derive one from.
        job.title = title.empty() ? short_title(job.prompt, plan.kind) : first_chars(title, kPlanTitleChars);
        job.prompt = first_chars(trim_text(job.prompt), kJobPromptChars);
        // A new plan starts with no work done, whatever the incoming jobs say about themselves.
        job.report.clear();
        job.done = false;
    }
    keep_earlier_after(jobs);
    task->subtasks = std::move(jobs);
    task->approach = trim_text(plan.approach);
    task->kind = plan.kind;
    task->planned = true;
    // A planned task takes its agent from its current job, so the task's own agent is cleared.
    // Agents already set on the jobs are kept.
    task->agent.reset();
    task->stage = TaskStage::Backlog;
    task->done = false;
    return true;
}

void clear_plan(TaskStore& store, std::uint32_t id) {
    ++store.revision;
    Task* task = store.find(id);
    if (!task) return;
    task->planned = false;
    task->approach.clear();
    task->subtasks.clear();
    // Planning makes no sense once the plan is gone; other stages are left as they are.
    if (task->stage == TaskStage::Planning) task->stage = TaskStage::Backlog;
}

// Appending leaves the existing `after` numbers valid. The task is not marked as planned here, and
// current_job ignores the new job until it is.
std::size_t add_job(Task& task, std::optional<std::uint32_t> agent) {
    Job job;
    job.title = "New job";
    job.agent = agent;
    task.subtasks.push_back(std::move(job));
    return task.subtasks.size() - 1;
}

void remove_job(Task& task, std::size_t index) {
    if (index >= task.subtasks.size()) return;
    task.subtasks.erase(task.subtasks.begin() + static_cast<std::ptrdiff_t>(index));
    // Losing the last job ends the plan, since a planned task without jobs would have nothing to
    // run.
    if (task.subtasks.empty()) {
        task.planned = false;
        task.approach.clear();
        return;
    }
    // Must follow the erase, as the remaining jobs are the ones to correct. Jobs that followed the
    // removed one no longer wait on it.
    renumber_after(task.subtasks, index);
}

// Goes by list order alone, without looking at `after`. No result means either that the task is
// unplanned or that all its jobs are done.
std::optional<std::size_t> current_job(const Task& task) {
    if (!task.planned) return std::nullopt;
    for (std::size_t i = 0; i < task.subtasks.size(); ++i)
        if (!task.subtasks[i].done) return i;
    return std::nullopt;
}

std::optional<std::size_t> next_unassigned_job(const Task& task) {
    if (!task.planned) return std::nullopt;
    for (std::size_t i = 0; i < task.subtasks.size(); ++i) {
        const Job& job = task.subtasks[i];
        // An agent of 0 counts as unassigned, since add_job stores what it is given. Finished jobs
        // no longer need an agent.
        if (!job.done && (!job.agent || *job.agent == 0)) return i;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> current_agent(const Task& task) {
    std::optional<std::uint32_t> agent;
    if (task.planned) {
        if (auto job = current_job(task)) agent = task.subtasks[*job].agent;
    } else {
        agent = task.agent;
    }
    // Folds a stored 0 into no agent, so callers have one case to test.
    if (agent && *agent == 0) agent.reset();
    return agent;
}

bool is_runnable(const Task& task) {
    if (!task.planned) return task.agent && *task.agent > 0;
    // Each unfinished job needs an agent, not just the current one. With the first job done, the
    // second assigned and the third unassigned, the task is not runnable.
    return current_job(task).has_value() && !next_unassigned_job(task).has_value();
}

// Keeps stage, done and finished in step. Setting the stage alone would not survive a reload,
// because read_task recognises Done by the flag. Leaving Done clears the finish time, and setting
// Done again replaces it with `now`.
void set_stage(Task& task, TaskStage stage, std::uint64_t now) {
    task.stage = stage;
    if (stage == TaskStage::Done) {
        task.done = true;
        task.finished = now;
    } else {
        task.done = false;
        task.finished = 0;
    }
}

}  // namespace tasks
