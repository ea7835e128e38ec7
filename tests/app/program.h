#pragma once
// The real program run as a player would start it, in a screenshot run: its own data folder
// and a private home, headless drivers, no display to open a message box on.

#include "headless.h"

#include <SDL3_image/SDL_image.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

struct RunResult {
    int exit_code;
    std::string log;
};

// `drivers` come after the headless ones and so override them. No display is passed on, so
// an error message box has nowhere to open and cannot hold the run.
RunResult run_pellani(const TempDir& dir, const std::string& arguments,
                      const std::string& drivers = "") {
    const std::string log = dir.str() + "/log.txt";
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software "
        "SDL_AUDIO_DRIVER=dummy " +
        drivers + " HOME='" + dir.str() + "/home' XDG_DATA_HOME='" + dir.str() + "/home/data' '" +
        PELLANI_BINARY + "' " + arguments + " >'" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

// 0xAABBGGRR of a pixel of a loaded picture.
uint32_t pixel(SDL_Surface* s, int x, int y) {
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_ReadSurfacePixel(s, x, y, &r, &g, &b, &a);
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

} // namespace
