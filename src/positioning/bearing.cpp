/*
 * Computes the ellipsoidal distance and both azimuths between two points by iterating the
 * longitude difference on the auxiliary sphere until it settles, then applying the series
 * corrections for distance. Results go into the object's public fields one at a time, each only
 * after a finiteness check, and the iteration count is kept for iterations().
 */
#include "positioning/bearing.h"

#include <cmath>

namespace velmo {

namespace {

constexpr long double SemiMinor = 6356752.3142L;
constexpr long double Flattening = 0.00335281066474L;
constexpr long double SecondEccSquared = 0.00673949674227L;
constexpr long double Pi = 3.141592653589793238462643383279502884L;
constexpr long double DegToRad = Pi / 180.0L;
constexpr long double TwoPi = 2.0L * Pi;
constexpr int MaxIterations = 100;

// Maps an atan2 result into [0, 2π): adding a full turn makes it positive, and trunc strips whole
// turns. Example: -π/2 becomes 3π/2, which is 270 degrees; π becomes 3π, minus one turn, which is
// π again.
long double normaliseAngle(long double x)
{
    const long double y = x + TwoPi;
    return y - TwoPi * std::trunc(y / TwoPi);
}

} // namespace

bool TBearing::ComputeBearing(long double lat1, long double lon1, long double lat2,
                              long double lon2)
{
    using std::atan2;
    using std::cos;
    using std::isfinite;
    using std::sin;
    using std::sqrt;

    const long double phi1 = lat1 * DegToRad;
    const long double phi2 = lat2 * DegToRad;
    const long double L = (lon2 - lon1) * DegToRad;

    // Reduced latitudes, atan((1 - f) tan phi) written with atan2: at the
    // poles tan(phi) in extended precision comes out huge with the wrong
    // sign and would turn a pole into the opposite one.
    const long double U1 = atan2((1.0L - Flattening) * sin(phi1), cos(phi1));
    const long double U2 = atan2((1.0L - Flattening) * sin(phi2), cos(phi2));
    // The offsets keep the divisions below away from zero for coincident
    // points and the poles.
    const long double sinU1 = sin(U1) + 1e-15L;
    const long double cosU1 = cos(U1) + 1e-15L;
    const long double sinU2 = sin(U2);
    const long double cosU2 = cos(U2);

    // The first guess is the plain longitude difference, the value it would have on a sphere.
    long double lambda = L;
    long double lambdaPrev = 0.0L;
    long double sinSigma = 0.0L, cosSigma = 0.0L, sigma = 0.0L;
    long double cosSqAlpha = 0.0L, cos2SigmaM = 0.0L;
    // Reset on each call, so iterations() reports only the latest computation, failed ones
    // included.
    m_iterations = 0;
    do {
        const long double sinLambda = sin(lambda);
        const long double cosLambda = cos(lambda);
        const long double a = cosU2 * sinLambda;
        const long double b = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
        sinSigma = sqrt(a * a + b * b);
        cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
        sigma = atan2(sinSigma, cosSigma);
        const long double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
        cosSqAlpha = (1.0L + sinAlpha) * (1.0L - sinAlpha);
        // On an equatorial line cosSqAlpha is zero and the division would blow up, so the term is
        // taken as zero.
        if (std::fabs(cosSqAlpha) > 1e-50L)
            cos2SigmaM = cosSigma - 2.0L * sinU1 * sinU2 / cosSqAlpha;
        else
            cos2SigmaM = 0.0L;
        const long double C =
            Flattening / 16.0L * cosSqAlpha * (4.0L + Flattening * (4.0L - 3.0L * cosSqAlpha));
        lambdaPrev = lambda;
        lambda =
            L +
            (1.0L - C) * Flattening * sinAlpha *
                (sigma + C * sinSigma *
                             (cos2SigmaM + C * cosSigma * (2.0L * cos2SigmaM * cos2SigmaM - 1.0L)));
        ++m_iterations;
        // A non-finite step stops at once; no result field has been written yet, only
        // m_iterations.
        if (!isfinite(lambda))
            return false;
    } while (std::fabs(lambda - lambdaPrev) > 1e-12L && m_iterations < MaxIterations);

    const long double uSq = cosSqAlpha * SecondEccSquared;
    const long double A =
        1.0L + uSq / 16384.0L * (4096.0L + uSq * (-768.0L + uSq * (320.0L - 175.0L * uSq)));
    const long double B = uSq / 1024.0L * (256.0L + uSq * (-128.0L + uSq * (74.0L - 47.0L * uSq)));
    const long double deltaSigma =
        B * sinSigma *
        (cos2SigmaM + B / 4.0L *
                          (cosSigma * (2.0L * cos2SigmaM * cos2SigmaM - 1.0L) -
                           B / 6.0L * cos2SigmaM * (4.0L * sinSigma * sinSigma - 3.0L) *
                               (4.0L * cos2SigmaM * cos2SigmaM - 3.0L)));
    const long double distance = SemiMinor * A * (sigma - deltaSigma);
    if (!isfinite(distance))
        return false;
    // Distance is stored before the azimuths are checked, so a later failure leaves the new
    // distance beside old azimuths.
    Distance = distance;

    const long double sinLambda = sin(lambda);
    const long double cosLambda = cos(lambda);
    const long double az1 = atan2(cosU2 * sinLambda, cosU1 * sinU2 - sinU1 * cosU2 * cosLambda);
    if (!isfinite(az1))
        return false;
    Azimuth1 = normaliseAngle(az1) * (180.0L / Pi);
    const long double az2 = atan2(cosU1 * sinLambda, cosU1 * sinU2 * cosLambda - sinU1 * cosU2);
    if (!isfinite(az2))
        return false;
    Azimuth2 = normaliseAngle(az2) * (180.0L / Pi);
    return true;
}

} // namespace velmo
