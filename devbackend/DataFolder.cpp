/*
 * Prepares the files a backend needs before it can serve: the folder, its secrets, and a
 * certificate chain. What is on disk is reused when it still passes the checks, and is otherwise
 * made anew and written through WriteOwnerOnly. EnsureCertificates works in two stages, first the
 * authority and then the service certificate, since the second is checked against the first and
 * signed by it. EnsureFolder has to run before the others when the folder may be missing, as they
 * don't create it.
 */
#include "devbackend/DataFolder.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "devbackend/Auth.h"

namespace Quillmoor::DevBackend {

namespace fs = std::filesystem;

namespace {

// Writes a temporary file beside the target and renames it over, so a reader finds the old text or
// the new one, never half of it. The mode is narrowed while the file is still empty.
void WriteOwnerOnly(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "w");
    if (!f) throw std::runtime_error("cannot write " + temporary);
    ::chmod(temporary.c_str(), 0600);
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Buffered text may reach the disk only at fclose, so a full disk can show up here rather than
    // at fwrite.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot write " + path);
}

// A missing file reads as an empty text, not as an error; EnsureCertificates uses this for a names
// file not yet written.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Deleter {
    void operator()(X509* x) const { X509_free(x); }
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Cert = std::unique_ptr<X509, Deleter>;
using Key = std::unique_ptr<EVP_PKEY, Deleter>;

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("making the certificate failed at ") + what);
}

// `issuer` must already carry what the extension draws on: the authority key identifier is taken
// from the issuer's subject key identifier. For a self-signed certificate both arguments are the
// same.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    Check(extension != nullptr, "extension");
    // X509_add_ext stores a copy, so the extension is still ours to free.
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

// Returns an unfinished certificate: the caller must still set the issuer name, add the extensions
// and sign, with the signature last because it covers the rest.
Cert NewCertificate(EVP_PKEY* key, const std::string& commonName, long days) {
    Cert cert(X509_new());
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    // 15 random bytes keep the serial number under the 20 octets that X.509 allows.
    const std::string hex = RandomHex(15);
    BIGNUM* number = nullptr;
    BN_hex2bn(&number, hex.c_str());
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    // Starting an hour in the past lets a client whose clock runs a little behind accept a new
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return cert;
}

std::string Pem(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The data belongs to the BIO, so it is copied before BIO_free.
    std::string out(data, static_cast<size_t>(size));
    BIO_free(bio);
    return out;
}

std::string Pem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    // No cipher is given, so the key is written unencrypted; the file's mode is what protects it.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<size_t>(size));
    BIO_free(bio);
    return out;
}

// Null both for a missing file and for one that holds no readable certificate; the caller makes a
// new one in either case.
Cert ReadCert(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return nullptr;
    Cert cert(PEM_read_X509(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    return cert;
}

Key ReadKey(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return nullptr;
    Key key(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    return key;
}

// Good for at least another day.
bool Lasting(X509* cert) {
    std::time_t tomorrow = std::time(nullptr) + 24 * 3600;
    // X509_cmp_time returns 0 on an error, so an unreadable date counts as not lasting.
    return X509_cmp_time(X509_get0_notAfter(cert), &tomorrow) > 0;
}

}  // namespace

void EnsureFolder(const std::string& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    // The outcome is judged by whether the folder exists now, so one that was already there is
    // fine.
    if (!fs::is_directory(folder)) throw std::runtime_error("cannot make the data folder " + folder);
    ::chmod(folder.c_str(), 0700);
}

std::string LoadOrCreateSecret(const std::string& path, std::string (*make)()) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && info.st_size > 0) {
        // Any permission bit for group or others refuses the file: 0640 & 077 leaves 040, while
        // 0600 leaves 0.
        if (info.st_mode & 077)
            throw std::runtime_error(path + " is readable by others; make it owner-only (chmod 600)");
        std::string secret = ReadAll(path);
        while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) secret.pop_back();
        // A file of nothing but line ends is an error and is not replaced, unlike a file of size
        // zero, which falls through to `make`.
        if (secret.empty()) throw std::runtime_error(path + " holds no secret");
        return secret;
    }
    std::string secret = make();
    WriteOwnerOnly(path, secret + "\n");
    return secret;
}

CertificateFiles EnsureCertificates(const std::string& folder, const std::string& names) {
    CertificateFiles files{folder + "/ca.pem", folder + "/tls-cert.pem", folder + "/tls-key.pem"};
    const std::string caKeyFile = folder + "/ca-key.pem";
    const std::string namesFile = folder + "/tls-names.txt";

    Cert ca = ReadCert(files.caFile);
    Key caKey = ReadKey(caKeyFile);
    // Key and certificate must also belong together. If a run stopped between writing the two
    // files below, this test finds the mismatch and makes both again.
    if (!ca || !caKey || !Lasting(ca.get()) || X509_check_private_key(ca.get(), caKey.get()) != 1) {
        caKey.reset(EVP_EC_gen("P-256"));
        Check(caKey != nullptr, "authority key");
        ca = NewCertificate(caKey.get(), "Quillmoor development authority", 3650);
        X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
        AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
        AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
        Check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "authority signature");
        WriteOwnerOnly(caKeyFile, Pem(caKey.get()));
        WriteOwnerOnly(files.caFile, Pem(ca.get()));
        ::chmod(files.caFile.c_str(), 0644);
        // The old service certificate was signed by the replaced key. With its file gone, ReadCert
        // below returns null and a new one is issued.
        std::remove(files.certFile.c_str());
    }

    Cert cert = ReadCert(files.certFile);
    Key key = ReadKey(files.keyFile);
    const bool sameNames = ReadAll(namesFile) == names;
    // The test for null comes first because X509_verify needs a certificate.
    const bool signedByCa = cert && X509_verify(cert.get(), X509_get0_pubkey(ca.get())) == 1;
    if (!cert || !key || !sameNames || !signedByCa || !Lasting(cert.get()) ||
        X509_check_private_key(cert.get(), key.get()) != 1) {
        key.reset(EVP_EC_gen("P-256"));
        Check(key != nullptr, "service key");
        cert = NewCertificate(key.get(), "Quillmoor development backend", 397);
        X509_set_issuer_name(cert.get(), X509_get_subject_name(ca.get()));
        AddExtension(cert.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
        AddExtension(cert.get(), ca.get(), NID_ext_key_usage, "serverAuth");
        AddExtension(cert.get(), ca.get(), NID_subject_alt_name, names);
        AddExtension(cert.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
        Check(X509_sign(cert.get(), caKey.get(), EVP_sha256()) > 0, "service signature");
        WriteOwnerOnly(files.keyFile, Pem(key.get()));
        WriteOwnerOnly(files.certFile, Pem(cert.get()));
        ::chmod(files.certFile.c_str(), 0644);
        // The names are written last. If the run stops before this after a change of names, the
        // file still differs from `names` and the next start issues the certificate again.
        WriteOwnerOnly(namesFile, names);
    }
    return files;
}

}  // namespace Quillmoor::DevBackend
