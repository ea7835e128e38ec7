// The settings reader against any text: every setting stays within its range whatever the
// file says, and the settings written out read back as the same settings.
#include "core/settings.h"
#include "fuzz/fuzz.h"

namespace {

// Every field of the record with its largest value; a field added to Settings and not here
// stops the build, so a fault in any key stays reachable.
struct FieldRange {
    int Settings::*field;
    int maximum;
};
constexpr FieldRange FIELDS[] = {
    {&Settings::sound, 1},      {&Settings::volume, 10},     {&Settings::undo, 1},
    {&Settings::hints, 1},      {&Settings::ai_delay, 6},    {&Settings::fullscreen, 1},
    {&Settings::auto_throw, 1}, {&Settings::ai_threads, 64}, {&Settings::win_chance, 1},
    {&Settings::tutor, 2},      {&Settings::motion, 1},      {&Settings::language, 6},
};
static_assert(sizeof(FIELDS) / sizeof(FIELDS[0]) * sizeof(int) == sizeof(Settings),
              "every setting has its range here");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz_text(data, size);
    Settings s = SETTINGS_DEFAULTS;
    settings_parse(s, text.c_str());
    for (const FieldRange& f : FIELDS)
        fuzz_require(s.*f.field >= 0 && s.*f.field <= f.maximum, "a setting left its range");
    char out[512];
    const int length = settings_format(s, out, sizeof out);
    fuzz_require(length > 0 && length < int(sizeof out), "the settings did not fit");
    Settings again = {};
    for (const FieldRange& f : FIELDS) again.*f.field = f.maximum + 1; // all must be read
    settings_parse(again, out);
    fuzz_require(again == s, "written settings read back differently");
    return 0;
}
