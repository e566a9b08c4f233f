// The vendor's signing key. The vendor signs the package list with its
// Ed25519 secret key; the shop's settings hold the public half, and a list
// is believed only with a valid signature under it.
#pragma once

#include <array>
#include <optional>
#include <string>

using TPublicKey = std::array<unsigned char, 32>;
using TSecretKey = std::array<unsigned char, 64>;

// 64 hexadecimal digits; nothing when the text is anything else.
std::optional<TPublicKey> ParsePublicKey(const std::string& hex);

// A signature travels as 128 hexadecimal digits and a line end: text, so
// that a file moved in an FTP client's text mode still reads the same.
bool SignatureValid(const std::string& message, const std::string& signatureText, const TPublicKey& key);

// For the vendor's tools: a new key pair, and the signature text of a message.
void NewSigningKeys(TPublicKey& publicKey, TSecretKey& secretKey);
std::string SignatureText(const std::string& message, const TSecretKey& secretKey);

std::string ToHex(const unsigned char* bytes, std::size_t size);
// Exactly size bytes written as 2 x size hexadecimal digits.
bool FromHex(const std::string& hex, unsigned char* bytes, std::size_t size);
