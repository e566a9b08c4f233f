// Runs a test inside a folder: the working directory is changed for the
// guard's lifetime and restored afterwards.
#pragma once

#include <unistd.h>

#include <climits>
#include <stdexcept>
#include <string>

class CurrentDir {
public:
    explicit CurrentDir(const std::string& dir)
    {
        char buffer[PATH_MAX];
        if (!::getcwd(buffer, sizeof buffer)) throw std::runtime_error("getcwd failed");
        saved_ = buffer;
        if (::chdir(dir.c_str()) != 0) throw std::runtime_error("cannot enter " + dir);
    }
    ~CurrentDir() { (void)!::chdir(saved_.c_str()); }
    CurrentDir(const CurrentDir&) = delete;
    CurrentDir& operator=(const CurrentDir&) = delete;

private:
    std::string saved_;
};
