#include "app/app.h"

int main(int argc, char** argv) {
    // The build sets the fallback asset folder per executable: the build folder for the
    // program in the build tree, the installed data folder for the installed one.
    return app_main(argc, argv, PELLANI_ASSET_FALLBACK);
}
