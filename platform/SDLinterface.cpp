// The handheld-style calls over a platform backend: event translation, ticks,
// files and preference records, windows, bitmaps and the copy to the display.
#include "platform/SDLinterface.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/device.h"
#include "resources/archive.h"

// Turns each raw backend event into at most one game event, and carries drawing and saves out to
// the device. The game counts in logical units and the device in pixels half as small again: PenX
// and PenY convert input, ScaleUp converts drawing. Pictures are composed in off-screen bitmaps;
// WinCopyRectangle copies them to the memory at VIDEO_BASE, which must be set first, and then
// reports the changed rectangle to the backend. Preference records are named by number and reach
// the disk as a temporary file renamed into place.
char LocalDirectory[256];
uint16_t PackDirectory[256];
int32_t VIDEO_WIDTH = DEVICE_WIDTH;
int32_t VIDEO_HEIGHT = DEVICE_HEIGHT;
uint16_t *rVIDEO_BASE;
uint16_t *VIDEO_BASE;
// WinCopyRectangle recognises the display by comparing its destination with this pointer.
WindowRecord *WinDisplay;
WindowRecord *WinCurrent;
uint32_t Key;

// ---- events -------------------------------------------------------------------

enum { KEY_ESCAPE = 27, CLOSE_MARK_X = 217 };

// Keys whose release toggles a bit of Key.
static const struct { int32_t sym; uint32_t bit; } KeyBits[] = {
    {112, 0x01}, {273, 0x02}, {274, 0x04}, {276, 0x08}, {275, 0x10}, {32, 0x20},
};

// The inverse of ScaleUp: the device's last column, 239, gives 478 / 3 = 159.
static int16_t PenX(int32_t deviceX) { return int16_t((2 * deviceX) / 3); }
// The 48 is twice the 24 rows of the top strip, taken off before the division: row 24 gives 0 and
// row 263 gives (526 - 48) / 3 = 159. Rows inside the top strip give zero or less.
static int16_t PenY(int32_t deviceY) { return int16_t((2 * deviceY - 48) / 3); }

// Losing the pointer, the keyboard or the screen pauses: on a desktop the player
// comes back to the window.
static void TranslateActive(const DeviceEvent &raw, EventRecord *event) {
    // A gain leaves the event at EventNil, so coming back does not by itself continue play.
    if (raw.gain != 0) return;
    if (raw.state & (DEV_APPMOUSEFOCUS | DEV_APPINPUTFOCUS | DEV_APPACTIVE)) {
        event->kind = EventKeyDown;
        event->keyChar = KeyPauseOnly;
    }
}

// The wheels turn, they do not tap.
static int IsWheel(const DeviceEvent &raw) { return raw.button >= 4 && raw.button <= 7; }

// A stop names the key that made it (Escape) or none: the game may take back
// the release of an Escape it has used.
static void Stop(EventRecord *event, uint16_t key) {
    event->kind = EventAppStop;
    event->keyChar = key;
}

// Only Escape's release makes an event. The other releases leave EventNil and at most change Key.
static void TranslateKeyUp(const DeviceEvent &raw, EventRecord *event) {
    if (raw.sym == KEY_ESCAPE) {
        Stop(event, KEY_ESCAPE);
        return;
    }
    // A press never touches Key. From 0, the first release of key 273 gives 0x02 and the second
    // gives 0 again.
    for (const auto &key : KeyBits)
        if (key.sym == raw.sym) Key ^= key.bit;
}

static void TranslatePenDown(const DeviceEvent &raw, EventRecord *event) {
    // The strip is tested in device rows, before any conversion, because it lies outside the
    // logical screen.
    if (raw.y < TOP_STRIP_ROWS) {
        // The top strip: its right end closes the program, the rest pauses.
        if (raw.x >= CLOSE_MARK_X) {
            Stop(event, 0);
        } else {
            event->kind = EventKeyDown;
            event->keyChar = KeyPauseOnly;
        }
        return;
    }
    event->penX = PenX(raw.x);
    event->penY = PenY(raw.y);
    if (event->penY <= LOGICAL_SIZE) {
        event->kind = EventPenDown;
    } else {
        event->kind = EventKeyDown;   // the bottom strip pauses
        event->keyChar = KeyPauseOnly;
    }
}

