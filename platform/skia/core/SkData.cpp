#include "platform/skia/core/SkData.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

sk_sp<SkData> SkData::MakeWithCopy(const void* data, size_t size) {
    if (!data && size > 0) return nullptr;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
    if (!bytes) return nullptr;
    if (size > 0) std::memcpy(bytes.get(), data, size);
    return sk_sp<SkData>(new SkData(std::move(bytes), size));
}

sk_sp<SkData> SkData::MakeFromFileName(const char path[]) {
    if (!path) return nullptr;
    // A folder opens as a stream too, and then claims to be as long as a stream can be.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return nullptr;
    const std::streamoff size = file.tellg();
    if (size < 0) return nullptr;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size > 0 ? size_t(size) : 1]);
    if (!bytes) return nullptr;
    file.seekg(0);
    if (size > 0 && !file.read(reinterpret_cast<char*>(bytes.get()), size)) return nullptr;
    return sk_sp<SkData>(new SkData(std::move(bytes), size_t(size)));
}

sk_sp<SkData> SkData::MakeEmpty() { return MakeWithCopy(nullptr, 0); }

bool SkData::equals(const SkData* other) const {
    return other && fSize == other->fSize && (fSize == 0 || std::memcmp(bytes(), other->bytes(), fSize) == 0);
}
