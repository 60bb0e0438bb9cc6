#pragma once

#include <QString>

#include <cerrno>
#include <cstring>

namespace quorvel {

// An operating-system failure: the POSIX error number (errno) of the failed call. Messages show
// the platform's own number in plain decimal and, where a description is wanted, its text.
struct SystemError final {
    int code = 0;

    static SystemError fromErrno() { return {errno}; }
    // The system's description of the error, such as "Address already in use".
    QString description() const { return QString::fromLocal8Bit(std::strerror(code)); }

    friend bool operator==(const SystemError &, const SystemError &) = default;
};

} // namespace quorvel
