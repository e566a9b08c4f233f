// Traditional PKWARE encryption (the application note's "ZipCrypto"): the
// three keys, the 12-byte header check and decryption of entry data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::size_t kEncryptionHeaderSize = 12;

class TZipKeys {
public:
    explicit TZipKeys(const std::string& password);
    void Decrypt(unsigned char* data, std::size_t length);

private:
    void update(unsigned char plain);
    unsigned char streamByte() const;

    std::uint32_t key0_ = 0x12345678;
    std::uint32_t key1_ = 0x23456789;
    std::uint32_t key2_ = 0x34567890;
};

// Decrypts the encryption header with the password's keys; true when its
// last byte equals the check byte. The keys are left ready for the data.
bool CheckEncryptionHeader(TZipKeys& keys, unsigned char (&header)[kEncryptionHeaderSize],
                           unsigned char checkByte);
