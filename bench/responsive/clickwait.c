// Click timer: clickwait FILE SHOWN GONE presses and releases button 1
// where the pointer stands (XTest: the click reaches the server as a user's
// does) and waits until the views' dump FILE names the text SHOWN and not
// the text GONE, which the first built frame of the page the click opens
// writes; prints the milliseconds from the click to that frame. It polls
// the file every quarter of a millisecond and starts no program, so the
// figure is the program's, not the time a timer takes to start or to look.
// Exits 1 after 20 seconds without that frame.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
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

// Whether a line of the dump ("x y text") shows exactly `text`.
static int names(const char* dump, const char* text) {
    const size_t length = strlen(text);
    for (const char* line = dump; *line;) {
        const char* end = strchr(line, '\n');
        if (!end) end = line + strlen(line);
        const char* first = memchr(line, ' ', (size_t)(end - line));
        const char* second = first ? memchr(first + 1, ' ', (size_t)(end - first - 1)) : NULL;
        if (second && (size_t)(end - second - 1) == length && memcmp(second + 1, text, length) == 0) return 1;
        line = *end ? end + 1 : end;
    }
    return 0;
}

static char* read_whole(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) return NULL;
    size_t size = 0, room = 65536;
    char* text = malloc(room + 1);
    size_t got;
    while (text && (got = fread(text + size, 1, room - size, file)) > 0) {
        size += got;
        if (size == room) text = realloc(text, (room *= 2) + 1);
    }
    fclose(file);
    if (text) text[size] = '\0';
    return text;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: clickwait FILE SHOWN GONE\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "clickwait: no display\n");
        return 2;
    }
    struct stat before;
    const int had = stat(argv[1], &before) == 0;
    const double start = now_ms();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    struct timespec pause = {0, 250000};
    while (now_ms() - start < 20000) {
        struct stat seen;
        // The dump is replaced whole at each built frame: read it once it changed.
        if (stat(argv[1], &seen) == 0 &&
            (!had || seen.st_ino != before.st_ino || seen.st_mtim.tv_nsec != before.st_mtim.tv_nsec ||
             seen.st_mtim.tv_sec != before.st_mtim.tv_sec)) {
            before = seen;
            char* dump = read_whole(argv[1]);
            const int done = dump && names(dump, argv[2]) && !names(dump, argv[3]);
            free(dump);
            if (done) {
                printf("%.0f\n", now_ms() - start);
                XCloseDisplay(display);
                return 0;
            }
        }
        nanosleep(&pause, NULL);
    }
    XCloseDisplay(display);
    return 1;
}
