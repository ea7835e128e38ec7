// The settings reader against any text: every setting stays within its range whatever the
// file says, and the settings written out read back as the same settings.
#include "core/settings.h"
#include "fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz_text(data, size);
    Settings s = SETTINGS_DEFAULTS;
    settings_parse(s, text.c_str());
    constexpr int MAXIMUM[] = {1, 10, 1, 1, 6, 1, 1, 64};
    const int values[] = {s.sound,    s.volume,     s.undo,       s.hints,
                          s.ai_delay, s.fullscreen, s.auto_throw, s.ai_threads};
    for (int i = 0; i < 8; ++i)
        fuzz_require(values[i] >= 0 && values[i] <= MAXIMUM[i], "a setting left its range");
    char out[512];
    const int length = settings_format(s, out, sizeof out);
    fuzz_require(length > 0 && length < int(sizeof out), "the settings did not fit");
    Settings again = {9, 99, 9, 9, 99, 9, 9, 99}; // every field out of range: all must be read
    settings_parse(again, out);
    fuzz_require(again == s, "written settings read back differently");
    return 0;
}
