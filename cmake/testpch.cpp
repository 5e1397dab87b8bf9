// The target this belongs to only makes the precompiled header of the test executables.
// It is an executable itself, so that the header is built with the executables' -fPIE.
int main() { return 0; }
