# System libraries of the Windows implementation.
target_link_libraries(plat PUBLIC shell32 ole32 user32 kernel32 advapi32 crypt32 ws2_32 iphlpapi winmm bcrypt secur32)
# Windows, their frames and input methods; the file dialog's class ids.
target_link_libraries(plat PUBLIC dwmapi imm32 gdi32 uuid)
# The GPU path and system text: Direct3D 11, DXGI, the run-time shader
# compiler, Direct2D and DirectWrite; DirectComposition for the GPU notch.
target_link_libraries(plat PUBLIC d3d11 dxgi d3dcompiler d2d1 dwrite dcomp)
