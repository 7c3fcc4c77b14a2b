/*
 * Parses a line in two passes: Tokeniser cuts it into words and operators, then parse_line groups
 * these into pipelines and joins them into a list. Either pass stops at its first error and
 * returns the message, so the caller gets a whole CommandList or none. A blank line gives an empty
 * list. Words are moved, not copied, from the tokens into the commands.
 */
#include "shell/parse.h"

#include <optional>

#include "shell/text.h"

namespace shell {
namespace {

enum class TokenKind { Word, Pipe, Joiner, Redirect };

// One struct serves all kinds, and only the fields marked for a token's kind have meaning. A Pipe
// uses none beyond kind.
struct Token {
    TokenKind kind = TokenKind::Word;
    Word word;                                 // Word
    Joiner joiner = Joiner::Always;            // Joiner: Always stands for ;
    RedirectKind redirect = RedirectKind::Output;  // Redirect
    bool append = false;
};

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Scans the line once from left to right. at_ is the next unread byte, and word_ gathers the
// pieces of the word being built until end_word turns them into a token. The line is only viewed,
// so it must outlive the object, and run moves the tokens out, so it is good for one call.
class Tokeniser {
public:
    explicit Tokeniser(std::string_view line) : line_(line) {}

    std::expected<std::vector<Token>, std::string> run() {
        while (at_ < line_.size()) {
            char c = line_[at_];
            if (c == ' ' || c == '\t') {
                end_word();
                ++at_;
            } else if (c == ';' || c == '|' || c == '&' || c == '<' || c == '>') {
                end_word();
                // The helpers report success as an empty string; anything else is the error
                // message.
                if (auto error = operator_token(); !error.empty()) return std::unexpected(error);
            } else if ((c == '1' || c == '2') && !in_word_ && peek(1) == '>') {
                // A digit counts only at the start of a word: `echo a2>f` keeps `a2` as an
                // argument and redirects standard output.
                if (auto error = numbered_redirect(c); !error.empty()) return std::unexpected(error);
            } else if (c == '\'' || c == '"') {
                if (auto error = quoted(c); !error.empty()) return std::unexpected(error);
            } else if (c == '$') {
                ++at_;
                if (auto error = dollar(); !error.empty()) return std::unexpected(error);
            } else if (c == '~' && !in_word_ && home_follows()) {
                // `~/x` becomes a Home piece followed by the text `/x`. In `~bob` or `a~` the
                // tilde stays plain text.
                in_word_ = true;
                word_.push_back(Home{});
                ++at_;
            } else {
                std::size_t length = decode_at(line_, at_).length;
                add_text(line_.substr(at_, length), true);
                at_ += length;
            }
        }
        end_word();
        return std::move(tokens_);
    }

private:
    // Past the end this gives NUL, which cannot be confused with input because parse_line refuses
    // lines holding one.
    char peek(std::size_t ahead) const {
        return at_ + ahead < line_.size() ? line_[at_ + ahead] : '\0';
    }
    bool at_end(std::size_t ahead) const { return at_ + ahead >= line_.size(); }

    bool home_follows() const {
        if (at_end(1)) return true;
        char next = line_[at_ + 1];
        return next == ' ' || next == '\t' || next == '&' || next == '/' || next == ';' || next == '<' ||
               next == '>' || next == '|' || next == '\\';
    }

    void add_text(std::string_view text, bool unquoted) {
        in_word_ = true;
        if (!word_.empty()) {
            // Text merges only with text of the same quoting. `a*"*"` becomes an unquoted `a*` and
            // a quoted `*`, so the second star is no wildcard.
            if (auto* last = std::get_if<Text>(&word_.back()); last && last->unquoted == unquoted) {
                last->text += text;
                return;
            }
        }
        word_.push_back(Text{std::string(text), unquoted});
    }

    void end_word() {
        if (!in_word_) return;
        Token token;
        token.kind = TokenKind::Word;
        token.word = std::move(word_);
        tokens_.push_back(std::move(token));
        // A moved-from vector has no promised content, so it is emptied before the next word.
        word_.clear();
        in_word_ = false;
    }

