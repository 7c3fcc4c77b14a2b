// LeakSanitizer's list of leaks to pass over in the test programs built
// with the sanitizers. The system's D-Bus library keeps a buffer it never
// frees once SDL has reached it under a display, so a test program run with
// DISPLAY set (the popup tests, a forked instance) would end in failure for
// a leak that is not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
