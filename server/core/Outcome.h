#pragma once

#include <optional>
#include <utility>

#include "server/core/ServiceError.h"
#include "server/core/Unit.h"

namespace propwash::server {

// The answer of one backend call: exactly one of `value` and `error` is set.
template <class T>
struct Outcome {
    std::optional<T> value;
    std::optional<ServiceError> error;

    bool ok() const { return value.has_value(); }

    static Outcome Success(T result) { return Outcome{std::move(result), std::nullopt}; }
    static Outcome Failure(ServiceError failure) { return Outcome{std::nullopt, std::move(failure)}; }
};

}  // namespace propwash::server
