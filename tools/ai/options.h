// Strict reading of the tools' numeric options: a value with trailing text, no digits or out of
// range is refused, so a typing slip stops the tool with its usage line instead of running on a
// zero or a wrapped number.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>

inline bool read_long(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < low || v > high) return false;
    out = v;
    return true;
}

// Decimal, or hexadecimal with 0x; no sign.
inline bool read_seed(const char* text, uint64_t& out) {
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 0);
    if (end == text || *end != '\0' || errno != 0) return false;
    out = v;
    return true;
}
