#pragma once

#include <cassert>
#include <concepts>
#include <cstddef>
#include <memory>

namespace propwash::platform {

// A handle to a GameObject or a component that reads as gone (false, get() == nullptr) once the
// object has been destroyed; it never dangles. Store Refs in fields; a raw pointer is fine only
// within one call. A Ref to an object that is merely scheduled for destruction still reads as alive
// until the end of the frame.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: implicit, like a pointer
    Ref(T* object) : _object(object) {  // NOLINT: implicit, like a pointer
        if (object) _alive = object->LifeToken();
    }
    Ref(T& object) : Ref(&object) {}  // NOLINT

    template <class U>
        requires std::convertible_to<U*, T*>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}  // NOLINT

    T* get() const { return _alive.expired() ? nullptr : _object; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const {
        T* object = get();
        assert(object && "Ref used after its object was destroyed");
        return object;
    }
    T& operator*() const { return *operator->(); }

    void reset() {
        _object = nullptr;
        _alive.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    T* _object = nullptr;
    std::weak_ptr<const void> _alive;
};

}  // namespace propwash::platform
