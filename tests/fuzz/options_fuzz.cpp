// The command line: the input is split at zero bytes into arguments. Whatever they are,
// every text option points at the value after its word, numbers stay as documented, and
// the wait can never be negative.
#include "app/options.h"
#include "core/app.h"
#include "fuzz/fuzz.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words(1, "pellani");
    words.emplace_back();
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += char(data[i]);
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = int(words.size());
    const Options o = parse_options(argc, argv.data());
    const char* texts[] = {o.shot, o.screen, o.saves,   o.rolls,  o.light,
                           o.dark, o.clicks, o.variant, o.players};
    for (const char* t : texts) {
        if (!t) continue;
        bool is_value = false;
        for (int i = 2; i < argc; i += 2) is_value = is_value || argv[i] == t;
        fuzz_require(is_value, "a text option points outside the values");
    }
    fuzz_require(o.wait_ms >= 0, "negative wait");
    int menu = 0;
    if (o.screen) {
        const int s = screen_from_name(o.screen, &menu);
        fuzz_require(s >= -1 && s <= SCREEN_REVIEW, "screen out of range");
    }
    return 0;
}
