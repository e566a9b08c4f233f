// pxlib asks its stream for the position and seeks before every record it
// reads: on a file of the disk each of those is a system call, which made
// up a fifth of an import's time. A table wanted whole is read into memory
// once and pxlib's stream is pointed at that copy (its stream functions are
// meant to be replaced).
#pragma once

#include <cstdio>
#include <string>
extern "C" {
#include <paradox.h>
}

struct ParadoxMemoryStream {
    std::string contents;
    long position = 0;
};

// Reads the rest of the open file into memory (keeping the file's position)
// and makes the document read from there. The memory must outlive the
// document; the file stays the caller's to close.
void ReadThroughMemory(pxdoc_t* px, FILE* file, ParadoxMemoryStream& memory);
