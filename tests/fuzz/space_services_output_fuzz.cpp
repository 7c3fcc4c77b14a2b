// Random bytes as what a service writes to its output, read in pieces of a
// size the first byte picks and then whole. However the bytes are cut, the
// same lines come out: valid UTF-8 without escape sequences or line ends, of
// bounded length, blank only as the last line. Applied to a running
// service's entry, each line leaves it with a local address of the one form
// the readers give and a usable port, if any.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "core/utf8.h"
#include "space/services/lines.h"
#include "space/services/reader.h"
#include "space/services/store.h"

namespace {

std::vector<services::OutputLine> split(std::string_view bytes, std::size_t piece) {
    std::vector<services::OutputLine> lines;
    services::OutputLineSplitter splitter([&](services::OutputLine line) {
        lines.push_back(std::move(line));
        return true;
    });
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        if (!splitter.take(bytes.substr(at, piece))) std::abort();
    splitter.finish();
    return lines;
}

bool same(const std::vector<services::OutputLine>& a, const std::vector<services::OutputLine>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].text != b[i].text || a[i].level != b[i].level) return false;
    return true;
}

void check_url(const std::string& url) {
    const std::string_view rest = url.starts_with("http://")    ? std::string_view(url).substr(7)
                                  : url.starts_with("https://") ? std::string_view(url).substr(8)
                                                                : std::string_view();
    if (!rest.starts_with("localhost:") && !rest.starts_with("127.0.0.1:")) std::abort();
    const std::string_view digits = rest.substr(rest.find(':') + 1);
    if (digits.size() < 2 || !digits.ends_with('/')) std::abort();
    for (char c : digits.substr(0, digits.size() - 1))
        if (c < '0' || c > '9') std::abort();
}

void check_line(const services::OutputLine& line, bool last) {
    const std::string& text = line.text;
    if (core::valid_utf8(text) != text) std::abort();
    if (text.find_first_of("\x1b\r\n") != std::string::npos) std::abort();
    // Each byte kept may have become a three-byte U+FFFD.
    if (text.size() > 3 * services::kMaxLineBytes) std::abort();
    if (!last && core::is_blank(text)) std::abort();
    if (line.level != services::line_level(text)) std::abort();
    if (auto url = services::local_url_from_output(text)) check_url(*url);
    if (auto port = services::port_from_output(text); port && port->port == 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<services::OutputLine> whole = split(bytes, bytes.size() + 1);
    if (!same(split(bytes, data[0] % 16 + 1), whole)) std::abort();

    // One store for every input: a new entry's log buffer would be mapped
    // and unmapped each time, which costs more than the rest of the run.
    static services::ServicesStore store;
    if (store.entries.empty())
        services::add_service(store, services::ServiceRecord{"Web", "", "npm run dev", "", {}, false});
    services::ServiceEntry& entry = store.entries.front();
    entry.state = services::RunState::Running;
    entry.url.reset();
    entry.known_port.reset();
    entry.port_rank = 0;
    entry.log.clear();
    const std::uint64_t id = entry.id;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        check_line(whole[i], i + 1 == whole.size());
        if (!services::apply_service_event(store, id, 0, whole[i])) std::abort();
        const services::ServiceEntry& after = *store.find(id);
        if (after.url) check_url(*after.url);
        if (after.known_port && *after.known_port == 0) std::abort();
    }
    return 0;
}
