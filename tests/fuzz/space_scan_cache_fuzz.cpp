// Random text as a project's scan.json. Whatever it holds, the reader gives
// findings or nothing; findings it gives write out as a text that reads back
// to the same findings and scan time.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "space/scan/cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const scan::CacheRead read = scan::read_scan_cache_text(text);
    if (!read.result) {
        if (read.scanned_at != 0) std::abort();
        return 0;
    }
    if (!read.result->from_cache || !read.result->routes) std::abort();
    const std::string written = scan::scan_cache_text(*read.result, read.scanned_at);
    const scan::CacheRead again = scan::read_scan_cache_text(written);
    if (!again.result || *again.result != *read.result || again.scanned_at != read.scanned_at) std::abort();
    return 0;
}
