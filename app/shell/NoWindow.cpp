// A build without the window (the sanitizer build): the command line only.
#include <cstdio>

int RunWindow(int, char**) {
    std::fprintf(stderr, "this build of ornavel has no window: give --publish FOLDER (see --help)\n");
    return 2;
}
