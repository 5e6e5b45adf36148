/*
 * Builds the code and message pairs that the service answers with. Each factory fills the
 * ServiceError aggregate by position, code first and message second, so swapping the two fields in
 * the struct would silently swap them here. The codes are compared as plain strings in
 * ApiRoutes.cpp, which derives the HTTP status from them and answers 400 for a code it does not
 * list, so a renamed code must be renamed there as well.
 */
#include "server/core/ServiceError.h"

namespace propwash::server {

ServiceError ServiceError::NotLoggedIn() { return {"NotLoggedIn", "Not logged in"}; }

ServiceError ServiceError::DataUpdateRateExceeded() {
    return {"DataUpdateRateExceeded", "DataUpdateRateExceeded"};
}

// The code begins with a capital "API", unlike the method name; ApiRoutes.cpp matches that exact
// spelling for status 429 and the Retry-After header.
ServiceError ServiceError::ApiRequestRateExceeded() {
    return {"APIRequestRateExceeded", "The client has exceeded the maximum API request rate and is being throttled"};
}

ServiceError ServiceError::InvalidEmailOrPassword() {
    return {"InvalidEmailOrPassword", "Неверный адрес электронной почты или пароль"};
}

ServiceError ServiceError::EmailAlreadyRegistered() {
    return {"EmailAlreadyRegistered", "Этот адрес электронной почты уже зарегистрирован"};
}

ServiceError ServiceError::InvalidEmail() { return {"InvalidEmail", "Некорректный адрес электронной почты"}; }

ServiceError ServiceError::InvalidPassword() {
    return {"InvalidPassword", "Пароль должен содержать от 6 до 100 символов"};
}

// Sharing the code lets the recovery page treat it like a wrong length: it shows the form again
// with this message.
ServiceError ServiceError::InvalidPasswordCharacters() {
    return {"InvalidPassword", "Пароль не может состоять из одних пробелов или содержать управляющие символы"};
}

ServiceError ServiceError::AccountNotFound() { return {"AccountNotFound", "Аккаунт не найден"}; }

ServiceError ServiceError::TooManyAttempts() {
    return {"TooManyAttempts", "Слишком много попыток, попробуйте позже"};
}

ServiceError ServiceError::InvalidTitleId() { return {"InvalidTitleId", "Неверный идентификатор игры"}; }

ServiceError ServiceError::InvalidRecoveryToken() {
    return {"InvalidRecoveryToken", "Ссылка для восстановления недействительна или устарела"};
}

ServiceError ServiceError::InvalidDeviceCredential() {
    return {"InvalidDeviceCredential", "Вход на этом устройстве больше не действует, войдите снова"};
}

ServiceError ServiceError::WrongPassword() { return {"WrongPassword", "Неверный пароль"}; }

// Only the message varies: "malformed HTTP request" gives "Invalid request: malformed HTTP
// request" under the same code.
ServiceError ServiceError::InvalidRequest(const std::string& detail) {
    return {"InvalidRequest", "Invalid request: " + detail};
}

ServiceError ServiceError::DataTooLarge(const std::string& detail) {
    return {"DataTooLarge", "Data too large: " + detail};
}

ServiceError ServiceError::TooManyEntries() {
    return {"TooManyEntries", "Too many entries in one update"};
}

ServiceError ServiceError::UnknownFunction(const std::string& functionName) {
    return {"UnknownFunction", "Unknown function: " + functionName};
}

ServiceError ServiceError::ServiceUnavailable() {
    return {"ServiceUnavailable", "Сервер временно недоступен, попробуйте позже"};
}

ServiceError ServiceError::InternalError() { return {"InternalError", "Ошибка сервера, попробуйте позже"}; }

}  // namespace propwash::server
