#pragma once

#include <string>
#include <string_view>

namespace propwash {

namespace platform {
struct BackendError;
}

// The text a player sees for a backend error. The backend's own Russian texts are shown as they
// are; a message without one (the client's "Not logged in", a transport failure, a throttling code)
// becomes the network text when the network is unusable, and the generic text otherwise. The game
// still decides by the raw message.
class PlayerFacingError {
public:
    static constexpr std::string_view kNetworkText = "Нет связи с сервером. Проверьте подключение к интернету.";
    static constexpr std::string_view kGenericText = "Что-то пошло не так. Попробуйте ещё раз чуть позже.";

    static std::string Text(const platform::BackendError& error);
    static bool HasRussianText(std::string_view message);
};

}  // namespace propwash
