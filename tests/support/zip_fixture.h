// Fixture archives made at test time by real archivers (Info-ZIP zip,
// Python's zipfile, 7-Zip, bsdtar), and the trees they extract to.
#pragma once

#include <map>
#include <string>

// Runs a shell command; throws std::runtime_error when it exits non-zero.
void RunCommand(const std::string& command);
// Runs a Python 3 script (Debian's interpreter) in the folder dir; the
// script's own text may use zipfile, os, struct.
void RunPython(const std::string& dir, const std::string& script);

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);

// Every file and folder under dir: relative path -> content; folders end in
// "/" and map to "".
std::map<std::string, std::string> ReadTree(const std::string& dir);
