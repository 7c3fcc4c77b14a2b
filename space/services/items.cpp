/*
 * Sorts a project's packages, services and scan findings into fixed kinds and words the results
 * for a list. The tables at the top feed dependency_in_table, which dependency_kinds combines with
 * the scanner's own classification; group_dependencies_by_item applies that to a package list, and
 * item_presence reads the buckets together with the store and the scan. No state is kept here
 * between calls. Only add_item_kind and add_cache_server change the store, and both raise its
 * change counter when they do.
 */
#include "space/services/items.h"

#include <algorithm>

#include "space/scan/named.h"
#include "space/scan/tables.h"
#include "space/vaults/vault.h"

namespace services {

namespace {

// A row's position is the numeric value of its ItemKind, since item_kind_info indexes by it, so
// rows and enumerators have to be reordered together. A row left out would still compile and leave
// an empty one at the end.
constexpr std::array<ItemKindInfo, kItemKinds> kKinds = {{
    {"site", "App", 0xE11D, "The frontend", "The frontend: what serves the pages, run and previewed here", false},
    {"framework", "Framework", 0xE529, "React, Next.js, FastAPI",
     "The frameworks and UI libraries the app is built on (React, Next.js, FastAPI, Axum)", false},
    {"api", "API", 0xE153, "The app's routes", "The app's API: its routes, read from the code. Click to see them",
     false},
    {"auth", "Auth", 0xE10B, "Sign-in", "Sign-in: the auth library the app uses", true},
    // The editor the description names opens from elsewhere until the
    // list's rows open it.
    {"database", "Database", 0xE0AD, "Postgres and others", "The databases the app uses", true},
    {"caching", "Caching", 0xE1B4, "Redis, Valkey", "The cache servers the app talks to (Redis, Valkey, Memcached)",
     true},
    {"storage", "Storage", 0xE041, "Uploaded files", "Where the app keeps uploaded files: its storage client", true},
    {"mail", "Mail", 0xE10F, "Sending mail",
     "Sending mail: a provider's SDK (Resend, Nodemailer) or SMTP keys in .env", true},
    {"network", "Network", 0xE0E8, "HTTP clients, websockets",
     "How the app talks to the outside: HTTP clients, websockets, tunnels", false},
    {"load-balancing", "Load Balancing", 0xE15E, "Matters at deploy",
     "Set up, not run: a proxy in front of copies of the API. It matters at deploy", true},
    {"metrics", "Metrics", 0xE2A5, "Analytics, errors", "Analytics, error tracking or metrics libraries", true},
    {"seo", "SEO", 0xE151, "Search engines", "The App's pages for search engines: its SEO libraries", true},
    {"library", "Library", 0xE061, "Validation, state, dates",
     "Notable libraries no other item takes: validation, state, dates, data", false},
}};

// One package a table takes. Both halves have to fit, which is why "aws-sdk-s3" stands in the
// storage table once for cargo and once for gem.
struct TableRow {
    std::string_view ecosystem, package;
};

constexpr TableRow kFramework[] = {
    {"npm", "react"}, {"npm", "vue"}, {"npm", "svelte"}, {"npm", "solid-js"}, {"npm", "preact"}};

constexpr TableRow kHostedBackEnd[] = {{"npm", "@supabase/supabase-js"}, {"npm", "firebase"},
                                       {"npm", "firebase-admin"},        {"pypi", "supabase"},
                                       {"pypi", "firebase-admin"}};

constexpr TableRow kStorage[] = {
    {"npm", "@aws-sdk/client-s3"},  {"npm", "aws-sdk"},
    {"npm", "minio"},               {"npm", "@google-cloud/storage"},
    {"npm", "@supabase/storage-js"}, {"pypi", "boto3"},
    {"pypi", "minio"},              {"pypi", "google-cloud-storage"},
    {"cargo", "aws-sdk-s3"},        {"cargo", "rust-s3"},
    {"go", "github.com/aws/aws-sdk-go-v2/service/s3"},
    {"go", "github.com/minio/minio-go"},
    {"gem", "aws-sdk-s3"},
};

// The scope "@react-email/" takes "@react-email/components" but not the plain "react-email", which
// therefore has a row of its own.
constexpr TableRow kMail[] = {
    {"npm", "resend"},          {"npm", "nodemailer"},        {"npm", "@sendgrid/mail"},
    {"npm", "postmark"},        {"npm", "mailgun.js"},        {"npm", "@aws-sdk/client-ses"},
    {"npm", "@react-email/"},   {"npm", "react-email"},       {"npm", "mailersend"},
    {"npm", "@getbrevo/brevo"}, {"pypi", "resend"},           {"pypi", "sendgrid"},
    {"pypi", "postmarker"},     {"pypi", "django-anymail"},   {"pypi", "flask-mail"},
    {"pypi", "fastapi-mail"},   {"cargo", "lettre"},          {"cargo", "resend-rs"},
    {"go", "github.com/resend/resend-go"},
    {"go", "github.com/sendgrid/sendgrid-go"},
    {"go", "github.com/wneessen/go-mail"},
    {"go", "gopkg.in/gomail.v2"},
    {"gem", "mail"},            {"gem", "sendgrid-ruby"},     {"gem", "postmark"},
};

constexpr TableRow kNetwork[] = {
    {"npm", "axios"},          {"npm", "ky"},        {"npm", "got"},
    {"npm", "node-fetch"},     {"npm", "undici"},    {"npm", "ws"},
    {"npm", "socket.io"},      {"npm", "socket.io-client"}, {"npm", "ngrok"},
    {"npm", "@ngrok/ngrok"},   {"npm", "cloudflared"}, {"npm", "http-proxy-middleware"},
    {"pypi", "requests"},      {"pypi", "httpx"},    {"pypi", "aiohttp"},
    {"pypi", "websockets"},    {"pypi", "python-socketio"}, {"cargo", "reqwest"},
    {"cargo", "ureq"},         {"cargo", "tungstenite"}, {"cargo", "tokio-tungstenite"},
    {"go", "github.com/gorilla/websocket"},
    {"go", "github.com/go-resty/resty"},
    {"gem", "faraday"},        {"gem", "httparty"},
};

constexpr TableRow kMetrics[] = {
    {"npm", "posthog-js"},       {"npm", "posthog-node"},   {"npm", "@vercel/analytics"},
    {"npm", "@vercel/speed-insights"}, {"npm", "@sentry/"}, {"npm", "mixpanel-browser"},
    {"npm", "mixpanel"},         {"npm", "@amplitude/"},    {"npm", "plausible-tracker"},
    {"npm", "@segment/analytics-next"}, {"npm", "prom-client"}, {"npm", "@opentelemetry/"},
    {"npm", "@datadog/"},        {"npm", "dd-trace"},       {"pypi", "sentry-sdk"},
    {"pypi", "posthog"},         {"pypi", "prometheus-client"}, {"pypi", "ddtrace"},
    {"cargo", "sentry"},         {"cargo", "prometheus"},   {"cargo", "metrics"},
    {"cargo", "opentelemetry"},
    {"go", "github.com/getsentry/sentry-go"},
    {"go", "github.com/prometheus/client_golang"},
    {"go", "go.opentelemetry.io/otel"},
    {"gem", "sentry-ruby"},
};

constexpr TableRow kSeo[] = {
    {"npm", "next-seo"},         {"npm", "next-sitemap"}, {"npm", "react-helmet"},
    {"npm", "react-helmet-async"}, {"npm", "@astrojs/sitemap"}, {"npm", "sitemap"},
    {"npm", "schema-dts"},       {"gem", "meta-tags"},    {"gem", "sitemap_generator"},
};

// The last table dependency_kinds asks: a row here has no effect on a package that the
// classification or another table has already given a kind.
constexpr TableRow kLibrary[] = {
    {"npm", "zod"},      {"npm", "yup"},       {"npm", "valibot"},  {"npm", "lodash"},   {"npm", "date-fns"},
    {"npm", "dayjs"},    {"npm", "moment"},    {"npm", "zustand"},  {"npm", "redux"},    {"npm", "@reduxjs/toolkit"},
    {"npm", "jotai"},    {"npm", "@tanstack/"}, {"npm", "swr"},     {"npm", "immer"},    {"npm", "rxjs"},
    {"pypi", "pydantic"}, {"pypi", "numpy"},   {"pypi", "pandas"},  {"pypi", "celery"},  {"cargo", "serde"},
    {"cargo", "tokio"},  {"cargo", "anyhow"},  {"cargo", "thiserror"}, {"cargo", "clap"}, {"cargo", "chrono"},
    {"cargo", "rayon"},  {"go", "github.com/spf13/cobra"}, {"go", "github.com/google/uuid"}, {"gem", "sidekiq"},
};

// The span borrows a static array, so it stays valid for the whole run. A value outside the enum
// gives an empty span, in which nothing matches.
std::span<const TableRow> rows_of(DependencyTable table) {
    switch (table) {
        case DependencyTable::Framework: return kFramework;
        case DependencyTable::HostedBackEnd: return kHostedBackEnd;
        case DependencyTable::Storage: return kStorage;
        case DependencyTable::Mail: return kMail;
        case DependencyTable::Network: return kNetwork;
        case DependencyTable::Metrics: return kMetrics;
        case DependencyTable::Seo: return kSeo;
        case DependencyTable::Library: return kLibrary;
    }
    return {};
}

// Decides whether a declared name falls under a table's entry. The length test keeps a scope from
// matching itself: "@tanstack/" takes "@tanstack/react-query" but not the bare "@tanstack/". Other
// entries need the ecosystem, because Go module paths match differently from plain names.
bool name_matches(std::string_view ecosystem, std::string_view name, std::string_view package) {
    if (package.ends_with('/')) return name.size() > package.size() && name.starts_with(package);
    return scan::dependency_matches(ecosystem, name, package);
}

// True when at least one source is something other than a manifest, so a driver that is merely
// declared does not count as a use. An empty source list gives false.
bool named_outside_a_manifest(const std::vector<std::string>& from) {
    return std::ranges::any_of(from, [](const std::string& source) { return !scan::names_a_manifest(source); });
}

// A choice for the app's folder beats the platform the scan found, and the first that fits wins.
// One set to Unknown is passed over, so it cannot hide the scan's answer.
scan::Platform platform_of(const scan::App& app, std::span<const scan::PlatformChoice> platforms) {
    for (const scan::PlatformChoice& choice : platforms)
        if (choice.dir == app.dir && choice.platform != scan::Platform::Unknown) return choice.platform;
    return app.platform;
}

void append_digits(std::string& out, std::uint64_t n) { out += std::to_string(n); }

}  // namespace

// The remainder keeps the index inside the table for a kind outside the enum: 13 gives row 0,
// "App", rather than a read past the end.
const ItemKindInfo& item_kind_info(ItemKind kind) { return kKinds[static_cast<std::size_t>(kind) % kItemKinds]; }

PackagesRead read_packages(const std::string& project) {
    PackagesRead read;
    read.project = project;
    for (vaults::VaultDependency& d : vaults::vault_scan(project).dependencies)
        read.packages.push_back({std::move(d.ecosystem), std::move(d.name), std::move(d.version), std::move(d.manifest)});
    return read;
}

// The ecosystem is compared here because name_matches does not look at it for a scope entry.
bool dependency_in_table(DependencyTable table, std::string_view ecosystem, std::string_view package) {
    return std::ranges::any_of(rows_of(table), [&](const TableRow& row) {
        return row.ecosystem == ecosystem && name_matches(ecosystem, package, row.package);
    });
}

// Collects kinds from several sources, so one package may get more than one: "firebase" from npm
// gets at least Auth, Database and Storage. The Library test has to follow the other sources, as
// it asks whether they pushed anything.
std::vector<ItemKind> dependency_kinds(std::string_view ecosystem, std::string_view name) {
    std::vector<ItemKind> kinds;
    const scan::DependencyClass found = scan::classify_dependency(ecosystem, name);
    if (found.platform) {
        switch (*found.platform) {
            case scan::Platform::Api: kinds.push_back(ItemKind::Api); break;
            case scan::Platform::Web:
            case scan::Platform::Mobile:
            case scan::Platform::Desktop: kinds.push_back(ItemKind::Site); break;
            case scan::Platform::Unknown: break;
        }
        // Runs for each platform, Unknown included, so a package classified with an unknown
        // platform still counts as a framework.
        kinds.push_back(ItemKind::Framework);
    } else if (dependency_in_table(DependencyTable::Framework, ecosystem, name)) {
        kinds.push_back(ItemKind::Framework);
    }
    if (found.role) {
        switch (*found.role) {
            case scan::LibraryRole::Ui:
            case scan::LibraryRole::Build: kinds.push_back(ItemKind::Site); break;
            case scan::LibraryRole::Orm: kinds.push_back(ItemKind::Database); break;
            case scan::LibraryRole::Auth: kinds.push_back(ItemKind::Auth); break;
        }
    }
    if (found.database) kinds.push_back(ItemKind::Database);
    if (found.cache) kinds.push_back(ItemKind::Caching);
    if (dependency_in_table(DependencyTable::HostedBackEnd, ecosystem, name))
        kinds.insert(kinds.end(), {ItemKind::Auth, ItemKind::Database, ItemKind::Storage});
    constexpr std::pair<DependencyTable, ItemKind> kTabled[] = {
        {DependencyTable::Storage, ItemKind::Storage}, {DependencyTable::Mail, ItemKind::Mail},
        {DependencyTable::Network, ItemKind::Network}, {DependencyTable::Metrics, ItemKind::Metrics},
        {DependencyTable::Seo, ItemKind::Seo}};
    for (const auto& [table, kind] : kTabled)
        if (dependency_in_table(table, ecosystem, name)) kinds.push_back(kind);
    // A notable library only when nothing more telling took it.
    if (kinds.empty() && dependency_in_table(DependencyTable::Library, ecosystem, name))
        kinds.push_back(ItemKind::Library);
    // Sources can overlap: a hosted back end whose classification also names a database has
    // Database twice by now. unique drops only equal neighbours, so the sort has to come first.
    std::ranges::sort(kinds);
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    return kinds;
}

// Stores positions rather than copies, so the buckets hold good only for this list in this order.
// A dependency with two kinds appears in two buckets, so the bucket sizes can add up to more than
// the number of dependencies.
ItemBuckets group_dependencies_by_item(std::span<const PackageRef> dependencies) {
    ItemBuckets buckets;
    for (std::size_t i = 0; i < dependencies.size(); ++i) {
        const std::vector<ItemKind> kinds = dependency_kinds(dependencies[i].ecosystem, dependencies[i].name);
        if (kinds.empty()) buckets[kNoKindBucket].push_back(i);
        for (ItemKind kind : kinds) buckets[static_cast<std::size_t>(kind)].push_back(i);
    }
    return buckets;
}

// Database and Caching pay no heed to their buckets: a client library in a manifest does not turn
// them on, while a use named elsewhere, a Postgres service or an added cache server does. Load
// Balancing stays off whatever is found.
ItemFlags item_presence(const ServicesStore& store, const scan::ScanResult* scan,
                        std::span<const scan::PlatformChoice> platforms, const ItemBuckets* buckets) {
    ItemFlags present{};
    auto bucket = [&](ItemKind kind) {
        return buckets != nullptr && !(*buckets)[static_cast<std::size_t>(kind)].empty();
    };
    auto set = [&](ItemKind kind, bool on) { present[static_cast<std::size_t>(kind)] = on; };
    const bool postgres_service = has_postgres_service(store);
    const bool plain_service =
        std::ranges::any_of(store.entries, [](const ServiceEntry& e) { return !e.record.postgres.has_value(); });
    bool web_app = false, framework = false, auth_library = false, database_named = false, cache_named = false;
    bool routes = false, mail = false;
    if (scan) {
        for (const scan::App& app : scan->apps) {
            web_app = web_app || platform_of(app, platforms) == scan::Platform::Web;
            framework = framework || app.framework.has_value();
            auth_library = auth_library || std::ranges::any_of(app.libs, [](const scan::LibraryUse& lib) {
                               return lib.role == scan::LibraryRole::Auth;
                           });
        }
        database_named = std::ranges::any_of(scan->dbs, [](const scan::DatabaseUse& db) {
            return named_outside_a_manifest(db.from);
        });
        cache_named = !listed_cache_uses(*scan).empty();
        routes = scan->routes && !scan->routes->empty();
        mail = !scan->mail.empty();
    }
    set(ItemKind::Site, web_app || plain_service);
    set(ItemKind::Framework, framework || bucket(ItemKind::Framework));
    set(ItemKind::Api, routes);
    set(ItemKind::Auth, auth_library || bucket(ItemKind::Auth));
    set(ItemKind::Database, database_named || postgres_service);
    set(ItemKind::Caching, !store.caches.empty() || cache_named);
    set(ItemKind::Storage, bucket(ItemKind::Storage));
    set(ItemKind::Mail, mail || bucket(ItemKind::Mail));
    set(ItemKind::Network, bucket(ItemKind::Network));
    set(ItemKind::LoadBalancing, false);
    set(ItemKind::Metrics, bucket(ItemKind::Metrics));
    set(ItemKind::Seo, bucket(ItemKind::Seo));
    set(ItemKind::Library, bucket(ItemKind::Library));
    return present;
}

// Returns pointers into scan.dbs, in the scan's order, so they last only while that scan is alive
// and its list unchanged.
std::vector<const scan::DatabaseUse*> listed_database_uses(const scan::ScanResult& scan, const ServicesStore& store) {
    const bool postgres_service = has_postgres_service(store);
    std::vector<const scan::DatabaseUse*> listed;
    for (const scan::DatabaseUse& db : scan.dbs) {
        if (!named_outside_a_manifest(db.from)) continue;
        // The service already has a row under Database, and item_count adds the services to the
        // size of this list, so keeping the Postgres use would count it twice.
        if (postgres_service && db.kind == scan::DatabaseKind::Postgres) continue;
        listed.push_back(&db);
    }
    return listed;
}

// The pointers borrow from scan.caches, under the same lifetime rule as those of
// listed_database_uses.
std::vector<const scan::Cache*> listed_cache_uses(const scan::ScanResult& scan) {
    std::vector<const scan::Cache*> listed;
    for (const scan::Cache& cache : scan.caches)
        if (named_outside_a_manifest(cache.from)) listed.push_back(&cache);
    return listed;
}

// The subtraction for Site cannot go below zero, as with_postgres counts a subset of the same
// entries. With 5 entries, 2 of them Postgres, and 1 listed MySQL use, Site gives 3 and Database
// 3; without a scan Database gives 2.
std::size_t item_count(ItemKind kind, const ServicesStore& store, const scan::ScanResult* scan) {
    const auto with_postgres = static_cast<std::size_t>(
        std::ranges::count_if(store.entries, [](const ServiceEntry& e) { return e.record.postgres.has_value(); }));
    switch (kind) {
        case ItemKind::Site: return store.entries.size() - with_postgres;
        case ItemKind::Database: return with_postgres + (scan ? listed_database_uses(*scan, store).size() : 0);
        case ItemKind::Caching: return store.caches.size() + (scan ? listed_cache_uses(*scan).size() : 0);
        default: return 0;
    }
}

// A second call for the same kind leaves the counter alone, so here it rises only when the list
// really grew.
bool add_item_kind(ServicesStore& store, ItemKind kind) {
    if (std::ranges::find(store.items, kind) != store.items.end()) return false;
    store.items.push_back(kind);
    ++store.changes;
    return true;
}

// Compares against the listed servers alone. For a default of 6379 with 6379 and 6380 in the list,
// the answer is 6381.
std::uint16_t free_cache_port(const std::vector<CacheEntry>& caches, CacheKind kind) {
    auto used = [&](std::uint32_t port) {
        return std::ranges::any_of(caches, [&](const CacheEntry& cache) {
            return (cache.port ? *cache.port : default_cache_port(cache.kind)) == port;
        });
    };
    const std::uint16_t first = default_cache_port(kind);
    // The counter has to be wider than a port: a 16-bit one would wrap from 65535 to 0, and the
    // condition would stay true for good.
    for (std::uint32_t port = first; port <= 65535; ++port)
        if (!used(port)) return static_cast<std::uint16_t>(port);
    return first;
}

// The port is worked out before push_back runs, so the new entry does not compete with itself.
// Kinds may repeat: a second Redis goes beside the first on the next free port.
void add_cache_server(ServicesStore& store, CacheKind kind) {
    store.caches.push_back(CacheEntry{kind, free_cache_port(store.caches, kind), {}});
    ++store.changes;
}

std::string_view cache_display_name(scan::CacheKind kind) {
    switch (kind) {
        case scan::CacheKind::Redis: return "Redis";
        case scan::CacheKind::Valkey: return "Valkey";
        case scan::CacheKind::Memcached: return "Memcached";
    }
    return "Redis";
}

// The number is carried from one enum to the other, so both have to give a kind the same value;
// renumbering one alone would show wrong names without a compile error. The default_cache_port
// overload below relies on this too.
std::string_view cache_display_name(CacheKind kind) {
    return cache_display_name(static_cast<scan::CacheKind>(static_cast<std::uint8_t>(kind)));
}

std::uint16_t default_cache_port(scan::CacheKind kind) {
    return default_cache_port(static_cast<CacheKind>(static_cast<std::uint8_t>(kind)));
}

std::string cache_row_tooltip(const scan::Cache& cache) {
    std::string text(cache_display_name(cache.kind));
    text += " on port ";
    append_digits(text, cache.port.value_or(default_cache_port(cache.kind)));
    text += ". tessaloo can't browse Memcached";
    return text;
}

// Five names a to e give "a, b, c and 2 more"; exactly three give no tail, and an empty list gives
// an empty text.
std::string short_name_list(std::span<const std::string> names) {
    std::string text;
    const std::size_t shown = std::min<std::size_t>(names.size(), 3);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) text += ", ";
        text += names[i];
    }
    if (names.size() > 3) {
        text += " and ";
        append_digits(text, names.size() - 3);
        text += " more";
    }
    return text;
}

