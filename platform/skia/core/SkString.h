#pragma once

// SkString: a small owned UTF-8 string for the drawing layer's interfaces
// (family names, axis names, error texts). Backed by std::string so it is
// cheap to convert either way; the API keeps the Skia names callers use.

#include <cstddef>
#include <string>
#include <string_view>

class SkString {
public:
    SkString() = default;
    SkString(const char* text) : fText(text ? text : "") {}
    SkString(const char* text, size_t length) : fText(text ? std::string(text, length) : std::string()) {}
    SkString(std::string text) : fText(std::move(text)) {}
    SkString(std::string_view text) : fText(text) {}

    const char* c_str() const { return fText.c_str(); }
    const char* data() const { return fText.data(); }
    size_t size() const { return fText.size(); }
    bool isEmpty() const { return fText.empty(); }

    bool equals(const SkString& other) const { return fText == other.fText; }
    bool equals(const char* text) const { return fText == (text ? text : ""); }
    bool equals(const char* text, size_t length) const {
        return std::string_view(fText) == std::string_view(text ? text : "", text ? length : 0);
    }
    bool operator==(const SkString& other) const { return fText == other.fText; }
    bool operator!=(const SkString& other) const { return fText != other.fText; }

    void set(const char* text) { fText = text ? text : ""; }
    void reset() { fText.clear(); }
    void append(const char* text) { if (text) fText.append(text); }
    void append(const char* text, size_t length) { if (text) fText.append(text, length); }
    void append(const SkString& other) { fText.append(other.fText); }
    void append(std::string_view text) { fText.append(text); }

    const std::string& str() const { return fText; }

private:
    std::string fText;
};
