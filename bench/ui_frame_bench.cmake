# The frame benchmark is compared with Dear ImGui (Debian's libimgui-dev,
# which needs libstb for its font atlas).
find_path(IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui REQUIRED)
find_library(IMGUI_LIBRARY imgui REQUIRED)
find_library(STB_LIBRARY stb REQUIRED)
target_include_directories(${name} SYSTEM PRIVATE ${IMGUI_INCLUDE_DIR})
target_link_libraries(${name} PRIVATE ${IMGUI_LIBRARY} ${STB_LIBRARY})
