// FTP replies: where one ends, and what the client reads from its lines
// (the byte count a reply to RETR announces, the data port of a reply to
// PASV). ReadFtpReply is the one reader of replies: the greeting, the answer
// to every command and the completion of a transfer all go through it.
#pragma once

#include <functional>
#include <string>

#include "platform/exception.h"

// A reply of the server that fails the operation; the message is the reply
// line with its CR LF, or what was wrong with the reply.
class FTPException : public Exception {
public:
    using Exception::Exception;
};

struct FtpReply {
    std::string first; // the line that carries the number, with its line end
    std::string last;  // the line that ended the reply (first for a one-line reply)
    int number = 0;    // the three-digit code
};

// Upper bound of one reply, continuation lines included: far above any
// reply a server gives to the commands sent here, and below the staging
// area, so a single line that never ends exceeds it too.
inline constexpr std::size_t kMaxReplyBytes = 65536;

// Reads one whole reply through readLine, which returns one line with its
// LF, or "" when the connection closed. The first line must start with a
// three-digit code; with "-" right after it the reply goes on, whatever the
// middle lines hold, up to the line that starts with the same code and a
// space. Raises ESockError when the connection
// closes before the reply ends, FTPException for a reply without a code or
// longer than kMaxReplyBytes.
FtpReply ReadFtpReply(const std::function<std::string()>& readLine);

// The line that ends a multi-line reply whose first line is first: the same
// three digits, then a space (or the line's end).
bool EndsReply(const std::string& first, const std::string& line);

// The number before the first "BYTE" (any case), e.g. 123456 for
// "150 Opening BINARY mode data connection for f.zip (123456 bytes).";
// 0 when there is none or it does not fit a signed 32-bit integer.
int SizeFromReply(const std::string& line);

// Field n (from 1) of a line split at commas: field 1 starts at the line's
// start, the last runs to its end; "" past the last field.
std::string CommaField(const std::string& line, int n);

// The data port of a reply to PASV, from fields 5 and 6 counted from the
// line's start (the sixth cut before its ")"). Raises EConvertError
// "'%s' is not a valid integer value" for a field that is not a number.
int PassivePortFromReply(const std::string& line);
