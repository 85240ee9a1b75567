// The handheld-style calls the game is written against: events, ticks, files,
// preference records, windows and bitmaps. SDL stays behind this header.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

// ---- screen geometry -------------------------------------------------------
enum {
    DEVICE_WIDTH = 240,
    DEVICE_HEIGHT = 320,
    TOP_STRIP_ROWS = 24,     // device rows 0..23
    BOARD_AREA_ROWS = 240,   // device rows 24..263 hold the logical screen
    BOTTOM_STRIP_ROW = 264,  // device rows 264..319
    LOGICAL_SIZE = 160,
};

// Logical to device: (3 v) / 2, truncating toward zero.
static inline int32_t ScaleUp(int32_t v) { return (3 * v) / 2; }

extern char LocalDirectory[256];      // the executable's directory, separator included
extern uint16_t PackDirectory[256];   // LocalDirectory + "TrackPacks", UTF-16
// Where index.bin and data.bin are read, separator included: LocalDirectory, or
// SystemDataDirectory when the program runs installed in the system layout.
extern char ArchiveDirectory[256];
// The data folder a build for the system layout was configured with, separator
// included; empty in a build for a self-contained folder.
extern const char SystemDataDirectory[];
// Sets ArchiveDirectory: LocalDirectory when the archive lies there or when
// systemDirectory is empty, else systemDirectory.
void FindArchiveDirectory(const char *systemDirectory);
// 1 when the program runs installed in the system layout: built for it, and
// with no archive beside the executable, so its archive is the system folder's.
int InstalledSystemWide(void);
extern int32_t VIDEO_WIDTH, VIDEO_HEIGHT;
extern uint16_t *rVIDEO_BASE;         // device row 0 of the screen
extern uint16_t *VIDEO_BASE;          // device row 24: the first row of the board area

// ---- events -----------------------------------------------------------------
enum {
    EventNil = 0,
    EventPenDown = 1,
    EventPenUp = 2,
    EventKeyDown = 4,
    EventAppStop = 22,
};

// The key character of a focus loss and of a tap on a strip: it pauses play
// and, unlike a key, never continues it.
enum { KeyPauseOnly = 0x0600 };

struct EventRecord {
    int32_t kind;
    int16_t penX;       // logical pixels
    int16_t penY;
    uint16_t keyChar;
};

// Waits up to timeout ticks for an event; EVT_WAIT_FOREVER waits for the next
// one with no deadline.
enum { EVT_WAIT_FOREVER = -1 };
void EvtGetEvent(EventRecord *event, int32_t timeout);
uint32_t KeyCurrentState(void);
extern uint32_t Key;

// ---- time, files, preference records ---------------------------------------
uint32_t TimGetTicks(void);
uint32_t SysTicksPerSecond(void);
uint32_t SysTaskDelay(uint32_t ticks);
// What the game is doing, for a platform that keeps the screen awake in play or
// updates itself only outside a level.
enum { ActivityMenu = 0, ActivityLevel = 1, ActivityPlaying = 2 };
void SysNoteActivity(int32_t activity);

FILE *fdiropen(const char *name, const char *mode);
// Builds directory + name into path; 0 when it does not fit.
int JoinPath(char *path, size_t size, const char *directory, const char *name);
// The same in LocalDirectory, and in ArchiveDirectory.
int DirPath(char *path, size_t size, const char *name);
int ArchivePath(char *path, size_t size, const char *name);

int16_t PrefGetAppPreferences(uint32_t creator, uint16_t number, void *buffer,
                              uint16_t *size, int saved);
void PrefSetAppPreferences(uint32_t creator, uint16_t number, int16_t version,
                           const void *data, uint16_t size, int saved);

// Every file the game writes goes through here: a temporary file in the same
// directory, flushed, renamed over the old one, and the directory flushed, so a
// stop at any moment leaves the old content or the new, never a torn file.
// Returns 1 when the new content is in place, 0 when the old file was left alone
// (or, in the page, when the browser would not keep it: DeviceKeepFile).
int FileWriteAtomic(const char *path, const void *data, size_t size);
// Removes what writers killed midway left in the directory (separator
// included): only the temporary files of the game's own saves. Safe only while
// no other copy saves there.
void FileRemoveLeftovers(const char *directory);

