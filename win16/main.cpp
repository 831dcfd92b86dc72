#include <cstdio>

int main() {
    std::fputs("zelbrim: the program's entry is not built yet; nothing to start.\n", stderr);
    return 1;
}