    void push_redirect(RedirectKind kind, bool append) {
        Token token;
        token.kind = TokenKind::Redirect;
        token.redirect = kind;
        token.append = append;
        tokens_.push_back(std::move(token));
    }

    void push_joiner(Joiner joiner) {
        Token token;
        token.kind = TokenKind::Joiner;
        token.joiner = joiner;
        tokens_.push_back(std::move(token));
    }

    // Called with at_ on the operator and leaves it just past. Two-character forms are tested
    // before their one-character beginnings, or `||` would read as two pipes.
    std::string operator_token() {
        char c = line_[at_];
        switch (c) {
            case ';':
                push_joiner(Joiner::Always);
                ++at_;
                return {};
            case '|':
                if (peek(1) == '|') {
                    push_joiner(Joiner::IfFailed);
                    at_ += 2;
                } else {
                    Token token;
                    token.kind = TokenKind::Pipe;
                    tokens_.push_back(std::move(token));
                    ++at_;
                }
                return {};
            case '&':
                if (peek(1) == '&') {
                    push_joiner(Joiner::IfSucceeded);
                    at_ += 2;
                    return {};
                }
                if (peek(1) == '>') {
                    // `&>>log` takes three bytes and appends; `&>log` takes two.
                    bool append = peek(2) == '>';
                    push_redirect(RedirectKind::BothOutputs, append);
                    at_ += append ? 3 : 2;
                    return {};
                }
                return "running a command in the background with & is unsupported";
            case '<':
                push_redirect(RedirectKind::Input, false);
                ++at_;
                return {};
            default:  // '>'
                if (peek(1) == '>') {
                    push_redirect(RedirectKind::Output, true);
                    at_ += 2;
                } else if (peek(1) == '&') {
                    // After `>&` only 2 is accepted, so `>&1` is an error.
                    if (peek(2) != '2') return "only >&2 can join outputs";
                    push_redirect(RedirectKind::OutputToError, false);
                    at_ += 3;
                } else {
                    push_redirect(RedirectKind::Output, false);
                    ++at_;
                }
                return {};
        }
    }

    std::string numbered_redirect(char digit) {
        at_ += 2;  // the digit and '>'
        RedirectKind kind = digit == '1' ? RedirectKind::Output : RedirectKind::ErrorOutput;
        if (peek(0) == '>') {
            push_redirect(kind, true);
            ++at_;
        } else if (peek(0) == '&') {
            // The digit after & must be the other output: `2>&1` passes, `2>&2` is refused.
            char other = digit == '1' ? '2' : '1';
            if (peek(1) != other) return "only 2>&1 and 1>&2 can join outputs";
            push_redirect(digit == '1' ? RedirectKind::OutputToError : RedirectKind::ErrorToOutput, false);
            at_ += 2;
        } else {
            push_redirect(kind, false);
        }
        return {};
    }

    std::string quoted(char quote) {
        in_word_ = true;
        // An empty piece goes in first so that `""` still makes a word with one empty text.
        // Without it the word would have no pieces at all.
        word_.push_back(Text{"", false});
        ++at_;
        for (;;) {
            if (at_ >= line_.size()) return "unclosed quote";
            char c = line_[at_];
            if (c == quote) {
                // Inside quotes a doubled quote is one literal quote, so `'it''s'` gives it's.
                if (peek(1) == quote) {
                    add_text(std::string_view(&line_[at_], 1), false);
                    at_ += 2;
                    continue;
                }
                ++at_;
                return {};
            }
            // Variables stay live inside double quotes; single quotes keep the $ as text.
            if (c == '$' && quote == '"') {
                ++at_;
                if (auto error = dollar(); !error.empty()) return error;
                continue;
            }
            std::size_t length = decode_at(line_, at_).length;
            add_text(line_.substr(at_, length), false);
            at_ += length;
        }
    }

