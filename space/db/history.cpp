#include "space/db/history.h"

#include <algorithm>
#include <condition_variable>
#include <charconv>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "core/file.h"
#include "core/path.h"
#include "core/sha256.h"
#include "core/text.h"
#include "plat/detached.h"
#include "plat/seal.h"
#include "plat/threadname.h"

namespace db {
namespace {

// Counts the saves asked for, per file: a writer whose number is no longer
// its file's newest writes nothing, so a save of one project never stops
// another's. The write lock makes the writes themselves one at a time.
struct Saves {
    std::mutex lock;
    std::condition_variable idle;
    std::map<std::string, std::uint64_t> newest;
    std::uint64_t generation = 0;
    std::size_t running = 0;
};
Saves& saves() {
    static Saves* shared = new Saves;  // outlives the writers still running at exit
    return *shared;
}
std::mutex history_lock;

void writer_done() {
    Saves& s = saves();
    std::lock_guard lock(s.lock);
    if (--s.running == 0) s.idle.notify_all();
}

// The first `limit` characters (UTF-8 code points) of `text`.
std::string first_chars(std::string_view text, std::size_t limit) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) {
            if (chars == limit) return std::string(text.substr(0, i));
            ++chars;
        }
    }
    return std::string(text);
}

void append_escaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
}

std::optional<std::string> unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return std::nullopt;
        }
    }
    return out;
}

constexpr std::string_view status_letters = "raec";

std::optional<std::uint64_t> decimal(std::string_view text) {
    std::uint64_t value = 0;
    if (text.empty()) return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<HistoryEntry> parse_line(std::string_view line) {
    std::string_view fields[6];
    for (std::size_t i = 0; i < 5; ++i) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) return std::nullopt;
        fields[i] = line.substr(0, tab);
        line.remove_prefix(tab + 1);
    }
    if (line.find('\t') != std::string_view::npos) return std::nullopt;
    fields[5] = line;
    HistoryEntry entry;
    auto when = decimal(fields[0]);
    auto duration = decimal(fields[2]);
    auto count = decimal(fields[3]);
    auto message = unescaped(fields[4]);
    auto sql = unescaped(fields[5]);
    if (!when || !duration || !count || !message || !sql || fields[1].size() != 1) return std::nullopt;
    const std::size_t status = status_letters.find(fields[1][0]);
    if (status == std::string_view::npos) return std::nullopt;
    entry.when = *when;
    entry.duration = *duration;
    entry.count = *count;
    entry.status = static_cast<std::uint8_t>(status);
    entry.message = std::move(*message);
    entry.sql = std::move(*sql);
    return entry;
}

}  // namespace

void add_entry(SqlHistory& history, HistoryEntry entry) {
    entry.sql = first_chars(core::trim(entry.sql), max_history_sql_chars);
    entry.message = first_chars(entry.message, max_history_message_chars);
    if (entry.sql.empty()) return;
    std::erase_if(history.entries, [&](const HistoryEntry& old) { return old.sql == entry.sql; });
    history.entries.insert(history.entries.begin(), std::move(entry));
    if (history.entries.size() > max_history_entries) history.entries.resize(max_history_entries);
}

std::string format_history(const std::vector<HistoryEntry>& entries) {
    std::string text(history_header);
    text += '\n';
    for (const HistoryEntry& entry : entries) {
        text += std::to_string(entry.when);
        text += '\t';
        text += entry.status < status_letters.size() ? status_letters[entry.status] : 'e';
        text += '\t';
        text += std::to_string(entry.duration);
        text += '\t';
        text += std::to_string(entry.count);
        text += '\t';
        append_escaped(text, entry.message);
        text += '\t';
        append_escaped(text, entry.sql);
        text += '\n';
    }
    return text;
}

