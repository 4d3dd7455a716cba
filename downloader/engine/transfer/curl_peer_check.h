#pragma once

#include <curl/curl.h>

#include <string>

// The engine's own check of an HTTPS server's certificate on libcurl
// transfers, made on every connection after the TLS handshake and before the
// request (and with it any id or body) is sent: the certificate must chain to
// a root the machine trusts, for server authentication, be valid now, and
// name the host of the URL. Schannel checks the same on Windows; Wine's
// Schannel accepts any certificate, so the check is made here as well, the
// same way on both.
namespace engine {

// Installs the check on the handle (CURLOPT_PREREQFUNCTION). Plain http
// connections pass untouched.
void checkPeerBeforeEachRequest(CURL* curl);

// The host part of an absolute URL as libcurl reads it, without the brackets
// of an IPv6 address; empty when the URL cannot be read.
std::string curlUrlHost(const char* url);

}  // namespace engine
