#include "space/pg/removal.h"

#include <gtest/gtest.h>

#include <fstream>

#include "space/pg/folders.h"
#include "tests/app/tempdir.h"

namespace {

namespace fs = std::filesystem;

// A data folder of the root whose version file says `version`.
std::string data_folder(const TempDir& root, std::uint32_t slot, std::string_view version) {
    const std::string folder = pg::postgres_data_folder(slot, root.text(), "/work/shop");
    fs::create_directories(core::path_from_utf8(folder) / "data");
    std::ofstream(core::path_from_utf8(folder) / "version") << version;
    return folder;
}

fs::path programs(const TempDir& root, std::string_view version) {
    const fs::path bin = core::path_from_utf8(pg::postgres_bin_folder(root.text(), version));
    fs::create_directories(bin);
    std::ofstream(bin / "postgres") << "x";
    return bin.parent_path();
}

}  // namespace

TEST(PostgresRemoval, the_version_file_is_read_trimmed) {
    TempDir root;
    const std::string folder = data_folder(root, 0, " 17.12\n");
    EXPECT_EQ(pg::read_version_file(folder), "17.12");
    EXPECT_TRUE(pg::version_in_use(folder, "17.12"));
    EXPECT_FALSE(pg::version_in_use(folder, "17.1"));
    std::ofstream(core::path_from_utf8(folder) / "version") << "  \n";
    EXPECT_EQ(pg::read_version_file(folder), std::nullopt);
    EXPECT_EQ(pg::read_version_file(root.file("none")), std::nullopt);
}

TEST(PostgresRemoval, programs_go_with_the_last_data_folder_that_names_their_version) {
    TempDir root;
    const fs::path install = programs(root, "17.12");
    const std::string first = data_folder(root, 0, "17.12");
    const std::string second = data_folder(root, 1, "17.12");

    EXPECT_TRUE(pg::remove_postgres(first, root.text(), "17.12", true).empty());
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(install)) << "the second row still uses it";

    // Kept data still names the version: the programs stay.
    EXPECT_TRUE(pg::remove_postgres(second, root.text(), "17.12", false).empty());
    EXPECT_TRUE(fs::exists(second));
    EXPECT_TRUE(fs::exists(install));

    std::ofstream(core::path_from_utf8(second) / "version") << "16.16";
    EXPECT_TRUE(pg::remove_postgres(second, root.text(), "17.12", false).empty());
    EXPECT_FALSE(fs::exists(install)) << "no data folder names 17.12 any more";
    EXPECT_TRUE(fs::exists(second));
}

TEST(PostgresRemoval, nothing_outside_the_root_is_deleted) {
    TempDir root;
    TempDir outside;
    std::ofstream(outside.path / "keep") << "x";
    const fs::path sibling = root.path / "postgres" / "x";
    fs::create_directories(sibling);
    // A version or folder that names a way out is refused, with words.
    EXPECT_FALSE(pg::remove_postgres(outside.text(), root.text(), "", true).empty());
    EXPECT_FALSE(pg::remove_postgres(root.text() + "/postgres-data/../../x", root.text(), "", true).empty());
    EXPECT_FALSE(pg::remove_postgres(root.file("none"), root.text(), "../x", false).empty());
    EXPECT_FALSE(pg::remove_postgres(root.file("none"), root.text(), "..", false).empty());
    EXPECT_TRUE(fs::exists(outside.path / "keep"));
    EXPECT_TRUE(fs::exists(sibling));
    EXPECT_TRUE(fs::exists(root.path / "postgres"));
}

TEST(PostgresRemoval, taken_ports_are_the_other_installed_rows_and_the_extra) {
    const pg::RowPort rows[] = {{1, "17.12", 5433}, {2, "16.16", 5432}, {3, "", 5440}, {4, "17.12", 5450}};
    EXPECT_EQ(pg::taken_postgres_ports(rows, 4, 5432), (std::vector<std::uint16_t>{5432, 5433}));
    EXPECT_EQ(pg::taken_postgres_ports(rows, 9, std::nullopt), (std::vector<std::uint16_t>{5432, 5433, 5450}));
    EXPECT_TRUE(pg::taken_postgres_ports({}, 1, std::nullopt).empty());
}
