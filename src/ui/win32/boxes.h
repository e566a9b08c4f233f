// Modal boxes of the Win32 Ui, owned by window (an HWND or null): the
// message box, the box with Abort/Retry/Ignore or Yes/No/No to All/Yes to
// All (with the same button texts as the Linux window's boxes), and the
// one-line input box.
#pragma once

#include <optional>
#include <string>

#include "ui/ui.h"

// No type: a plain box without an icon. No configured secret is shown.
TModalResult ShowMessageBox(void* window, const std::string& text, std::optional<TMsgDlgType> type,
                            unsigned buttons);
bool ShowInputBox(void* window, const std::string& caption, const std::string& prompt, std::string& value,
                  bool masked);
