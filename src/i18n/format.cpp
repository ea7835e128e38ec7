// printf's formatting with the language's decimal mark, and the arguments by position that
// translations may use to reorder a sentence ("%2$s ... %1$d"). Each directive is formatted
// by vsnprintf's own rules, one at a time, so that English comes out byte for byte as before.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "i18n/i18n.h"

namespace {

constexpr int ARGS_MAX = 16; // more than any text of the program passes

enum ArgKind : char {
    ARG_NONE = 0,
    ARG_INT,
    ARG_LONG,
    ARG_LONG_LONG,
    ARG_SIZE,
    ARG_DOUBLE,
    ARG_TEXT,
    ARG_POINTER
};

union ArgValue {
    long long whole;
    double real;
    const void* pointer;
};

// One directive of a format, as read from it.
struct Directive {
    const char* start; // the '%'
    const char* end;   // past the conversion letter
    int position;      // its argument, from 0
    int width_arg;     // the argument of a '*' width, or -1
    int precision_arg; // the argument of a '.*' precision, or -1
    char conversion;   // 'd', 's', 'f', ...; '%' for a percent sign
    char length;       // 'h', 'l', 'q' (ll), 'z' or 0
};

bool is_flag(char c) {
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0' || c == '\'';
}

int digits(const char*& p) {
    int v = 0;
    while (*p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0');
    return v;
}

// Reads the directive at p (a '%'); false when it is none this formatter knows.
bool read_directive(const char* p, int& next, Directive& d) {
    d = Directive{p, p, -1, -1, -1, 0, 0};
    ++p;
    if (*p == '%') {
        d.conversion = '%';
        d.end = p + 1;
        return true;
    }
    const char* q = p;
    const int n = digits(q);
    if (n > 0 && *q == '$') {
        d.position = n - 1;
        p = q + 1;
    }
    while (is_flag(*p)) ++p;
    if (*p == '*') {
        d.width_arg = next++;
        ++p;
    } else {
        digits(p);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            d.precision_arg = next++;
            ++p;
        } else {
            digits(p);
        }
    }
    if (*p == 'h') {
        d.length = 'h';
        while (*p == 'h') ++p;
    } else if (*p == 'l') {
        d.length = p[1] == 'l' ? 'q' : 'l';
        p += p[1] == 'l' ? 2 : 1;
    } else if (*p == 'z') {
        d.length = 'z';
        ++p;
    }
    if (!*p || !std::strchr("diuxXocsfFeEgGp", *p)) return false;
    d.conversion = *p;
    d.end = p + 1;
    if (d.position < 0) d.position = next++;
    return true;
}

ArgKind kind_of(const Directive& d) {
    switch (d.conversion) {
    case 's':
        return ARG_TEXT;
    case 'p':
        return ARG_POINTER;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        return ARG_DOUBLE;
    default:
        return d.length == 'l'   ? ARG_LONG
               : d.length == 'q' ? ARG_LONG_LONG
               : d.length == 'z' ? ARG_SIZE
                                 : ARG_INT;
    }
}

// Where a text cut after `end` bytes ends on a whole UTF-8 letter: `end`, or the start of the
// letter the cut would split, so that a translated word cut short still draws.
int whole_letters(const char* text, int end) {
    int start = end;
    while (start > 0 && end - start < 4 &&
           (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0) return end;
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    const int letter = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return start - 1 + letter > end ? start - 1 : end;
}

} // namespace

int i18n_vformat(char* out, int size, const char* format, va_list args) {
    // First the arguments' kinds, by position, and then their values in that order.
    ArgKind kinds[ARGS_MAX] = {};
    ArgValue values[ARGS_MAX] = {};
    int next = 0, count = 0;
    for (const char* p = std::strchr(format, '%'); p; p = std::strchr(p, '%')) {
        Directive d;
        if (!read_directive(p, next, d)) {
            // Not ours to read: the whole text goes to vsnprintf as it stands.
            return std::vsnprintf(out, size_t(size > 0 ? size : 0), format, args);
        }
        p = d.end;
        if (d.conversion == '%') continue;
        if (d.position >= ARGS_MAX || d.width_arg >= ARGS_MAX || d.precision_arg >= ARGS_MAX)
            return std::vsnprintf(out, size_t(size > 0 ? size : 0), format, args);
        kinds[d.position] = kind_of(d);
        if (d.width_arg >= 0) kinds[d.width_arg] = ARG_INT;
        if (d.precision_arg >= 0) kinds[d.precision_arg] = ARG_INT;
        for (int i : {d.position, d.width_arg, d.precision_arg})
            if (i + 1 > count) count = i + 1;
    }
    for (int i = 0; i < count; ++i) {
        switch (kinds[i]) {
        case ARG_INT:
            values[i].whole = va_arg(args, int);
            break;
        case ARG_LONG:
            values[i].whole = va_arg(args, long);
            break;
        case ARG_LONG_LONG:
            values[i].whole = va_arg(args, long long);
            break;
        case ARG_SIZE:
            values[i].whole = (long long)va_arg(args, size_t);
            break;
        case ARG_DOUBLE:
            values[i].real = va_arg(args, double);
            break;
        case ARG_TEXT:
        case ARG_POINTER:
            values[i].pointer = va_arg(args, const void*);
            break;
        case ARG_NONE:
            (void)va_arg(args, int); // a gap in the positions: printf would be undefined here
            break;
        }
    }

    const char mark = i18n_decimal_mark();
    int length = 0;
    auto put = [&](const char* text, int n) {
        for (int i = 0; i < n; ++i, ++length)
            if (length + 1 < size) out[length] = text[i];
    };
    next = 0;
    const char* p = format;
    while (*p) {
        const char* percent = std::strchr(p, '%');
        if (!percent) {
            put(p, int(std::strlen(p)));
            break;
        }
        put(p, int(percent - p));
        Directive d;
        read_directive(percent, next, d);
        p = d.end;
        if (d.conversion == '%') {
            put("%", 1);
            continue;
        }
        // The directive without its position, then formatted alone.
        char one[32];
        const char* from = d.start + 1;
        const char* dollar = std::strchr(from, '$');
        if (dollar && dollar < d.end) from = dollar + 1;
        const int one_length = int(d.end - from);
        if (one_length + 2 > int(sizeof one)) continue;
        one[0] = '%';
        std::memcpy(one + 1, from, size_t(one_length));
        one[one_length + 1] = '\0';
        if (std::strcmp(one, "%s") == 0) { // a plain %s, of any length
            const char* text = static_cast<const char*>(values[d.position].pointer);
            if (!text) text = "(null)";
            put(text, int(std::strlen(text)));
            continue;
        }
        const int width = d.width_arg >= 0 ? int(values[d.width_arg].whole) : 0;
        const int precision = d.precision_arg >= 0 ? int(values[d.precision_arg].whole) : 0;
        const ArgValue& v = values[d.position];
        char piece[512];
        int n = 0;
        // Each call passes exactly the '*'s the directive has, then the value.
#define PELLANI_FORMAT_ONE(value)                                                                  \
    (d.width_arg >= 0 && d.precision_arg >= 0                                                      \
         ? std::snprintf(piece, sizeof piece, one, width, precision, value)                        \
     : d.width_arg >= 0     ? std::snprintf(piece, sizeof piece, one, width, value)                \
     : d.precision_arg >= 0 ? std::snprintf(piece, sizeof piece, one, precision, value)            \
                            : std::snprintf(piece, sizeof piece, one, value))
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
        switch (kinds[d.position]) {
        case ARG_LONG:
            n = PELLANI_FORMAT_ONE(long(v.whole));
            break;
        case ARG_LONG_LONG:
            n = PELLANI_FORMAT_ONE(v.whole);
            break;
        case ARG_SIZE:
            n = PELLANI_FORMAT_ONE(size_t(v.whole));
            break;
        case ARG_DOUBLE:
            n = PELLANI_FORMAT_ONE(v.real);
            break;
        case ARG_TEXT:
            n = PELLANI_FORMAT_ONE(v.pointer ? static_cast<const char*>(v.pointer) : "(null)");
            break;
        case ARG_POINTER:
            n = PELLANI_FORMAT_ONE(v.pointer);
            break;
        default:
            n = PELLANI_FORMAT_ONE(int(v.whole));
            break;
        }
#pragma GCC diagnostic pop
#undef PELLANI_FORMAT_ONE
        if (n < 0) continue;
        if (n >= int(sizeof piece)) n = int(sizeof piece) - 1;
        if (kinds[d.position] == ARG_DOUBLE && mark != '.')
            for (int i = 0; i < n; ++i)
                if (piece[i] == '.') piece[i] = mark;
        put(piece, n);
    }
    if (size > 0) out[length < size ? length : whole_letters(out, size - 1)] = '\0';
    return length;
}

int i18n_format(char* out, int size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = i18n_vformat(out, size, format, args);
    va_end(args);
    return n;
}
