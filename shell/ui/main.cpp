#include <cstdio>

// The application shell is not built yet; the executable only reports that.
int main()
{
    std::printf("Cantorix 6.2 (build 656)\n"
                "The application window is not built yet; the engine libraries and their "
                "tests are.\n");
    return 0;
}
