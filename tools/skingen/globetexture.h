#pragma once

#include <QImage>

namespace velmo::skingen {

class OutputFolder;

// The globe's base texture, the whole earth in equirectangular form
// (2048 x 1024): ocean shaded by latitude, white caps beyond 75 degrees, a
// labelled 15-degree graticule and the demo map's area outlined with its
// town's name.
QImage globeTexture();
void writeGlobeTexture(OutputFolder &out);

} // namespace velmo::skingen
