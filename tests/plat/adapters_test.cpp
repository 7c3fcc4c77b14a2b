#include "plat/adapters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using plat::AdapterInfo;

AdapterInfo discrete(std::string name) { return {std::move(name), true, 0x10DE, 0x2484, false, true, false}; }
AdapterInfo integrated(std::string name) { return {std::move(name), true, 0x8086, 0x9A49, false, true, true}; }
AdapterInfo basic_render() { return {"Microsoft Basic Render Driver", true, 0x1414, 0x8C, false, true, true}; }
AdapterInfo software() { return {"a software adapter", true, 0x1414, 0x1234, true, true, true}; }

TEST(AdapterChoice, discrete_before_integrated_and_never_a_software_one) {
    AdapterInfo no_device = discrete("no device");
    no_device.device_made = false;
    AdapterInfo undescribed = discrete("unread");
    undescribed.described = false;
    AdapterInfo other_microsoft = discrete("another Microsoft device");
    other_microsoft.vendor = 0x1414;
    other_microsoft.device = 0x8D;
    struct Case {
        const char* what;
        std::vector<AdapterInfo> adapters;
        std::optional<std::size_t> chosen;
    };
    const Case cases[] = {
        {"nothing listed", {}, std::nullopt},
        {"discrete listed first", {discrete("d"), integrated("i")}, 0},
        {"discrete listed last", {integrated("i"), discrete("d")}, 1},
        {"two discrete: the first", {integrated("i"), discrete("d1"), discrete("d2")}, 1},
        {"only integrated: the first", {integrated("i1"), integrated("i2")}, 0},
        {"only the basic render driver", {basic_render()}, std::nullopt},
        {"only a software adapter", {software()}, std::nullopt},
        {"the basic render driver before a real one", {basic_render(), integrated("i")}, 1},
        {"a discrete one whose device failed", {no_device, integrated("i")}, 1},
        {"a description that could not be read", {undescribed, integrated("i")}, 1},
        {"another device of the same vendor is hardware", {other_microsoft}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::choose_adapter(c.adapters), c.chosen) << c.what;
}

TEST(AdapterChoice, integrated_by_unified_memory_else_by_dedicated_memory) {
    EXPECT_TRUE(plat::adapter_integrated(true, 8ull << 30));
    EXPECT_FALSE(plat::adapter_integrated(false, 128ull << 20));
    EXPECT_TRUE(plat::adapter_integrated(std::nullopt, 128ull << 20));
    EXPECT_TRUE(plat::adapter_integrated(std::nullopt, plat::kDiscreteVideoMemory - 1));
    EXPECT_FALSE(plat::adapter_integrated(std::nullopt, plat::kDiscreteVideoMemory));
}

}  // namespace
