#pragma once

/* The signing module: a shared library of this program, loaded at run time from the program folder,
 * that wraps a document into CMS signed data (a .p7m file) with the brewery's signing certificate,
 * taken from a certificate file (PKCS#12) or from a smartcard or USB token (PKCS#11).
 *
 * The signature is what the customs service expects: the content embedded byte for byte, SHA-256,
 * and exactly the signed attributes content type, signing time, message digest and
 * signing-certificate-v2 (CAdES-BES).
 *
 * The interface is plain C so that the program and the module only share this header. Content and
 * certificate files pass as bytes; the program reads and writes the files itself. Texts are UTF-8.
 * Secrets are only read, never kept, logged or copied into `detail`. */

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever a function below changes its arguments or meaning. */
#define QS_INTERFACE_VERSION 1

/* What a signing call ended with. */
enum qs_status {
    QS_OK = 0,
    QS_BAD_ARGUMENT = 1,    /* a required argument is missing */
    QS_PFX_UNREADABLE = 2,  /* the certificate file is not a PKCS#12 file this module can open */
    QS_PFX_PASSWORD = 3,    /* the password does not open the certificate file */
    QS_PFX_NO_KEY = 4,      /* the certificate file holds no certificate with its private key */
    QS_TOKEN_MODULE = 5,    /* the PKCS#11 module cannot be loaded or started */
    QS_TOKEN_ABSENT = 6,    /* no smartcard or token is inserted */
    QS_SERIAL_INVALID = 7,  /* the serial number is not a hexadecimal number */
    QS_CERT_NOT_FOUND = 8,  /* no certificate with that serial number on the token */
    QS_PIN_MISSING = 9,     /* no PIN given: no login is tried */
    QS_PIN_LOCKED = 10,     /* the token's PIN is locked: no login is tried */
    QS_PIN_FINAL_TRY = 11,  /* one PIN try is left: no login is tried, so the card is never locked by us */
    QS_PIN_INCORRECT = 12,  /* the token refused the PIN (one login attempt was made) */
    QS_KEY_NOT_FOUND = 13,  /* the certificate's private key is not on the token */
    QS_SIGN_FAILED = 14     /* the signature could not be made */
};

/* QS_INTERFACE_VERSION of the module. */
typedef int (*qs_interface_version_fn)(void);

/* Signs `content` with the certificate and private key of a PKCS#12 file (its bytes) opened with
 * `password` (may be empty). Files with the legacy encryption that Windows exports still use open.
 * On QS_OK `*signed_data` (free it with qs_free) holds `*signed_size` bytes of DER CMS signed data.
 * On failure `detail` (when not null) receives a short reason in Italian for the user (never the
 * library's own English text for a certificate file), NUL-terminated within `detail_size`. */
typedef int (*qs_sign_with_pfx_fn)(const unsigned char* content, size_t content_size,
                                   const unsigned char* pfx, size_t pfx_size, const char* password,
                                   unsigned char** signed_data, size_t* signed_size,
                                   char* detail, size_t detail_size);

/* Signs `content` with the certificate whose serial number is `serial` (hexadecimal; blanks, colons,
 * dashes, case and leading zeros do not matter) on a token reached through the PKCS#11 module at
 * `pkcs11_module` (an absolute path), logging in with `pin`. The certificate is looked for before
 * logging in; the token's "locked" and "final try" flags are checked before the one login attempt.
 * Results as for qs_sign_with_pfx. */
typedef int (*qs_sign_with_token_fn)(const unsigned char* content, size_t content_size,
                                     const char* pkcs11_module, const char* serial, const char* pin,
                                     unsigned char** signed_data, size_t* signed_size,
                                     char* detail, size_t detail_size);

/* Frees what a signing call returned. */
typedef void (*qs_free_fn)(void* data);

/* The exported names. */
#define QS_INTERFACE_VERSION_NAME "qs_interface_version"
#define QS_SIGN_WITH_PFX_NAME "qs_sign_with_pfx"
#define QS_SIGN_WITH_TOKEN_NAME "qs_sign_with_token"
#define QS_FREE_NAME "qs_free"

#ifdef __cplusplus
}
#endif
