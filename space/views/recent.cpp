#include "space/views/recent.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/canvas.h"
#include "core/file.h"
#include "core/json.h"
#include "core/names.h"
#include "core/path.h"
#include "core/text.h"
#include "core/utf8.h"
#include "plat/host.h"

namespace views {

namespace {

constexpr std::uint64_t recent_file_version = 1;

std::string comparable_path(std::string_view path, bool fold_case) {
    std::string out(path);
    std::replace(out.begin(), out.end(), '/', '\\');
    while (out.size() > 1 && out.back() == '\\') out.pop_back();
    return fold_case ? core::ascii_lower(out) : out;
}

// The JSON reader takes UTF-8 only, but a folder name need not be: each
// byte that is no part of a UTF-8 character is read as one of the last 128
// code points of the last private-use plane (U+10FF80 + its low 7 bits),
// which no name holds in practice, and turned back into that byte after.
constexpr unsigned char kStandInLead[] = {0xF4, 0x8F};

std::string stand_in_for_broken_bytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        core::DecodedChar c = core::decode_utf8(text, at);
        auto byte = static_cast<unsigned char>(text[at]);
        if (c.length == 1 && byte >= 0x80) {
            out.push_back(static_cast<char>(kStandInLead[0]));
            out.push_back(static_cast<char>(kStandInLead[1]));
            out.push_back(static_cast<char>(byte < 0xC0 ? 0xBE : 0xBF));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        } else {
            out.append(text.substr(at, c.length));
        }
        at += c.length;
    }
    return out;
}

std::string broken_bytes_back(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        if (at + 3 < text.size() && byte(at) == kStandInLead[0] && byte(at + 1) == kStandInLead[1] &&
            (byte(at + 2) == 0xBE || byte(at + 2) == 0xBF)) {
            out.push_back(static_cast<char>((byte(at + 2) == 0xBE ? 0x80 : 0xC0) | (byte(at + 3) & 0x3F)));
            at += 3;
            continue;
        }
        out.push_back(text[at]);
    }
    return out;
}

// Renames an unreadable recent.json to the first free recent.broken[-N].json.
std::expected<std::string, std::string> keep_aside(std::string_view settings_dir, const std::string& path) {
    namespace fs = std::filesystem;
    constexpr int kMaxBrokenCopies = 20;
    for (int i = 0; i <= kMaxBrokenCopies; ++i) {
        std::string name = i == 0 ? "recent.broken.json" : "recent.broken-" + std::to_string(i) + ".json";
        fs::path target = core::path_from_utf8(settings_dir) / name;
        std::error_code ec;
        if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) continue;
        fs::rename(core::path_from_utf8(path), target, ec);
        if (ec) return std::unexpected(ec.message());
        return core::path_to_utf8(target);
    }
    return std::unexpected(std::string("there are too many earlier copies beside it"));
}

// The member's text; none when it is missing or no string.
const core::JsonText* text_member(const core::Json& value, std::string_view key) {
    const core::Json* member = value.get(key);
    return member ? member->as_string() : nullptr;
}

}  // namespace

bool same_path(std::string_view a, std::string_view b, bool fold_case) {
    return comparable_path(a, fold_case) == comparable_path(b, fold_case);
}

bool same_path(std::string_view a, std::string_view b) {
    return same_path(a, b, plat::command_rules().windows_lookup);
}

void add_recent(RecentList& list, std::string_view path, std::string_view name, std::uint64_t opened) {
    remove_recent(list, path);
    list.insert(list.begin(), RecentEntry{std::string(path), core::clean_name(name), opened});
    if (list.size() > max_recent) list.resize(max_recent);
}

void remove_recent(RecentList& list, std::string_view path) {
    std::erase_if(list, [&](const RecentEntry& entry) { return same_path(entry.path, path); });
}

bool rename_recent(RecentList& list, std::string_view path, std::string_view name) {
    auto found = std::find_if(list.begin(), list.end(), [&](const RecentEntry& e) { return same_path(e.path, path); });
    if (found == list.end()) return false;
    found->name = core::clean_name(name);
    return true;
}

