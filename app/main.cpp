/*
 * Entry point; the exit code is whatever fw::AppMain returns for this instance.
 */
#include "app/lander_app.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    return fw::AppMain(instance);
}
