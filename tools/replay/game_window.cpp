/*
 * Finds a window on the X display by title and size and reads its pixels back, one sample for each
 * device pixel however large the window is drawn. Find has to succeed first, since it opens the
 * display and sets the window, zoom and origin the rest works from. Grab reads an area once and
 * keeps nothing. After Watch has chosen an area, Take refreshes its image and Part samples that
 * image without asking the server again.
 */
#include "game_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/SDLinterface.h"

namespace {

// A window that goes away between a search and a look is an error reply, which
// Xlib's default handler would end the program for; the look just comes back empty.
int IgnoreError(Display *, XErrorEvent *) { return 0; }

bool TitleStarts(Display *display, Window window, const std::string &title) {
    char *name = nullptr;
    if (!XFetchName(display, window, &name) || !name) return false;
    // A name shorter than title is compared whole and so does not match: "Van" does not start with
    // "Vantorel".
    const bool starts = std::string(name).compare(0, title.size(), title) == 0;
    XFree(name);
    return starts;
}

// Scales one colour channel to 0..255 whatever its width in the visual. With mask 0x07E0 and pixel
// 0x0400 the shift is 5, value 32 and top 63, which gives 32 * 255 / 63 = 129. A zero mask returns
// early because the search for its lowest set bit would find none.
int Channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) shift++;
    const unsigned long value = (pixel & mask) >> shift, top = mask >> shift;
    return int(value * 255 / top);
}

uint32_t Rgb(XImage *image, int x, int y) {
    const unsigned long pixel = XGetPixel(image, x, y);
    return uint32_t(Channel(pixel, image->red_mask)) << 16 | uint32_t(Channel(pixel, image->green_mask)) << 8 |
           uint32_t(Channel(pixel, image->blue_mask));
}

// The device pixels of part, from an image of the window that starts at
// device point (x, y).
Look Sample(XImage *image, int zoom, int x, int y, Area part) {
    Look look{part, {}};
    look.pixels.reserve(size_t(part.width) * size_t(part.height));
    // Reads the middle of each zoomed block. At zoom 3, with the image starting at x 10 and part
    // at 12, column 0 is read at 3 * 2 + 1 = 7, the centre of image columns 6 to 8.
    for (int row = 0; row < part.height; row++)
        for (int column = 0; column < part.width; column++)
            look.pixels.push_back(
                Rgb(image, zoom * (part.x - x + column) + zoom / 2, zoom * (part.y - y + row) + zoom / 2));
    return look;
}

size_t Bytes(const XImage *image) { return size_t(image->bytes_per_line) * size_t(image->height); }

}  // namespace

// An image of the watched area in memory the X server writes straight into.
struct SharedTake {
    Display *display = nullptr;
    XShmSegmentInfo segment{};
    XImage *image = nullptr;
    bool attached = false;

    ~SharedTake() {
        if (attached) {
            XShmDetach(display, &segment);
            XSync(display, False);
        }
        if (segment.shmaddr) shmdt(segment.shmaddr);
        if (image) {
            image->data = nullptr;   // the segment's, not Xlib's to free
            XDestroyImage(image);
        }
    }
};

namespace {

// Once take exists, a return of null leaves the cleanup to SharedTake's destructor, which undoes
// only the steps that were reached.
std::unique_ptr<SharedTake> ShareTake(Display *display, unsigned width, unsigned height) {
    if (!XShmQueryExtension(display)) return nullptr;
    auto take = std::make_unique<SharedTake>();
    take->display = display;
    const int screen = DefaultScreen(display);
    take->image = XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                                  ZPixmap, nullptr, &take->segment, width, height);
    if (!take->image) return nullptr;
    take->segment.shmid = shmget(IPC_PRIVATE, Bytes(take->image), IPC_CREAT | 0600);
    if (take->segment.shmid < 0) return nullptr;
    void *memory = shmat(take->segment.shmid, nullptr, 0);
    // shmat reports failure as -1, not null. A failure still runs on to shmctl below, or the new
    // segment would outlive the program.
    if (memory != reinterpret_cast<void *>(-1)) {
        take->segment.shmaddr = take->image->data = static_cast<char *>(memory);
        take->segment.readOnly = False;
        // A true result means the request was sent; a refusal comes later as an error reply, which
        // IgnoreError drops. The first Take in Watch shows whether the sharing works.
        take->attached = XShmAttach(display, &take->segment);
        XSync(display, False);
    }
    // Marked for removal once both sides hold it, it goes when they let go.
    shmctl(take->segment.shmid, IPC_RMID, nullptr);
    if (!take->attached) return nullptr;
    return take;
}

}  // namespace

