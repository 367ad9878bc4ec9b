// pellaro_versioned: a program with a crafted version resource, for the
// product identification tests.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return 0; }
