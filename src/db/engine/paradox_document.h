// One pxlib document (an open or new Paradox file) with pxlib's errors kept
// for the engine's own error, and what reading and writing share: the
// record size of each field type and the day numbering of dates.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
extern "C" {
#include <paradox.h>
}

// Paradox dates count days from 1 January of year 1; pxlib's calendar
// functions count serial day numbers, which are this far apart.
constexpr long kSerialDayOfParadoxDayZero = 1721425;

struct ParadoxDocument {
    std::string error; // pxlib's last error message
    pxdoc_t* px = nullptr;
    bool open = false; // PX_close is due

    ParadoxDocument();
    ~ParadoxDocument();
    ParadoxDocument(const ParadoxDocument&) = delete;
    ParadoxDocument& operator=(const ParadoxDocument&) = delete;

    // Raises EDatabaseError with pxlib's message, or the fallback when it
    // gave none.
    [[noreturn]] void fail(const std::string& fallback) const;
};

struct StdFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using StdFile = std::unique_ptr<FILE, StdFileCloser>;

// Everything in the file, from its start.
std::string StdFileContents(FILE* file);

// Bytes a field of that type takes in a record; size is what an alpha,
// memo, BLOb or bytes field declares it takes.
int ParadoxFieldBytes(char type, int size);
