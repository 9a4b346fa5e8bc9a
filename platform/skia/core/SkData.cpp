#include "platform/skia/core/SkData.h"

#include <cstring>
#include <new>

#include "util/QVRRegularFile.h"

sk_sp<SkData> SkData::MakeWithCopy(const void* data, size_t size) {
    if (!data && size > 0) return nullptr;
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
    if (!bytes) return nullptr;
    if (size > 0) std::memcpy(bytes.get(), data, size);
    return sk_sp<SkData>(new SkData(std::move(bytes), size));
}

sk_sp<SkData> SkData::MakeFromFileName(const char path[]) {
    if (!path) return nullptr;
    // Font files come from the user's folders too: only a regular file is read (a folder, a
    // pipe or a link to a device is not), and none larger than the largest font collections.
    constexpr size_t kMaxFileBytes = size_t(256) << 20;
    auto contents = QVRRegularFile::read(path, kMaxFileBytes);
    if (!contents.isRead()) return nullptr;
    return MakeWithCopy(contents.bytes.data(), contents.bytes.size());
}

sk_sp<SkData> SkData::MakeEmpty() { return MakeWithCopy(nullptr, 0); }

bool SkData::equals(const SkData* other) const {
    return other && fSize == other->fSize && (fSize == 0 || std::memcmp(bytes(), other->bytes(), fSize) == 0);
}
