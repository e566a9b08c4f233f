// Fixture archives made at test time by real archivers (Info-ZIP zip,
// Python's zipfile, 7-Zip, bsdtar).
#pragma once

#include <string>

// Runs a shell command; throws std::runtime_error when it exits non-zero.
void RunCommand(const std::string& command);
// Runs a Python 3 script (Debian's interpreter) in the folder dir; the
// script's own text may use zipfile, os, struct.
void RunPython(const std::string& dir, const std::string& script);
