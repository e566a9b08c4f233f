// The errors of the socket layer and the texts of the sockets library's
// error codes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/exception.h"

class ESockError : public Exception {
public:
    using Exception::Exception;
};

// A wait ended by Cancel (directly, by Abort or by the time-out timer).
class EAbortError : public ESockError {
public:
    using ESockError::ESockError;
};

// A value outside the range of the field that receives it.
class ERangeError : public Exception {
public:
    ERangeError() : Exception("Range check error") {}
};

// "10061:Connection refused" for a known code, "Unknown Error No. N" for
// any other, "" for 0.
std::string SocketErrorText(std::uint16_t code);
