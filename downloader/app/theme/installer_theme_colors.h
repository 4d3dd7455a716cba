#pragma once

namespace installer {

// Puts the installer's seven theme colours into the framework's colour table
// (the boxes' title and body bands, new scroll bars). Called before the
// framework reads colors.ini, which replaces them when it exists.
void applyInstallerThemeColors();

}  // namespace installer
