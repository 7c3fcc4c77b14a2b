# System libraries of the Windows implementation.
target_link_libraries(plat PUBLIC shell32 ole32 user32 kernel32 advapi32 crypt32 ws2_32)
# Windows, their frames and input methods; the file dialog's class ids.
target_link_libraries(plat PUBLIC dwmapi imm32 gdi32 uuid)
