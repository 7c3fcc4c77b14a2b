#include "space/scan/state.h"

#include <gtest/gtest.h>

#include "space/scan/cache.h"

TEST(ScanState, an_equal_result_changes_nothing) {
    scan::ScanState state;
    scan::ScanResult result;
    result.migrations = {"Prisma"};
    EXPECT_TRUE(scan::apply_scan(state, result, 100));
    EXPECT_EQ(state.scanned_at, 100u);
    scan::ScanResult cached = result;
    cached.from_cache = true;
    EXPECT_FALSE(scan::apply_scan(state, cached, 200));
    EXPECT_EQ(state.scanned_at, 100u);
    result.migrations.push_back("Alembic");
    EXPECT_TRUE(scan::apply_scan(state, result, 300));
}

TEST(ScanCache, writes_the_findings_as_json) {
    scan::ScanResult result;
    result.apps = {{"web", std::string("Vite"), "5", std::nullopt, std::string("npm"), scan::Platform::Web}};
    result.caches = {{scan::CacheKind::Redis, 6379}};
    std::string text = scan::scan_cache_text(result, 42);
    EXPECT_NE(text.find("\"when\": 42"), std::string::npos) << text;
    EXPECT_NE(text.find("\"platform\": \"web\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"port\": 6379"), std::string::npos) << text;
    // Routes not scanned are written as none found.
    EXPECT_NE(text.find("\"routes\": []"), std::string::npos) << text;
}
