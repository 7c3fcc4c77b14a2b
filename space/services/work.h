#pragma once
// What the user asks of the open project's services: find what runs, start,
// stop, and the question before a command of processes.json runs for the
// first time. Works on the store through a narrow host, so the same code
// runs in the window and in a test.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/toast.h"
#include "space/services/records.h"
#include "space/services/run.h"
#include "space/services/store.h"

namespace services {

struct FindWhatRuns {
    bool report = true;  // say "Nothing new found" too
};
struct StartServiceRow {
    std::uint64_t id = 0;
    bool build = false;
};
struct StopServiceRow {
    std::uint64_t id = 0;
    bool remove = false;  // drop the row as well
};
// The user's answer to the question about a command of processes.json.
struct AnswerFileCommand {
    bool yes = false;
};
// A row was renamed or edited: processes.json is written, and the commands
// the user typed are theirs (never asked about before they run).
struct SaveRows {
    std::vector<std::string> typed_commands;
};
// The App Manager's additions, each saved at once; an item of a kind past
// the list adds nothing.
struct AddItem {
    ItemKind kind = ItemKind::Site;
};
struct AddCacheServer {
    CacheKind kind = CacheKind::Redis;
};
// A row's address, opened in the browser.
struct OpenAddress {
    std::string address;
};
// Asked of an item that is not built yet: a notice headed "<name>: not built yet".
struct NotBuilt {
    std::string name, text;
};
// What the services' rows and the App Manager ask for, applied by the
// services' host in the order they were raised.
using ServiceAction = std::variant<FindWhatRuns, StartServiceRow, StopServiceRow, AnswerFileCommand, SaveRows, AddItem,
                                   AddCacheServer, OpenAddress, NotBuilt>;

inline constexpr std::string_view kFileCommandQuestion = "Run this command from the project's processes.json?";
// Why the question is asked: where the command in the file came from.
std::string_view file_command_reason(bool from_scan);

// A start that waits for the user's yes; `shown` is the whole command.
struct FileCommandQuestion {
    std::uint64_t id = 0;
    bool build = false;
    std::string command;
    std::string shown;
    // The program's own scan of the project's files gives the same command
    // (it wrote it there); otherwise it came with the project.
    bool from_scan = false;
};

struct ServicesWork {
    ServicesStore store;
    std::optional<FileCommandQuestion> question;
    // The file's text as last loaded or saved: a save happens only when the
    // records, caches or items changed, never for run state or logs.
    std::string saved_text;
};

struct ServicesHost {
    std::string project;
    std::string settings_dir;  // where the yes to a command of processes.json is kept
    ServiceNotifier notifier;
    DetectServices detect;
    // Opens an address in the browser; the toast when it was refused or
    // did not open, and `failed` called from another thread when the opener
    // says so later (plat's open_address_in_browser).
    std::function<std::optional<core::Toast>(std::string_view address, std::function<void(std::string)> failed)>
        open_address;
    // Shows a toast of the services' own; asks for a new frame.
    std::function<void(const core::Toast&)> toast;
    std::function<void()> repaint;
    // Opens a page file of the program's own in the browser (plat's
    // open_page_in_browser): the system's words when it could not, and
    // `failed` called from another thread when the opener says so later.
    std::function<std::expected<void, std::string>(const std::string& page,
                                                   std::function<void(std::string)> failed)>
        open_page;
};

// Adds what the project's files say runs and is not listed yet (dropping
// one idle row without a command for each one added) and "Your Postgres"
// when the project names a database of its own. Starts nothing.
std::optional<core::Toast> find_services_again(ServicesStore& store, const std::vector<ServiceRecord>& detected,
                                               bool report);
// Saves the store; the toast when it was not saved.
std::optional<core::Toast> save_processes(const ServicesStore& store, std::string_view project);
// Writes the file when its records, caches or items changed since the last save.
std::optional<core::Toast> save_processes_if_changed(ServicesWork& work, std::string_view project);
// The store of a project being opened; nothing is written.
ServicesWork open_services(std::string_view project, const DetectServices& detect);
// The file's text for the store as it is now.
std::string processes_text(const ServicesStore& store);

// The command Start runs, on one line: control characters shown as escapes,
// so nothing of it can hide; with its folder.
std::string command_shown_whole(const ServiceRecord& record, bool build);

// Applies one action; the toasts to show. A start of a site's Preview
// opens its address once it is served.
std::vector<core::Toast> apply_service_action(ServicesWork& work, const ServiceAction& action,
                                              const ServicesHost& host);

}  // namespace services
