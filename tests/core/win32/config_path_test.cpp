// The settings files sit directly in the folder given, in Windows form.

#include <gtest/gtest.h>

#include "core/config.h"
#include "core/spaces.h"

TEST(SettingsFilesOnWindows, sit_directly_in_the_settings_folder) {
    EXPECT_EQ(core::config_path("D:\\cfg"), "D:\\cfg\\config.toml");
    EXPECT_EQ(core::spaces_path("D:\\cfg"), "D:\\cfg\\spaces.toml");
    EXPECT_EQ(core::config_path("C:\\Users\\me\\AppData\\Roaming\\tessaloo\\"),
              "C:\\Users\\me\\AppData\\Roaming\\tessaloo\\config.toml");
}
