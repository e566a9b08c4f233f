// Preloaded into a program of ours (LD_PRELOAD), writes every statement the
// program runs on one SQLite file, in the order run and with the values
// bound to it written in, so that a peer can run exactly the same
// statements with the same transactions. ATV_SQL_TRACE names the output
// file, ATV_SQL_TRACE_DB the last part of the database file's name (other
// connections, such as the engine's in-memory work tables, are not traced).
#include <dlfcn.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using OpenV2 = int (*)(const char*, sqlite3**, int, const char*);

std::FILE* Output()
{
    static std::FILE* out = [] {
        const char* name = std::getenv("ATV_SQL_TRACE");
        return name ? std::fopen(name, "w") : nullptr;
    }();
    return out;
}

bool Traced(const char* file)
{
    const char* wanted = std::getenv("ATV_SQL_TRACE_DB");
    if (wanted == nullptr || file == nullptr) return false;
    const char* slash = std::strrchr(file, '/');
    return std::strcmp(slash ? slash + 1 : file, wanted) == 0;
}

int Statement(unsigned, void*, void* prepared, void* text)
{
    std::FILE* out = Output();
    // Statements run inside triggers come as "-- " comments.
    if (out == nullptr || std::strncmp(static_cast<const char*>(text), "--", 2) == 0) return 0;
    char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(prepared));
    std::string sql = expanded ? expanded : static_cast<const char*>(text);
    sqlite3_free(expanded);
    while (!sql.empty() && (sql.back() == ';' || sql.back() == ' ' || sql.back() == '\n'))
        sql.pop_back();
    std::fprintf(out, "%s;\n", sql.c_str());
    std::fflush(out);
    return 0;
}

} // namespace

extern "C" int sqlite3_open_v2(const char* file, sqlite3** db, int flags, const char* vfs)
{
    static const auto real = reinterpret_cast<OpenV2>(dlsym(RTLD_NEXT, "sqlite3_open_v2"));
    const int result = real(file, db, flags, vfs);
    if (result == SQLITE_OK && Traced(file)) sqlite3_trace_v2(*db, SQLITE_TRACE_STMT, Statement, nullptr);
    return result;
}
