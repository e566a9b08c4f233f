// Chooses the Ui: the Qt window when a display is available, the console
// otherwise.
#pragma once

#include <memory>

#include "ui/ui.h"

std::unique_ptr<Ui> MakeUi(int& argc, char** argv);
