#pragma once
// The escape-sequence parser: a state machine over raw output bytes that
// knows nothing of the screen. It recognises printable text (UTF-8), C0
// controls, escape sequences, control sequences (CSI) and string commands
// (OSC, DCS, SOS, PM, APC), and hands each complete item to an Executor.
// Bytes may be cut anywhere: every partial sequence and partial UTF-8
// character is kept in the ParserState until the next call.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace term {

// One control sequence, parsed at its final byte.
struct CsiSequence {
    static constexpr std::size_t max_values = 65;   // 64 parameter bytes give at most 65 numbers
    static constexpr std::int32_t empty = -1;       // a sub-parameter with no digits
    static constexpr std::int32_t max_value = 65535;
    static constexpr std::size_t max_intermediates = 64;

    char marker = 0;  // '<', '=', '>' or '?', else 0
    char final = 0;
    std::size_t param_count = 1;  // always at least one parameter
    std::size_t value_count = 1;
    // values[param_start[i] .. param_start[i+1]) are parameter i's sub-parameters.
    // Only the entries below value_count and param_count + 1 are meaningful.
    std::array<std::int32_t, max_values> values{};
    std::array<std::uint8_t, max_values + 1> param_start{};
    std::string_view intermediates;

    // The parameter's first sub-parameter, 0 when it is empty or missing.
    int value(std::size_t param) const {
        if (param >= param_count) return 0;
        std::int32_t v = values[param_start[param]];
        return v == empty ? 0 : v;
    }
    std::size_t sub_count(std::size_t param) const {
        if (param >= param_count) return 0;
        return static_cast<std::size_t>(param_start[param + 1] - param_start[param]);
    }
    // Sub-parameter `index` of the parameter, `empty` when it has no digits.
    std::int32_t sub(std::size_t param, std::size_t index) const {
        if (index >= sub_count(param)) return empty;
        return values[param_start[param] + index];
    }
};

class Executor {
public:
    virtual ~Executor() = default;
    virtual void print(std::uint32_t code) = 0;
    // A run of printable ASCII (0x20..0x7E), as print() of each byte.
    virtual void print_ascii(std::string_view run) = 0;
    virtual void execute(std::uint8_t control) = 0;
    // ESC followed by `byte` without intermediates, for the bytes the parser
    // does not itself handle (everything but C0, '[', ']', 'P', 'X', '^', '_'
    // and 0x20..0x2F).
    virtual void escape(std::uint8_t byte) = 0;
    virtual void csi(const CsiSequence& seq) = 0;
    // ESC, one intermediate byte and a final byte (0x30..0x7E), such as
    // the character-set designation ESC ( 0. Longer escape sequences are
    // dropped.
    virtual void escape_designate(std::uint8_t intermediate, std::uint8_t final) = 0;
    // An operating-system command's text after ESC ], as valid UTF-8.
    virtual void osc(std::string_view text) = 0;
};

enum class ParserMode : std::uint8_t { ground, escape, escape_intermediate, csi, string, string_escape };

struct ParserState {
    static constexpr std::size_t max_param_bytes = 64;
    static constexpr std::size_t max_string_bytes = 2048;
    // Clipboard commands ("52;...") carry their data Base64-encoded.
    static constexpr std::size_t max_clipboard_string_bytes = 4194304;

    ParserMode mode = ParserMode::ground;
    // The control sequence being collected, parsed as its bytes arrive.
    CsiSequence csi;
    std::size_t param_len = 0;  // bytes taken so far, at most max_param_bytes
    bool csi_malformed = false;
    std::array<char, max_param_bytes> intermediates{};
    std::size_t intermediate_len = 0;
    // The intermediate bytes after ESC: the first one and how many.
    std::uint8_t escape_intermediate = 0;
    std::uint8_t escape_intermediate_count = 0;
    std::string string;
    bool string_is_osc = false;
    // An incomplete UTF-8 character: its bytes so far and its full length.
    std::array<std::uint8_t, 4> pending{};
    std::uint8_t pending_len = 0;
    std::uint8_t pending_need = 0;
};

// Consumes every byte, calling `ex` for each complete item in order.
void parse_bytes(ParserState& state, std::string_view bytes, Executor& ex);

// `bytes` as UTF-8 with each ill-formed sequence replaced by U+FFFD.
std::string sanitize_utf8(std::string_view bytes);

}  // namespace term
