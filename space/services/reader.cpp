#include "space/services/reader.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "core/text.h"
#include "core/utf8.h"
#include "plat/threadname.h"
#include "space/services/lines.h"

namespace services {

namespace {

// The clean line, or nothing when it is blank and `keep_blank` is not set.
std::optional<OutputLine> clean_line(std::string_view raw, bool keep_blank) {
    std::string text = strip_ansi(core::valid_utf8(raw));
    if (!keep_blank && core::is_blank(text)) return std::nullopt;
    const std::uint8_t level = line_level(text);
    return OutputLine{std::move(text), level};
}

// True when the family's last reader is this one.
bool last_out(const ReaderFamilyHandle& family) { return !family || family->reading.fetch_sub(1) == 1; }

std::int32_t exit_code_of(const ReaderFamilyHandle& family) {
    if (!family || !family->process) return -1;
    return family->process->wait_for_exit();
}

}  // namespace

OutputLineSplitter::OutputLineSplitter(LineSink sink) : sink_(std::move(sink)) { line_.reserve(kMaxLineBytes); }

bool OutputLineSplitter::take(std::string_view piece) {
    std::string_view rest = piece;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
        line_.append(rest.substr(0, std::min(end, kMaxLineBytes - line_.size())));
        if (end == rest.size()) break;
        rest.remove_prefix(end + 1);
        if (line_.empty()) continue;  // so a CR LF pair ends one line
        auto clean = clean_line(line_, false);
        line_.clear();
        if (clean && !sink_(std::move(*clean))) return false;
    }
    return true;
}

void OutputLineSplitter::finish() {
    if (!line_.empty())
        if (auto clean = clean_line(line_, true)) sink_(std::move(*clean));
    line_.clear();
}

void read_output_lines(const plat::Stream& pipe, const LineSink& sink) {
    std::array<char, kReadPieceBytes> piece{};
    OutputLineSplitter lines(sink);
    for (;;) {
        auto read = plat::read_stream(pipe, piece.data(), piece.size());
        if (!read || *read == 0) break;
        if (!lines.take(std::string_view(piece.data(), *read))) return;
    }
    lines.finish();
}

void service_output_reader(plat::Stream pipe, const ServiceNotifier& notifier, std::uint64_t id, std::uint64_t run) {
    read_output_lines(pipe, [&](OutputLine line) { return notify(notifier, id, run, std::move(line)); });
    pipe.close();
}

void service_reader_thread(plat::Stream pipe, ServiceNotifier notifier, std::uint64_t id, std::uint64_t run,
                           ReaderFamilyHandle family) {
    plat::name_this_thread("service-read");
    service_output_reader(std::move(pipe), notifier, id, run);
    if (last_out(family)) notify(notifier, id, run, OutputEnded{exit_code_of(family)});
}

}  // namespace services
