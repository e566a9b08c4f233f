// Files as tests make and check them: whole contents in one string, and a
// folder as the sorted relative names under it, written with '/' whatever
// the system's own separator.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Replaces the file's content; throws std::runtime_error when it cannot.
void WriteFile(const std::filesystem::path& path, const std::string& content);
// Adds to the end of the file, making it when missing.
void AppendFile(const std::filesystem::path& path, const std::string& content);
// The whole content; "" for a file that cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// A Windows-1252 text in UTF-16 with its byte-order mark, as a Windows
// editor saves a settings file "in Unicode".
std::string Utf16WithMark(const std::string& win1252, bool bigEndian);

// Every file and folder under dir, by name relative to dir; folders end in
// "/". Sorted.
std::vector<std::string> TreeNames(const std::filesystem::path& dir);
// The same names, each file with its content and each folder with "".
std::map<std::string, std::string> ReadTree(const std::filesystem::path& dir);
