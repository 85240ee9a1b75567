// The scaled device screen on the display: sizes, pen positions, pixels.
#include "platform/view.h"

#include <string.h>

#include "platform/SDLinterface.h"

// Places the device screen on a larger display and converts between the two. A zoom goes through
// WindowView, or a screen size through FullScreenView, to make a DisplayView: zoom, left and top
// margin, and total size. The pen functions use that view to turn display points into device
// pixels, and ScaleToDisplay uses it to paint device pixels as square blocks, so both agree on
// where a pixel lies.
int32_t DefaultWindowZoom(int32_t screenHeight) {
    int32_t zoom = MAX_WINDOW_ZOOM;
    // WINDOW_SCREEN_SHARE is a percentage of the screen's height. Zoom 1 is the floor, even where
    // it exceeds that share.
    while (zoom > 1 && int64_t(zoom) * DEVICE_HEIGHT * 100 > int64_t(screenHeight) * WINDOW_SCREEN_SHARE)
        zoom--;
    return zoom;
}

DisplayView WindowView(int32_t zoom) {
    return {zoom, 0, 0, zoom * DEVICE_WIDTH, zoom * DEVICE_HEIGHT};
}

// Takes the largest whole zoom that fits both ways and centres the picture: a width of 720 on a
// screen 1920 wide leaves 600 on the left.
DisplayView FullScreenView(int32_t screenWidth, int32_t screenHeight) {
    int32_t across = screenWidth / DEVICE_WIDTH, down = screenHeight / DEVICE_HEIGHT;
    int32_t zoom = across < down ? across : down;
    if (zoom < 1) zoom = 1;
    // On a screen smaller than the picture, the view grows to the picture's size, so the margins
    // are never negative.
    int32_t width = screenWidth > zoom * DEVICE_WIDTH ? screenWidth : zoom * DEVICE_WIDTH;
    int32_t height = screenHeight > zoom * DEVICE_HEIGHT ? screenHeight : zoom * DEVICE_HEIGHT;
    return {zoom, (width - zoom * DEVICE_WIDTH) / 2, (height - zoom * DEVICE_HEIGHT) / 2, width, height};
}

// Floor division, so that points left of or above the screen stay outside it.
static int32_t DeviceCoordinate(int32_t display, int32_t offset, int32_t zoom) {
    int32_t relative = display - offset;
    // At zoom 3, -1 to -3 give -1 and -4 gives -2. Plain division would turn -1 into 0, a point on
    // the screen.
    return relative >= 0 ? relative / zoom : -((zoom - 1 - relative) / zoom);
}

int DisplayToDevice(const DisplayView &view, int32_t *x, int32_t *y) {
    int32_t deviceX = DeviceCoordinate(*x, view.left, view.zoom);
    int32_t deviceY = DeviceCoordinate(*y, view.top, view.zoom);
    // Outside the screen, margins included, *x and *y keep their display values.
    if (deviceX < 0 || deviceX >= DEVICE_WIDTH || deviceY < 0 || deviceY >= DEVICE_HEIGHT) return 0;
    *x = deviceX;
    *y = deviceY;
    return 1;
}

static int32_t Clamp(int32_t value, int32_t last) { return value < 0 ? 0 : value > last ? last : value; }

void DisplayToNearestDevice(const DisplayView &view, int32_t *x, int32_t *y) {
    *x = Clamp(DeviceCoordinate(*x, view.left, view.zoom), DEVICE_WIDTH - 1);
    *y = Clamp(DeviceCoordinate(*y, view.top, view.zoom), DEVICE_HEIGHT - 1);
}

uint32_t WideColour(uint16_t colour, const ChannelShifts &shifts) {
    uint32_t red = colour >> 11, green = (colour >> 5) & 63, blue = colour & 31;
    // Repeating the top bits below fills the whole 8-bit range: 31 becomes 248 | 7 = 255, and 0
    // stays 0.
    red = (red << 3) | (red >> 2);
    green = (green << 2) | (green >> 4);
    blue = (blue << 3) | (blue >> 2);
    return red << shifts.red | green << shifts.green | blue << shifts.blue;
}

// Each device pixel is converted once and written zoom times along its row; the
// block's other rows repeat its first.
template <typename Pixel, typename Convert>
static void Scale(const DisplayView &view, const uint16_t *device, Pixel *display, int32_t displayPitch,
                  int32_t x, int32_t y, int32_t width, int32_t height, Convert convert) {
    const int32_t zoom = view.zoom;
    const size_t rowBytes = size_t(width) * size_t(zoom) * sizeof(Pixel);
    for (int32_t row = 0; row < height; row++) {
        const uint16_t *from = device + (y + row) * DEVICE_WIDTH + x;
        // displayPitch counts pixels, not bytes. With left 40 and zoom 2, device column 10 starts
        // at display column 60.
        Pixel *to = display + (view.top + (y + row) * zoom) * displayPitch + view.left + x * zoom;
        Pixel *out = to;
        for (int32_t column = 0; column < width; column++) {
            Pixel colour = convert(from[column]);
            for (int32_t copy = 0; copy < zoom; copy++) *out++ = colour;
        }
        // Starts at 1, as the first row is already written; at zoom 1 nothing is copied.
        for (int32_t copy = 1; copy < zoom; copy++) memcpy(to + copy * displayPitch, to, rowBytes);
    }
}

// The area is in device pixels and is not clipped, so it must lie within the device screen.
void ScaleToDisplay(const DisplayView &view, const uint16_t *device, uint16_t *display,
                    int32_t displayPitch, int32_t x, int32_t y, int32_t width, int32_t height) {
    Scale(view, device, display, displayPitch, x, y, width, height, [](uint16_t colour) { return colour; });
}

void ScaleToDisplay(const DisplayView &view, const uint16_t *device, const ChannelShifts &shifts,
                    uint32_t *display, int32_t displayPitch, int32_t x, int32_t y, int32_t width,
                    int32_t height) {
    Scale(view, device, display, displayPitch, x, y, width, height,
          [&shifts](uint16_t colour) { return WideColour(colour, shifts); });
}
