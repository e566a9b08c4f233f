// The certificates of the system's trust store, for a TLS library that
// keeps none of its own: on Windows those of the system's root store (each
// in DER), elsewhere the system's CA bundle (one PEM text) — the file
// SSL_CERT_FILE names when set, as OpenSSL reads it, else the first of the
// distributions' usual places that exists.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> SystemRootCertificates();
