#include "plat/cmdline.h"

#include <algorithm>

namespace plat {

std::string quote_command_word(std::string_view word) {
    if (!word.empty() && word.find_first_of(" \t\"") == std::string_view::npos) return std::string(word);
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        out.push_back(c);
        backslashes = 0;
    }
    out.append(backslashes * 2, '\\');
    out.push_back('"');
    return out;
}

std::optional<std::string> quote_batch_word(std::string_view word) {
    // cmd.exe acts on these even within quotes, or once a script has taken
    // its argument's quotes off.
    if (word.find_first_of(std::string_view("%^&|<>\r\n\0", 10)) != std::string_view::npos) return std::nullopt;
    // Letters, digits and these stay unquoted: nothing in cmd.exe or a C
    // runtime divides or changes them.
    constexpr std::string_view plain = "#$*+-./:?@\\_[]{}~'`";
    bool quote = word.empty() || word.back() == '\\';
    for (char c : word) {
        const unsigned char u = static_cast<unsigned char>(c);
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (u < 0x80 && !alphanumeric && plain.find(c) == std::string_view::npos) quote = true;
    }
    if (!quote) return std::string(word);
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            out.append(backslashes * 2, '\\');
            out += "\"\"";
        } else {
            out.append(backslashes, '\\');
            out += c;
        }
        backslashes = 0;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

std::string cmd_command_text(std::string_view text) {
    if (text.find_first_of("\r\n") == std::string_view::npos) return std::string(text);
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        start = end + 1;
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (std::count(line.begin(), line.end(), '"') % 2 != 0) line += '"';
        if (!out.empty()) out += '&';  // no blank: echo would print it
        out += line;
    }
    return out;
}

std::string command_processor_line(std::string_view text) {
    return "cmd.exe /d /s /c \"" + cmd_command_text(text) + "\"";
}

}  // namespace plat