static void TranslateEvent(const DeviceEvent &raw, EventRecord *event) {
    switch (raw.type) {
    case DEV_ACTIVEEVENT: TranslateActive(raw, event); break;
    case DEV_KEYDOWN:
        // Every press passes through, Escape included, so one stroke of Escape gives a key event
        // and then, on release, a stop.
        event->kind = EventKeyDown;
        event->keyChar = uint16_t(raw.sym);
        break;
    case DEV_KEYUP: TranslateKeyUp(raw, event); break;
    case DEV_MOUSEBUTTONDOWN:
        if (!IsWheel(raw)) TranslatePenDown(raw, event);
        break;
    // A release is reported wherever it falls, also after a tap that only paused. Its position can
    // lie off the logical screen: device row 0 gives penY -16.
    case DEV_MOUSEBUTTONUP:
        if (IsWheel(raw)) break;
        event->kind = EventPenUp;
        event->penX = PenX(raw.x);
        event->penY = PenY(raw.y);
        break;
    case DEV_QUIT: Stop(event, 0); break;
    default: break;
    }
}

// Waits up to timeout ticks for an event, so menus leave the processor idle.
void EvtGetEvent(EventRecord *event, int32_t timeout) {
    // Set first, so that a timeout and an ignored event look the same to the caller. An ignored
    // event also ends the wait early.
    event->kind = EventNil;
    DeviceEvent raw;
    // A negative timeout other than EVT_WAIT_FOREVER becomes 0, a look without waiting, instead of
    // a huge unsigned wait.
    uint32_t wait = timeout == EVT_WAIT_FOREVER ? DEVICE_WAIT_FOREVER : timeout > 0 ? uint32_t(timeout) : 0;
    if (DeviceWaitEvent(&raw, wait)) TranslateEvent(raw, event);
}

uint32_t KeyCurrentState(void) { return Key; }

// ---- time ---------------------------------------------------------------------

uint32_t TimGetTicks(void) { return DeviceTicks(); }
// The game takes a tick for a millisecond, so the backend's clock and sleep must count in that
// unit.
uint32_t SysTicksPerSecond(void) { return 1000; }

uint32_t SysTaskDelay(uint32_t ticks) {
    DeviceSleep(ticks);
    return 0;
}

void SysNoteActivity(int32_t activity) { DeviceNoteActivity(activity); }

// ---- files --------------------------------------------------------------------

int DirPath(char *path, size_t size, const char *name) {
    return JoinPath(path, size, LocalDirectory, name);
}

// The caller closes the file. Null means that the path did not fit or that fopen failed.
FILE *fdiropen(const char *name, const char *mode) {
    char path[512];
    if (!DirPath(path, sizeof path, name)) return 0;
    return fopen(path, mode);
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped. Size 0
// succeeds at once and makes an empty file.
static int WriteAll(int fd, const void *data, size_t size) {
    const char *bytes = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t written = write(fd, bytes, size);
        // An interrupted call wrote nothing and is repeated. A result of 0 counts as failure
        // below, or the loop might never end.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return 0;
        bytes += written;
        size -= size_t(written);
    }
    return 1;
}

