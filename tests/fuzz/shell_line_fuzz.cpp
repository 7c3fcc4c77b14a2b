// Random lines into the shell's parser and input colouring. The parser
// either succeeds or gives one of its fixed messages; the colouring covers
// the whole line with spans on character boundaries, neighbours never of
// one class.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/paint.h"
#include "shell/parse.h"
#include "shell/text.h"

namespace {

constexpr std::array<std::string_view, 10> parser_messages = {
    "unclosed quote",
    "unclosed ${",
    "running a command in the background with & is unsupported",
    "only >&2 can join outputs",
    "only 2>&1 and 1>&2 can join outputs",
    "redirection needs a filename",
    "expected a command",
    "expected a command before && or ||",
    "expected a command after && or ||",
    "the line holds a NUL character, which no command can receive",
};

bool is_boundary(std::string_view text, std::size_t at) {
    for (std::size_t i = 0; i < text.size(); i += shell::decode_at(text, i).length)
        if (i == at) return true;
    return at == text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    auto parsed = shell::parse_line(line);
    if (!parsed) {
        bool known = false;
        for (std::string_view m : parser_messages) known = known || parsed.error() == m;
        if (!known) std::abort();
    } else {
        for (const auto& item : *parsed)
            for (const auto& command : item.pipeline)
                if (command.words.empty()) std::abort();
    }

    shell::CommandCache cache;
    std::size_t end = 0;
    auto spans = shell::colour_spans(line, cache);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (spans[i].start != end || spans[i].end <= spans[i].start) std::abort();
        if (!is_boundary(line, spans[i].start)) std::abort();
        if (i > 0 && spans[i - 1].colour == spans[i].colour) std::abort();
        end = spans[i].end;
    }
    if (end != line.size()) std::abort();
    return 0;
}
