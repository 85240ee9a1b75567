// The device screen on an SDL surface: a window of a whole multiple of its size,
// a window the player resized with the largest multiple that fits centred on
// black, or the full screen the same way. The window's zoom is remembered
// beside the saves for the next start.
#include "platform/SDLdisplay.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <stdio.h>

#include "gif/giflib.h"
#include "platform/SDLinterface.h"
#include "platform/SDLwindow.h"
#include "platform/video.h"
#include "resources/archive.h"

static uint16_t devicePixels[DEVICE_WIDTH * DEVICE_HEIGHT];
static SDL_Surface *screen;
static DisplayView view;
static int32_t windowZoom, fullScreen;
static int32_t screenWidth, screenHeight;   // the desktop's, before any mode is set
static int wide;                            // the surface: 1 32-bit, 0 the device's 16-bit colours
static ChannelShifts shifts;
static int32_t windowWidth, windowHeight;   // a window the player resized; 0 for the zoom's own size
static int32_t placeX, placeY, placeKnown;  // where the window stood before full screen
static int32_t rememberedZoom;

static const char ZOOM_FILE[] = "vantorel.zoom";   // beside the saves: the last window's zoom
enum { ZOOM_FILE_LARGEST = 9 };

static int ZoomPath(char *path, size_t size) { return JoinPath(path, size, SaveDirectory, ZOOM_FILE); }

// The zoom the last window had, 1 to ZOOM_FILE_LARGEST; 0 when none is kept.
static int32_t ReadRememberedZoom(void) {
    char path[512], text[4] = {0};
    if (!ZoomPath(path, sizeof path)) return 0;
    FILE *file = fopen(path, "rb");
    if (!file) return 0;
    size_t length = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    const int digit = length >= 1 && (length == 1 || text[1] == '\n') ? text[0] - '0' : 0;
    return digit >= 1 && digit <= ZOOM_FILE_LARGEST ? digit : 0;
}

static void RememberZoom(int32_t zoom) {
    char path[512];
    if (zoom == rememberedZoom || zoom < 1 || zoom > ZOOM_FILE_LARGEST || !SavesWritable ||
        !ZoomPath(path, sizeof path))
        return;
    const char text[2] = {char('0' + zoom), '\n'};
    if (FileWriteAtomic(path, text, sizeof text)) rememberedZoom = zoom;
}

// The largest zoom up to this one whose window fits the screen; any when the
// screen's size is not known.
static int32_t FittingZoom(int32_t zoom) {
    if (screenWidth <= 0 || screenHeight <= 0) return zoom;
    while (zoom > 1 && (zoom * DEVICE_WIDTH > screenWidth || zoom * DEVICE_HEIGHT > screenHeight)) zoom--;
    return zoom;
}

static DisplayView ModeView(void) {
    if (fullScreen) return FullScreenView(screenWidth, screenHeight);
    if (windowWidth) return FullScreenView(windowWidth, windowHeight);
    return WindowView(windowZoom);
}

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
    view = ModeView();
    Uint32 flags = SDL_SWSURFACE | (fullScreen ? SDL_FULLSCREEN : SDL_RESIZABLE);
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
    if (!fullScreen) {
        windowZoom = view.zoom;
        RememberZoom(windowZoom);
    }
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

int DisplayOpen(const ProgramOptions &options) {
    const SDL_VideoInfo *desktop = SDL_GetVideoInfo();
    screenWidth = desktop ? desktop->current_w : 0;
    screenHeight = desktop ? desktop->current_h : 0;
    rememberedZoom = ReadRememberedZoom();
    const int32_t asked = options.zoom ? options.zoom : rememberedZoom;
    windowZoom = asked ? FittingZoom(asked) : DefaultWindowZoom(screenHeight);
    if (asked && windowZoom != asked)
        SayLine("a zoom of %d does not fit the screen (%d x %d): %d is used; --zoom chooses another", int(asked),
                int(screenWidth), int(screenHeight), int(windowZoom));
    fullScreen = options.fullScreen;
    rVIDEO_BASE = devicePixels;
    VIDEO_BASE = devicePixels + TOP_STRIP_ROWS * DEVICE_WIDTH;
    BitmapRecord *icon = BmpCreateFromGifRsc(RscType("icon"), 0);
    if (icon) SetIcon(icon);
    int opened = SetMode();
    if (icon && opened) WindowSetNetIcon(_BmpGetBits(icon), icon->width, icon->height);
    if (opened) WindowMarkProcess();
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

// A mode that cannot be set leaves the one that worked; without any, the
// program cannot go on.
static void SetModeOrBack(void (*undo)(void)) {
    if (SetMode()) return;
    undo();
    if (SetMode()) return;
    RunLastSave();
    FatalError("cannot set the video mode again (%s): the game is saved; start it again", SDL_GetError());
}

static void ToggleMode(void) { fullScreen = !fullScreen; }

void DisplayToggleFullScreen(void) {
    // Window managers place a window that comes back anywhere: it goes back
    // where it stood.
    if (!fullScreen) placeKnown = WindowPlace(&placeX, &placeY);
    ToggleMode();
    SetModeOrBack(ToggleMode);
    if (!fullScreen && placeKnown) WindowMoveTo(placeX, placeY);
    DropEventsOfTheSwitch();
}

static void ZoomedWindow(void) { windowWidth = windowHeight = 0; }

void DisplayResize(int32_t width, int32_t height) {
    if (fullScreen || width <= 0 || height <= 0) return;
    windowWidth = width;
    windowHeight = height;
    SetModeOrBack(ZoomedWindow);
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
