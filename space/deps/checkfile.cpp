/*
 * Turns a DepsCheck into JSON text and back, and keeps that text in one file under the project's
 * folder. Saving builds the whole text before anything is written; loading reads under the same
 * size limit and hands the text to the parser. The parser insists on the outer shape and is
 * lenient below it: a missing or mistyped field becomes a blank or zero value, and the rest is
 * kept.
 */
#include "space/deps/checkfile.h"

#include <charconv>
#include <filesystem>

#include "core/file.h"
#include "core/json.h"

namespace deps {

using core::Json;
using core::JsonArray;
using core::JsonText;

namespace {

// A saved check is a few hundred bytes a package.
constexpr std::size_t kMaxCheckFile = 32 * 1024 * 1024;

// Works on the number's source text, so nothing is rounded through a double. The whole text must
// be consumed: "12" gives 12, while "12.0" stops at the dot, "-1" has no unsigned reading and
// "18446744073709551616" overflows, so all three give nothing.
std::optional<std::uint64_t> plain_unsigned(const Json* value) {
    const auto text = value ? value->as_number_text() : std::nullopt;
    if (!text || text->empty()) return std::nullopt;
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return number;
}

// An absent key and a value that is not a string both read as empty, which the structs already use
// for "unknown".
std::string string_or_empty(const Json& object, std::string_view key) {
    const Json* value = object.get(key);
    const JsonText* text = value ? value->as_string() : nullptr;
    return text ? text->str() : std::string();
}

// Written as digits because a double is exact only up to 2^53 and these counters use all 64 bits.
Json number(std::uint64_t value) { return Json::number_text(std::to_string(value)); }

}  // namespace

std::string deps_check_path(std::string_view project) {
    return (std::filesystem::path(project) / ".tessaloo" / "deps-check.json").string();
}

std::string dependency_check_text(const DepsCheck& check) {
    Json root = Json::object();
    root.set("time", number(check.time));
    root.set("failed", number(check.failed));
    root.set("osv", Json::boolean(check.osv));
    Json found = Json::array();
    for (const PackageCheck& entry : check.entries) {
        Json item = Json::object();
        item.set("eco", Json::string(entry.eco));
        item.set("name", Json::string(entry.name));
        item.set("checked", Json::string(entry.checked));
        item.set("latest", Json::string(entry.latest));
        // Left out when empty; the parser reads an absent key as empty, so the round trip still
        // compares equal.
        if (!entry.allowed.empty()) item.set("allowed", Json::string(entry.allowed));
        Json vulns = Json::array();
        for (const Vuln& vuln : entry.vulns) {
            Json v = Json::object();
            v.set("id", Json::string(vuln.id));
            v.set("summary", Json::string(vuln.summary));
            // Stored as a word, so renumbering the enum leaves saved files valid; severity_level
            // must keep understanding every word severity_name gives.
            v.set("severity", Json::string(severity_name(vuln.severity)));
            v.set("fixed", Json::string(vuln.fixed));
            vulns.push(std::move(v));
        }
        item.set("vulns", std::move(vulns));
        found.push(std::move(item));
    }
    root.set("found", std::move(found));
    return core::json_to_text(root);
}

std::expected<void, std::string> save_dependency_check(const DepsCheck& check, std::string_view project) {
    const std::string path = deps_check_path(project);
    // The old content is read only to learn whether it can be, then dropped. A missing file
    // passes, or the first save would fail.
    if (auto old = core::read_file(path, kMaxCheckFile); !old && !old.error().missing)
        return std::unexpected(old.error().message + "; it was left as it is");
    return core::write_file_atomic(path, dependency_check_text(check));
}

std::optional<DepsCheck> parse_dependency_check(std::string_view text) {
    const auto root = core::json_parse(text);
    if (!root || !root->is_object()) return std::nullopt;
    const Json* found = root->get("found");
    const JsonArray* entries = found ? found->as_array() : nullptr;
    const auto time = plain_unsigned(root->get("time"));
    if (!entries || !time) return std::nullopt;
    DepsCheck check;
    check.time = *time;
    check.failed = plain_unsigned(root->get("failed")).value_or(0);
    const Json* osv = root->get("osv");
    // Absent or not a boolean counts as false, unlike the struct's default, so a damaged file does
    // not claim that the database answered.
    check.osv = osv && osv->as_bool() == true;
    for (const Json& item : *entries) {
        // Added before the type check, so a non-object item leaves a blank entry and the positions
        // match the saved array.
        PackageCheck& entry = check.entries.emplace_back();
        if (!item.is_object()) continue;
        entry.eco = string_or_empty(item, "eco");
        entry.name = string_or_empty(item, "name");
        entry.checked = string_or_empty(item, "checked");
        entry.latest = string_or_empty(item, "latest");
        entry.allowed = string_or_empty(item, "allowed");
        const Json* vulns = item.get("vulns");
        if (const JsonArray* list = vulns ? vulns->as_array() : nullptr)
            for (const Json& v : *list) {
                Vuln& vuln = entry.vulns.emplace_back();
                if (!v.is_object()) continue;
                vuln.id = string_or_empty(v, "id");
                vuln.summary = string_or_empty(v, "summary");
                vuln.fixed = string_or_empty(v, "fixed");
                vuln.severity = severity_level(string_or_empty(v, "severity"));
            }
    }
    return check;
}

// An absent file, an unreadable one and damaged text all give nothing; the caller cannot tell them
// apart.
std::optional<DepsCheck> load_dependency_check(std::string_view project) {
    auto text = core::read_file(deps_check_path(project), kMaxCheckFile);
    if (!text) return std::nullopt;
    return parse_dependency_check(*text);
}

}  // namespace deps
