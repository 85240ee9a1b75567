// Our stand-ins, on Linux, for the few handheld OS calls the program makes:
// paths in UTF-16, the track-pack directory, the directory search, the message
// box, the hardware-button library and wave output. Same names, and the
// behaviour the callers rely on; nothing more.
#pragma once
#include <stdint.h>

typedef uint16_t WCHAR;
typedef void *HANDLE;
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(-1))
enum { CP_ACP = 0, MAX_PATH = 260, MB_OK = 0 };

// Each byte becomes one code unit, so any Linux path survives the round trip.
// srcLength -1 converts through the terminator. Returns the units written, 0 when
// they do not fit.
int MultiByteToWideChar(uint32_t codePage, uint32_t flags, const char *src, int srcLength,
                        WCHAR *dst, int dstLength);
int CreateDirectoryW(const WCHAR *path, void *securityAttributes);

struct WIN32_FIND_DATAW {
    WCHAR cFileName[MAX_PATH];
};
// The pattern is a directory, a separator and "*.ext"; names match the extension
// without regard to case and come sorted by name, so the order is stable.
HANDLE FindFirstFileW(const WCHAR *pattern, WIN32_FIND_DATAW *found);
int FindNextFileW(HANDLE search, WIN32_FIND_DATAW *found);
int FindClose(HANDLE search);

// The text goes to standard error.
int MessageBoxW(void *owner, const WCHAR *text, const WCHAR *caption, uint32_t type);

// There is no hardware-button library here: loading it fails.
HANDLE LoadLibraryW(const WCHAR *name);
void *GetProcAddressW(HANDLE library, const WCHAR *name);
int FreeLibrary(HANDLE library);

// ---- wave output ----------------------------------------------------------------
enum {
    WAVE_FORMAT_PCM = 1,
    CALLBACK_FUNCTION = 0x00030000,
    WOM_OPEN = 955,
    WOM_CLOSE = 956,
    WOM_DONE = 957,
    WHDR_DONE = 0x00000001,
    WHDR_PREPARED = 0x00000002,
    WHDR_INQUEUE = 0x00000010,
    MMSYSERR_NOERROR = 0,
    MMSYSERR_ERROR = 1,
    MMSYSERR_BADDEVICEID = 2,
};

struct WAVEFORMATEX {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};

struct WAVEHDR {
    char *lpData;
    uint32_t dwBufferLength;
    uint32_t dwBytesRecorded;
    uintptr_t dwUser;
    uint32_t dwFlags;
    uint32_t dwLoops;
    WAVEHDR *lpNext;
    uintptr_t reserved;
};

typedef struct WaveOutStream *HWAVEOUT;
typedef void (*WaveOutCallback)(HWAVEOUT handle, uint32_t message, uintptr_t instance,
                                uintptr_t param1, uintptr_t param2);

uint32_t waveOutGetNumDevs(void);
uint32_t waveOutOpen(HWAVEOUT *handle, uint32_t device, const WAVEFORMATEX *format,
                     WaveOutCallback callback, uintptr_t instance, uint32_t flags);
uint32_t waveOutPrepareHeader(HWAVEOUT handle, WAVEHDR *header, uint32_t size);
uint32_t waveOutWrite(HWAVEOUT handle, WAVEHDR *header, uint32_t size);
uint32_t waveOutUnprepareHeader(HWAVEOUT handle, WAVEHDR *header, uint32_t size);
uint32_t waveOutClose(HWAVEOUT handle);
