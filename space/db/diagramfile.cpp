/*
 * Turns saved layouts into line-based text and back, and moves that text to and from disk on
 * detached threads. Each save takes a number from one counter and records it as the latest for its
 * path; its writer goes ahead only if that record still matches once it holds the writer lock. A
 * pending count, raised before a write's thread starts and lowered after its job ends, stands in
 * for joining those threads. A read hands its result over through an object shared by thread and
 * caller, under that object's own mutex.
 */
#include "space/db/diagramfile.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "core/file.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "core/utf8.h"
#include "plat/detached.h"

namespace db {
namespace {

std::atomic<std::uint64_t> save_number{0};
// Taken before the Latest mutex, never after it. Taking a save number needs only the Latest mutex,
// so it does not wait for a disk write.
std::mutex writer_lock;

// The latest save number of each file: a newer save of one project's file
// never cancels a pending save of another project's.
struct Latest {
    std::mutex mutex;
    std::map<std::string, std::uint64_t> by_path;
};

Latest& latest() {
    static Latest l;
    return l;
}

struct Pending {
    std::mutex mutex;
    std::condition_variable done;
    std::uint64_t count = 0;
};

Pending& pending() {
    static Pending p;
    return p;
}

// Needs exactly one earlier increment per call, since the unsigned count would wrap below zero.
void finish_write() {
    Pending& p = pending();
    std::lock_guard lock(p.mutex);
    if (--p.count == 0) p.done.notify_all();
}

// The usual decimal float syntax with an optional sign; the words for
// infinity and not-a-number read and are rejected with the other values
// that are not finite.
std::optional<float> read_finite(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.starts_with('+')) return std::nullopt;
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end check is what rejects
    // "12x" instead of reading it as 12.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Without a precision, to_chars gives the shortest digits that read back to the same float, and
// the fixed format keeps exponents out. A value that is not finite comes out as a word, which
// read_finite rejects on the next load.
void append_number(std::string& out, float value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error == std::errc{}) out.append(buffer, end);
    else out += '0';
}

// A line break inside a key would start a new record, so it becomes a space; such a key reads back
// in its changed form.
void append_key(std::string& out, std::string_view key) {
    for (char c : key) out += (c == '\r' || c == '\n') ? ' ' : c;
}

// Keeps empty parts: "1  2" with two spaces gives "1", "" and "2", and the empty one then fails as
// a number. The result has at least one part, even for empty text.
std::vector<std::string_view> split_spaces(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t space = text.find(' ');
        parts.push_back(text.substr(0, space));
        if (space == std::string_view::npos) return parts;
        text.remove_prefix(space + 1);
    }
}

}  // namespace

SavedDiagrams parse_diagram_file(std::string_view bytes) {
    const std::string text = core::valid_utf8(bytes);
    SavedDiagrams saved;
    // Stays valid while more databases are added, because std::map does not move its entries.
    // Until the first "db " line it is null, and records before that line are ignored.
    SavedDiagram* current = nullptr;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t feed = rest.find('\n');
        std::string_view line = rest.substr(0, feed);
        rest = feed == std::string_view::npos ? std::string_view{} : rest.substr(feed + 1);
        while (line.ends_with('\r')) line.remove_suffix(1);
        if (line.starts_with("db ")) {
            // A repeated key carries on with the entry it already has instead of starting afresh.
            current = &saved[std::string(line.substr(3))];
        } else if (line.starts_with("view ") && current) {
            const std::vector<std::string_view> parts = split_spaces(line.substr(5));
            if (parts.size() < 3) continue;
            const auto x = read_finite(parts[0]), y = read_finite(parts[1]), zoom = read_finite(parts[2]);
            if (x && y && zoom && *zoom > 0) current->view = Viewport{*x, *y, *zoom};
        } else if (line.starts_with("t ") && current) {
            std::string_view body = line.substr(2);
            // Only the first two spaces separate fields, so a key may contain spaces: "t 16 -8 my
            // table" gives x 16, y -8 and the key "my table".
            const std::size_t first = body.find(' ');
            if (first == std::string_view::npos) continue;
            const std::size_t second = body.find(' ', first + 1);
            if (second == std::string_view::npos) continue;
            const auto x = read_finite(body.substr(0, first));
            const auto y = read_finite(body.substr(first + 1, second - first - 1));
            const std::string_view key = body.substr(second + 1);
            // For a key listed twice under one database, the last readable line wins.
            if (x && y && !key.empty()) current->boxes[std::string(key)] = {*x, *y};
        }
    }
    return saved;
}

