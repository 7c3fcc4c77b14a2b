/*
 * Colours a possibly unfinished command line by giving each byte a class and then merging equal
 * neighbours into spans. colour_spans walks the line once, tracking whether the next word is a
 * command, an argument or a redirection target, and asks is_known_command about command words.
 * Those answers stay in the caller's CommandCache, so repainting with the same cache looks a word
 * up once. Operators and variables overwrite a byte's class, while quotes and word classes fill
 * only bytes that are still plain.
 */
#include "shell/paint.h"

#include <filesystem>
#include <system_error>

#include "core/path.h"
#include "plat/host.h"
#include "shell/names.h"
#include "shell/text.h"

namespace shell {
namespace {

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool names_folder(const std::string& word) {
    std::error_code ec;
    return std::filesystem::is_directory(core::path_from_utf8(word), ec);
}

bool is_word_end(char c) { return c == ' ' || c == '\t' || c == '&' || c == ';' || c == '<' || c == '>' || c == '|'; }

// The byte just past a variable reference that starts with the $ at `at`.
std::size_t variable_end(std::string_view line, std::size_t at) {
    std::size_t next = at + 1;
    // Returning at + 1 tells the caller that the $ stands alone and gets no variable colour.
    if (next >= line.size()) return next;
    char c = line[next];
    if (c == '?') return next + 1;
    if (c == '{') {
        std::size_t close = line.find('}', next);
        // An unclosed ${ runs to the end of the line, since the user may still be typing it.
        return close == std::string_view::npos ? line.size() : close + 1;
    }
    if (!is_name_char(c)) return next;
    std::size_t end = next;
    while (end < line.size() && is_name_char(line[end])) ++end;
    // `$env:PATH` is one reference: after env and a colon the name goes on. The comparison ignores
    // ASCII case.
    if (ascii_lower(line.substr(next, end - next)) == "env" && end < line.size() && line[end] == ':') {
        ++end;
        while (end < line.size() && is_name_char(line[end])) ++end;
    }
    return end;
}

}  // namespace

std::string_view colour_escape(ColourClass colour) {
    switch (colour) {
        case ColourClass::Plain: return "\x1b[39m";
        case ColourClass::Command: return "\x1b[33m";
        case ColourClass::MissingCommand: return "\x1b[31m";
        case ColourClass::Option: return "\x1b[90m";
        case ColourClass::Quoted: return "\x1b[36m";
        case ColourClass::VariableRef: return "\x1b[32m";
        case ColourClass::Operator: return "\x1b[90m";
    }
    return "\x1b[39m";
}

bool is_known_command(CommandCache& cache, const std::string& word) {
    // The key is the word as typed, so `LS` and `ls` are separate entries. Misses are kept too, so
    // a program installed later shows only with a fresh cache.
    if (auto it = cache.known.find(word); it != cache.known.end()) return it->second;
    bool known = false;
    std::string lowered = ascii_lower(word);
    bool windows = plat::command_rules().windows_lookup;
    if (word.empty()) {
        known = false;
    } else if (is_state_builtin(lowered) || is_standalone_builtin(lowered) || is_cmd_command(lowered)) {
        known = true;
    } else if (windows && word.size() == 2 && word[1] == ':' &&
               ((word[0] >= 'a' && word[0] <= 'z') || (word[0] >= 'A' && word[0] <= 'Z'))) {
        // A bare drive such as `d:` counts as runnable, under Windows lookup rules only.
        known = true;
    } else if ((word == ".." || word.find('/') != std::string::npos ||
                (windows && word.find('\\') != std::string::npos)) &&
               names_folder(word)) {
        // A folder counts only when written as a path: `./src` is known, while plain `src` goes to
        // the program lookup below.
        known = true;
    } else {
        known = find_program(word, cache.path).has_value();
    }
    cache.known[word] = known;
    return known;
}

std::vector<ColourSpan> colour_spans(std::string_view line, CommandCache& cache) {
    // Plain doubles as "not decided yet", which is what lets colour fill gaps without touching
    // classes set earlier.
    std::vector<ColourClass> classes(line.size(), ColourClass::Plain);
    const auto colour = [&](std::size_t from, std::size_t to, ColourClass c) {
        for (std::size_t i = from; i < to; ++i)
            if (classes[i] == ColourClass::Plain) classes[i] = c;
    };
    const auto set = [&](std::size_t from, std::size_t to, ColourClass c) {
        for (std::size_t i = from; i < to; ++i) classes[i] = c;
    };

    bool command_next = true;
    bool target_next = false;
    std::size_t at = 0;
    while (at < line.size()) {
        char c = line[at];
        if (c == ' ' || c == '\t') {
            ++at;
            continue;
        }
        bool single = c == '&' || c == ';' || c == '<' || c == '>' || c == '|';
        // The digit belongs to the operator only at the start of a word. In `a2>f` the word loop
        // below takes `a2` first.
        bool numbered = (c == '1' || c == '2') && at + 1 < line.size() && line[at + 1] == '>';
        if (single || numbered) {
            std::size_t end = at + (numbered ? 2 : 1);
            // Takes the longest run of operator characters. For `2>&1` it starts past `2>`, sees &
            // with a digit after it, adds two and stops.
            while (end < line.size()) {
                char n = line[end];
                if (n == '>' || n == '|') {
                    ++end;
                } else if (n == '&') {
                    if (end + 1 < line.size() && (line[end + 1] == '1' || line[end + 1] == '2')) {
                        end += 2;
                        break;
                    }
                    ++end;
                } else {
                    break;
                }
            }
            set(at, end, ColourClass::Operator);
            std::string_view op = line.substr(at, end - at);
            bool redirect = op.find_first_of("<>") != std::string_view::npos;
            target_next = redirect;
            command_next = !redirect;
            at = end;
            continue;
        }

        std::size_t start = at;
        // The word without its quotes, as the command lookup needs it: `"my tool"` is looked up as
        // `my tool`.
        std::string text;
        bool holds_variable = false;
        while (at < line.size() && !is_word_end(line[at])) {
            char w = line[at];
            if (w == '$') {
                std::size_t end = variable_end(line, at);
                if (end > at + 1) {
                    set(at, end, ColourClass::VariableRef);
                    holds_variable = true;
                }
                text.append(line.substr(at, end - at));
                at = end;
            } else if (w == '"' || w == '\'') {
                std::size_t quote_start = at++;
                while (at < line.size()) {
                    if (line[at] == w) {
                        // A doubled quote stands for one quote character and does not close the
                        // string: `'it''s'` reads as it's.
                        if (at + 1 < line.size() && line[at + 1] == w) {
                            text += w;
                            at += 2;
                            continue;
                        }
                        ++at;
                        break;
                    }
                    // Only double quotes let a variable through; between single quotes the $ is
                    // ordinary text.
                    if (w == '"' && line[at] == '$') {
                        std::size_t end = variable_end(line, at);
                        if (end > at + 1) {
                            set(at, end, ColourClass::VariableRef);
                            holds_variable = true;
                        }
                        text.append(line.substr(at, end - at));
                        at = end;
                        continue;
                    }
                    text += line[at++];
                }
                // This comes after the variables inside were set, so `"a $x b"` keeps its variable
                // colour between two quoted parts.
                colour(quote_start, at, ColourClass::Quoted);
            } else {
                text += w;
                ++at;
            }
        }
        // A command word holding a variable is painted as a command without a lookup, because its
        // value is not known here.
        ColourClass word_class = ColourClass::Plain;
        if (target_next)
            word_class = ColourClass::Plain;
        else if (command_next)
            word_class = holds_variable || is_known_command(cache, text) ? ColourClass::Command
                                                                        : ColourClass::MissingCommand;
        else if (line[start] == '-')
            word_class = ColourClass::Option;
        colour(start, at, word_class);
        command_next = false;
        target_next = false;
    }

    std::vector<ColourSpan> spans;
    for (std::size_t i = 0; i < line.size();) {
        // The class of a character's first byte decides for all of it, so no span boundary falls
        // inside a multi-byte character.
        std::size_t length = decode_at(line, i).length;
        ColourClass c = classes[i];
        if (!spans.empty() && spans.back().colour == c)
            spans.back().end = i + length;
        else
            spans.push_back({i, i + length, c});
        i += length;
    }
    return spans;
}

}  // namespace shell
