#pragma once

#include <utility>

#include "base/MainThreadQueue.h"
#include "online/BackendClient.h"
#include "online/BackendError.h"

namespace propwash::platform {

// Hands a backend call's answer to its handler on the main thread, through MainThreadQueue, the one
// way every BackendClient answers. Safe from any thread; an empty handler drops the answer.
class BackendAnswers {
public:
    static void PostError(BackendError error, BackendClient::ErrorHandler onError);
    // The values are taken now and passed to onSuccess when the main thread runs it.
    template <class Handler, class... Values>
    static void PostSuccess(Handler onSuccess, Values... values);
};

template <class Handler, class... Values>
void BackendAnswers::PostSuccess(Handler onSuccess, Values... values) {
    MainThreadQueue::Instance().Post([onSuccess = std::move(onSuccess), ... values = std::move(values)] {
        if (onSuccess) onSuccess(values...);
    });
}

}  // namespace propwash::platform
