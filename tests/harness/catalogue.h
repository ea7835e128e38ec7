#pragma once
// A small catalogue of a test's own, written as a .po and compiled by the same msgfmt the
// build uses (PELLANI_MSGFMT) into FOLDER/LANG/LC_MESSAGES/pellani.mo, where the program
// looks for its catalogues.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
