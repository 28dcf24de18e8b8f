#pragma once

#include <algorithm>

namespace velmo {

// Row arithmetic of a list of fixed-height rows, kept apart from painting.
namespace listrows {

// Rows that fit completely; at least one, so a short list still scrolls to
// its selection.
constexpr int fullyVisible(int height, int rowHeight)
{
    if (rowHeight <= 0)
        return 1;
    return std::max(1, height / rowHeight);
}

// The highest sensible first visible row: the last row at the bottom.
constexpr int maxTop(int count, int visibleRows)
{
    return std::max(0, count - visibleRows);
}

constexpr int clampTop(int top, int count, int visibleRows)
{
    return std::clamp(top, 0, maxTop(count, visibleRows));
}

// The first visible row after making row index fully visible with the least
// scrolling.
constexpr int topToShow(int index, int top, int visibleRows, int count)
{
    if (index >= 0 && index < count) {
        if (index < top)
            top = index;
        else if (index >= top + visibleRows)
            top = index - visibleRows + 1;
    }
    return clampTop(top, count, visibleRows);
}

// The row under a vertical position, or -1 where there is no row.
constexpr int rowAt(int y, int top, int rowHeight, int count)
{
    if (y < 0 || rowHeight <= 0)
        return -1;
    const int row = top + y / rowHeight;
    return row < count ? row : -1;
}

} // namespace listrows
} // namespace velmo