std::string format_diagram_file(const SavedDiagrams& saved) {
    std::string out(kDiagramFileHeader);
    out += '\n';
    for (const auto& [key, diagram] : saved) {
        out += "db ";
        append_key(out, key);
        out += '\n';
        if (diagram.view) {
            out += "view ";
            append_number(out, diagram.view->pan_x);
            out += ' ';
            append_number(out, diagram.view->pan_y);
            out += ' ';
            append_number(out, diagram.view->zoom);
            out += '\n';
        }
        for (const auto& [box, at] : diagram.boxes) {
            out += "t ";
            append_number(out, at.first);
            out += ' ';
            append_number(out, at.second);
            out += ' ';
            append_key(out, box);
            out += '\n';
        }
    }
    return out;
}

std::string diagram_file_path(std::string_view project) {
    return core::path_to_utf8(core::path_from_utf8(project) / ".tessaloo" / "db-diagram.txt");
}

std::optional<DiagramFileRead::Result> DiagramFileRead::take() {
    std::lock_guard lock(mutex_);
    if (!result_) return std::nullopt;
    std::optional<Result> out = std::move(result_);
    // A moved-from optional still holds a value, so without the reset a second take() would return
    // an emptied result.
    result_.reset();
    return out;
}

void DiagramFileRead::wait() {
    std::unique_lock lock(mutex_);
    // Tests finished_ and not result_, because take() may already have emptied the result.
    done_.wait(lock, [&] { return finished_; });
}

void DiagramFileRead::finish(Result result) {
    {
        std::lock_guard lock(mutex_);
        result_ = std::move(result);
        finished_ = true;
    }
    done_.notify_all();
}

DiagramFileRead::Result read_diagram_file(std::string_view project) {
    DiagramFileRead::Result result;
    const std::string path = diagram_file_path(project);
    auto bytes = core::read_project_file(project, path, kMaxDiagramFileBytes);
    if (bytes) {
        result.saved = parse_diagram_file(*bytes);
    } else if (!bytes.error().missing) {
        // Only a failure other than a missing file gives a notice; in both cases the layouts stay
        // empty.
        result.notice = path + ": " + bytes.error().message + ". The diagram starts from its automatic layout.";
    }
    return result;
}

std::shared_ptr<DiagramFileRead> start_diagram_read(std::string project, std::function<void()> wake) {
    // The thread's copy of this pointer keeps the object alive even if the caller drops its own
    // before the read ends.
    auto read = std::make_shared<DiagramFileRead>();
    const auto run = [read, project = std::move(project), wake = std::move(wake)] {
        // The result is stored before the wake, so a take() prompted by the wake finds it.
        read->finish(read_diagram_file(project));
        if (wake) wake();
    };
    try {
        plat::start_detached(run);
    } catch (const std::system_error&) {
        // On this path `wake` runs on the caller's thread, before the caller has received the
        // returned pointer.
        run();
    }
    return read;
}

std::uint64_t next_diagram_save_number(const std::string& path) {
    Latest& l = latest();
    // One lock covers both counting and recording. Otherwise two callers could record their
    // numbers in the wrong order and leave the older save as the latest.
    std::lock_guard lock(l.mutex);
    const std::uint64_t number = ++save_number;
    l.by_path[path] = number;
    return number;
}

std::uint64_t start_diagram_write(std::string path, std::string text) {
    // Taken on the calling thread, so the order of the calls decides which save is newest, not the
    // order in which the threads get to run.
    const std::uint64_t number = next_diagram_save_number(path);
    {
        Pending& p = pending();
        std::lock_guard lock(p.mutex);
        // Counted before the thread exists, so a wait that begins right after this function
        // returns cannot miss the write.
        ++p.count;
    }
    // Held through a shared pointer so that the strings are still there for the fallback below
    // when starting the thread throws.
    auto job = std::make_shared<std::pair<std::string, std::string>>(std::move(path), std::move(text));
    const auto run = [number](const std::shared_ptr<std::pair<std::string, std::string>>& j) {
        diagram_writer(j->first, j->second, number);
        finish_write();
    };
    try {
        plat::start_detached(run, job);
    } catch (const std::system_error&) {
        run(job);
    }
    return number;
}

void diagram_writer(const std::string& path, const std::string& text, std::uint64_t number) {
    // Held across both the check and the write. If save 2 gets here before save 1, save 1 later
    // finds 2 recorded and returns; if save 1 is already writing, save 2 waits and then replaces
    // its file.
    std::lock_guard lock(writer_lock);
    {
        Latest& l = latest();
        std::lock_guard latest_lock(l.mutex);
        const auto it = l.by_path.find(path);
        if (it == l.by_path.end() || it->second != number) return;
    }
    (void)core::write_file_atomic(path, text);  // the old file stays on failure
}

void wait_for_diagram_writes() {
    Pending& p = pending();
    std::unique_lock lock(p.mutex);
    // Covers the writes of every path, and returns at once when none is pending.
    p.done.wait(lock, [&] { return p.count == 0; });
}

}  // namespace db
