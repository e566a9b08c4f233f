/*
 * Makes the Win32 Ui when a window is wanted, else the console Ui, and installs it as current;
 * argc and argv go unused.
 */
#include "ui/make_ui.h"

#include "ui/console/console_ui.h"
#include "ui/win32/win32_ui.h"

std::unique_ptr<Ui> MakeUi(int& /*argc*/, char** /*argv*/)
{
    std::unique_ptr<Ui> ui;
    if (WindowWanted())
        ui = std::make_unique<Win32Ui>();
    else
        ui = std::make_unique<ConsoleUi>();
    Ui::install(ui.get());
    return ui;
}
