/*
 * Shows the Win32 Ui's modal boxes. A box with only OK goes through MessageBoxW; every other
 * button set becomes a task dialog whose custom buttons get ids from kFirstButtonId by table
 * position, mapped back to results on return. The input box is a dialog template built in memory
 * by Template and run by DialogBoxIndirectParamW, with inputBoxProc reading and writing an
 * InputBox passed through the dialog's user data. Shown texts are passed through MaskSecrets and
 * then converted from Windows-1252 to wide strings.
 */
#include <windows.h>

#include <commctrl.h>

#include "ui/win32/boxes.h"

#include <vector>

#include "platform/codepage.h"
#include "platform/secrets.h"

namespace {

// The button texts of the Linux window's boxes (Qt's Brazilian Portuguese).
struct Button {
    unsigned button;
    const wchar_t* text;
    TModalResult result;
};

// A row's index fixes its button id: mbYes is 100, mbNo 101, and so on up to mbYesToAll at 108.
constexpr Button kButtons[] = {
    {mbYes, L"&Sim", TModalResult::mrYes},
    {mbNo, L"&N\u00e3o", TModalResult::mrNo},
    {mbOK, L"OK", TModalResult::mrOk},
    {mbCancel, L"Cancelar", TModalResult::mrCancel},
    {mbAbort, L"Cancelar", TModalResult::mrAbort},
    {mbRetry, L"Repetir", TModalResult::mrRetry},
    {mbIgnore, L"Ignorar", TModalResult::mrIgnore},
    {mbNoToAll, L"N\u00e3&o para tudo", TModalResult::mrNoToAll},
    {mbYesToAll, L"Sim par&a tudo", TModalResult::mrYesToAll},
};
constexpr int kFirstButtonId = 100;

const wchar_t kCaption[] = L"AtualizarVersao";

// Closing a box counts as its most cautious button.
TModalResult escapeOf(unsigned buttons)
{
    // Same priority as the Qt window: with mbYes|mbNo, closing answers mrNo; with none of the four
    // listed bits, it answers mrNone.
    for (const unsigned b : {unsigned(mbCancel), unsigned(mbAbort), unsigned(mbNo), unsigned(mbOK)})
        if (buttons & b)
            for (const auto& m : kButtons)
                if (m.button == b) return m.result;
    return TModalResult::mrNone;
}

UINT messageBoxIcon(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return MB_ICONWARNING;
    case TMsgDlgType::mtError:
        return MB_ICONERROR;
    case TMsgDlgType::mtInformation:
        return MB_ICONINFORMATION;
    case TMsgDlgType::mtConfirmation:
        return MB_ICONQUESTION;
    }
    return 0;
}

PCWSTR taskDialogIcon(TMsgDlgType type)
{
    switch (type) {
    case TMsgDlgType::mtWarning:
        return TD_WARNING_ICON;
    case TMsgDlgType::mtError:
        return TD_ERROR_ICON;
    case TMsgDlgType::mtInformation:
        return TD_INFORMATION_ICON;
    case TMsgDlgType::mtConfirmation:
        return TD_INFORMATION_ICON;
    }
    return nullptr;
}

} // namespace

TModalResult ShowMessageBox(void* window, const std::string& text, std::optional<TMsgDlgType> type,
                            unsigned buttons)
{
    const HWND owner = static_cast<HWND>(window);
    // Error texts may carry what a server or a driver echoed.
    const std::wstring message = Win1252ToWide(MaskSecrets(text));
    // Exactly mbOK alone; OK together with Cancel still takes the task dialog path. This box can
    // only be answered with OK, so the result is fixed.
    if (buttons == mbOK) {
        const UINT icon = type ? messageBoxIcon(*type) : 0;
        MessageBoxW(owner, message.c_str(), kCaption, MB_OK | icon | MB_TASKMODAL);
        return TModalResult::mrOk;
    }
    // The other button sets have no MessageBox style: a task dialog with the
    // buttons of our own.
    std::vector<TASKDIALOG_BUTTON> chosen;
    for (std::size_t i = 0; i < std::size(kButtons); ++i)
        if (buttons & kButtons[i].button) chosen.push_back({int(kFirstButtonId + i), kButtons[i].text});
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = kCaption;
    config.pszMainIcon = type ? taskDialogIcon(*type) : nullptr;
    config.pszContent = message.c_str();
    config.cButtons = UINT(chosen.size());
    config.pButtons = chosen.data();
    config.nDefaultButton = chosen.empty() ? 0 : chosen.front().nButtonID;
    int pressed = 0;
    // A failed call counts as closing the box without a choice.
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) return TModalResult::mrNone;
    // Cancelling with Escape or the close box reports IDCANCEL, which lies outside 100..108 and so
    // falls through to escapeOf.
    if (pressed >= kFirstButtonId && pressed < kFirstButtonId + int(std::size(kButtons)))
        return kButtons[pressed - kFirstButtonId].result;
    return escapeOf(buttons);
}

