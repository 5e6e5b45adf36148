/*
 * Joins the session and the cloud save: the session's events start the save-time comparison, the
 * record fetch or the clearing of a deleted account.
 */
#include "game/account/BackendManager.h"

#include "engine/Object.h"

namespace propwash {

// The client is copied for the session and moved only into the cloud save, because _session is
// declared, and so initialized, first.
BackendManager::BackendManager(Links links)
    : _session(*this, links.client, std::move(links.credentials), std::move(links.device)),
      _cloud(*this, _session, std::move(links.client), std::move(links.recordBuilder)) {
    _session.SetEvents({
        .versionAccepted = [this] { _cloud.GetData(CloudSave::kTimeData); },
        .registered = [this] { _cloud.ClearData(); },
        .accountDeleted = [this] { _cloud.ForgetAccount(); },
    });
}

void BackendManager::Awake() { platform::Object::DontDestroyOnLoad(&gameObject()); }

}  // namespace propwash
