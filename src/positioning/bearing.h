#pragma once

namespace velmo {

// Distance and azimuths between two points on the WGS-84 ellipsoid by
// Vincenty's inverse formula, in extended precision. One instance per caller:
// a failed computation leaves the fields it did not reach as they were.
class TBearing
{
public:
    long double Distance = 0.0L; // metres
    long double Azimuth1 = 0.0L; // degrees [0, 360), initial bearing at point 1
    long double Azimuth2 = 0.0L; // degrees [0, 360), final bearing at point 2

    // Points in decimal degrees. Returns false when a step failed (a
    // non-finite intermediate), in which case some fields kept old values.
    bool ComputeBearing(long double lat1, long double lon1, long double lat2, long double lon2);

    // Iterations the last call needed (at most 100).
    int iterations() const { return m_iterations; }

private:
    int m_iterations = 0;
};

} // namespace velmo