// Running services take precedence over failures, and failures over the two idle texts. With 5
// entries, 2 running and 1 failed, the text is "2 of 5 running, 1 failed", or "2 running, 1
// failed" when narrow; with none running it is "1 failed". A service that exited with code 0 is
// not a failure.
RunSummary run_summary(const ServicesStore& store, bool narrow) {
    const auto running = static_cast<std::size_t>(
        std::ranges::count_if(store.entries, [](const ServiceEntry& e) { return e.state == RunState::Running; }));
    const auto failed = static_cast<std::size_t>(std::ranges::count_if(
        store.entries, [](const ServiceEntry& e) { return e.state == RunState::Exited && e.exit_code != 0; }));
    const std::string failures = std::to_string(failed) + " failed";
    if (running > 0) {
        std::string text = std::to_string(running);
        if (!narrow) text += " of " + std::to_string(store.entries.size());
        text += " running";
        if (failed > 0) text += ", " + failures;
        return {text, true, failed};
    }
    if (failed > 0) return {failures, false, failed};
    return {store.entries.empty() ? "None set up" : "All stopped", false, 0};
}

std::optional<NotBuiltNotice> not_built_notice(ItemKind kind) {
    switch (kind) {
        case ItemKind::Auth: return NotBuiltNotice{"Auth", "Setting up sign-in (OAuth or email and password) comes in a later step."};
        case ItemKind::Storage:
            return NotBuiltNotice{"Storage",
                                  "Adding a storage place (a local folder, or a local S3 server) comes in a later step."};
        case ItemKind::Mail:
            return NotBuiltNotice{
                "Mail", "Setting up sending mail (Resend or SMTP, and a local inbox that catches it) comes in a later step."};
        case ItemKind::LoadBalancing:
            return NotBuiltNotice{"Load Balancing", "Setting up load balancing comes with deploy."};
        case ItemKind::Metrics:
            return NotBuiltNotice{"Metrics", "Installing analytics through a recipe comes in a later step."};
        case ItemKind::Seo: return NotBuiltNotice{"SEO", "SEO checks of the App's pages come in a later step."};
        default: return std::nullopt;
    }
}

