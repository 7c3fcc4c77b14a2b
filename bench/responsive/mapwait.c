// Start-up timer: mapwait RESULT FILE COMMAND... starts COMMAND, waits until
// a viewable top-level window of that process (its _NET_WM_PID) is on the
// screen and, unless FILE is "-", until FILE exists (a program's first
// built frame writes it), then writes "MAP_MS FILE_MS PID" to RESULT and
// exits, leaving the program running. Times are milliseconds from the
// start, the file's -1 when none was asked.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static int window_of(Display* d, Atom pid_atom, pid_t pid) {
    Window root_back, parent, *children = NULL;
    unsigned int count = 0;
    int found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root_back, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* value = NULL;
        if (XGetWindowProperty(d, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &value) == Success &&
            value && items == 1 && (pid_t)(*(unsigned long*)value) == pid) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable) found = 1;
        }
        if (value) XFree(value);
    }
    if (children) XFree(children);
    return found;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: mapwait RESULT FILE|- COMMAND...\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "mapwait: no X display\n");
        return 1;
    }
    const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
    const char* file = strcmp(argv[2], "-") == 0 ? NULL : argv[2];
    const double start = now_ms();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    double map_ms = -1, file_ms = file ? -1 : 0;
    while (now_ms() - start < 30000 && (map_ms < 0 || file_ms < 0)) {
        if (map_ms < 0 && window_of(d, pid_atom, pid)) map_ms = now_ms() - start;
        struct stat seen;
        if (file_ms < 0 && stat(file, &seen) == 0) file_ms = now_ms() - start;
        usleep(1000);
    }
    FILE* out = fopen(argv[1], "w");
    if (!out) return 1;
    fprintf(out, "%.0f %.0f %d\n", map_ms, file ? file_ms : -1.0, (int)pid);
    fclose(out);
    return map_ms < 0 || file_ms < 0;
}