// The rename is an entry in the directory and may be lost in a power cut until the directory is
// flushed too. Failures are ignored, because the new file is already in place.
static void SyncDirectoryOf(const char *path) {
    char directory[512];
    const char *slash = strrchr(path, '/');
    if (!slash) {
        strcpy(directory, ".");
    } else if (size_t(slash - path) < sizeof directory) {
        // For "/name" the slash is the directory itself and is kept; "saves/pref1.prf" gives
        // "saves".
        size_t length = slash == path ? 1 : size_t(slash - path);
        memcpy(directory, path, length);
        directory[length] = 0;
    } else {
        return;
    }
    int fd = open(directory, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// The mode a plain creation of the file would give it.
static mode_t NewFileMode(void) {
    static const mode_t mode = [] {
        // The mask can only be read by setting another, so it is put back at once, and the result
        // is kept for later calls. A mask of 027 gives 0640.
        mode_t mask = umask(0);
        umask(mask);
        return mode_t(0644 & ~mask);
    }();
    return mode;
}

// A hidden file beside path with a name of its own: two programs saving the
// same file never write into one temporary, and a writer killed midway leaves
// a name that FileRemoveLeftovers recognises.
static int CreateTemporaryBeside(const char *path, char *temporary, size_t size) {
    const char *slash = strrchr(path, '/');
    int directory = slash ? int(slash - path) + 1 : 0;
    // "saves/pref1.prf" becomes "saves/.pref1.prf.XXXXXX". Staying in the same directory keeps the
    // rename within one file system, where it replaces the old file in one step.
    int length = snprintf(temporary, size, "%.*s.%s.XXXXXX", directory, path, path + directory);
    if (length < 0 || size_t(length) >= size) return -1;
    int fd = mkstemp(temporary);
    // mkstemp creates the file for its owner alone; the rename would carry that mode over to the
    // save.
    if (fd >= 0 && fchmod(fd, NewFileMode()) != 0) {
        close(fd);
        unlink(temporary);
        return -1;
    }
    return fd;
}

int FileWriteAtomic(const char *path, const void *data, size_t size) {
    char temporary[600];
    int fd = CreateTemporaryBeside(path, temporary, sizeof temporary);
    if (fd < 0) return 0;
    // The content is flushed before the rename, otherwise a crash could leave the final name on an
    // incomplete file.
    int ok = WriteAll(fd, data, size) && fsync(fd) == 0;
    // close stands first so that the descriptor is released even when the write failed.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary, path) != 0) {
        int error = errno;   // the caller may report why
        unlink(temporary);
        errno = error;
        return 0;
    }
    SyncDirectoryOf(path);
    return DeviceKeepFile(path, data, size);
}

// Takes the length separately, since the name tested is the middle of a longer string.
static int EndsWith(const char *text, size_t length, const char *end) {
    size_t size = strlen(end);
    return length >= size && memcmp(text + length - size, end, size) == 0;
}

// ".NAME.XXXXXX" for a NAME the game saves: a preference record, a pack's
// progress or the high-score export.
static int IsLeftover(const char *name) {
    enum { UNIQUE = 6 };   // mkstemp's letters
    size_t length = strlen(name);
    // The shortest match is a dot, one letter of name, a dot and the six unique characters.
    if (name[0] != '.' || length < UNIQUE + 3 || name[length - UNIQUE - 1] != '.') return 0;
    for (size_t i = length - UNIQUE; i < length; i++)
        if (!isalnum(uint8_t(name[i]))) return 0;
    const char *saved = name + 1;
    // Takes off the leading dot, the second dot and the six characters: ".pref1.prf.Ab12Cd" has
    // 17, which leaves the 9 of "pref1.prf".
    size_t savedLength = length - UNIQUE - 2;
    static const char EXPORT[] = "ZRHISCORES.BIN";
    int isExport = savedLength == strlen(EXPORT) && memcmp(saved, EXPORT, savedLength) == 0;
    return isExport || EndsWith(saved, savedLength, ".prf") || EndsWith(saved, savedLength, ".sav");
}

void FileRemoveLeftovers(const char *directory) {
    DIR *folder = opendir(directory[0] ? directory : ".");
    if (!folder) return;
    while (dirent *entry = readdir(folder)) {
        char path[600];
        if (IsLeftover(entry->d_name) && JoinPath(path, sizeof path, directory, entry->d_name))
            unlink(path);
    }
    closedir(folder);
}

static void PrefFileName(char *name, size_t size, uint16_t number) {
    // The number is in lowercase hexadecimal: 26 gives "pref1a.prf". The longest name has 12
    // characters and fits the callers' 16.
    snprintf(name, size, "pref%x.prf", unsigned(number));
}

// On entry size is the buffer's capacity, on return the record's length in the file: with a buffer
// of 100 and a record of 300, 100 bytes are read and size becomes 300. A return of 0 leaves both
// buffer and size untouched.
int16_t PrefGetAppPreferences(uint32_t, uint16_t number, void *buffer, uint16_t *size, int) {
    char name[16], path[512];
    PrefFileName(name, sizeof name, number);
    FILE *file = SavePath(path, sizeof path, name) ? fopen(path, "rb") : 0;
    if (!file) return 0;
    long length = fseek(file, 0, SEEK_END) == 0 ? ftell(file) : 0;
    if (length < 0) length = 0;
    // Must be read before size is overwritten, as it limits the read below.
    uint16_t capacity = *size;
    *size = uint16_t(length);
    rewind(file);
    size_t wanted = size_t(length) < capacity ? size_t(length) : capacity;
    size_t got = fread(buffer, 1, wanted, file);
    (void)got;   // a short file leaves the rest of the buffer as the caller filled it
    fclose(file);
    return 1;
}

// Records are told apart by number alone; the creator and version are not stored. StoreSave
// reports and counts a write that fails.
void PrefSetAppPreferences(uint32_t, uint16_t number, int16_t, const void *data, uint16_t size,
                           int) {
    char name[16], path[512];
    PrefFileName(name, sizeof name, number);
    if (SavePath(path, sizeof path, name)) StoreSave(path, data, size);
}

static void (*lastSave)(void);

void SetLastSave(void (*save)(void)) { lastSave = save; }

void RunLastSave(void) {
    void (*save)(void) = lastSave;
    lastSave = 0;   // once, should the save itself end the program
    if (save) save();
}

// Prints and returns 1 at once, without waiting for an answer.
int32_t MsgBox(const char *text) {
    printf("%s\n", text);
    return 1;
}

int32_t MsgBox_(int32_t, int32_t, const char *text) { return MsgBox(text); }

int32_t StderrLineOpen;

static void SayArguments(const char *format, va_list arguments) {
    // Ends a line left open by other output, so the program's name starts a fresh one.
    if (StderrLineOpen) fputc('\n', stderr);
    StderrLineOpen = 0;
    fputs("vantorel: ", stderr);
    vfprintf(stderr, format, arguments);
    fputc('\n', stderr);
}

void SayLine(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    SayArguments(format, arguments);
    va_end(arguments);
}

// Does not save the game: a caller that wants that runs RunLastSave first, as the display does
// when no mode can be set.
void FatalError(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    SayArguments(format, arguments);
    va_end(arguments);
    exit(1);
}

// ---- windows and bitmaps ---------------------------------------------------------

static BitmapRecord *NewBitmap(int32_t width, int32_t height) {
    // Header and pixels share one block, so one Free releases both. Each pixel takes 2 bytes: 240
    // x 320 needs 153600 after the header.
    size_t bytes = sizeof(BitmapRecord) + size_t(width) * size_t(height) * 2;
    BitmapRecord *bitmap = static_cast<BitmapRecord *>(Malloc(bytes));
    if (!bitmap) return 0;
    bitmap->width = uint16_t(width);
    bitmap->height = uint16_t(height);
    bitmap->transparent = 0;
    bitmap->transparentColor = 0;
    return bitmap;
}

WindowRecord *WinCreateOffscreenWindow(int32_t width, int32_t height, int32_t, uint16_t *error) {
    WindowRecord *window = NewBitmap(width, height);
    if (error) *error = window ? 0 : 1;
    return window;
}

void WinDeleteWindow(WindowRecord *window, int32_t) { Free(window); }
WindowRecord *WinGetDisplayWindow(void) { return WinDisplay; }
WindowRecord *WinGetDrawWindow(void) { return WinCurrent; }

// Returns the new window, not the previous one. To restore the old target, take WinGetDrawWindow
// before this call.
WindowRecord *WinSetDrawWindow(WindowRecord *window) {
    WinCurrent = window;
    return window;
}

// The rectangle gives only the size; x and y place the copy in both source and destination. They
// must not be negative, since only the right and bottom edges are cut.
void WinCopyRectangle(WindowRecord *source, WindowRecord *destination,
                      const RectangleRecord *rectangle, int32_t x, int32_t y, int32_t) {
    int32_t dx = ScaleUp(x), dy = ScaleUp(y);
    int32_t cols = ScaleUp(rectangle->width), rows = ScaleUp(rectangle->height);
    int32_t width = destination->width;
    bool toDisplay = destination == WinDisplay;
    // The display's pixels start at screen row 24: rows past the screen's end are cut.
    int32_t height = toDisplay ? VIDEO_HEIGHT - TOP_STRIP_ROWS : destination->height;
    if (dx >= width || dy >= width) return;
    if (dx + cols > width) cols = width - dx;
    if (dy + rows > height) rows = height - dy;
    // The source is read at the same offset, so it limits the copy too; a small source yields a
    // smaller copy, not a read past its pixels.
    if (dx + cols > source->width) cols = source->width - dx;
    if (dy + rows > source->height) rows = source->height - dy;
    // An offset past an edge has made a count negative, which would become a huge size in memcpy.
    if (cols <= 0 || rows <= 0) return;

    const uint16_t *from = BitmapPixels(source) + dy * source->width + dx;
    uint16_t *to;
    int32_t pitch;
    // The display's pixels lie at VIDEO_BASE, not behind the WinDisplay header, and their rows are
    // always DEVICE_WIDTH apart.
    if (toDisplay) {
        if (!VIDEO_BASE) return;
        to = VIDEO_BASE + dy * DEVICE_WIDTH + dx;
        pitch = DEVICE_WIDTH;
    } else {
        to = BitmapPixels(destination) + dy * width + dx;
        pitch = width;
    }
    for (int32_t row = 0; row < rows; row++)
        memcpy(to + row * pitch, from + row * source->width, size_t(cols) * 2);
    // The backend counts rows from the top of the whole screen: logical y 20 is row 30 of the
    // board area and row 54 here.
    if (toDisplay) DeviceUpdateRect(dx, TOP_STRIP_ROWS + dy, cols, rows);
}

BitmapRecord *BmpCreate(int32_t width, int32_t height) { return NewBitmap(width, height); }
void BmpDelete(BitmapRecord *bitmap) { Free(bitmap); }

// Null outputs are skipped. The third value is the bits per pixel, 16 for every bitmap.
void BmpGetDimensions(const BitmapRecord *bitmap, int32_t *width, int32_t *height,
                      uint16_t *third) {
    if (width) *width = bitmap->width;
    if (height) *height = bitmap->height;
    if (third) *third = 16;
}

void RctSetRectangle(RectangleRecord *rectangle, int32_t x, int32_t y, int32_t width,
                     int32_t height) {
    rectangle->x = x;
    rectangle->y = y;
    rectangle->width = width;
    rectangle->height = height;
}