namespace {

struct InputBox {
    std::wstring caption;
    std::wstring prompt;
    std::wstring value;
};

constexpr int kPromptId = 100;
constexpr int kEditId = 101;

// A dialog template in memory: DLGTEMPLATE, then menu, class, title and
// font, then each DLGITEMTEMPLATE on a DWORD boundary with class, text and
// creation data.
class Template {
public:
    // The item count must equal the number of item() calls that follow; ShowInputBox passes 4 for
    // its four controls.
    void dialog(DWORD style, short width, short height, WORD items)
    {
        words(DWORD(style | DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU));
        words(DWORD(0));
        data_.push_back(items);
        // x and y stay 0 because DS_CENTER places the dialog; width and height are in dialog
        // units.
        for (const short v : {short(0), short(0), width, height})
            data_.push_back(WORD(v));
        data_.push_back(0); // no menu
        data_.push_back(0); // the standard dialog class
        // Empty title; inputBoxProc sets the caption in WM_INITDIALOG.
        data_.push_back(0); // title set later
        data_.push_back(8); // font size
        text(L"MS Shell Dlg");
    }

    void item(DWORD style, short x, short y, short width, short height, WORD id, WORD classAtom,
              const wchar_t* title)
    {
        // data_ holds WORDs, so an odd count means the next item would start mid-DWORD; one
        // padding WORD keeps it aligned.
        if (data_.size() % 2) data_.push_back(0);
        words(DWORD(style | WS_CHILD | WS_VISIBLE));
        words(DWORD(0));
        for (const short v : {x, y, width, height})
            data_.push_back(WORD(v));
        data_.push_back(id);
        // 0xFFFF says the class is given as the atom in the next WORD rather than as a name.
        data_.push_back(0xFFFF);
        data_.push_back(classAtom);
        text(title);
        data_.push_back(0); // no creation data
    }

    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(data_.data()); }

private:
    void words(DWORD value)
    {
        data_.push_back(LOWORD(value));
        data_.push_back(HIWORD(value));
    }
    void text(const wchar_t* s)
    {
        for (; *s; ++s)
            data_.push_back(WORD(*s));
        data_.push_back(0);
    }

    std::vector<WORD> data_;
};

constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;

INT_PTR CALLBACK inputBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG stores it; only the WM_COMMAND branch reads it, and that comes
    // later.
    auto* box = reinterpret_cast<InputBox*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        box = reinterpret_cast<InputBox*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, LONG_PTR(box));
        SetWindowTextW(dialog, box->caption.c_str());
        SetDlgItemTextW(dialog, kPromptId, box->prompt.c_str());
        SetDlgItemTextW(dialog, kEditId, box->value.c_str());
        // Selecting all the text means typing replaces it; returning TRUE lets the dialog focus
        // the first tab stop, the edit.
        SendDlgItemMessageW(dialog, kEditId, EM_SETSEL, 0, -1);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            const HWND edit = GetDlgItem(dialog, kEditId);
            // One extra character for the terminator GetWindowTextW writes; the string is then cut
            // to the count it copied.
            std::wstring text(std::size_t(GetWindowTextLengthW(edit)) + 1, L'\0');
            text.resize(std::size_t(GetWindowTextW(edit, text.data(), int(text.size()))));
            box->value = text;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            // Cancel leaves box->value as it was, so the caller's value is untouched.
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

} // namespace

bool ShowInputBox(void* window, const std::string& caption, const std::string& prompt, std::string& value,
                  bool masked)
{
    Template t;
    t.dialog(0, 180, 63, 4);
    t.item(SS_LEFT, 4, 8, 172, 8, kPromptId, kStaticClass, L"");
    t.item(WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | (masked ? ES_PASSWORD : 0), 4, 19, 172, 12, kEditId,
           kEditClass, L"");
    t.item(BS_DEFPUSHBUTTON | WS_TABSTOP, 47, 40, 50, 14, IDOK, kButtonClass, L"OK");
    t.item(BS_PUSHBUTTON | WS_TABSTOP, 101, 40, 50, 14, IDCANCEL, kButtonClass, L"Cancelar");
    // The caption and prompt are masked; the value is converted as it is.
    InputBox box{Win1252ToWide(MaskSecrets(caption)), Win1252ToWide(MaskSecrets(prompt)),
                 Win1252ToWide(value)};
    const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.get(),
                                                   static_cast<HWND>(window), inputBoxProc, LPARAM(&box));
    // Any answer other than IDOK, including a failure of the call, leaves value unchanged.
    if (answer != IDOK) return false;
    value = WideToWin1252(box.value);
    return true;
}
