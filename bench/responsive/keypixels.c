/* Key to changed pixels: presses a key with the XTest extension (as
 * xdotool does) and polls the screen with XGetImage until the pixels right
 * of the typing position change, COUNT times, then prints the median and
 * the 90th and 99th percentiles in milliseconds (a key whose pixels took
 * over 2 s counts as 2 s).
 *
 * usage: keypixels WINDOW COUNT [erase]
 * With "erase" each timed key is taken back with BackSpace (untimed) before
 * the next, so that any number of keys echo at the same place.
 * The window must have the keyboard focus and show a prompt that echoes
 * what is typed. Pixels that change without input (a blinking cursor, an
 * animated marker) are watched first and left out of the comparison. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { idle_samples = 12, most_keys = 1000 };

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void sleep_ms(int ms) { usleep((useconds_t)ms * 1000); }

typedef struct {
    int x, y, w, h; /* on the root window */
} Area;

static XImage* grab(Display* d, Area a) {
    return XGetImage(d, DefaultRootWindow(d), a.x, a.y, (unsigned)a.w, (unsigned)a.h, AllPlanes, ZPixmap);
}

/* Marks in `mask` (a.w * a.h bytes) the pixels where the images differ;
 * returns how many differ outside `ignore` (may be NULL). */
static long compare(XImage* one, XImage* two, Area a, unsigned char* mask, const unsigned char* ignore) {
    long differ = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const size_t at = (size_t)y * a.w + x;
            if (XGetPixel(one, x, y) == XGetPixel(two, x, y)) continue;
            if (mask) mask[at] = 1;
            if (!ignore || !ignore[at]) ++differ;
        }
    return differ;
}

static void press(Display* d, KeyCode code) {
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XFlush(d);
}

static int by_value(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && strcmp(argv[3], "erase") == 0)) {
        fprintf(stderr, "usage: keypixels WINDOW COUNT [erase]\n");
        return 2;
    }
    const int erase = argc == 4;
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    int count = atoi(argv[2]);
    if (count < 1 || count > most_keys) count = 50;
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "keypixels: no display\n");
        return 1;
    }
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(d, &event_base, &error_base, &major, &minor)) {
        fprintf(stderr, "keypixels: the X server has no XTest\n");
        return 1;
    }
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, window, &attributes)) {
        fprintf(stderr, "keypixels: no window %s\n", argv[1]);
        return 1;
    }
    Window child;
    Area whole = {0, 0, attributes.width, attributes.height};
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &whole.x, &whole.y, &child);
    /* Only what lies on the screen can be read back. */
    const int screen_w = DisplayWidth(d, DefaultScreen(d)), screen_h = DisplayHeight(d, DefaultScreen(d));
    if (whole.x < 0) whole.w += whole.x, whole.x = 0;
    if (whole.y < 0) whole.h += whole.y, whole.y = 0;
    if (whole.x + whole.w > screen_w) whole.w = screen_w - whole.x;
    if (whole.y + whole.h > screen_h) whole.h = screen_h - whole.y;
    if (whole.w < 1 || whole.h < 1) {
        fprintf(stderr, "keypixels: the window is off the screen\n");
        return 1;
    }
    const size_t pixels = (size_t)whole.w * whole.h;
    unsigned char* moving = calloc(pixels, 1);
    unsigned char* typed = calloc(pixels, 1);
    const KeyCode key = XKeysymToKeycode(d, XK_x);
    const KeyCode back = XKeysymToKeycode(d, XK_BackSpace);

    /* What changes by itself. */
    XImage* before = grab(d, whole);
    for (int i = 0; i < idle_samples; ++i) {
        sleep_ms(60);
        XImage* later = grab(d, whole);
        compare(before, later, whole, moving, NULL);
        XDestroyImage(before);
        before = later;
    }
    /* Where typing shows: the rows of the first key's echo, from its left edge on. */
    press(d, key);
    sleep_ms(400);
    XImage* after = grab(d, whole);
    if (compare(before, after, whole, typed, moving) == 0) {
        fprintf(stderr, "keypixels: a key changed nothing on the screen\n");
        return 1;
    }
    XDestroyImage(before);
    XDestroyImage(after);
    int x0 = whole.w, y0 = whole.h, y1 = -1;
    for (int y = 0; y < whole.h; ++y)
        for (int x = 0; x < whole.w; ++x)
            if (typed[(size_t)y * whole.w + x] && !moving[(size_t)y * whole.w + x]) {
                if (x < x0) x0 = x;
                if (y < y0) y0 = y;
                if (y > y1) y1 = y;
            }
    Area strip = {whole.x + x0, whole.y + y0, whole.w - x0, y1 - y0 + 1};
    unsigned char* ignore = calloc((size_t)strip.w * strip.h, 1);
    for (int y = 0; y < strip.h; ++y)
        memcpy(ignore + (size_t)y * strip.w, moving + (size_t)(y + y0) * whole.w + x0, (size_t)strip.w);

    double* took = calloc((size_t)count, sizeof(double));
    for (int i = 0; i < count; ++i) {
        sleep_ms(80);
        XImage* base = grab(d, strip);
        const double start = now_ms();
        press(d, key);
        for (;;) {
            XImage* seen = grab(d, strip);
            const long differ = compare(base, seen, strip, NULL, ignore);
            XDestroyImage(seen);
            const double elapsed = now_ms() - start;
            if (differ > 0 || elapsed > 2000) {
                took[i] = elapsed;
                break;
            }
        }
        if (erase) {
            /* Back to the strip as it was before the key, or 2 s. */
            press(d, back);
            const double erased = now_ms();
            for (;;) {
                XImage* seen = grab(d, strip);
                const long differ = compare(base, seen, strip, NULL, ignore);
                XDestroyImage(seen);
                if (differ == 0 || now_ms() - erased > 2000) break;
            }
        }
        XDestroyImage(base);
    }
    qsort(took, (size_t)count, sizeof(double), by_value);
    printf("%.1f %.1f %.1f\n", took[count / 2], took[(count * 9) / 10 < count ? (count * 9) / 10 : count - 1],
           took[(count * 99) / 100 < count ? (count * 99) / 100 : count - 1]);
    XCloseDisplay(d);
    return 0;
}
