// Paths as they leave the program. Inside, a path is a Windows-1252 string
// with '\' or '/' between its parts (Corvanta.ini's Caminho, the program's
// own folder, names from the packages); every receiver outside wants it in
// a text of its own, and a folder such as "Confecção Lojã" reaches the
// right file only when each gets its own. This is the one place that knows
// which: every call that hands a path out goes through PathFor.
//
// The run log and the window take whole texts in Windows-1252 and convert
// them at their own edge (UTF-8 for the log and the terminal, UTF-16 for
// the window), so a path inside a message or a log line needs nothing here.
#pragma once

#include <string>

enum class TPathReceiver {
    // The C runtime's and the system's narrow file calls (fopen, open, the
    // "A" functions): UTF-8 on Linux; on Windows the workstation's ANSI code
    // page, which is Windows-1252 where the program is used. Separators are
    // the platform's.
    FileSystem,
    // SQLite's file names: UTF-8 on every platform (on Windows SQLite turns
    // them into UTF-16 itself). Separators are the platform's.
    Sqlite,
    // The Firebird client's database names ("host/port:path"): the client
    // reads them in the system's code page (UTF-8 on Linux, the ANSI code
    // page on Windows) and sends them on in UTF-8. The path names a file on
    // the server, whose separators are the server's: they stay as written.
    Firebird,
    // A file on the update server, in FTP commands: UTF-8, as the
    // protocol's extension for names beyond ASCII has it and the servers of
    // today read them. Separators stay as written ('/').
    FtpServer,
};

std::string PathFor(TPathReceiver receiver, const std::string& path);
