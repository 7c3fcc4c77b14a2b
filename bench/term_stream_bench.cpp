// Feeds program-output streams through our parser and grid and, on the same
// bytes, through libvterm's parser and screen, at 80x24 and 240x60, in chunks
// of 8192 bytes as a pane's output reader delivers them. Ends with a table
// of MB/s (the best of three repetitions) and the ratio ours / libvterm per
// stream.
//
// Streams (50 MB each; TESSALOO_BENCH_MB sets another size):
//   dense_ascii      random printable ASCII lines of 1 to 2x the width, scrolling
//   filled_lines     lines exactly as wide as the screen, scrolling
//   alt_random       random cursor moves and short writes on the alternate screen
//   alt_random_sgr   the same, each write with 256-colour or direct colours
//   unicode          random Greek, Cyrillic, Latin-1, CJK and emoji text with combining
//                    accents on ASCII letters
//   unicode_plain    the same text without the combining accents
//   sgr_cells        full lines in which every cell has its own colour sequence
//   region_scroll    the filled_lines text inside a scroll region of all rows but
//                    the first and last (compared with filled_lines at the end)
//   sgr_256          full lines in which every cell sets its own foreground and
//                    background from the 256-colour palette
//   sgr_rgb          the same with direct (true-colour) foreground and background
//   marks_latin      Latin words with combining accents, and symbols with a
//                    variation selector (text or emoji form)
//   marks_devanagari Devanagari words: consonants with vowel signs, viramas and
//                    nasal marks, now and then a symbol with a variation selector
//
// Run: tools/bench --benchmark_filter=term

#include <benchmark/benchmark.h>
#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/utf8.h"
#include "term/terminal.h"
#include "term/vt.h"

