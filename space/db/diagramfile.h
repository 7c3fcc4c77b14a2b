#pragma once
// The project's saved diagram layouts, `.tessaloo/db-diagram.txt`: per
// database connection where every table box stood and how the canvas was
// panned and zoomed. One record a line; lines that do not read are skipped.
// Saves run on a short-lived thread each; of the saves pending at once only
// the newest writes the file.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace db {

struct Viewport {
    float pan_x = 0;
    float pan_y = 0;
    float zoom = 1;  // 0 or less counts as 1
    bool operator==(const Viewport&) const = default;
};

struct SavedDiagram {
    std::optional<Viewport> view;
    std::map<std::string, std::pair<float, float>> boxes;  // box key -> top-left corner
    bool operator==(const SavedDiagram&) const = default;
};

// db key -> its saved layout.
using SavedDiagrams = std::map<std::string, SavedDiagram>;

inline constexpr std::string_view kDiagramFileHeader = "tessaloo db diagram 1";

// The file is read only up to this size: far past any layout the program
// writes (a few dozen bytes a table).
inline constexpr std::size_t kMaxDiagramFileBytes = std::size_t(4) << 20;

// Never fails: what does not read is left out.
SavedDiagrams parse_diagram_file(std::string_view bytes);
std::string format_diagram_file(const SavedDiagrams& saved);

// `.tessaloo/db-diagram.txt` under the project folder.
std::string diagram_file_path(std::string_view project);

// One read of the saved layouts, made on a thread of its own so that a slow
// or huge file never holds up a frame. Shared by that thread and its caller.
class DiagramFileRead {
public:
    // The layouts read, and the notice naming the file when the project
    // reader refused it (a missing file is no notice); nothing until done.
    struct Result {
        SavedDiagrams saved;
        std::optional<std::string> notice;
    };
    std::optional<Result> take();
    // Blocks until the read has finished (tests).
    void wait();
    void finish(Result result);

private:
    std::mutex mutex_;
    std::condition_variable done_;
    std::optional<Result> result_;
    bool finished_ = false;
};

// Starts reading `.tessaloo/db-diagram.txt` of `project` through the project
// reader (no link out of the project, no pipe or device, at most
// kMaxDiagramFileBytes); `wake` (may be empty) is called from the reading
// thread once the result can be taken. When no thread can be started the
// read runs here.
std::shared_ptr<DiagramFileRead> start_diagram_read(std::string project, std::function<void()> wake);
// What that read gives, on the caller's thread.
DiagramFileRead::Result read_diagram_file(std::string_view project);

// Takes the next save number (the latest for `path` from now on) and
// starts a thread running diagram_writer; the caller does not wait. When no
// thread can be started the write runs here. Returns the number.
std::uint64_t start_diagram_write(std::string path, std::string text);

// Under the writer lock, writes `text` whole (parent folders made, renamed
// over the old file) when `number` is still the latest save number of
// `path`. A
// failure is dropped: the caller's saved map keeps the layout and its next
// save writes it again.
void diagram_writer(const std::string& path, const std::string& text, std::uint64_t number);

// Takes the next save number for `path` without starting a write: a save
// of that file started before it is then no longer the latest.
std::uint64_t next_diagram_save_number(const std::string& path);

// Blocks until every started write has finished (quitting, tests).
void wait_for_diagram_writes();

}  // namespace db
