// tessaloo_shell: the command shell and hook relay. Not built yet.

#include <cstdio>

int main() {
    std::fputs("tessaloo_shell: the shell is not built yet\n", stderr);
    return 0;
}
