#pragma once
// The shell's line parser: one line of input becomes a CommandList of
// pipelines joined by ;, && and ||. It only parses: variables, $?, a leading
// ~ and wildcards stay in the words as pieces for the executor to expand.
// There is no escape character outside quotes, so C:\work needs no quoting.

#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace shell {

enum class Joiner { Always, IfSucceeded, IfFailed };

enum class RedirectKind { Input, Output, ErrorOutput, BothOutputs, ErrorToOutput, OutputToError };

struct Text {
    std::string text;
    bool unquoted = true;  // typed outside quotes: a * here is a wildcard
    bool operator==(const Text&) const = default;
};
struct Variable {
    std::string name;
    bool operator==(const Variable&) const = default;
};
struct LastStatus {
    bool operator==(const LastStatus&) const = default;
};
struct Home {
    bool operator==(const Home&) const = default;
};

using WordPiece = std::variant<Text, Variable, LastStatus, Home>;
using Word = std::vector<WordPiece>;  // never empty

struct Redirect {
    RedirectKind kind = RedirectKind::Output;
    bool append = false;
    Word target;  // empty for ErrorToOutput and OutputToError
    bool operator==(const Redirect&) const = default;
};

struct SimpleCommand {
    std::vector<Word> words;  // at least one
    std::vector<Redirect> redirects;
};

using Pipeline = std::vector<SimpleCommand>;  // at least one command

struct ListItem {
    Joiner joiner = Joiner::Always;
    Pipeline pipeline;
};

using CommandList = std::vector<ListItem>;

// Parses one line (without its line ending). The error is one of the
// parser's fixed plain-words messages.
std::expected<CommandList, std::string> parse_line(std::string_view line);

}  // namespace shell
