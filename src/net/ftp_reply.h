// Reading FTP reply lines: the byte count a reply to RETR announces and the
// fields of the reply to PASV.
#pragma once

#include <string>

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

// A line that continues a multi-line reply: it starts with a space or has
// "-" right after a three-digit number.
bool ContinuesReply(const std::string& line);
