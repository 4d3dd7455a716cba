/*
 * Passes the process's entry straight to installer::runInstaller, whose result becomes the exit
 * code.
 */
#include "downloader/app/program/startup/installer_startup.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    return installer::runInstaller(instance, commandLine);
}
