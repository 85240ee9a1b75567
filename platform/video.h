// The video operation table, the draw window and the drawing primitives.
// Coordinates are logical unless a name says device; bitmaps and glyphs are
// stored at device resolution and never scaled.
#pragma once
#include "platform/SDLinterface.h"
#include "resources/archive.h"

// ---- the operation table: the game calls these nine only through the pointers
extern void (*_WinDrawBitmap)(BitmapRecord *bitmap, int32_t x, int32_t y);
extern void (*_WinDrawRevBitmap)(BitmapRecord *bitmap, int32_t x, int32_t y);
extern BitmapRecord *(*_BmpCreate)(int32_t width, int32_t height);
extern BitmapRecord *(*_BmpSetTransparentValue)(BitmapRecord *bitmap, uint32_t colour);
extern uint16_t *(*_BmpGetBits)(BitmapRecord *bitmap);
extern void (*_BmpDelete)(BitmapRecord *bitmap);
extern void (*_BmpGetDimensions)(const BitmapRecord *bitmap, int32_t *width, int32_t *height);
extern void (*_UpdateRectangles)(WindowRecord *window, const RectangleRecord *rectangles,
                                 int32_t count);
extern void (*_VideoFlip)(int32_t top, int32_t rows, WindowRecord *window);

void _WinDrawBitmap_(BitmapRecord *bitmap, int32_t x, int32_t y);
void _WinDrawRevBitmap_(BitmapRecord *bitmap, int32_t x, int32_t y);
BitmapRecord *_BmpCreate_(int32_t width, int32_t height);
BitmapRecord *_BmpSetTransparentValue_(BitmapRecord *bitmap, uint32_t colour);
uint16_t *_BmpGetBits_(BitmapRecord *bitmap);
void _BmpDelete_(BitmapRecord *bitmap);
void _BmpGetDimensions_(const BitmapRecord *bitmap, int32_t *width, int32_t *height);
void _UpdateRectangles_API(WindowRecord *window, const RectangleRecord *rectangles,
                           int32_t count);
void _VideoFlip_API(int32_t top, int32_t rows, WindowRecord *window);

extern uint16_t *draw_base;   // pixels of the current draw window; null before the first
extern int32_t BigEndian;

int32_t TestVideo(void);
void InitVideo(void);
WindowRecord *_WinSetDrawWindow(WindowRecord *window);
WindowRecord *_CreateOffScreen(void);
WindowRecord *_CreateVGOffScreen(int32_t width, int32_t height);

// ---- drawing primitives -----------------------------------------------------
uint16_t RGB_Color(int32_t red, int32_t green, int32_t blue);
void Bar(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
void Darker(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// A ring centred in the logical square (x, y) of side size and cut to it: its
// outer radius and its thickness in device pixels.
void Ring(int32_t x, int32_t y, int32_t size, int32_t radius, int32_t thickness, uint32_t colour);
// Three quarters of the light, for a board that must stay readable.
void Dim(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// ---- bitmap fonts -----------------------------------------------------------
extern LockedResource Fonts[2];   // the two font resources, locked by the resource loading

// Selects font 0 or 1 from the font table; a font that fails its check (a glyph
// outside its resource) is not selected, and text then draws nothing.
void LoadFont(int32_t number);
int32_t PutCChar(int32_t x, int32_t y, uint8_t character, uint32_t colour1, uint32_t colour2,
                 uint32_t colour3);
void PutText(int32_t x, int32_t y, const char *text, uint32_t colour1, uint32_t colour2,
             uint32_t colour3);
void PutmText(int32_t x, int32_t y, const char *text, uint32_t colour1, uint32_t colour2,
              uint32_t colour3);
int32_t TextSize(const char *text);
// 1 when a font resource of this many bytes has every glyph inside it.
int FontCheck(const uint8_t *font, uint32_t size);

extern const uint8_t *FontPindex;   // the selected font: glyph index
extern const uint8_t *FontP;        // and glyph area (index + 512)
