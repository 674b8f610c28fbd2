#pragma once

#include "SqlHelper.h"

#include <optional>
#include <utility>

// The result of an operation that can fail: its value, or the database
// error that stopped it. Logic classes return it and never throw; a window
// turns a failure into a message only at its edge (docs/CONTRIBUTING.md,
// "Errors"): sorguHatasiBildir (Messages.h) where the operation expects the failure, the
// application-wide handler everywhere else.
//
//     Result<bool> AyniCariVarMi(const QString& kod);
//
//     const Result<bool> var = secim.AyniCariVarMi(kod);
//     if (!var)
//         return hataYakala(var.error());
//     if (*var)
//         ...
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value)
        : m_value(std::move(value)) {}
    // A failure: error is an error.
    Result(sql::Error error)
        : m_error(std::move(error)) {
        Q_ASSERT(m_error.isError());
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    // The failure (NoError when ok).
    const sql::Error& error() const { return m_error; }

    // The value; a failure has none (std::bad_optional_access).
    const T& value() const& { return m_value.value(); }
    T&& value() && { return std::move(m_value).value(); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

private:
    std::optional<T> m_value;
    sql::Error m_error;
};

// An operation without a value: done, or the error.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    // A NoError error is a success, so `return q.error();` after the last
    // step of a statement says what it means.
    Result(sql::Error error)
        : m_error(std::move(error)) {}

    bool ok() const { return !m_error.isError(); }
    explicit operator bool() const { return ok(); }
    const sql::Error& error() const { return m_error; }

private:
    sql::Error m_error;
};
