// The delay-load helper's hooks, defined in the program itself so that the
// linker takes them instead of the runtime library's empty ones.
#include "downloader/app/program/startup/delay_load_hooks.h"

PfnDliHook __pfnDliNotifyHook2 = &installer::delayLoadNotification;
PfnDliHook __pfnDliFailureHook2 = &installer::delayLoadFailure;
