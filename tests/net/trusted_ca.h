// Puts a test's CA where the system's trust store is read from, as a shop's
// system would hold its roots: on Linux the CA bundle the system's TLS
// library reads (SSL_CERT_FILE), on Windows the system's root store.
#pragma once

#include <string>

// caPem: a PEM file holding one certificate.
void TrustTestCa(const std::string& caPem);
