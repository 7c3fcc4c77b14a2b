// The X11 clipboard's copied files and pictures, set with xclip on an X
// server of the test's own.
#include "plat/clipboard.h"

#include <gtest/gtest.h>
#include <png.h>

#include "tests/plat/linux/xclip_fixture.h"

namespace {

using xclip_fixture::XClipboard;

TEST_F(XClipboard, CopiedFilesArriveAsPaths) {
    offer("text/uri-list", "# copied\r\nfile:///tmp/a%20b.txt\r\nfile://localhost/srv/c.png\r\nhttp://x/y\r\n");
    EXPECT_EQ(plat::clipboard_files({}), (std::vector<std::string>{"/tmp/a b.txt", "/srv/c.png"}));
    EXPECT_FALSE(plat::clipboard_picture({}));
}

TEST_F(XClipboard, APngPictureArrivesAsPixels) {
    const std::vector<std::uint8_t> pixels = {1, 2, 3, 255, 4, 5, 6, 128, 7, 8, 9, 0, 10, 11, 12, 64};
    const std::string png = xclip_fixture::rgba_png(2, 2, pixels);
    ASSERT_FALSE(png.empty());
    offer("image/png", png);
    auto picture = plat::clipboard_picture({});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 2u);
    EXPECT_EQ(picture->height, 2u);
    EXPECT_EQ(picture->pixels, pixels);
    EXPECT_TRUE(plat::clipboard_files({}).empty());
}

}  // namespace
