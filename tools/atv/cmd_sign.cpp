// atv keygen / atv sign: the vendor's side of the package signatures.
//   atv keygen SECRET_FILE     makes a key pair, keeps the secret key in
//                              SECRET_FILE (hexadecimal, readable by its owner
//                              only, never overwritten) and prints the public
//                              key for the shops' setting ChavePublica
//   atv sign SECRET_FILE PACKAGE...   writes PACKAGE.sig beside each package
#include <cstdio>
#include <fstream>

#include "app/package_signature.h"
#include "command.h"
#include "platform/files.h"

namespace {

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

int sign(const std::vector<std::string>& args)
{
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: atv sign SECRET_FILE PACKAGE...\n");
        return 2;
    }
    TSecretKey key{};
    if (!readSecretKey(args[0], key)) {
        std::fprintf(stderr, "atv sign: %s holds no secret key\n", args[0].c_str());
        return 1;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string signature;
        if (!SignPackage(args[i], key, signature)) {
            std::fprintf(stderr, "atv sign: cannot read %s\n", args[i].c_str());
            return 1;
        }
        std::ofstream(args[i] + kSignatureSuffix, std::ios::binary) << signature;
    }
    return 0;
}

const AtvCommandRegistration keygenCommand{{"keygen", "SECRET_FILE", keygen}};
const AtvCommandRegistration signCommand{{"sign", "SECRET_FILE PACKAGE...", sign}};

} // namespace
