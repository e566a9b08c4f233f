// A real console Ui whose answers come from a string and whose output is
// kept, installed as the process's Ui for its lifetime.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "ui/console/console_ui.h"

class ConsoleCapture {
public:
    // Both streams are temporary files: memory streams are not on every platform.
    explicit ConsoleCapture(const std::string& answers = "")
    {
        in_ = std::tmpfile();
        std::fwrite(answers.data(), 1, answers.size(), in_);
        std::rewind(in_);
        out_ = std::tmpfile();
        ui_ = std::make_unique<ConsoleUi>(out_, in_);
        Ui::install(ui_.get());
    }
    ~ConsoleCapture()
    {
        ui_.reset();
        std::fclose(in_);
        std::fclose(out_);
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    ConsoleUi& ui() { return *ui_; }
    // Everything printed so far, in UTF-8.
    std::string output()
    {
        std::fflush(out_);
        const long end = std::ftell(out_);
        std::string text(std::size_t(end), '\0');
        std::rewind(out_);
        text.resize(std::fread(text.data(), 1, text.size(), out_));
        std::fseek(out_, 0, SEEK_END);
        return text;
    }

private:
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    std::unique_ptr<ConsoleUi> ui_;
};
