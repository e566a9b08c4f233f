// The format's encryption of data blocks and blob files. The header does
// not hold the password but a 32-bit word derived from it, which is also
// the key: a table is only opened when one of the passwords given derives
// that word, so nothing is read without the password the engine would ask
// for. Data and index blocks are enciphered in 256-byte chunks keyed by the
// word, the chunk's place in the block and the block's number; blob files
// in 256-byte chunks keyed by the word alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace paradox {

// The header's word for a password; 0 for none.
std::uint32_t PasswordWord(const std::string& password);

void EncryptBlock(char* data, std::size_t bytes, std::uint32_t word, unsigned blockNumber);
void DecryptBlock(char* data, std::size_t bytes, std::uint32_t word, unsigned blockNumber);
void EncryptBlob(char* data, std::size_t bytes, std::uint32_t word);
void DecryptBlob(char* data, std::size_t bytes, std::uint32_t word);

} // namespace paradox
