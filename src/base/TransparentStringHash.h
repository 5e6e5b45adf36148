#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace propwash {

// Hash for unordered containers keyed by std::string that can also be searched with a std::string_view
// or a literal without building a temporary string (use with std::equal_to<>). It reads eight bytes a
// step with a folded multiply (the wyhash core), several times faster than std::hash on the 64-digit
// store keys of protected values, which every protected read looks up twice.
struct TransparentStringHash {
    using is_transparent = void;

    // Deliberately not noexcept: libstdc++ then keeps each node's hash, so a lookup compares hashes
    // before keys instead of re-hashing every key it passes in a bucket.
    std::size_t operator()(std::string_view text) const {
        const char* bytes = text.data();
        std::size_t left = text.size();
        // Two independent lanes of 8 bytes halve the chain of multiplications on long keys.
        std::uint64_t laneA = kSeed ^ text.size();
        std::uint64_t laneB = kSecondSeed;
        for (; left >= 16; left -= 16, bytes += 16) {
            laneA = Fold(laneA ^ Read64(bytes), kWordFactor);
            laneB = Fold(laneB ^ Read64(bytes + 8), kSecondWordFactor);
        }
        if (left >= 8) {
            laneA = Fold(laneA ^ Read64(bytes), kWordFactor);
            left -= 8;
            bytes += 8;
        }
        // The last 0 to 7 bytes, read without a variable-length copy (overlapping reads are fine).
        std::uint64_t tail = 0;
        if (left >= 4) {
            tail = (static_cast<std::uint64_t>(Read32(bytes)) << 32) | Read32(bytes + left - 4);
        } else if (left > 0) {
            tail = (static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[0])) << 16) |
                   (static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[left >> 1])) << 8) |
                   static_cast<unsigned char>(bytes[left - 1]);
        }
        return static_cast<std::size_t>(Fold(laneA ^ tail, laneB ^ kTailFactor));
    }
    std::size_t operator()(const std::string& text) const { return (*this)(std::string_view(text)); }
    std::size_t operator()(const char* text) const { return (*this)(std::string_view(text)); }

private:
    static constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;
    static constexpr std::uint64_t kWordFactor = 0xBF58476D1CE4E5B9ull;
    static constexpr std::uint64_t kTailFactor = 0x94D049BB133111EBull;
    static constexpr std::uint64_t kSecondSeed = 0x2545F4914F6CDD1Dull;
    static constexpr std::uint64_t kSecondWordFactor = 0xD6E8FEB86659FD93ull;

    static std::uint64_t Read64(const char* bytes) {
        std::uint64_t word;
        std::memcpy(&word, bytes, 8);
        return word;
    }

    static std::uint32_t Read32(const char* bytes) {
        std::uint32_t word;
        std::memcpy(&word, bytes, 4);
        return word;
    }

    // The 128-bit product's halves xor-ed together.
    static std::uint64_t Fold(std::uint64_t a, std::uint64_t b) {
        __extension__ typedef unsigned __int128 Product;
        const Product product = static_cast<Product>(a) * b;
        return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
    }
};

}  // namespace propwash
