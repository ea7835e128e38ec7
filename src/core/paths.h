#pragma once
// File paths built from a folder and names (the assets, the data folder). A path that does
// not fit its buffer is never used cut: cut, it names another file, or one in the folder
// above. The builder says whether it fit and leaves the buffer empty when not; its caller
// logs that and fails as it would for a missing file.

#include <cstddef>

constexpr int PATH_BYTES = 900;       // a folder (asset root, data folder), with the terminator
constexpr int FILE_PATH_BYTES = 1100; // a file within such a folder, with the terminator

bool path_format(char* out, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4))); // true when the whole path fit; false: out is ""

// The browser build keeps the data folder in the page's storage (IndexedDB), mounted at
// WEB_DATA_DIR and read in before the program starts.
constexpr const char* WEB_DATA_DIR = "/pellani/";
void data_folder_flush(); // after a write to the data folder: the browser build copies it to
                          // the page's storage in the background; natively nothing
