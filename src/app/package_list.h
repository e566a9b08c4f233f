// The signed package list. Beside the packages the vendor publishes
// Pacotes.txt, signed as a whole (Pacotes.txt.sig): a version number that
// only grows, a moment after which the list is no longer believed, and for
// each package its name, size and SHA-256. A signature over the list binds
// every package to its name and to one release, which a signature over
// each file's bytes alone cannot: a signed older package served again, or
// one served under another package's name, is refused because the list of
// the day says otherwise.
//
// SHA-256 rather than the signature library's generic hash: anyone can
// check a package against its line with the tools every system has
// (sha256sum, Get-FileHash), and the libraries on both platforms provide it.
//
// The text, one item per line (LF or CR LF), nothing else allowed:
//   versao 42
//   validade 2027-01-12T14:05:09Z          (UTC)
//   pacote 48211 9f86d081...0f00a08 Vestra.zip   (size, SHA-256, name to the end of the line)
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "app/accepted_version.h"
#include "app/vendor_key.h"

inline constexpr const char* kPackageListFile = "Pacotes.txt";
inline constexpr const char* kPackageListSignatureFile = "Pacotes.txt.sig";

struct TListedPackage {
    std::int64_t size = 0;
    std::string sha256; // 64 lower-case hexadecimal digits
};

struct TPackageList {
    std::uint64_t version = 0;
    std::int64_t validUntil = 0; // seconds since 1970, UTC
    std::map<std::string, TListedPackage> packages;
};

// The list as the vendor's tool writes it, packages in name order.
std::string PackageListText(const TPackageList& list);
// The text read back; nothing when a line is malformed, an item is missing
// or repeated, or a name is listed twice.
std::optional<TPackageList> ParsePackageList(const std::string& text);

// The list fetched from the server, believed only when the signature is the
// vendor's, the version is not lower than the last one the shop accepted,
// and now (seconds since 1970, UTC) has not passed its validity. refusal
// says why not.
std::optional<TPackageList> AcceptPackageList(const std::string& text, const std::string& signature,
                                              const TPublicKey& key, std::int64_t now,
                                              const TAcceptedVersion& last, std::string& refusal);

// Why a downloaded file is not the package its line describes; empty when
// its size and SHA-256 match.
std::string PackageMismatch(const TListedPackage& listed, const std::string& file);

// The file's SHA-256; nothing when it cannot be read.
std::optional<std::string> FileSha256(const std::string& path);

// "YYYY-MM-DDThh:mm:ssZ" and back.
std::string UtcTimeText(std::int64_t unixTime);
std::optional<std::int64_t> ParseUtcTime(const std::string& text);
// The system clock, in seconds since 1970 (UTC).
std::int64_t UtcNow();