    // Called with at_ just past the '$'.
    std::string dollar() {
        in_word_ = true;
        char next = peek(0);
        if (next == '{') {
            std::size_t close = line_.find('}', at_ + 1);
            if (close == std::string_view::npos) return "unclosed ${";
            // Everything up to the closing brace is the name, including characters a bare $name
            // would stop at.
            word_.push_back(Variable{std::string(line_.substr(at_ + 1, close - at_ - 1))});
            at_ = close + 1;
        } else if (next == '?') {
            word_.push_back(LastStatus{});
            ++at_;
        } else if (is_name_char(next)) {
            std::size_t start = at_;
            while (at_ < line_.size() && is_name_char(line_[at_])) ++at_;
            std::string name(line_.substr(start, at_ - start));
            // `$env:PATH` and `$PATH` yield the same Variable. The prefix is matched without
            // regard to ASCII case.
            if (ascii_lower(name) == "env" && peek(0) == ':') {
                start = ++at_;
                while (at_ < line_.size() && is_name_char(line_[at_])) ++at_;
                name = std::string(line_.substr(start, at_ - start));
            }
            word_.push_back(Variable{std::move(name)});
        } else {
            // A $ with no name after it is kept as a literal character.
            add_text("$", false);
        }
        return {};
    }

    std::string_view line_;
    std::size_t at_ = 0;
    bool in_word_ = false;
    Word word_;
    std::vector<Token> tokens_;
};

}  // namespace

std::expected<CommandList, std::string> parse_line(std::string_view line) {
    // No program can receive a NUL (arguments, names and the environment
    // all end at one), so a line holding one is refused whole rather than
    // run cut short.
    if (line.find('\0') != std::string_view::npos)
        return std::unexpected(std::string("the line holds a NUL character, which no command can receive"));
    auto tokens = Tokeniser(line).run();
    if (!tokens) return std::unexpected(tokens.error());

    CommandList list;
    SimpleCommand command;
    Pipeline pipeline;
    // The joiner standing before the pipeline being built. In `a && b ; c` the items get Always,
    // IfSucceeded and Always.
    Joiner pending = Joiner::Always;

    // Ends the current pipeline with the command in hand, which the callers have checked for
    // words. The moved-from objects are reset because the next item reuses them.
    const auto close_item = [&] {
        pipeline.push_back(std::move(command));
        command = SimpleCommand{};
        list.push_back(ListItem{pending, std::move(pipeline)});
        pipeline.clear();
    };

    std::vector<Token>& all = *tokens;
    for (std::size_t i = 0; i < all.size(); ++i) {
        Token& token = all[i];
        switch (token.kind) {
            case TokenKind::Word:
                command.words.push_back(std::move(token.word));
                break;
            case TokenKind::Redirect: {
                Redirect redirect{token.redirect, token.append, {}};
                if (token.redirect != RedirectKind::ErrorToOutput && token.redirect != RedirectKind::OutputToError) {
                    if (i + 1 >= all.size() || all[i + 1].kind != TokenKind::Word)
                        return std::unexpected("redirection needs a filename");
                    // Advancing i consumes the file name here, so it does not also become an
                    // argument of the command.
                    redirect.target = std::move(all[++i].word);
                }
                command.redirects.push_back(std::move(redirect));
                break;
            }
            case TokenKind::Pipe:
                // Refuses `| a`, and also `> f | a`, where a redirection stands without a command.
                if (command.words.empty()) return std::unexpected("expected a command");
                pipeline.push_back(std::move(command));
                command = SimpleCommand{};
                break;
            case TokenKind::Joiner:
                if (!command.words.empty()) {
                    close_item();
                    // Set only after close_item, which still needs the joiner that came before the
                    // finished pipeline.
                    pending = token.joiner;
                } else if (command.redirects.empty() && pipeline.empty()) {
                    // Nothing stands before this joiner. Extra semicolons pass, as in `a;;b`, but
                    // `&& a` and `a && ; b` are errors.
                    if (pending != Joiner::Always || token.joiner != Joiner::Always)
                        return std::unexpected("expected a command before && or ||");
                } else {
                    return std::unexpected("expected a command");
                }
                break;
        }
    }
    // The end of the line closes the last item. `a;` is complete, while `a |` and `a &&` still
    // wait for a command and fail.
    if (!command.words.empty()) {
        close_item();
    } else if (!command.redirects.empty() || !pipeline.empty()) {
        return std::unexpected("expected a command");
    } else if (pending != Joiner::Always) {
        return std::unexpected("expected a command after && or ||");
    }
    return list;
}

}  // namespace shell
