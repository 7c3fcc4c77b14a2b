# The widget tests run the gallery of tools/gallery over every widget family,
# and render frames into pixels with the software renderer.
target_sources(ui_widgets_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools/gallery/gallery.cpp
                                        ${PROJECT_SOURCE_DIR}/tools/gallery/picture.cpp)
target_include_directories(ui_widgets_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(ui_widgets_tests PRIVATE render)