GameWindow::GameWindow() = default;

GameWindow::~GameWindow() {
    // Comes first because detaching the shared segment still needs the open display.
    StopWatching();
    if (display_) XCloseDisplay(display_);
}

bool GameWindow::Search(const std::string &title) {
    Window root = DefaultRootWindow(display_), parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; i++) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        if (!TitleStarts(display_, children[i], title)) continue;
        // Rounds down, so multiplying back is what tests for a whole multiple: with a 240 x 320
        // device, a 720 x 960 window has zoom 3, while one 500 wide gives 2 and fails against 480.
        const int zoom = attributes.width / DEVICE_WIDTH;
        if (zoom < 1 || attributes.width != zoom * DEVICE_WIDTH || attributes.height != zoom * DEVICE_HEIGHT)
            continue;
        Window child;
        XTranslateCoordinates(display_, children[i], root, 0, 0, &originX_, &originY_, &child);
        window_ = children[i];
        zoom_ = zoom;
        found = true;
    }
    if (children) XFree(children);
    return found;
}

bool GameWindow::Find(const std::string &title, double seconds, std::string *error) {
    XSetErrorHandler(IgnoreError);
    if (!display_) display_ = XOpenDisplay(nullptr);
    if (!display_) {
        *error = "cannot open the X display";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!Search(title)) {
        if (std::chrono::steady_clock::now() > deadline) {
            *error = "no window titled \"" + title + "\" of a whole multiple of 240 x 320 appeared";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

Look GameWindow::Grab(Area area) {
    XImage *image = XGetImage(display_, window_, zoom_ * area.x, zoom_ * area.y, unsigned(zoom_ * area.width),
                              unsigned(zoom_ * area.height), AllPlanes, ZPixmap);
    if (!image) return Look{area, {}};
    Look look = Sample(image, zoom_, area.x, area.y, area);
    XDestroyImage(image);
    return look;
}

bool GameWindow::Watch(Area area, std::string *error) {
    // Empties before_, which the first Take below relies on to report a change.
    StopWatching();
    watched_ = area;
    shared_ = ShareTake(display_, unsigned(zoom_ * area.width), unsigned(zoom_ * area.height));
    // A first take always differs from none, so false means it failed: a
    // server that cannot reach the shared memory is read over the connection.
    if (shared_ && !Take()) shared_.reset();
    if (!shared_ && !Take()) {
        *error = "cannot read the window";
        return false;
    }
    return true;
}

bool GameWindow::Take() {
    if (shared_) {
        if (!XShmGetImage(display_, window_, shared_->image, zoom_ * watched_.x, zoom_ * watched_.y, AllPlanes))
            return false;
    } else {
        XImage *image = XGetImage(display_, window_, zoom_ * watched_.x, zoom_ * watched_.y,
                                  unsigned(zoom_ * watched_.width), unsigned(zoom_ * watched_.height), AllPlanes,
                                  ZPixmap);
        if (!image) return false;
        // The old image goes only when a new one is in hand, so after a failed read Part still has
        // the last picture.
        if (plain_) XDestroyImage(plain_);
        plain_ = image;
    }
    const XImage *take = Latest();
    // before_ is empty on the first take, so the sizes differ and memcmp is not reached. It has to
    // be a copy, because a shared take overwrites the image in place.
    const bool changed = before_.size() != Bytes(take) || std::memcmp(before_.data(), take->data, Bytes(take)) != 0;
    if (changed) before_.assign(take->data, take->data + Bytes(take));
    return changed;
}

// part is in device coordinates of the window, not relative to the watched area, and has to lie
// inside that area, as Sample checks no bounds.
Look GameWindow::Part(Area part) const {
    if (!Latest()) return Look{part, {}};
    return Sample(Latest(), zoom_, watched_.x, watched_.y, part);
}

XImage *GameWindow::Latest() const { return shared_ ? shared_->image : plain_; }

void GameWindow::StopWatching() {
    shared_.reset();
    if (plain_) XDestroyImage(plain_);
    plain_ = nullptr;
    before_.clear();
}
