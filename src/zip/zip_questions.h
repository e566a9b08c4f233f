// What the archiver asks the user when no event handler answers for it:
// whether to overwrite a file (Yes, No, No to All, Yes to All), what to do
// after an entry failed (Abort, Retry, Ignore), and a password. The owner
// gives the archiver the way to ask when it builds it, so the archiver
// needs no window system of its own and tests answer through any Ui.
#pragma once

#include <string>

#include "ui/ui.h"

class TZipQuestions {
public:
    virtual ~TZipQuestions() = default;
    // A confirmation box with these buttons; mrNone when it was closed.
    virtual TModalResult Confirm(const std::string& text, unsigned buttons) = 0;
    // A one-line input box hiding what is typed, pre-filled with value;
    // false when cancelled or closed.
    virtual bool AskPassword(const std::string& caption, const std::string& prompt, std::string& value) = 0;
};

// The questions put as the program's boxes.
class TZipUiQuestions final : public TZipQuestions {
public:
    explicit TZipUiQuestions(Ui& ui) : ui_(ui) {}
    TModalResult Confirm(const std::string& text, unsigned buttons) override;
    bool AskPassword(const std::string& caption, const std::string& prompt, std::string& value) override;

private:
    Ui& ui_;
};
