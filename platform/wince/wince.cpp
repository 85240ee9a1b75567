// Stand-ins for the handheld OS's path, directory, message-box and library calls.
#include "platform/wince/wince.h"

#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/SDLinterface.h"

// Text is widened one byte to one unit and narrowed the same way, so bytes above 127 in a path
// survive the round trip. A directory search is a snapshot: FindFirstFileW gathers and sorts the
// matching names, each later call hands out one more, and FindClose frees the list. Loading a
// library always fails.
int MultiByteToWideChar(uint32_t, uint32_t, const char *src, int srcLength, WCHAR *dst,
                        int dstLength) {
    // A negative length counts the terminator too: "abc" with -1 gives 4, with 3 gives 3 and no
    // terminator is written.
    int count = srcLength < 0 ? int(strlen(src)) + 1 : srcLength;
    if (dstLength == 0) return count;
    if (count > dstLength) return 0;
    for (int i = 0; i < count; i++) dst[i] = WCHAR(uint8_t(src[i]));
    return count;
}

// The low byte of each unit: the inverse of MultiByteToWideChar.
static std::string Narrow(const WCHAR *text) {
    std::string narrow;
    for (; text && *text; text++) narrow.push_back(char(*text & 0xFF));
    return narrow;
}

int CreateDirectoryW(const WCHAR *path, void *) { return mkdir(Narrow(path).c_str(), 0777) == 0; }

struct DirectorySearch {
    std::vector<std::string> names;
    size_t next;
};

// Ignores ASCII case, so ".txt" matches "A.TXT"; an empty suffix matches every name.
static bool MatchesSuffix(const std::string &name, const std::string &suffix) {
    return name.size() >= suffix.size() &&
           strcasecmp(name.c_str() + name.size() - suffix.size(), suffix.c_str()) == 0;
}

static int Yield(DirectorySearch *search, WIN32_FIND_DATAW *found) {
    if (search->next >= search->names.size()) return 0;
    const std::string &name = search->names[search->next++];
    // The bound takes in the terminator; FindFirstFileW skips names of MAX_PATH bytes or more, so
    // at most MAX_PATH units are written.
    for (size_t i = 0; i <= name.size(); i++) found->cFileName[i] = WCHAR(uint8_t(name.c_str()[i]));
    return 1;
}

HANDLE FindFirstFileW(const WCHAR *pattern, WIN32_FIND_DATAW *found) {
    std::string text = Narrow(pattern);
    size_t slash = text.rfind('/');
    std::string directory = slash == std::string::npos ? "." : text.substr(0, slash);
    std::string mask = slash == std::string::npos ? text : text.substr(slash + 1);
    // Only a leading star is a wildcard; a mask without one, even an exact file name, finds
    // nothing.
    if (mask.empty() || mask[0] != '*') return INVALID_HANDLE_VALUE;
    std::string suffix = mask.substr(1);

    DIR *dir = opendir(directory.c_str());
    if (!dir) return INVALID_HANDLE_VALUE;
    DirectorySearch *search = new DirectorySearch{{}, 0};
    while (dirent *entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || name.size() >= MAX_PATH) continue;
        if (MatchesSuffix(name, suffix)) search->names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order; sorting makes the results repeatable.
    std::sort(search->names.begin(), search->names.end());
    // With no match the search is freed here, leaving the caller nothing to close.
    if (!Yield(search, found)) {
        delete search;
        return INVALID_HANDLE_VALUE;
    }
    return search;
}

int FindNextFileW(HANDLE search, WIN32_FIND_DATAW *found) {
    return Yield(static_cast<DirectorySearch *>(search), found);
}

int FindClose(HANDLE search) {
    if (search == INVALID_HANDLE_VALUE) return 0;
    delete static_cast<DirectorySearch *>(search);
    return 1;
}

int MessageBoxW(void *, const WCHAR *text, const WCHAR *, uint32_t) {
    SayLine("%s", Narrow(text).c_str());
    return 1;
}

HANDLE LoadLibraryW(const WCHAR *) { return 0; }
void *GetProcAddressW(HANDLE, const WCHAR *) { return 0; }
int FreeLibrary(HANDLE) { return 0; }
