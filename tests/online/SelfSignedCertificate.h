/*
 * Generates a P-256 key, fills in an X.509 certificate around it, signs the certificate with that
 * same key and writes both out. One `ok` flag carries the result through the steps, and the
 * function reaches the frees at its end whether or not they succeeded.
 */
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace propwash::platform::testing {

// Writes a fresh self-signed certificate (its own CA) and its key as PEM files, for a TLS server in a
// test. `subjectAltName` is OpenSSL's form, e.g. "DNS:localhost,IP:127.0.0.1".
inline bool WriteSelfSignedCertificate(const std::string& subjectAltName, const std::filesystem::path& certPath,
                                       const std::filesystem::path& keyPath) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        // X.509 numbers its versions from zero, so 2 means v3, the version that may carry
        // extensions.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from a minute ago until an hour from now, both relative to the current time in
        // seconds.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("propwash test"),
                                   -1, -1, 0);
        // An issuer equal to the subject is what makes the certificate its own CA; the call copies
        // the name.
        X509_set_issuer_name(cert, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        const std::pair<int, std::string> extensions[] = {{NID_basic_constraints, "critical,CA:TRUE"},
                                                          {NID_key_usage, "critical,digitalSignature,keyCertSign"},
                                                          {NID_subject_alt_name, subjectAltName}};
        for (const auto& [nid, value] : extensions) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
            // The certificate stores its own copy, so the extension is freed in each round;
            // freeing null does nothing.
            ok = ok && extension && X509_add_ext(cert, extension, -1);
            X509_EXTENSION_free(extension);
        }
        // Signing comes last because the signature covers every field and extension set above.
        ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok) {
        FILE* certFile = std::fopen(certPath.c_str(), "w");
        FILE* keyFile = std::fopen(keyPath.c_str(), "w");
        ok = certFile && keyFile && PEM_write_X509(certFile, cert) &&
             PEM_write_PrivateKey(keyFile, key, nullptr, nullptr, 0, nullptr, nullptr);
        if (certFile) std::fclose(certFile);
        if (keyFile) std::fclose(keyFile);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

}  // namespace propwash::platform::testing
