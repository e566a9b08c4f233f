// A real console Ui whose answers come from a string and whose output is
// kept, installed as the process's Ui for its lifetime.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ui/console/console_ui.h"

class ConsoleCapture {
public:
    explicit ConsoleCapture(const std::string& answers = "") : answers_(answers)
    {
        in_ = answers_.empty() ? std::fopen("/dev/null", "r")
                               : fmemopen(answers_.data(), answers_.size(), "r");
        out_ = open_memstream(&buffer_, &size_);
        ui_ = std::make_unique<ConsoleUi>(out_, in_);
        Ui::install(ui_.get());
    }
    ~ConsoleCapture()
    {
        ui_.reset();
        std::fclose(in_);
        std::fclose(out_);
        std::free(buffer_);
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    ConsoleUi& ui() { return *ui_; }
    // Everything printed so far, in UTF-8.
    std::string output()
    {
        std::fflush(out_);
        return std::string(buffer_, size_);
    }

private:
    std::string answers_;
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::unique_ptr<ConsoleUi> ui_;
};
