// The device screen on an SDL surface: a window of a whole multiple of its size,
// or the full screen with the scaled picture centred on black.
#include "platform/SDLdisplay.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <stdlib.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include "gif/giflib.h"
#include "platform/SDLinterface.h"
#include "platform/video.h"
#include "resources/archive.h"

static uint16_t devicePixels[DEVICE_WIDTH * DEVICE_HEIGHT];
static SDL_Surface *screen;
static DisplayView view;
static int32_t windowZoom, fullScreen;
static int32_t screenWidth, screenHeight;   // the desktop's, before any mode is set
static int wide;                            // the surface: 1 32-bit, 0 the device's 16-bit colours
static ChannelShifts shifts;

// Device pixels onto the surface; 0 when the surface cannot be written.
static int Scale(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) < 0) return 0;
    if (wide)
        ScaleToDisplay(view, devicePixels, shifts, static_cast<uint32_t *>(screen->pixels), screen->pitch / 4, x,
                       y, width, height);
    else
        ScaleToDisplay(view, devicePixels, static_cast<uint16_t *>(screen->pixels), screen->pitch / 2, x, y,
                       width, height);
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
    return 1;
}

static void ShowWholeScreen(void) {
    SDL_FillRect(screen, 0, 0);   // the border of full screen
    if (Scale(0, 0, DEVICE_WIDTH, DEVICE_HEIGHT)) SDL_UpdateRect(screen, 0, 0, 0, 0);
}

static int IsWide(const SDL_PixelFormat *format) {
    return format->BitsPerPixel == 32 && format->Rloss == 0 && format->Gloss == 0 && format->Bloss == 0;
}

static int IsDevice(const SDL_PixelFormat *format) {
    return format->BitsPerPixel == 16 && format->Rmask == 0xF800 && format->Gmask == 0x07E0 &&
           format->Bmask == 0x001F;
}

// The scaler writes these two formats.
static int Writable(const SDL_PixelFormat *format) { return IsWide(format) || IsDevice(format); }

static int SetMode(void) {
    view = fullScreen ? FullScreenView(screenWidth, screenHeight) : WindowView(windowZoom);
    Uint32 flags = SDL_SWSURFACE | (fullScreen ? SDL_FULLSCREEN : 0);
    // In the display's own format SDL has no copy to convert at every update;
    // another format than these two gets the device's, which SDL converts.
    screen = SDL_SetVideoMode(view.width, view.height, 0, flags | SDL_ANYFORMAT);
    if (screen && !Writable(screen->format)) screen = SDL_SetVideoMode(view.width, view.height, 16, flags);
    // The scaler writes over the whole view.
    if (screen && (!Writable(screen->format) || screen->w < view.width || screen->h < view.height)) screen = 0;
    if (!screen) return 0;
    wide = IsWide(screen->format);
    shifts = {screen->format->Rshift, screen->format->Gshift, screen->format->Bshift};
    ShowWholeScreen();
    return 1;
}

// The icon picture of the archive, its top-left colour transparent: the old
// hints, which SDL sets when the window opens.
static void SetIcon(BitmapRecord *icon) {
    uint16_t *pixels = _BmpGetBits(icon);
    SDL_Surface *surface = SDL_CreateRGBSurfaceFrom(pixels, icon->width, icon->height, 16, icon->width * 2,
                                                    0xF800, 0x07E0, 0x001F, 0);
    if (surface) {
        SDL_SetColorKey(surface, SDL_SRCCOLORKEY, pixels[0]);
        SDL_WM_SetIcon(surface, 0);
        SDL_FreeSurface(surface);
    }
}

// Desktops of today read the icon from _NET_WM_ICON on the window they manage,
// SDL's outer one, which SDL 1.2 never sets: the width, the height, then one
// ARGB pixel to a long, as Xlib passes 32-bit properties.
static void SetNetIcon(BitmapRecord *icon) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11) return;
    const uint16_t *pixels = _BmpGetBits(icon);
    const size_t count = size_t(icon->width) * size_t(icon->height);
    unsigned long *property = static_cast<unsigned long *>(malloc((2 + count) * sizeof *property));
    if (!property) return;
    property[0] = unsigned(icon->width);
    property[1] = unsigned(icon->height);
    const ChannelShifts argb = {16, 8, 0};
    for (size_t i = 0; i < count; i++)
        property[2 + i] = pixels[i] == pixels[0] ? 0 : 0xFF000000u | WideColour(pixels[i], argb);
    Display *display = info.info.x11.display;
    info.info.x11.lock_func();
    XChangeProperty(display, info.info.x11.wmwindow, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char *>(property), int(2 + count));
    XFlush(display);
    info.info.x11.unlock_func();
    free(property);
#else
    (void)icon;
#endif
}

int DisplayOpen(const ProgramOptions &options) {
    const SDL_VideoInfo *desktop = SDL_GetVideoInfo();
    screenWidth = desktop ? desktop->current_w : 0;
    screenHeight = desktop ? desktop->current_h : 0;
    windowZoom = options.zoom ? options.zoom : DefaultWindowZoom(screenHeight);
    fullScreen = options.fullScreen;
    rVIDEO_BASE = devicePixels;
    VIDEO_BASE = devicePixels + TOP_STRIP_ROWS * DEVICE_WIDTH;
    BitmapRecord *icon = BmpCreateFromGifRsc(RscType("icon"), 0);
    if (icon) SetIcon(icon);
    int opened = SetMode();
    if (icon && opened) SetNetIcon(icon);
    if (icon) _BmpDelete(icon);
    return opened;
}

// Changing the mode moves the pointer and the focus between the windows SDL
// keeps for the two modes; what the change itself caused must not pause the game.
// Once the server has handled the change, its crossing and focus events are all
// queued, and they are dropped.
static void DropEventsOfTheSwitch(void) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) > 0 && info.subsystem == SDL_SYSWM_X11) XSync(info.info.x11.display, False);
#endif
    SDL_PumpEvents();
    SDL_Event dropped;
    while (SDL_PeepEvents(&dropped, 1, SDL_GETEVENT, SDL_ACTIVEEVENTMASK) > 0) {
    }
}

void DisplayToggleFullScreen(void) {
    fullScreen = !fullScreen;
    if (!SetMode()) {
        fullScreen = !fullScreen;   // the other mode is refused: back to the one that worked
        if (!SetMode()) {
            RunLastSave();   // the program cannot go on without a screen
            FatalError("cannot set the video mode again (%s): the game is saved; start it again",
                       SDL_GetError());
        }
    }
    DropEventsOfTheSwitch();
}

const DisplayView &DisplayCurrentView(void) { return view; }

void DisplayShow(int32_t x, int32_t y, int32_t width, int32_t height) {
    // The scaler trusts its rectangle: keep it on the device screen.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > DEVICE_WIDTH || y + height > DEVICE_HEIGHT)
        return;
    if (!screen || !Scale(x, y, width, height)) return;
    int32_t zoom = view.zoom;
    SDL_UpdateRect(screen, view.left + x * zoom, view.top + y * zoom, Uint32(width * zoom),
                   Uint32(height * zoom));
}
