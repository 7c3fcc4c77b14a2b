#pragma once
// Internal to the Windows platform layer: the window procedure that both
// notch windows (layered and GPU) share.

#include <windows.h>

namespace plat::win32 {

LRESULT CALLBACK notch_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace plat::win32
