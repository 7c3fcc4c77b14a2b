#pragma once
// The App Manager: the project page's "processes" column. A header with
// the run summary, "Detect the dev commands again" and the Add-an-item
// menu, over a scrolling list of what the project is made of, by item kind:
// its services, databases, cache servers and packages. It changes nothing
// itself; what the user asks comes back as ManagerAsks.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "space/pg/actions.h"
#include "space/scan/result.h"
#include "space/services/items.h"
#include "space/services/store.h"
#include "space/services/work.h"
#include "ui/quorl.h"

namespace services {

// The pack offer's answers: the pack message kinds they become.
enum class PackChoice : std::uint8_t { SetUp = 1, Later = 2, Myself = 3, Settings = 8, TurnOnVirtualization = 14 };
struct PackAsked {
    PackChoice choice = PackChoice::Later;
    std::string names;  // what needs the pack
};

// Kept between frames in the App state, with the open project's
// dependencies as last read and their buckets.
struct AppManagerCard {
    std::array<bool, kItemKinds> expanded{};  // kinds whose package rows are shown
    std::string packages_project;  // whose packages these are; empty before the first read
    std::uint64_t packages_scan = 0;  // the scan generation they were read at
    bool packages_reading = false;
    std::uint64_t packages_revision = 0;  // raised by each read
    std::vector<PackageRef> packages;
    ItemBuckets buckets;
    std::size_t menu_selection = 0;
    bool cache_dialog_open = false;
    bool packages_asked = false;  // the Package Manager row was clicked this frame
    std::uint32_t cache_dialog_selection = 0;
    // The pack offer's choice this frame, with what needs the pack; the
    // card's owner takes it.
    std::optional<PackAsked> pack_asked;
    // The Database item's "+" asked for the database page; the card's owner takes it.
    bool database_asked = false;
    // The Database header asked for the Database card; the card's owner takes it.
    bool database_card_asked = false;
    // A Redis or Valkey row asked for the key store browser; the card's owner takes it.
    bool redis_asked = false;
    // The API header asked for the API bench; the card's owner takes it.
    bool bench_asked = false;
    // The empty folder's offer was answered this frame: set up a stack
    // (true) or skip (false); the card's owner takes it.
    std::optional<bool> empty_folder_asked;
    // The Postgres requests raised this frame (the Database item's "+").
    std::vector<pg::PgAction> pg_asks;
};

// What the App Manager asks for: the services' own requests (work.h).
using ManagerAsks = std::vector<ServiceAction>;

// Draws the services' rows of the given kind, each in its thread row; the
// id of the service whose row asked to be removed, if one did.
using ServiceRowsDrawer = std::function<std::optional<std::uint64_t>(quorl::Ctx&, RowsOf)>;

// The Linux pack as the App Manager shows it.
struct PackInputs {
    bool available = false;  // this system can run it
    bool ready = false;
    bool virtualization_off = false;
};

// Borrowed for one frame.
struct ManagerInputs {
    const ServicesStore* store = nullptr;
    const scan::ScanResult* scan = nullptr;  // none before the first scan
    std::span<const scan::PlatformChoice> platforms;
    // The project's declared dependencies; none while they are not read.
    const std::vector<PackageRef>* packages = nullptr;
    const ItemBuckets* buckets = nullptr;  // of `packages`; sorted here when none
    bool routes_scanning = false;
    float width = 0;  // the column's logical width
    bool show_summary = true;
    PackInputs pack;
    // The project folder holds nothing yet and its set-up was not skipped:
    // the list is only the offer to set one up.
    bool offer_set_up = false;
    // The services' own rows: a Postgres's under Database, the others under
    // App; while empty none is drawn.
    ServiceRowsDrawer service_rows;
};

// The logical width below which the summary leaves out the total.
inline constexpr float kNarrowColumn = 340;
// What the row of a cache server the user added says, by the Linux pack's state.
inline constexpr std::string_view kCacheAdded = "Added here";
inline constexpr std::string_view kCacheNeedsPack = "Needs the Linux pack";
inline constexpr std::string_view kCacheNoVirtualization = "Virtualization is off";

void app_manager_page(quorl::Ctx& ctx, const ManagerInputs& in, AppManagerCard& state, ManagerAsks& asks);

}  // namespace services
