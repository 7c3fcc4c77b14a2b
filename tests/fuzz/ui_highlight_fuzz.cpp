// Random code through the syntax tokenizer of every language, plain and in
// JSON mode, line by line with the block-comment state carried over. The
// tokens must tile each line in order, without gaps or overlaps, until the
// per-line limit cuts them off.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/widgets/highlight.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::array<quorl::Token, quorl::kMaxLineTokens> tokens{};
    for (std::string_view language : {"c", "js", "py", "rs", "go", "sh", ""}) {
        const quorl::LanguageRules rules = quorl::language_rules(language);
        for (bool json : {false, true}) {
            bool in_comment = false;
            std::string_view rest = text;
            for (;;) {
                std::size_t lf = rest.find('\n');
                std::string_view line = rest.substr(0, lf);
                std::size_t n = quorl::tokenize_line(line, rules, json, in_comment, tokens);
                if (n > tokens.size()) std::abort();
                std::size_t at = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    if (tokens[i].start != at || tokens[i].length == 0) std::abort();
                    if (std::size_t(tokens[i].kind) >= quorl::kTokenKinds) std::abort();
                    at += tokens[i].length;
                }
                if (at > line.size() || (n < tokens.size() && at != line.size())) std::abort();
                if (!rules.block_comments && in_comment) std::abort();
                if (lf == std::string_view::npos) break;
                rest.remove_prefix(lf + 1);
            }
        }
    }
    return 0;
}