std::expected<std::vector<HistoryEntry>, std::string> parse_history(std::string_view text) {
    auto next_line = [&text] {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    };
    if (next_line() != history_header) return std::unexpected("It is not a saved SQL history.");
    std::vector<HistoryEntry> entries;
    while (!text.empty()) {
        std::optional<HistoryEntry> entry = parse_line(next_line());
        if (!entry || entry->sql.empty()) continue;
        if (std::ranges::any_of(entries, [&](const HistoryEntry& e) { return e.sql == entry->sql; })) continue;
        entries.push_back(std::move(*entry));
        if (entries.size() == max_history_entries) break;
    }
    return entries;
}

std::string project_key(std::string_view project_folder) {
    return core::sha256_hex(project_folder).substr(0, 16);
}

std::string history_file(std::string_view settings_folder, std::string_view project_folder) {
    return core::path_to_utf8(core::path_from_utf8(settings_folder) / "sql-history" /
                              (project_key(project_folder) + ".sealed"));
}

LoadedHistory load_history(std::string_view settings_folder, std::string_view project_folder) {
    LoadedHistory loaded;
    const std::string path = history_file(settings_folder, project_folder);
    // A history is at most 200 entries of about 4 KiB each.
    constexpr std::size_t max_file_bytes = std::size_t(8) << 20;
    auto bytes = core::read_file(path, max_file_bytes);
    if (!bytes) {
        if (bytes.error().missing) return loaded;
    }
    std::optional<std::string> opened;
    if (bytes) opened = plat::seal_data(*bytes, false);
    std::optional<std::vector<HistoryEntry>> entries;
    if (opened)
        if (auto parsed = parse_history(*opened)) entries = std::move(*parsed);
    if (entries) {
        loaded.history.entries = std::move(*entries);
        return loaded;
    }
    // Kept aside, never overwritten: the next save writes a new file.
    std::string aside = path + ".unreadable";
    std::error_code error;
    for (int n = 2; std::filesystem::exists(core::path_from_utf8(aside), error) && n < 100; ++n)
        aside = path + ".unreadable-" + std::to_string(n);
    std::filesystem::rename(core::path_from_utf8(path), core::path_from_utf8(aside), error);
    if (error)
        loaded.problem = "The SQL history could not be opened and could not be moved aside: " + path + ": " +
                         error.message();
    else
        loaded.problem = "The SQL history could not be opened; it was kept as " + aside + " and a new one begins.";
    return loaded;
}

bool save_history(const SqlHistory& history, std::string_view settings_folder, std::string_view project_folder,
                  HistorySaveFailed failed) {
    std::string folder(settings_folder);
    std::string path = history_file(settings_folder, project_folder);
    Saves& s = saves();
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(s.lock);
        generation = ++s.generation;
        s.newest[path] = generation;
        ++s.running;
    }
    std::string text = format_history(history.entries);
    try {
        plat::start_detached([generation, folder = std::move(folder), path = std::move(path), text = std::move(text),
                              failed = std::move(failed)] {
            plat::name_this_thread("sql-history");
            {
                std::lock_guard write(history_lock);
                bool newest = false;
                {
                    std::lock_guard lock(saves().lock);
                    newest = saves().newest[path] == generation;
                }
                if (newest) {
                    std::optional<std::string> sealed = plat::seal_data(text, true);
                    if (!sealed) {
                        if (failed) failed(path + ": the history could not be sealed");
                    } else if (auto written = core::write_settings_file(folder, path, *sealed); !written && failed) {
                        failed(written.error());
                    }
                }
            }
            writer_done();
        });
    } catch (const std::system_error&) {
        writer_done();
        return false;
    }
    return true;
}

void wait_for_history_saves() {
    Saves& s = saves();
    std::unique_lock lock(s.lock);
    s.idle.wait(lock, [&] { return s.running == 0; });
}

std::optional<std::string> history_save_failed(SqlHistory& history, std::string_view message) {
    if (history.save_failure_told) return std::nullopt;
    history.save_failure_told = true;
    return "The SQL history was not saved: " + std::string(message);
}

}  // namespace db
