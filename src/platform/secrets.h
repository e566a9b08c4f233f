// The secrets the program was configured with (server and database
// passwords), kept in one process-wide list so that every text leaving the
// program for a person (a message box, the window, standard error, a log)
// can be cleaned of them in one place, whatever a server or a driver echoed.
#pragma once

#include <string>

// Adds a secret; empty texts and repeats are ignored.
void RegisterSecret(const std::string& secret);
// Forgets every secret (for tests).
void ClearSecrets();

// The text with every registered secret replaced by "****" wherever it
// stands whole: with no letter or digit right before or after it. A short
// secret therefore hides "PASS a" and "password a is wrong" but leaves the
// "a" of "Driver Manager" alone. Longer secrets are matched first.
std::string MaskSecrets(const std::string& text);
