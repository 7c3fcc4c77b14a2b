# The pack's dialogs are drawn headless with the program's own fonts.
target_link_libraries(${name} PRIVATE render)