// ---- where the saves go ---------------------------------------------------------
// The player's data folder, separator included; empty when there is none.
extern char DataDirectory[256];
// Where the preference records and the high-score export are read and written,
// separator included: LocalDirectory in a self-contained folder that can be
// written, else DataDirectory. SavesWritable is 0 when neither can be written;
// SaveDirectory is then the first of them that holds saves, read but never
// written.
extern char SaveDirectory[256];
extern int SavesWritable;
// Saves that could not be written since the folders were chosen.
extern int32_t SavesLost;
// "$XDG_DATA_HOME/vantorel/", by default "$HOME/.local/share/vantorel/".
const char *UserDataDirectory(void);
// Chooses SaveDirectory, after SetProgramDirectories; creates the data folder
// and its TrackPacks when the saves go there.
void ChooseSaveDirectory(const char *dataDirectory);
// Holds an advisory lock on a file in SaveDirectory while the program runs.
// LOCK_TAKEN when locked, or nothing to lock; LOCK_HELD when another running
// program holds it; LOCK_FAILED (errno says why) when the lock file cannot be
// opened or locked, which keeps the program out as a held lock does.
// The holder writes its process id in the lock file where it may; LockHolder
// is the id read there after LOCK_HELD, 0 when none could be.
enum { LOCK_FAILED = -1, LOCK_HELD = 0, LOCK_TAKEN = 1 };
int LockSaveDirectory(void);
extern int32_t LockHolder;
// Called with LockHolder before the program ends because another copy holds
// the saves: the desktop shows that copy's window. Null does nothing.
extern void (*ShowRunningCopy)(int32_t holder);
// The program's start: chooses and locks the folder of saves, ends the program
// when the lock cannot be taken, clears leftovers, copies the saves a
// self-contained folder that can no longer be written holds into the data
// folder where it lacks them, and says so when no folder can be written.
void OpenSaveDirectory(const char *dataDirectory);
// SaveDirectory + name; 0 when it does not fit.
int SavePath(char *path, size_t size, const char *name);
// Writes a save with FileWriteAtomic; a save that fails is said on standard
// error and counted in SavesLost.
int StoreSave(const char *path, const void *data, size_t size);

enum { PACK_FOLDERS = 3, PACK_FOLDER_SIZE = 256 };
// The TrackPacks folders of the program, the archive and the data folder, in
// that order: those that exist, a folder reached twice listed once.
int ListPackFolders(char folders[PACK_FOLDERS][PACK_FOLDER_SIZE]);
// 1 when a pack's progress file lies beside it in this folder, 0 when in the
// data folder: beside where it can be written, except that a program installed
// for the whole system writes only in the player's data folder; where nothing
// can be written, beside when the saves are read beside the program.
int ProgressBesidePacks(const char *folder);
// Creates the data folder when missing; 1 when it can be written.
int MakeDataDirectory(void);

// ---- ending at once -------------------------------------------------------------
// The game's save of its last whole frame, for a platform that must end the
// program without a stop (its display went away, or cannot be shown again).
void SetLastSave(void (*save)(void));
// Runs it once, when one was set.
void RunLastSave(void);

int32_t MsgBox(const char *text);
int32_t MsgBox_(int32_t first, int32_t second, const char *text);

// A line on standard error left without its end (the sound manager's closing
// line): the next of the program's own lines starts on a line of its own.
extern int32_t StderrLineOpen;
// One line on standard error, after the program's name, on a line of its own.
void SayLine(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The one fatal path: names what is missing on standard error, ends with status 1.
[[noreturn]] void FatalError(const char *format, ...)
    __attribute__((format(printf, 1, 2)));

// ---- the strips ------------------------------------------------------------------
// The bottom strip's pictures ('back' ids): what a tap there does now.
enum { StripInPlay = 2, StripTapToStart = 4, StripTapToContinue = 5, StripPauseChoices = 6 };
// Paints the bottom strip from its picture and shows it; nothing when it is shown
// already, or when the archive lacks the picture.
void ShowBottomStrip(uint16_t pictureId);

// ---- windows and bitmaps ----------------------------------------------------
// One heap block: this header, then the pixel area (plain pixels or runs).
struct BitmapRecord {
    uint16_t width;             // device pixels
    uint16_t height;
    uint16_t transparent;       // 0 plain pixels, else transparent runs
    uint16_t transparentColor;
};
typedef BitmapRecord WindowRecord;

struct RectangleRecord {
    int32_t x, y, width, height;   // logical
};

extern WindowRecord *WinDisplay;
extern WindowRecord *WinCurrent;

WindowRecord *WinCreateOffscreenWindow(int32_t width, int32_t height, int32_t format,
                                       uint16_t *error);
void WinDeleteWindow(WindowRecord *window, int32_t erase);
WindowRecord *WinGetDisplayWindow(void);
WindowRecord *WinGetDrawWindow(void);
WindowRecord *WinSetDrawWindow(WindowRecord *window);
void WinCopyRectangle(WindowRecord *source, WindowRecord *destination,
                      const RectangleRecord *rectangle, int32_t x, int32_t y, int32_t mode);

BitmapRecord *BmpCreate(int32_t width, int32_t height);
void BmpDelete(BitmapRecord *bitmap);
void BmpGetDimensions(const BitmapRecord *bitmap, int32_t *width, int32_t *height,
                      uint16_t *third);
void RctSetRectangle(RectangleRecord *rectangle, int32_t x, int32_t y, int32_t width,
                     int32_t height);

static inline uint16_t *BitmapPixels(BitmapRecord *bitmap) {
    return reinterpret_cast<uint16_t *>(bitmap + 1);
}
