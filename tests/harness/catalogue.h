#pragma once
// A small catalogue of a test's own, written as a .po and compiled by the same msgfmt the
// build uses (PELLANI_MSGFMT) into FOLDER/LANG/LC_MESSAGES/pellani.mo, where the program
// looks for its catalogues.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "harness/temp_dir.h"
#include "i18n/i18n.h"

#ifndef PELLANI_MSGFMT
#define PELLANI_MSGFMT ""
#endif

inline bool msgfmt_available() {
    return PELLANI_MSGFMT[0] != '\0';
}

// The header every test catalogue has: UTF-8, and the language's rule of plural forms.
inline std::string po_header(const char* plural_forms) {
    return std::string("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                       "\"Plural-Forms: ") +
           plural_forms + "\\n\"\n\n";
}

// Compiles `po` (a header and messages) for `lang` under `folder`; false when msgfmt fails.
inline bool make_catalogue(const std::string& folder, const char* lang, const std::string& po) {
    const std::filesystem::path dir = std::filesystem::path(folder) / lang / "LC_MESSAGES";
    std::filesystem::create_directories(dir);
    const std::string source = (dir / "pellani.po").string();
    std::ofstream(source, std::ios::binary) << po;
    const std::string command = std::string("'") + PELLANI_MSGFMT + "' --check -o '" +
                                (dir / "pellani.mo").string() + "' '" + source + "'";
    return std::system(command.c_str()) == 0;
}

// For a test's scope, the texts in `language` from a catalogue of the test's own (`lang` its
// folder's name); English and no folders again afterwards. `ok` says whether msgfmt made it.
struct ShownIn {
    TempDir folder;
    bool ok;
    ShownIn(int language, const char* lang, const std::string& po)
        : ok(make_catalogue(folder.str(), lang, po)) {
        i18n_folders(folder.str().c_str(), "");
        i18n_use(language);
    }
    ~ShownIn() {
        i18n_folders("", "");
        i18n_use(LANGUAGE_ENGLISH);
    }
    ShownIn(const ShownIn&) = delete;
    ShownIn& operator=(const ShownIn&) = delete;
};
