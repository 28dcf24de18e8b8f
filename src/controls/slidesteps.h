#pragma once

namespace velmo {

// One step of a sliding panel. Kept free of widgets so the exact path of a
// slide can be checked without timers.
struct SlideStep
{
    int left = 0;
    bool done = false;
};

// Move-in: fast strides of 35 while far out, then fine steps of 5, and a snap
// onto the resting edge once it is reached or passed.
constexpr SlideStep moveInStep(int left, int minLeft)
{
    if (left >= 100)
        left -= 35;
    else if (left > minLeft)
        left -= 5;
    if (left <= minLeft)
        return {minLeft, true};
    return {left, false};
}

// Move-out: slow start of 10, strides of 50 up to the threshold, then a jump
// straight to the parking edge.
constexpr SlideStep moveOutStep(int left, int moveInThreshold, int maxLeft)
{
    if (left < 100)
        left += 10;
    else if (left < moveInThreshold)
        left += 50;
    else if (left < maxLeft)
        left = maxLeft;
    if (left >= maxLeft)
        return {maxLeft, true};
    return {left, false};
}

} // namespace velmo
