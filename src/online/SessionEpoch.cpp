/*
 * Wraps an error handler so that the session is compared when the handler runs, not when it is
 * bound; the lambda shares ownership of the epoch to make that possible.
 */
#include "online/SessionEpoch.h"

namespace propwash::platform {

SessionEpoch::ErrorHandler SessionEpoch::BindError(std::shared_ptr<const SessionEpoch> epoch, std::uint64_t session,
                                                   ErrorHandler onError) {
    return [epoch = std::move(epoch), session, onError = std::move(onError)](const BackendError& error) {
        if (!onError) return;
        onError(epoch->IsCurrent(session) ? error : BackendError::SessionEnded());
    };
}

}  // namespace propwash::platform
