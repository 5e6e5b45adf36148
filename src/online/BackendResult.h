#pragma once

#include <optional>
#include <utility>

#include "online/BackendError.h"

namespace propwash::platform {

// The synchronous outcome of one backend request: a value or an error, never both.
template <class T>
class BackendResult {
public:
    static BackendResult Success(T value) {
        BackendResult result;
        result._value = std::move(value);
        return result;
    }
    static BackendResult Failure(BackendError error) {
        BackendResult result;
        result._error = std::move(error);
        return result;
    }

    bool Ok() const { return _value.has_value(); }
    const T& Value() const { return *_value; }
    T& Value() { return *_value; }
    const BackendError& Error() const { return *_error; }

private:
    BackendResult() = default;
    std::optional<T> _value;
    std::optional<BackendError> _error;
};

// The value of a call that answers nothing but success.
struct BackendDone {};

}  // namespace propwash::platform
