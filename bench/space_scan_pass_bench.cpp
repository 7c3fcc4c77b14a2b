// The project scan pass over a 300-file monorepo: three framework apps, a
// shared package, compose, templates, a Prisma schema and installed
// packages, listed once beforehand as the scan worker lists them. Goal:
// under 20 ms.
//
// Run: tools/bench --benchmark_filter=ScanProject

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/path.h"
#include "space/scan/pass.h"
#include "space/vaults/vault.h"

namespace {

namespace fs = std::filesystem;

// The file is written in binary so that its bytes are exactly those of the text on every platform.
void put(const fs::path& root, const std::string& relative, const std::string& text) {
    const fs::path path = root / relative;
    // An output stream does not create missing folders, so the parents come first. For a file at
    // the top, such as package.json, the parent is the root itself, which the first call thus
    // creates.
    fs::create_directories(path.parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is on hand in full when the call returns.
    std::ofstream(path, std::ios::binary) << text;
}

fs::path make_monorepo() {
    // A random suffix keeps two runs at the same time from writing into, or removing, each other's
    // folder.
    std::random_device seed;
    const fs::path root = fs::temp_directory_path() / ("tessaloo-scan-bench-" + std::to_string(seed()));
    put(root, "package.json", R"({"name": "mono", "private": true, "devDependencies": {"turbo": "2.0.0"}})");
    put(root, "pnpm-lock.yaml", "lockfileVersion: '9.0'\n");
    put(root, ".nvmrc", "20\n");
    put(root, ".env", "REDIS_PORT=6390\nSMTP_HOST=localhost\n");
    put(root, ".env.example", "DATABASE_URL=postgresql://u@localhost:5432/app\nREDIS_URL=redis://localhost:6379\n");
    // The database is published on host port 5433 while .env.example names 5432, so the two files
    // disagree on its port; for Redis both say 6379, and .env says 6390.
    put(root, "docker-compose.yml",
        "services:\n  db:\n    image: postgres:16\n    ports:\n      - \"5433:5432\"\n"
        "  cache:\n    image: redis:7\n    ports:\n      - 6379:6379\n");
    put(root, "apps/web/package.json",
        R"({"dependencies": {"next": "^14.2.0", "react": "18.3.0", "@clerk/nextjs": "5", "@prisma/client": "5"},
            "devDependencies": {"prisma": "5", "typescript": "5"}, "scripts": {"dev": "next dev --turbo"}})");
    put(root, "apps/web/prisma/schema.prisma", "datasource db {\n  provider = \"postgresql\"\n}\n");
    put(root, "apps/api/package.json",
        R"({"dependencies": {"@nestjs/core": "^10.0.0", "ioredis": "5", "pg": "8"}, "scripts": {"start": "nest start"}})");
    put(root, "apps/site/package.json", R"({"dependencies": {"vite": "^5.2.0", "vue": "3"}, "scripts": {"dev": "vite"}})");
    put(root, "apps/site/vite.config.ts", "export default { server: { port: 4000 } }\n");
    put(root, "packages/ui/package.json", R"({"dependencies": {"react": "18", "@radix-ui/react-dialog": "1"}})");
    // Only empty folders are made here, with no manifest inside. A scoped name such as
    // @nestjs/core becomes two nested folders.
    for (const char* package : {"react", "next", "@nestjs/core", "ioredis", "pg", "vite", "vue"})
        fs::create_directories(root / "node_modules" / package);
    put(root, "node_modules/.modules.yaml", "");
    const char* folders[] = {"apps/web/app", "apps/web/components", "apps/api/src", "apps/site/src", "packages/ui/src"};
    // The remainder spreads the sources in turn: file0 goes to apps/web/app, file7 to
    // apps/api/src. With 286 of them the first folder gets 58 and the others 57.
    for (int i = 0; i < 286; ++i)
        put(root, std::string(folders[i % 5]) + "/file" + std::to_string(i) + ".ts", "export const x = 1;\n");
    return root;
}

void ScanProject(benchmark::State& state) {
    const fs::path root = make_monorepo();
    const std::string folder = core::path_to_utf8(root);
    vaults::VaultScan vault = vaults::vault_scan(folder);
    // Sorting in place before the loop keeps its cost out of the figure and hands every iteration
    // the same ordered list.
    scan::sort_project_files(vault.files);
    std::size_t apps = 0;
    for (auto _ : state) {
        // The result lives inside the loop body, so freeing it is timed along with the scan.
        scan::ScanResult result = scan::scan_project(folder, vault.files, vault.manifests);
        apps = result.apps.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["apps"] = static_cast<double>(apps);
    state.counters["files"] = static_cast<double>(vault.files.size());
    // With an error code the removal does not throw, so a folder that cannot be deleted does not
    // end the run.
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(ScanProject)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
