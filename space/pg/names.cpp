/*
 * Makes a database name from a project folder and checks names and versions that were stored
 * earlier. The making and the checking share one alphabet, a-z, 0-9 and "_", so a made name can
 * stand in quoted SQL as it is. A change to one side needs the same change to the other.
 */
#include "space/pg/names.h"

#include <charconv>

namespace pg {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// Trailing separators go first, so "C:\work\shop\" gives "shop" and not an empty name.
std::string_view last_component(std::string_view folder) {
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.remove_suffix(1);
    const std::size_t cut = folder.find_last_of("/\\");
    return cut == std::string_view::npos ? folder : folder.substr(cut + 1);
}

}  // namespace

std::string database_name(std::string_view project_folder, std::uint32_t number) {
    std::string name;
    for (char c : last_component(project_folder)) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        const char mapped = is_lower(c) || is_digit(c) ? c : '_';
        // Runs collapse while the name is built: "My App (2)" becomes "my_app_2_", and the trim
        // below makes it "my_app_2". The bytes of a non-ASCII letter also end up as one "_".
        if (mapped == '_' && !name.empty() && name.back() == '_') continue;
        name += mapped;
    }
    const std::size_t first = name.find_first_not_of('_');
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of('_') - first + 1);
    if (name.empty()) name = "app";
    if (is_digit(name.front())) name = "db_" + name;
    if (name.size() > kMaxDatabaseName) name.resize(kMaxDatabaseName);
    if (number != 0) {
        // Widened to 64 bits so that adding 1 to the largest number cannot wrap to 0. Row 1 gets
        // "_2".
        const std::string suffix = "_" + std::to_string(std::uint64_t{number} + 1);
        // Five characters are kept free, for "_" and up to four digits.
        if (name.size() > kMaxDatabaseName - 5) name.resize(kMaxDatabaseName - 5);
        name += suffix;
    }
    return name;
}

bool valid_database_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxDatabaseName || is_digit(name.front())) return false;
    for (char c : name)
        if (!is_lower(c) && !is_digit(c) && c != '_') return false;
    return true;
}

bool valid_version(std::string_view version) {
    const std::size_t dot = version.find('.');
    // Nine digits at most always fit 32 bits, so major_of can read the number. An empty part
    // fails, which refuses "17." and ".5"; "1.2.3" fails because the second part still holds a
    // dot.
    auto digits = [](std::string_view part) {
        if (part.empty() || part.size() > 9) return false;
        for (char c : part)
            if (!is_digit(c)) return false;
        return true;
    };
    if (dot == std::string_view::npos) return digits(version);
    return digits(version.substr(0, dot)) && digits(version.substr(dot + 1));
}

std::optional<std::uint32_t> major_of(std::string_view version) {
    const std::string_view head = version.substr(0, version.find('.'));
    std::uint32_t major = 0;
    const auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), major);
    // The whole head must be a number: "17beta" stops early and one above 32 bits sets ec, and
    // both give nothing.
    if (ec != std::errc() || end != head.data() + head.size() || head.empty()) return std::nullopt;
    return major;
}

std::expected<void, std::string> check_stored_row(std::string_view version, std::string_view database) {
    constexpr std::string_view words = "processes.json names an invalid Postgres version or database: ";
    if (!version.empty() && !valid_version(version)) return std::unexpected(std::string(words) + std::string(version));
    if (!database.empty() && !valid_database_name(database))
        return std::unexpected(std::string(words) + std::string(database));
    return {};
}

}  // namespace pg
