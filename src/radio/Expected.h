#pragma once

#include <QtGlobal>

#include <optional>
#include <utility>

namespace quorvel {

// A value or the error that prevented it. The readers of untrusted input return this instead
// of throwing, so a malformed datagram, payload or file can never unwind through the caller.
//
// Kept as an optional value beside the error rather than a variant: the readers return these
// by the million per second, and this layout lets the compiler keep them in registers.
template <class T, class E>
class Expected final {
public:
    Expected(T value) : m_value(std::move(value)) {}
    Expected(E error) : m_error(error) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T &value() const &
    {
        Q_ASSERT(ok());
        return *m_value;
    }
    T &value() &
    {
        Q_ASSERT(ok());
        return *m_value;
    }
    T &&value() &&
    {
        Q_ASSERT(ok());
        return std::move(*m_value);
    }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    T &&operator*() && { return std::move(*this).value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }

    E error() const
    {
        Q_ASSERT(!ok());
        return m_error;
    }

private:
    std::optional<T> m_value;
    E m_error{};
};

} // namespace quorvel
