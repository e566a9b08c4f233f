// Windows-1252 strings to and from Qt's Unicode strings.
#pragma once

#include <QString>
#include <string>

QString FromWin1252(const std::string& text);
std::string ToWin1252(const QString& text);
