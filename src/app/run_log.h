// The record of every run, for whoever supports a shop after the window is
// gone: AtualizarVersao.log in the program directory, one dated line per
// event, appended run after run. Each line is written at once, so a run
// that is killed keeps what it did so far. The file is kept under kMaxSize
// by dropping its older half when it would grow past it. It is only ever a
// regular file of the program folder: where a symbolic link, a junction or
// anything else that is not such a file has the name, nothing is logged.
// Writing it never stops the run: a log that cannot be written is simply
// not written.
#pragma once

#include <cstddef>
#include <string>

class TRunLog {
public:
    static constexpr const char* kFileName = "AtualizarVersao.log";
    // Big enough for a few hundred runs, small enough to mail or open in
    // any editor on the shop's computer.
    static constexpr std::size_t kMaxSize = 1024 * 1024;

    // The file is programDir + kFileName. Every line passes through
    // MaskSecrets: no configured secret reaches it.
    explicit TRunLog(const std::string& programDir);

    // One line: local date and time, then the event (Windows-1252, stored
    // as UTF-8). Control characters become blanks, so one event stays one
    // line whatever a server put in it.
    void Write(const std::string& event) noexcept;

    const std::string& Path() const { return path_; }

private:
    void keepRoomFor(std::size_t size) const;

    std::string path_;
};
