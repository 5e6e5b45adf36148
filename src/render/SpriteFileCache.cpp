/*
 * Keeps sprites on disk and reads them back only when every check passes. Store makes the version
 * folder ready on first use, writes header, key, name and pixels to a temporary file and renames
 * it over the final one. Load reads the parts in the same order and returns null at the first
 * mismatch, so a caller treats damage like absence. Both find the file through FileFor, and
 * atomics plus one mutex coordinate threads that store at once.
 */
#include "render/SpriteFileCache.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

#include "shared/Log.h"

namespace propwash::platform {
namespace {

constexpr char kMagic[8] = {'P', 'W', 'S', 'P', 'R', 'I', 'T', 'E'};
// Bounds the key and name lengths, both when storing and when a header is read back, before
// strings of that length are allocated.
constexpr std::uint32_t kMaxKeyLength = 4096;
constexpr std::int32_t kMaxSide = 8192;

// The fixed part of a file; the key, the name and the pixels follow it in that order.
struct Header {
    char magic[8];
    std::uint32_t keyLength;
    std::uint32_t nameLength;
    std::int32_t width;
    std::int32_t height;
    float pixelsPerUnit;
    // Takes up bytes 28 to 31, so checksum begins at offset 32 with no hidden padding and the
    // header is 40 bytes. Store writes it as zero.
    std::uint32_t reserved;
    std::uint64_t checksum;  // of the pixels
};

// Four independent multiply-xor lanes over 64-bit words, so the multiplications overlap: enough to
// catch a torn or damaged file, at memory speed.
std::uint64_t Checksum(const std::uint32_t* pixels, std::size_t count) {
    constexpr std::uint64_t kPrime = 0x9E3779B97F4A7C15ull;
    std::uint64_t lanes[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
    // A word is two pixels and a round takes four words. With 11 pixels there are 5 words: one
    // round covers pixels 0 to 7, then the tail loop takes 8 and 9 together and 10 alone.
    const std::size_t words = count / 2;
    std::size_t i = 0;
    for (; i + 4 <= words; i += 4) {
        for (std::size_t lane = 0; lane < 4; ++lane) {
            std::uint64_t word;
            // memcpy reads the two pixels as one word without breaking aliasing or alignment
            // rules.
            std::memcpy(&word, pixels + 2 * (i + lane), sizeof word);
            lanes[lane] = (lanes[lane] ^ word) * kPrime;
            // A multiplication carries changes only towards higher bits; the shift brings them
            // back down so that later words mix with them.
            lanes[lane] ^= lanes[lane] >> 29;
        }
    }
    // Starting from the count makes pictures that differ only in trailing zero pixels hash
    // differently.
    std::uint64_t hash = count;
    for (; 2 * i < count; ++i) hash = (hash ^ pixels[2 * i] ^ (2 * i + 1 < count ? std::uint64_t(pixels[2 * i + 1]) << 32 : 0)) * kPrime;
    for (std::uint64_t lane : lanes) hash = (hash ^ lane) * kPrime;
    return hash ^ (hash >> 31);
}

// Any change here renames every file, so earlier ones would no longer be found. The unsigned char
// keeps bytes above 127 from being sign-extended. Two keys may share a hash; Load tells them apart
// by the stored key.
std::uint64_t KeyHash(std::string_view key) {
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : key) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string Hex(std::uint64_t value) {
    // 16 digits and the terminator; smaller values are zero-padded, so 255 ends in "ff" after
    // fourteen zeros.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// A short read fails, while a request for zero bytes on a good stream succeeds, which lets an
// empty key or name through.
bool ReadExactly(std::ifstream& in, void* into, std::size_t bytes) {
    in.read(static_cast<char*>(into), static_cast<std::streamsize>(bytes));
    return in.gcount() == static_cast<std::streamsize>(bytes);
}

bool HeaderIsSane(const Header& header) {
    return std::memcmp(header.magic, kMagic, sizeof kMagic) == 0 && header.keyLength <= kMaxKeyLength &&
           header.nameLength <= kMaxKeyLength && header.width > 0 && header.height > 0 &&
           header.width <= kMaxSide && header.height <= kMaxSide && header.pixelsPerUnit > 0.0f;
}

// Call only after HeaderIsSane, whose limits keep the product in range. A 2x3 picture with a
// 10-byte key and a 4-byte name gives 40 + 10 + 4 + 24 = 78.
std::size_t FileSize(const Header& header) {
    return sizeof(Header) + header.keyLength + header.nameLength +
           std::size_t(header.width) * std::size_t(header.height) * sizeof(std::uint32_t);
}

}  // namespace

// _versionFolder is built from _folder, not from the moved-from parameter, which relies on _folder
// being declared first.
SpriteFileCache::SpriteFileCache(std::filesystem::path folder, int version)
    : _folder(std::move(folder)), _versionFolder(_folder / ("v" + std::to_string(version))) {}

std::filesystem::path SpriteFileCache::FileFor(std::string_view key) const {
    return _versionFolder / (Hex(KeyHash(key)) + ".sprite");
}

SpritePtr SpriteFileCache::Load(std::string_view key) const {
    const std::filesystem::path file = FileFor(key);
    std::error_code status;
    const std::uintmax_t size = std::filesystem::file_size(file, status);
    if (status) return nullptr;
    std::ifstream in(file, std::ios::binary);
    Header header{};
    // Comparing the size first means a header that promises more pixels than the file holds is
    // refused before memory is allocated for them.
    if (!in || !ReadExactly(in, &header, sizeof header) || !HeaderIsSane(header) || FileSize(header) != size) {
        return nullptr;
    }
    std::string storedKey(header.keyLength, '\0');
    auto sprite = std::make_shared<Sprite>();
    sprite->name.resize(header.nameLength);
    // The hash only picks the file; this comparison decides whether the picture belongs to the
    // key.
    if (!ReadExactly(in, storedKey.data(), storedKey.size()) || storedKey != key ||
        !ReadExactly(in, sprite->name.data(), sprite->name.size())) {
        return nullptr;
    }
    sprite->width = header.width;
    sprite->height = header.height;
    sprite->pixelsPerUnit = header.pixelsPerUnit;
    sprite->pixels.resize(std::size_t(header.width) * std::size_t(header.height));
    if (!ReadExactly(in, sprite->pixels.data(), sprite->pixels.size() * sizeof(std::uint32_t)) ||
        Checksum(sprite->pixels.data(), sprite->pixels.size()) != header.checksum) {
        return nullptr;
    }
    return sprite;
}

void SpriteFileCache::Store(std::string_view key, const Sprite& sprite) {
    // The pixel count must match the size because Load works out how much to read from width and
    // height alone.
    if (key.size() > kMaxKeyLength || sprite.name.size() > kMaxKeyLength || sprite.width <= 0 ||
        sprite.height <= 0 || sprite.pixels.size() != std::size_t(sprite.width) * std::size_t(sprite.height)) {
        return;
    }
    if (!PrepareFolder()) return;
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.keyLength = static_cast<std::uint32_t>(key.size());
    header.nameLength = static_cast<std::uint32_t>(sprite.name.size());
    header.width = sprite.width;
    header.height = sprite.height;
    header.pixelsPerUnit = sprite.pixelsPerUnit;
    header.checksum = Checksum(sprite.pixels.data(), sprite.pixels.size());

    const std::filesystem::path file = FileFor(key);
    std::filesystem::path temporary = file;
    // The process id and the counter give each writer its own name, across processes and threads.
    // Staying in the same folder lets the rename replace the file in one step.
    temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(_temporaryCounter++);
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(key.data(), static_cast<std::streamsize>(key.size()));
        out.write(sprite.name.data(), static_cast<std::streamsize>(sprite.name.size()));
        out.write(reinterpret_cast<const char*>(sprite.pixels.data()),
                  static_cast<std::streamsize>(sprite.pixels.size() * sizeof(std::uint32_t)));
        // Closing flushes the buffer, so a full disk shows up in the stream state before it is
        // tested.
        out.close();
        written = static_cast<bool>(out);
    }
    std::error_code status;
    if (written) std::filesystem::rename(temporary, file, status);
    if (!written || status) {
        std::filesystem::remove(temporary, status);
        // exchange returns the old value, so only the first failing thread logs; PrepareFolder
        // shares the flag.
        if (!_failureLogged.exchange(true)) {
            Log::Warning("painted pictures cannot be kept in " + _versionFolder.string() +
                         "; they will be painted again next time");
        }
    }
}

// Checks the flags without the lock for the common case, then again under it, because another
// thread may have finished while this one waited. A failure is remembered, so this object does not
// try the folder again.
bool SpriteFileCache::PrepareFolder() {
    if (_prepared.load()) return true;
    if (_unusable.load()) return false;
    static std::mutex preparing;
    std::lock_guard<std::mutex> lock(preparing);
    if (_prepared.load()) return true;
    if (_unusable.load()) return false;
    std::error_code status;
    std::filesystem::create_directories(_versionFolder, status);
    // The directory test decides, not the result of create_directories, which returns false for a
    // folder that already exists.
    if (!std::filesystem::is_directory(_versionFolder, status)) {
        if (!_failureLogged.exchange(true)) {
            Log::Warning("no cache folder " + _versionFolder.string() + " can be made; pictures are painted on every start");
        }
        _unusable = true;
        return false;
    }
    // Runs before _prepared is set, so no thread using this object starts writing until the old
    // folders have been dealt with.
    RemoveOtherVersions();
    _prepared = true;
    return true;
}

void SpriteFileCache::RemoveOtherVersions() const {
    std::error_code status;
    for (const auto& entry : std::filesystem::directory_iterator(_folder, status)) {
        const std::string name = entry.path().filename().string();
        // Only names made of 'v' and digits are removed: "v12" goes, while "v", "v2b" and
        // unrelated names stay, as does the current version.
        if (entry.path() == _versionFolder || name.size() < 2 || name[0] != 'v' ||
            name.find_first_not_of("0123456789", 1) != std::string::npos) {
            continue;
        }
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

}  // namespace propwash::platform