std::string recent_file_text(const RecentList& list) {
    core::Json entries = core::Json::array();
    for (const RecentEntry& entry : list) {
        core::Json item = core::Json::object();
        item.set("path", core::Json::string(entry.path));
        item.set("name", core::Json::string(entry.name));
        item.set("opened", core::Json::number_text(std::to_string(entry.opened)));
        entries.push(std::move(item));
    }
    core::Json root = core::Json::object();
    root.set("version", core::Json::number_text(std::to_string(recent_file_version)));
    root.set("recent", std::move(entries));
    std::string text;
    core::json_write_value(root, 0, text);
    text += '\n';
    return text;
}

std::expected<void, std::string> write_recent_file(const RecentList& list, std::string_view file_path) {
    // recent.json sits directly in the settings folder.
    std::string settings_dir = core::path_to_utf8(core::path_from_utf8(file_path).parent_path());
    return core::write_settings_file(settings_dir, file_path, recent_file_text(list));
}

RecentRead read_recent_file(std::string_view file_path) {
    RecentRead result;
    auto bytes = core::read_file(file_path, kMaxRecentFileBytes);
    if (!bytes) {
        if (!bytes.error().missing) result.message = "cannot read " + std::string(file_path) + ": " + bytes.error().message;
        return result;
    }
    std::optional<core::Json> root = core::json_parse(stand_in_for_broken_bytes(*bytes));
    const core::Json* listed = root ? root->get("recent") : nullptr;
    const core::JsonArray* entries = listed ? listed->as_array() : nullptr;
    if (!entries) {
        result.message = std::string(file_path) + " is not a list of recent projects";
        return result;
    }
    // The file is newest first: adding from the oldest keeps that order and
    // the add rules (one entry per folder, newest kept).
    for (auto item = entries->rbegin(); item != entries->rend(); ++item) {
        const core::JsonText* path = text_member(*item, "path");
        if (!path || path->empty()) continue;
        const core::JsonText* name = text_member(*item, "name");
        add_recent(result.list, broken_bytes_back(*path), name ? broken_bytes_back(*name) : std::string{},
                   core::layout_integer(item->get("opened")).value_or(0));
    }
    return result;
}

std::string recent_file_path(std::string_view settings_dir) {
    return core::path_to_utf8(core::path_from_utf8(settings_dir) / recent_file_name);
}

std::optional<std::string> save_recent(const RecentList& list, std::string_view settings_dir) {
    std::string path = recent_file_path(settings_dir);
    auto written = write_recent_file(list, path);
    if (written) return std::nullopt;
    std::fprintf(stderr, "tessaloo: cannot save %s: %s\n", path.c_str(), written.error().c_str());
    // Said once when the reason names the file already.
    return written.error().find(path) != std::string::npos ? written.error() : path + ": " + written.error();
}

RecentList load_recent(std::string_view settings_dir, std::string* problem) {
    std::string path = recent_file_path(settings_dir);
    RecentRead read = read_recent_file(path);
    if (!read.message.empty()) {
        if (read.list.empty()) {
            if (auto kept = keep_aside(settings_dir, path)) read.message += "; it was kept as " + *kept;
            else read.message += "; it could not be moved aside (" + kept.error() + ")";
        }
        std::fprintf(stderr, "tessaloo: %s\n", read.message.c_str());
        if (problem) *problem = read.message;
    }
    return std::move(read.list);
}

bool recent_matches(std::string_view query, const RecentEntry& entry) {
    if (query.empty()) return true;
    return core::ascii_lower(entry.path).find(query) != std::string::npos ||
           core::ascii_lower(entry.name).find(query) != std::string::npos;
}

std::vector<const RecentEntry*> shown_recent_entries(const RecentList& list, std::string_view query) {
    std::vector<const RecentEntry*> shown;
    for (const RecentEntry& entry : list) {
        if (shown.size() == shown_recent) break;
        if (recent_matches(query, entry)) shown.push_back(&entry);
    }
    return shown;
}

}  // namespace views
