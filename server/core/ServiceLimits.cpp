/*
 * Starts from the default limits and lifts the rate policies through a list of pointers. A policy
 * newly added to ServiceLimits must join that list, or it stays in force here.
 */
#include "server/core/ServiceLimits.h"

#include <initializer_list>

namespace propwash::server {

ServiceLimits ServiceLimits::WithoutRateLimits() {
    ServiceLimits limits;
    for (RateLimitPolicy* policy :
         {&limits.calls, &limits.dataUpdates, &limits.failedLoginsPerAccount, &limits.failedLoginsPerAddress,
          &limits.accountsPerAddress, &limits.recoveryMailsPerAddress, &limits.recoveryMailsPerAccount,
          &limits.failedRecoveriesPerAddress}) {
        *policy = RateLimitPolicy::Unlimited();
    }
    return limits;
}

}  // namespace propwash::server
