#pragma once

namespace velmo {

// The light word of the body bus, decoded.
struct CanLights
{
    bool lowBeam = false;  // Abblendlicht_real
    bool highBeam = false; // Fernlicht_real
    bool parking = false;  // Standlicht_real_1, Standlicht_real_3
    bool frontFog = false; // NebelVorn_real
    bool rearFog = false;  // Nebelhinten_real
    bool brake = false;    // Bremslicht_real_2
};

} // namespace velmo
