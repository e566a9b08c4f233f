// The one error type of the program. Every failure travels as an Exception
// carrying a message in Windows-1252; the specialised errors of the socket
// layer, the FTP client, the archiver and the database engine derive from it,
// so that whatever escapes a step ends up in the window's default error box.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// Raised by the integer conversion when a text is not a decimal integer.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
