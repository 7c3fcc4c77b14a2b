// Parses a large agent reply (about 1 MB of headings, paragraphs with inline
// markup, nested lists, code fences, tables and quotes) with our markdown
// parser and, on the same text, with cmark's parser.
//
// Run: tools/bench --benchmark_filter=Markdown

#include <benchmark/benchmark.h>
#include <cmark.h>

#include <random>
#include <string>

#include "ui/widgets/markdown.h"

namespace {

std::string make_reply(std::size_t target_bytes) {
    std::mt19937 random(7);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* words[] = {"the", "parser", "returns", "a", "list", "of", "blocks", "caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC",
                           "snake_case", "value", "2 * 3", "retry", "build", "test", "agent", "branch", "merge"};
    auto sentence = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) {
            if (i) s += ' ';
            switch (pick(14)) {
            case 0: s += std::string("**") + words[pick(18)] + "**"; break;
            case 1: s += std::string("*") + words[pick(18)] + "*"; break;
            case 2: s += std::string("`") + words[pick(18)] + "()`"; break;
            case 3: s += std::string("[") + words[pick(18)] + "](https://example.com/" + words[pick(7)] + ")"; break;
            case 4: s += "https://docs.example.org/page"; break;
            case 5: s += std::string("~~") + words[pick(18)] + "~~"; break;
            default: s += words[pick(18)];
            }
        }
        return s + ".";
    };
    std::string out;
    for (int section = 1; out.size() < target_bytes; ++section) {
        out += "## Step " + std::to_string(section) + ": " + sentence(3) + "\n\n";
        out += sentence(20) + "\n" + sentence(15) + "\n\n";
        for (int i = 0, n = 2 + pick(4); i < n; ++i) {
            out += "- " + sentence(8) + "\n";
            if (pick(2)) out += "  - " + sentence(5) + "\n";
        }
        out += "\n1. " + sentence(6) + "\n2. " + sentence(6) + "\n\n";
        out += "```cpp\nint main() {\n    return run(argc, argv); // done\n}\n```\n\n";
        if (pick(2)) out += "| file | lines | state |\n|---|---:|---|\n| ui/a.cpp | 120 | **ok** |\n| ui/b.cpp | 7 | `new` |\n\n";
        if (pick(3) == 0) out += "> " + sentence(10) + "\n> " + sentence(6) + "\n\n";
        out += "---\n\n";
    }
    return out;
}

const std::string& reply() {
    static const std::string text = make_reply(1 << 20);
    return text;
}

void BM_Markdown_Ours(benchmark::State& state) {
    const std::string& text = reply();
    for (auto _ : state) {
        auto blocks = quorl::parse_markdown(text);
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Markdown_Ours)->Unit(benchmark::kMillisecond);

void BM_Markdown_Cmark(benchmark::State& state) {
    const std::string& text = reply();
    for (auto _ : state) {
        cmark_node* document = cmark_parse_document(text.data(), text.size(), CMARK_OPT_DEFAULT);
        benchmark::DoNotOptimize(document);
        cmark_node_free(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Markdown_Cmark)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
