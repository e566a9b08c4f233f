// Loading a library when it is first needed rather than when the program
// starts, so that the program runs on machines without it (the Firebird
// client on most workstations) and fails only where it is used.
#pragma once

#include <initializer_list>
#include <string>

class SharedLibrary {
public:
    // Tries each name in turn; loaded() tells whether one was found.
    explicit SharedLibrary(std::initializer_list<const char*> names);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // The address of an exported function, or null.
    void* symbol(const char* name) const;

private:
    void* handle_ = nullptr;
};
