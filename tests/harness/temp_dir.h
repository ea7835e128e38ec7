#pragma once
// A temporary folder of a test's own, removed with everything in it when the test ends, so
// no test ever writes into a real player's folders or the working folder.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pellani-test-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string str() const { return path.string(); }
    std::string file(const char* name) const { return (path / name).string(); }
    // A path inside the folder exactly `length` bytes long, in names of at most 200 bytes
    // (the file system allows 255 a name), for paths too long for the program's buffers.
    std::string long_path(size_t length) const {
        std::string p = str();
        while (p.size() + 1 < length) {
            const size_t left = length - p.size() - 1; // after the separator
            size_t name = std::min<size_t>(200, left);
            if (left - name == 1) name--; // "/" and a name need two bytes at least
            p += '/';
            p.append(name, 'd');
        }
        return p;
    }
};
