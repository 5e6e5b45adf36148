/*
 * Moves an error and its handler into one queued task, so both outlive the posting call.
 */
#include "online/BackendAnswers.h"

namespace propwash::platform {

void BackendAnswers::PostError(BackendError error, BackendClient::ErrorHandler onError) {
    MainThreadQueue::Instance().Post([error = std::move(error), onError = std::move(onError)] {
        if (onError) onError(error);
    });
}

}  // namespace propwash::platform
