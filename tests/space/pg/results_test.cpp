#include "space/pg/results.h"

#include <gtest/gtest.h>

TEST(PostgresToast, only_the_exact_cancel_words_give_the_information_toast) {
    using core::Toast;
    using core::ToastLevel;
    using Install = std::expected<std::string, std::string>;
    const std::pair<Install, Toast> installs[] = {
        {Install("16.4"), {"Postgres 16.4 is installed", "It runs when you press Run.", ToastLevel::Success}},
        {Install(std::unexpected("Cancelled.")), {"Install cancelled", "Nothing was left behind.", ToastLevel::Information}},
        {Install(std::unexpected("cancelled.")), {"Postgres was not installed", "cancelled.", ToastLevel::Error}},
        {Install(std::unexpected("Cancelled")), {"Postgres was not installed", "Cancelled", ToastLevel::Error}},
        {Install(std::unexpected("disk full")), {"Postgres was not installed", "disk full", ToastLevel::Error}},
    };
    for (const auto& [outcome, toast] : installs) EXPECT_EQ(pg::install_finished_toast(outcome), toast);

    using Copy = std::expected<void, std::string>;
    EXPECT_EQ(pg::data_copy_toast(Copy{}),
              (Toast{"The data is copied", "tessaloo's database now has what yours had.", ToastLevel::Success}));
    EXPECT_EQ(pg::data_copy_toast(Copy(std::unexpected("Cancelled."))),
              (Toast{"Copy cancelled", "tessaloo's database may hold part of it: copy again to finish.",
                     ToastLevel::Information}));
    EXPECT_EQ(pg::data_copy_toast(Copy(std::unexpected("refused"))),
              (Toast{"The data was not copied", "refused", ToastLevel::Error}));
}
