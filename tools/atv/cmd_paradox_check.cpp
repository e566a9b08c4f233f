// atv paradox-check FILE.db [PASSWORD...]: checks a Paradox table's files
// (header, block chain, values and blob pointers, key order, every level of
// the primary index, counters and flags, secondary indexes). Prints "ok" and
// exits 0 for a sound table; prints one fault a line and exits 1 otherwise.
#include <cstdio>

#include "command.h"
#include "db/engine/paradox/paradox_check.h"
#include "platform/codepage.h"

namespace {

int check(const std::vector<std::string>& args)
{
    if (args.empty()) {
        std::fprintf(stderr, "usage: atv paradox-check FILE.db [PASSWORD...]\n");
        return 2;
    }
    std::vector<std::string> passwords;
    for (std::size_t i = 1; i < args.size(); ++i)
        passwords.push_back(Utf8ToWin1252(args[i]));
    const std::vector<std::string> faults = CheckParadoxTable(Utf8ToWin1252(args[0]), passwords);
    for (const std::string& fault : faults)
        std::printf("%s\n", Win1252ToUtf8(fault).c_str());
    if (faults.empty()) std::printf("ok\n");
    return faults.empty() ? 0 : 1;
}

const AtvCommandRegistration reg{{"paradox-check", "FILE.db [PASSWORD...]", check}};

} // namespace
