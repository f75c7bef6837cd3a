#pragma once

#include <QByteArray>

// SHA-256 of a body fed in pieces as it arrives. Uses the system's libcrypto
// when the build found it (about ten times faster than Qt's own code, which
// would otherwise cap a download at its hashing speed), else Qt's.
class Sha256Stream
{
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void reset();
    void addData(const char* data, qint64 length);
    // Lower-case hexadecimal digest of everything added since reset().
    QString hexDigest();

private:
    struct State;
    State* state;
};
