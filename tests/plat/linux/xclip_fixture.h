#pragma once
// An X server of the test's own with a clipboard owner: xclip offers bytes
// of one type until the test ends. Skips without Xvfb or xclip.

#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plat/clipboard.h"
#include "plat/launch.h"
#include "tests/plat/env_fixture.h"

namespace xclip_fixture {

namespace fs = std::filesystem;

// RGBA pixels, row by row, as the bytes of a PNG file; empty when libpng
// refuses them.
inline std::string rgba_png(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
    std::string png(size, '\0');
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
    png.resize(size);
    return png;
}

inline bool on_path(const char* program) {
    const auto path = plat::env("PATH");
    if (!path) return false;
    std::string_view rest = *path;
    while (true) {
        const std::size_t colon = rest.find(':');
        const fs::path candidate = fs::path(std::string(rest.substr(0, colon))) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

inline std::optional<plat::Child> start(std::vector<std::string> args, const plat::Stream* input = nullptr) {
    auto null_device = plat::open_null_device();
    if (!null_device) return std::nullopt;
    plat::LaunchPlan plan;
    plan.program = args.front();
    plan.args.assign(args.begin() + 1, args.end());
    plan.search_path = true;
    auto child = plat::start_process(plan, {input ? input : &*null_device, &*null_device, &*null_device});
    if (!child) return std::nullopt;
    return std::move(*child);
}

class XClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        if (!on_path("Xvfb") || !on_path("xclip")) GTEST_SKIP() << "needs Xvfb and xclip (tools/setup installs them)";
        display_ = free_display();
        ASSERT_NE(display_, 0) << "no free display number";
        server_ = start({"Xvfb", ":" + std::to_string(display_), "-nolisten", "tcp"});
        ASSERT_TRUE(server_) << "Xvfb did not start";
        const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(display_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!fs::exists(socket)) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "Xvfb's socket did not appear";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        env_.set("DISPLAY", ":" + std::to_string(display_));
    }
    void TearDown() override {
        for (auto* child : {&owner_, &server_}) {
            if (*child) {
                (*child)->terminate();
                std::ignore = (*child)->wait();
            }
        }
        if (!server_) return;  // only a server of ours leaves its files to us
        std::error_code ec;
        fs::remove("/tmp/.X" + std::to_string(display_) + "-lock", ec);
        fs::remove("/tmp/.X11-unix/X" + std::to_string(display_), ec);
    }
    // Offers `bytes` as `target` until the test ends.
    void offer(const std::string& target, const std::string& bytes) {
        const fs::path file = fs::temp_directory_path() / ("tessaloo-clip-" + std::to_string(::getpid()));
        FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        auto input = plat::open_for_reading(file.string());
        ASSERT_TRUE(input);
        owner_ = start({"xclip", "-quiet", "-selection", "clipboard", "-t", target, "-i"}, &*input);
        ASSERT_TRUE(owner_);
        // xclip owns the selection once it has read its input.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!offered(target)) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "xclip never offered " << target;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        fs::remove(file);
    }
    // The first number without a server in a range no end-to-end script
    // uses, from a place of this process's own so that test programs run
    // side by side rarely meet.
    static int free_display() {
        constexpr int kFirst = 401, kCount = 100;
        const int offset = static_cast<int>(::getpid() % kCount);
        for (int i = 0; i < kCount; ++i) {
            const int n = kFirst + (offset + i) % kCount;
            std::error_code ec;
            if (!fs::exists("/tmp/.X" + std::to_string(n) + "-lock", ec) &&
                !fs::exists("/tmp/.X11-unix/X" + std::to_string(n), ec))
                return n;
        }
        return 0;
    }
    bool offered(const std::string& target) {
        if (target == "image/png") return plat::clipboard_picture({}).has_value();
        return !plat::clipboard_files({}).empty();
    }

    int display_ = 0;
    ScopedEnv env_;
    std::optional<plat::Child> server_, owner_;
};

}  // namespace xclip_fixture