std::size_t menu_step(std::size_t selection, std::size_t count, MenuKey key) {
    // An empty menu has to leave first: count - 1 would wrap to a huge number, and the remainders
    // below would divide by zero.
    if (count == 0) return 0;
    // A selection past the end counts as the last entry: 20 among 13 becomes 12.
    const std::size_t s = std::min(selection, count - 1);
    switch (key) {
        case MenuKey::Up: return (s + count - 1) % count;
        case MenuKey::Down: return (s + 1) % count;
        case MenuKey::Left: return s >= 2 ? s - 2 : s;
        case MenuKey::Right: return s + 2 < count ? s + 2 : s;
    }
    return s;
}

// lead is the length of a short first group, so commas fall where i leaves the same remainder. For
// 1234567 there are 7 digits and lead is 1, giving commas before positions 1 and 4: 1,234,567.
// With 6 digits lead is 0, and the i > 0 test prevents a comma in front of the first digit.
std::string thousands(std::uint64_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    const std::size_t lead = digits.size() % 3;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (i % 3) == lead) out += ',';
        out += digits[i];
    }
    return out;
}

std::string package_count_text(std::size_t count) {
    return count == 1 ? std::string("1 package") : thousands(count) + " packages";
}

// Looks at whether the record has a Postgres part, not at the run state, so a stopped service
// counts as well.
bool has_postgres_service(const ServicesStore& store) {
    return std::ranges::any_of(store.entries, [](const ServiceEntry& e) { return e.record.postgres.has_value(); });
}

std::string_view database_name(scan::DatabaseKind kind) {
    switch (kind) {
        case scan::DatabaseKind::Postgres: return "Postgres";
        case scan::DatabaseKind::MySql: return "MySQL";
        case scan::DatabaseKind::Sqlite: return "SQLite";
        case scan::DatabaseKind::MongoDb: return "MongoDB";
    }
    return "Postgres";
}

}  // namespace services
