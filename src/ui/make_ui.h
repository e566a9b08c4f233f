// Chooses the Ui: the platform's window (Qt on Linux, Win32 on Windows)
// when WindowWanted(), the console otherwise; the chosen one is installed.
#pragma once

#include <memory>

#include "ui/ui.h"

std::unique_ptr<Ui> MakeUi(int& argc, char** argv);
