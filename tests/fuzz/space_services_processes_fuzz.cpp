// Random text as a project's processes.json. Whatever JSON it holds, the
// reader gives records; they write out as a text that reads back to the same
// services and items and, from then on, to the same text (the first writing
// gives a cache without a port its kind's default one).

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/json.h"
#include "space/services/records.h"

namespace {

std::string written(const services::ProcessesFile& file) {
    return services::processes_to_text(file.processes.value_or(std::vector<services::ServiceRecord>{}), file.caches,
                                       file.items);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto document = core::json_parse(text);
    if (!document) return 0;
    const services::ProcessesFile file = services::processes_from_json(*document);
    // A file the reader took at all gives a list, empty or not.
    if (!file.processes) std::abort();
    const std::string first = written(file);
    const auto reparsed = core::json_parse(first);
    if (!reparsed) std::abort();
    const services::ProcessesFile again = services::processes_from_json(*reparsed);
    if (again.processes != file.processes || again.items != file.items || again.caches.size() != file.caches.size())
        std::abort();
    for (const services::CacheEntry& cache : again.caches)
        if (!cache.port) std::abort();
    if (written(again) != first) std::abort();
    return 0;
}
