#pragma once

namespace velmo::skingen {

class OutputFolder;

// The default skin: everything under skin/ (bitmaps, list rows, wheels, icons).
void writeSkin(OutputFolder &out);
// The browser button column's icons.
void writeBrowserIcons(OutputFolder &out);
// Weather pictures in skin/Googleweather, named like the weather service's icons.
void writeWeatherIcons(OutputFolder &out);
// Main-screen pictures in wallpaper/, the ".." cover picture and the empty library folders.
void writeProgramFolderPictures(OutputFolder &out);

} // namespace velmo::skingen
