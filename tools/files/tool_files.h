// Whole files for the tools: read at once, and written so that a tool that
// fails or is stopped never leaves a partial file behind.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// False when the file cannot be read.
bool ReadFileBytes(const std::string &path, std::vector<uint8_t> *bytes);
bool ReadFileText(const std::string &path, std::string *text);

// Writes a temporary file beside path and renames it over path: the old file,
// or none, stays when anything fails. False when it does.
bool WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes);
bool WriteFileText(const std::string &path, const std::string &text);

// The folder the running program lies in; the folder of argv0 when the system
// does not say.
std::string ProgramDirectory(const char *argv0);
