// The updater window of the Win32 Ui: a 362 x 126 client area in the
// button-face colour, the title in bold blue over its red shadow, and the
// gauge GVestra. Handles are HWNDs passed as opaque pointers.
#pragma once

#include <string>

#include "ui/ui.h"

// Creates the window hidden, centred on the screen's work area. cursor is
// read whenever the window sets the mouse cursor.
void* CreateUpdaterWindow(const std::string& caption, const std::string& title, const TGauge& gauge,
                          const TCursor& cursor);
// Draws the gauge again at once, even while the thread is busy.
void RepaintGauge(void* window);

// The gauge's place in the client area.
inline constexpr int kGaugeLeft = 16;
inline constexpr int kGaugeTop = 72;
inline constexpr int kGaugeWidth = 329;
inline constexpr int kGaugeHeight = 17;
