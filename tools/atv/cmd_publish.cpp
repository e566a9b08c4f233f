// atv keygen / atv publish: the vendor's side of the signed package list.
//   atv keygen SECRET_FILE     makes a key pair, keeps the secret key in
//                              SECRET_FILE (hexadecimal, readable by its owner
//                              only, never overwritten) and prints the public
//                              key for the shops' setting ChavePublica
//   atv publish DIR [DIR...] --key SECRET_FILE --version N --valid-days D
//                              writes Pacotes.txt and Pacotes.txt.sig into the
//                              first DIR: every *.zip of the folders named,
//                              with size and SHA-256, valid for D days
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/package_list.h"
#include "app/vendor_key.h"
#include "command.h"
#include "platform/codepage.h"
#include "platform/convert.h"
#include "platform/files.h"

namespace {

constexpr int kLongestValidity = 3650; // ten years, in days

std::string utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path fromUtf8(const std::string& text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

bool readSecretKey(const std::string& path, TSecretKey& key)
{
    std::ifstream in(path);
    std::string hex;
    return (in >> hex) && FromHex(hex, key.data(), key.size());
}

int keygen(const std::vector<std::string>& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: atv keygen SECRET_FILE\n");
        return 2;
    }
    TPublicKey publicKey{};
    TSecretKey secretKey{};
    NewSigningKeys(publicKey, secretKey);
    // Binary: the key file reads the same on every platform (no CR LF).
    const NewPrivateFile result =
        WriteNewPrivateFile(args[0], ToHex(secretKey.data(), secretKey.size()) + "\n");
    if (result == NewPrivateFile::NotCreated) {
        std::fprintf(stderr, "atv keygen: cannot create %s (it must not exist yet)\n", args[0].c_str());
        return 1;
    }
    if (result == NewPrivateFile::NotWritten) {
        std::fprintf(stderr, "atv keygen: cannot write %s\n", args[0].c_str());
        return 1;
    }
    std::printf("%s\n", ToHex(publicKey.data(), publicKey.size()).c_str());
    return 0;
}

struct PublishOptions {
    std::vector<std::string> folders;
    std::string keyFile;
    std::uint64_t version = 0;
    int validDays = 0;
};

bool parse(const std::vector<std::string>& args, PublishOptions& options)
{
    bool haveVersion = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--key" && hasValue) {
            options.keyFile = args[++i];
        } else if (args[i] == "--version" && hasValue) {
            haveVersion = ParseVersion(args[++i], options.version);
            if (!haveVersion) return false;
        } else if (args[i] == "--valid-days" && hasValue) {
            const std::string days = args[++i];
            if (days.empty() || days.size() > 4 || days.find_first_not_of("0123456789") != std::string::npos)
                return false;
            options.validDays = DigitsToInt(days);
        } else if (args[i].rfind("--", 0) == 0) {
            return false;
        } else {
            options.folders.push_back(args[i]);
        }
    }
    return !options.folders.empty() && !options.keyFile.empty() && haveVersion && options.validDays >= 1 &&
           options.validDays <= kLongestValidity;
}

// Every *.zip of the folder onto the list; false (with a message) when one
// cannot be read or its name is listed already.
bool addPackages(const std::string& folder, TPackageList& list)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fromUtf8(folder), error)) {
        const std::string utf8Name = utf8(entry.path().filename());
        if (!entry.is_regular_file() || entry.path().extension() != ".zip") continue;
        // The updater names its packages in its own code page.
        const std::string name = Utf8ToWin1252(utf8Name);
        const std::string path = Utf8ToWin1252(utf8(entry.path()));
        const auto size = FileSize(path);
        const auto hash = FileSha256(path);
        if (!size || !hash) {
            std::fprintf(stderr, "atv publish: cannot read %s\n", utf8(entry.path()).c_str());
            return false;
        }
        if (!list.packages.emplace(name, TListedPackage{*size, *hash}).second) {
            std::fprintf(stderr, "atv publish: %s is in two of the folders\n", utf8Name.c_str());
            return false;
        }
    }
    if (!error) return true;
    std::fprintf(stderr, "atv publish: cannot read the folder %s\n", folder.c_str());
    return false;
}

bool writeFile(const std::string& path, const std::string& content)
{
    std::ofstream out(fromUtf8(path), std::ios::binary | std::ios::trunc);
    return out.write(content.data(), std::streamsize(content.size())) && out.flush();
}

int publish(const std::vector<std::string>& args)
{
    PublishOptions options;
    if (!parse(args, options)) {
        std::fprintf(stderr,
                     "usage: atv publish DIR [DIR...] --key SECRET_FILE --version N --valid-days D"
                     " (D from 1 to %d)\n",
                     kLongestValidity);
        return 2;
    }
    TSecretKey key{};
    if (!readSecretKey(options.keyFile, key)) {
        std::fprintf(stderr, "atv publish: %s holds no secret key\n", options.keyFile.c_str());
        return 1;
    }
    TPackageList list;
    list.version = options.version;
    list.validUntil = UtcNow() + std::int64_t(options.validDays) * 86400;
    for (const std::string& folder : options.folders)
        if (!addPackages(folder, list)) return 1;
    const std::string text = PackageListText(list);
    const std::string folder = options.folders.front() + "/";
    if (!writeFile(folder + kPackageListFile, text) ||
        !writeFile(folder + kPackageListSignatureFile, SignatureText(text, key))) {
        std::fprintf(stderr, "atv publish: cannot write the list into %s\n", options.folders.front().c_str());
        return 1;
    }
    std::printf("%s: version %s, %zu packages, valid until %s\n", kPackageListFile,
                std::to_string(list.version).c_str(), list.packages.size(),
                UtcTimeText(list.validUntil).c_str());
    return 0;
}

const AtvCommandRegistration keygenCommand{{"keygen", "SECRET_FILE", keygen}};
const AtvCommandRegistration publishCommand{
    {"publish", "DIR [DIR...] --key SECRET_FILE --version N --valid-days D", publish}};

} // namespace
