/*
 * Makes the Qt Ui when a window is wanted, else the console Ui, installs it as current and returns
 * it.
 */
#include "ui/make_ui.h"

#include "ui/console/console_ui.h"
#include "ui/qt/qt_ui.h"

std::unique_ptr<Ui> MakeUi(int& argc, char** argv)
{
    std::unique_ptr<Ui> ui;
    if (WindowWanted())
        ui = std::make_unique<QtUi>(argc, argv);
    else
        ui = std::make_unique<ConsoleUi>();
    Ui::install(ui.get());
    return ui;
}
