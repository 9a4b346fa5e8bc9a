#pragma once

// SkData: an immutable, reference-counted block of bytes (font files, embedded
// resources). Safe to share between threads.

#include "platform/skia/core/SkRefCnt.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class SkData : public SkNVRefCnt<SkData> {
public:
    /** Copies size bytes; a null pointer with size 0 gives empty data. Null when
        data is null with a non-zero size. */
    static sk_sp<SkData> MakeWithCopy(const void* data, size_t size);
    /** Reads a whole file; null when it cannot be opened or read, or is not a file (a folder). */
    static sk_sp<SkData> MakeFromFileName(const char path[]);
    static sk_sp<SkData> MakeEmpty();

    const void* data() const { return fBytes.get(); }
    const uint8_t* bytes() const { return fBytes.get(); }
    size_t size() const { return fSize; }
    bool isEmpty() const { return fSize == 0; }
    bool equals(const SkData* other) const;

private:
    friend class SkNVRefCnt<SkData>;
    SkData(std::unique_ptr<uint8_t[]> bytes, size_t size) : fBytes(std::move(bytes)), fSize(size) {}

    std::unique_ptr<uint8_t[]> fBytes;
    size_t fSize;
};
