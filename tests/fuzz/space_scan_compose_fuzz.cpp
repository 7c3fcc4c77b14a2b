// Random text as a project's compose file, each of its lines also read as a
// line of an environment file. Whatever it holds, the findings keep one
// entry per database and cache kind, each named by where it was found, and
// every port found is placed in the file; read twice into the same result,
// nothing is named twice.

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "core/utf8.h"
#include "space/scan/named.h"

namespace {

constexpr std::string_view kPath = "deploy/compose.yaml";

template <class Uses>
void check_uses(const Uses& uses) {
    std::set<int> kinds;
    for (const auto& use : uses) {
        if (!kinds.insert(static_cast<int>(use.kind)).second || use.from.empty()) std::abort();
        std::set<std::string> sources;
        for (const std::string& source : use.from)
            if (!source.starts_with(std::string(kPath) + " (") || !sources.insert(source).second) std::abort();
    }
}

void check_result(const scan::ScanResult& result) {
    check_uses(result.dbs);
    check_uses(result.caches);
    for (const scan::PortUse& port : result.ports)
        if (port.at != kPath || core::valid_utf8(port.who) != port.who || port.is_default) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view line : scan::text_lines(text)) {
        if (line.find('\n') != std::string_view::npos) std::abort();
        (void)scan::classify_cache_setting(line);
        if (auto key = scan::mail_key(line); key && key->size() < 5) std::abort();
    }
    // The scan hands the reader UTF-8 text only.
    if (core::valid_utf8(text) != text) return 0;
    scan::ScanResult once;
    scan::scan_compose_text(kPath, text, once);
    check_result(once);
    scan::ScanResult twice = once;
    scan::scan_compose_text(kPath, text, twice);
    check_result(twice);
    if (twice.dbs != once.dbs || twice.caches != once.caches || twice.ports.size() != 2 * once.ports.size())
        std::abort();
    return 0;
}
