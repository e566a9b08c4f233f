// Whether a downloaded package is the vendor's own. The vendor signs each
// package file with its Ed25519 secret key (the multi-part, pre-hashed form,
// so packages of any size stream through) and publishes the 64-byte
// signature beside it as NAME.sig; the shop's settings hold the public key.
#pragma once

#include <array>
#include <optional>
#include <string>

using TPublicKey = std::array<unsigned char, 32>;
using TSecretKey = std::array<unsigned char, 64>;

inline constexpr const char* kSignatureSuffix = ".sig";

// 64 hexadecimal digits; nothing when the text is anything else.
std::optional<TPublicKey> ParsePublicKey(const std::string& hex);

// True only when signatureFile holds a valid signature of packageFile's
// whole content under key. Paths are Windows-1252, as the program's.
bool PackageSignatureValid(const std::string& packageFile, const std::string& signatureFile,
                           const TPublicKey& key);

// For the vendor's tools: a new key pair, and the signature of a file.
void NewSigningKeys(TPublicKey& publicKey, TSecretKey& secretKey);
bool SignPackage(const std::string& packageFile, const TSecretKey& secretKey, std::string& signature);

std::string ToHex(const unsigned char* bytes, std::size_t size);
// Exactly size bytes written as 2 x size hexadecimal digits.
bool FromHex(const std::string& hex, unsigned char* bytes, std::size_t size);