namespace {

constexpr std::size_t chunk_bytes = 8192;

std::size_t stream_bytes() {
    const char* mb = std::getenv("TESSALOO_BENCH_MB");
    long value = mb ? std::strtol(mb, nullptr, 10) : 50;
    return static_cast<std::size_t>(value > 0 ? value : 50) << 20;
}

struct Size {
    int cols;
    int rows;
};

class Generator {
public:
    explicit Generator(std::uint32_t seed) : random_(seed) {}
    int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
    char printable() { return static_cast<char>(0x20 + pick(95)); }

private:
    std::mt19937 random_;
};

std::string dense_ascii(Size size, std::size_t bytes) {
    Generator g(1);
    std::string out;
    out.reserve(bytes + 4 * size.cols);
    while (out.size() < bytes) {
        for (int n = 1 + g.pick(2 * size.cols); n > 0; --n) out += g.printable();
        out += "\r\n";
    }
    return out;
}

std::string filled_lines(Size size, std::size_t bytes) {
    Generator g(2);
    std::string out;
    out.reserve(bytes + 2 * size.cols);
    while (out.size() < bytes) {
        for (int n = 0; n < size.cols; ++n) out += g.printable();
        out += "\r\n";
    }
    return out;
}

std::string alt_random(Size size, std::size_t bytes, bool colours) {
    Generator g(colours ? 4 : 3);
    std::string out = "\x1b[?1049h";
    out.reserve(bytes + 64);
    while (out.size() < bytes) {
        out += "\x1b[" + std::to_string(1 + g.pick(size.rows)) + ';' + std::to_string(1 + g.pick(size.cols)) + 'H';
        if (colours) {
            switch (g.pick(3)) {
            case 0: out += "\x1b[38;5;" + std::to_string(g.pick(256)) + 'm'; break;
            case 1:
                out += "\x1b[38;2;" + std::to_string(g.pick(256)) + ';' + std::to_string(g.pick(256)) + ';' +
                       std::to_string(g.pick(256)) + "m\x1b[48;5;" + std::to_string(g.pick(256)) + 'm';
                break;
            default: out += "\x1b[0;1;4m"; break;
            }
        }
        for (int n = 1 + g.pick(8); n > 0; --n) out += g.printable();
    }
    return out;
}

std::string unicode(Size size, std::size_t bytes, bool combining) {
    Generator g(5);
    std::string out;
    out.reserve(bytes + 64);
    int column = 0;
    bool after_letter = false;
    while (out.size() < bytes) {
        std::uint32_t c = 0;
        int kind = g.pick(10);
        if (kind < 4) {
            c = static_cast<std::uint32_t>('a' + g.pick(26));
        } else if (kind < 6) {
            const std::uint32_t bases[] = {0xC0, 0x391, 0x410};
            c = bases[g.pick(3)] + static_cast<std::uint32_t>(g.pick(32));
        } else if (kind < 8) {
            c = 0x4E00 + static_cast<std::uint32_t>(g.pick(0x5000));
        } else if (kind < 9) {
            c = 0x1F600 + static_cast<std::uint32_t>(g.pick(0x40));
        } else if (after_letter && combining) {
            // decomposed accents on Latin letters, as such text is written
            c = 0x300 + static_cast<std::uint32_t>(g.pick(8));
        } else {
            c = static_cast<std::uint32_t>('A' + g.pick(26));
        }
        after_letter = c < 0x80;
        core::append_utf8(out, c);
        if (++column >= size.cols) {
            out += "\r\n";
            column = 0;
        }
    }
    return out;
}

std::string sgr_cells(Size size, std::size_t bytes) {
    Generator g(6);
    std::string out;
    out.reserve(bytes + 32 * size.cols);
    while (out.size() < bytes) {
        for (int n = 0; n < size.cols; ++n) {
            switch (g.pick(4)) {
            case 0: out += "\x1b[38;5;" + std::to_string(g.pick(256)) + 'm'; break;
            case 1:
                out += "\x1b[38;2;" + std::to_string(g.pick(256)) + ';' + std::to_string(g.pick(256)) + ';' +
                       std::to_string(g.pick(256)) + 'm';
                break;
            case 2: out += "\x1b[" + std::to_string(31 + g.pick(7)) + ';' + std::to_string(41 + g.pick(7)) + 'm'; break;
            default: out += "\x1b[0;1m"; break;
            }
            out += g.printable();
        }
        out += "\x1b[0m\r\n";
    }
    return out;
}

// Every cell changes both its colours: from the 256-colour palette, or as
// direct colours.
std::string sgr_every_cell(Size size, std::size_t bytes, bool direct) {
    Generator g(direct ? 8 : 7);
    std::string out;
    out.reserve(bytes + 48 * size.cols);
    auto colour = [&] {
        if (!direct) return std::to_string(g.pick(256));
        std::string rgb = std::to_string(g.pick(256));
        rgb += ';' + std::to_string(g.pick(256));
        rgb += ';' + std::to_string(g.pick(256));
        return rgb;
    };
    const char* fg = direct ? "\x1b[38;2;" : "\x1b[38;5;";
    const char* bg = direct ? ";48;2;" : ";48;5;";
    while (out.size() < bytes) {
        for (int n = 0; n < size.cols; ++n) {
            out += fg + colour();
            out += bg + colour();
            out += 'm';
            out += g.printable();
        }
        out += "\x1b[0m\r\n";
    }
    return out;
}

// Symbols that have a text and an emoji form, chosen with U+FE0E or U+FE0F.
constexpr std::uint32_t variation_bases[] = {0x2764, 0x263A, 0x2600, 0x2614, 0x267B, 0x2B50, 0x2708, 0x00A9};

void append_variation(Generator& g, std::string& out) {
    core::append_utf8(out, variation_bases[g.pick(8)]);
    core::append_utf8(out, g.pick(2) ? 0xFE0F : 0xFE0E);
}

// Words of Latin letters, a third of them carrying one or two combining
// accents, separated by spaces; about one word in eight is a symbol with a
// variation selector.
std::string marks_latin(Size size, std::size_t bytes) {
    Generator g(9);
    std::string out;
    out.reserve(bytes + 64);
    int column = 0;
    while (out.size() < bytes) {
        if (g.pick(8) == 0) {
            append_variation(g, out);
            column += 2;
        } else {
            for (int n = 2 + g.pick(7); n > 0; --n) {
                out += static_cast<char>((g.pick(5) ? 'a' : 'A') + g.pick(26));
                ++column;
                if (g.pick(3) == 0) {
                    for (int m = 1 + g.pick(2); m > 0; --m) core::append_utf8(out, 0x300 + g.pick(0x20));
                }
            }
        }
        out += ' ';
        if (++column >= size.cols - 12) {
            out += "\r\n";
            column = 0;
        }
    }
    return out;
}

// Devanagari words: each syllable a consonant, sometimes joined to the next
// by a virama, with a vowel sign, a nasal mark or a nukta now and then.
std::string marks_devanagari(Size size, std::size_t bytes) {
    Generator g(10);
    std::string out;
    out.reserve(bytes + 64);
    int column = 0;
    while (out.size() < bytes) {
        if (g.pick(16) == 0) {
            append_variation(g, out);
            column += 2;
        } else {
            for (int n = 1 + g.pick(4); n > 0; --n) {
                core::append_utf8(out, 0x915 + g.pick(0x25));  // KA..HA
                ++column;
                if (g.pick(6) == 0) core::append_utf8(out, 0x93C);  // nukta
                if (g.pick(4) == 0) {
                    core::append_utf8(out, 0x94D);  // virama: a conjunct with the next consonant
                    core::append_utf8(out, 0x915 + g.pick(0x25));
                }
                if (g.pick(2) == 0) core::append_utf8(out, 0x93E + g.pick(15));  // AA..AU signs
                if (g.pick(8) == 0) core::append_utf8(out, g.pick(2) ? 0x902 : 0x901);  // anusvara, candrabindu
            }
        }
        out += ' ';
        if (++column >= size.cols - 12) {
            out += "\r\n";
            column = 0;
        }
    }
    return out;
}

std::string region_scroll(Size size, std::size_t bytes) {
    std::string out = "\x1b[2;" + std::to_string(size.rows - 1) + "r\x1b[" + std::to_string(size.rows - 1) + ";1H";
    out += filled_lines(size, bytes);
    return out;
}

enum class Stream {
    dense_ascii,
    filled_lines,
    alt_random,
    alt_random_sgr,
    unicode,
    unicode_plain,
    sgr_cells,
    region_scroll,
    sgr_256,
    sgr_rgb,
    marks_latin,
    marks_devanagari,
};

const char* stream_name(Stream s) {
    switch (s) {
    case Stream::dense_ascii: return "dense_ascii";
    case Stream::filled_lines: return "filled_lines";
    case Stream::alt_random: return "alt_random";
    case Stream::alt_random_sgr: return "alt_random_sgr";
    case Stream::unicode: return "unicode";
    case Stream::unicode_plain: return "unicode_plain";
    case Stream::sgr_cells: return "sgr_cells";
    case Stream::region_scroll: return "region_scroll";
    case Stream::sgr_256: return "sgr_256";
    case Stream::sgr_rgb: return "sgr_rgb";
    case Stream::marks_latin: return "marks_latin";
    case Stream::marks_devanagari: return "marks_devanagari";
    }
    return "";
}

// The stream last asked for; each is used by both implementations in turn.
const std::string& stream(Stream s, Size size) {
    static std::string bytes;
    static std::string key;
    std::string want = std::string(stream_name(s)) + std::to_string(size.cols);
    if (want != key) {
        const std::size_t n = stream_bytes();
        switch (s) {
        case Stream::dense_ascii: bytes = dense_ascii(size, n); break;
        case Stream::filled_lines: bytes = filled_lines(size, n); break;
        case Stream::alt_random: bytes = alt_random(size, n, false); break;
        case Stream::alt_random_sgr: bytes = alt_random(size, n, true); break;
        case Stream::unicode: bytes = unicode(size, n, true); break;
        case Stream::unicode_plain: bytes = unicode(size, n, false); break;
        case Stream::sgr_cells: bytes = sgr_cells(size, n); break;
        case Stream::region_scroll: bytes = region_scroll(size, n); break;
        case Stream::sgr_256: bytes = sgr_every_cell(size, n, false); break;
        case Stream::sgr_rgb: bytes = sgr_every_cell(size, n, true); break;
        case Stream::marks_latin: bytes = marks_latin(size, n); break;
        case Stream::marks_devanagari: bytes = marks_devanagari(size, n); break;
        }
        key = want;
    }
    return bytes;
}

void feed_ours(benchmark::State& state, Stream s, Size size) {
    const std::string& bytes = stream(s, size);
    for (auto _ : state) {
        term::Terminal t = term::new_terminal(size.cols, size.rows);
        for (std::size_t at = 0; at < bytes.size(); at += chunk_bytes) {
            term::vt_parse(t, std::string_view(bytes).substr(at, chunk_bytes));
            t.reply.clear();
        }
        benchmark::DoNotOptimize(t.screen.at(0, 0));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void feed_libvterm(benchmark::State& state, Stream s, Size size) {
    const std::string& bytes = stream(s, size);
    for (auto _ : state) {
        VTerm* vt = vterm_new(size.rows, size.cols);
        vterm_set_utf8(vt, 1);
        VTermScreen* screen = vterm_obtain_screen(vt);
        vterm_screen_enable_altscreen(screen, 1);
        vterm_screen_reset(screen, 1);
        for (std::size_t at = 0; at < bytes.size(); at += chunk_bytes) {
            std::size_t n = std::min(chunk_bytes, bytes.size() - at);
            vterm_input_write(vt, bytes.data() + at, n);
        }
        benchmark::DoNotOptimize(vt);
        vterm_free(vt);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// Remembers each benchmark's best throughput over its repetitions (the
// machine may be busy with other work) so that the ratios can be printed last.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto found = run.counters.find("bytes_per_second");
            if (found == run.counters.end() || run.run_type != Run::RT_Iteration) continue;
            std::string name = run.benchmark_name();
            double& best = rates[name.substr(0, name.find("/iterations:"))];
            best = std::max(best, found->second.value);
        }
    }
    std::map<std::string, double> rates;
};

std::string run_name(const char* impl, Stream s, Size size) {
    return std::string("term/") + impl + '/' + stream_name(s) + '/' + std::to_string(size.cols) + 'x' +
           std::to_string(size.rows);
}

}  // namespace

int main(int argc, char** argv) {
    const Stream streams[] = {Stream::dense_ascii,   Stream::filled_lines, Stream::alt_random, Stream::alt_random_sgr,
                              Stream::unicode,       Stream::unicode_plain, Stream::sgr_cells, Stream::region_scroll,
                              Stream::sgr_256,       Stream::sgr_rgb,       Stream::marks_latin,
                              Stream::marks_devanagari};
    const Size sizes[] = {{80, 24}, {240, 60}};
    for (Size size : sizes) {
        for (Stream s : streams) {
            benchmark::RegisterBenchmark(run_name("ours", s, size).c_str(), feed_ours, s, size)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(2)
                ->Repetitions(3);
            benchmark::RegisterBenchmark(run_name("libvterm", s, size).c_str(), feed_libvterm, s, size)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(3);
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-28s %12s %12s %8s\n", "stream", "ours MB/s", "vterm MB/s", "ratio");
    for (Size size : sizes) {
        for (Stream s : streams) {
            auto ours = reporter.rates.find(run_name("ours", s, size));
            auto theirs = reporter.rates.find(run_name("libvterm", s, size));
            if (ours == reporter.rates.end() || theirs == reporter.rates.end()) continue;
            std::string label = std::string(stream_name(s)) + ' ' + std::to_string(size.cols) + 'x' +
                                std::to_string(size.rows);
            std::printf("%-28s %12.1f %12.1f %8.2f\n", label.c_str(), ours->second / 1e6, theirs->second / 1e6,
                        ours->second / theirs->second);
        }
    }
    // Scrolling inside a region against scrolling the whole screen, ours.
    for (Size size : sizes) {
        auto region = reporter.rates.find(run_name("ours", Stream::region_scroll, size));
        auto whole = reporter.rates.find(run_name("ours", Stream::filled_lines, size));
        if (region == reporter.rates.end() || whole == reporter.rates.end()) continue;
        std::printf("region / whole-screen scrolling %dx%d: %.2f of the speed\n", size.cols, size.rows,
                    region->second / whole->second);
    }
    benchmark::Shutdown();
    return 0;
}
