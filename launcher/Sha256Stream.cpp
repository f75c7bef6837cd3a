/*
 * Computes SHA-256 over data that arrives in pieces and returns it as hex text. QEL_HAVE_LIBCRYPTO
 * selects OpenSSL's EVP functions, otherwise QCryptographicHash does the work; State hides which
 * one is used.
 */
#include "Sha256Stream.h"

#include <QString>

#ifdef QEL_HAVE_LIBCRYPTO
#include <openssl/evp.h>

struct Sha256Stream::State
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(ctx); }
};

Sha256Stream::Sha256Stream()
    : state(new State)
{
    // A new context must be initialised before it can take data.
    reset();
}

void Sha256Stream::reset()
{
    EVP_DigestInit_ex(state->ctx, EVP_sha256(), nullptr);
}

void Sha256Stream::addData(const char* data, qint64 length)
{
    EVP_DigestUpdate(state->ctx, data, size_t(length));
}

QString Sha256Stream::hexDigest()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(state->ctx, digest, &length);
    // A finalised context takes no more data until it is initialised again, so the object is made
    // ready for the next body here.
    reset();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}
#else
#include <QCryptographicHash>

struct Sha256Stream::State
{
    QCryptographicHash hash {QCryptographicHash::Sha256};
};

Sha256Stream::Sha256Stream()
    : state(new State)
{
}

void Sha256Stream::reset()
{
    state->hash.reset();
}

void Sha256Stream::addData(const char* data, qint64 length)
{
    state->hash.addData(QByteArrayView(data, length));
}

QString Sha256Stream::hexDigest()
{
    const QString hex = QString::fromLatin1(state->hash.result().toHex());
    reset();
    return hex;
}
#endif

Sha256Stream::~Sha256Stream()
{
    delete state;
}
