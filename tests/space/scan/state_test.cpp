/*
 * Checks that two results are compared by their findings, and that those findings reach the cache
 * text under the expected keys.
 */
#include "space/scan/state.h"

#include <gtest/gtest.h>

#include "space/scan/cache.h"

TEST(ScanState, where_a_result_came_from_is_not_what_it_found) {
    scan::ScanResult result;
    result.migrations = {"Prisma"};
    scan::ScanResult cached = result;
    // A result read back from the cache must equal a fresh one with the same findings, so this
    // flag may not count in the comparison.
    cached.from_cache = true;
    EXPECT_TRUE(scan::same_findings(result, cached));
    result.migrations.push_back("Alembic");
    EXPECT_FALSE(scan::same_findings(result, cached));
}

TEST(ScanCache, writes_the_findings_as_json) {
    scan::ScanResult result;
    result.apps = {{"web", std::string("Vite"), "5", std::nullopt, std::string("npm"), scan::Platform::Web}};
    result.caches = {{scan::CacheKind::Redis, 6379}};
    std::string text = scan::scan_cache_text(result, 42);
    // The second argument, 42, is written out as "when".
    EXPECT_NE(text.find("\"when\": 42"), std::string::npos) << text;
    EXPECT_NE(text.find("\"platform\": \"web\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"port\": 6379"), std::string::npos) << text;
    // Routes not scanned are written as none found.
    EXPECT_NE(text.find("\"routes\": []"), std::string::npos) << text;
}
