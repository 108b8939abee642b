#pragma once
// What the development backend keeps in its data folder besides the
// database: its secrets (made once, owner-only files) and, when no
// certificate is given, a certificate authority of its own and the
// service's certificate signed by it. Clients trust the authority's file
// (ca.pem) as their CA file.

#include <string>
#include <vector>

namespace Quillmoor::DevBackend {

// The folder, made with its parents (owner-only) when missing.
void EnsureFolder(const std::string& folder);

// The secret in `path`; made by `make` and written owner-only when the file
// is missing or empty. Throws std::runtime_error when it can't be written or
// when an existing file is readable by others.
std::string LoadOrCreateSecret(const std::string& path, std::string (*make)());

struct CertificateFiles {
    std::string caFile;    // the authority clients trust
    std::string certFile;  // the service's certificate
    std::string keyFile;   // its key (owner-only)
};
// The folder's authority and service certificate for `names` (subject
// alternative names such as "IP:127.0.0.1,DNS:localhost"), made when
// missing, when the names changed or when the certificate is near its end.
CertificateFiles EnsureCertificates(const std::string& folder, const std::string& names);

}  // namespace Quillmoor::DevBackend
