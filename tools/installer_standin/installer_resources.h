#pragma once

// RCDATA resources of the stand-in installer (installer.rc.in).
#define IDR_HXPLAYER 101  // the stand-in emulator, written as hxplayer.exe
#define IDR_PADDING 102   // filler that lifts the package above 4 MiB
#define IDR_HXCONSOLE 103 // the stand-in console tool, written as hxconsole.exe
