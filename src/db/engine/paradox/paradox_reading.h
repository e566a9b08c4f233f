// What reading a table's files shares with writing and checking them: a
// file opened with its header checked, the chain of data blocks walked
// once, and blocks read (deciphered) by number.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/engine/paradox/paradox_header.h"
#include "platform/file_stream.h"

namespace paradox {

struct ChainBlock {
    int number = 0;
    int records = 0;
};

struct OpenedFile {
    std::unique_ptr<TFileStream> file;
    Header header;
    std::vector<ChainBlock> chain; // data blocks in the chain's order
};

// Opens and checks a file of the format; an encrypted one only when one of
// the passwords derives its word. With walkChain, the chain of data blocks
// is checked: inside the file, no loops, back links right, used sizes that
// fit, records adding up to the header's count.
OpenedFile OpenChecked(const std::string& path, const std::vector<std::string>& passwords, bool walkChain);

std::vector<ChainBlock> WalkChain(TFileStream& file, const Header& h);

// One block by its number (1 the first after the header), deciphered.
std::string ReadBlock(TFileStream& file, const Header& h, int number);

} // namespace paradox
