#!/usr/bin/env python3
"""Writes the demo places file: the made-up town of Velmstadt, its streets
as points about every 40 m ("R" rows) and its towns ("P" rows), in the
tab-separated GeoNames layout the drivers log reads.

The streets run through the speed cameras of data/SpeedCamText.txt and past
the standing receiver of the bundled NMEA capture, so the bundled data shows
real names. Deterministic: the same file on every run.

Usage: placesgen.py [OUTPUT]   (default: data/map/places.txt)
"""
import math
import os
import sys

STEP_M = 40.0

# Each street is a polyline of (latitude, longitude) corners.
STREETS = [
    ("Hauptstraße", [(48.1173, 11.5166), (48.1255, 11.5320), (48.1402, 11.5589)]),
    ("Schloßallee", [(48.1402, 11.5589), (48.1371, 11.5752)]),
    ("Mühlenweg", [(48.1371, 11.5752), (48.1500, 11.5847), (48.1620, 11.5847)]),
    ("Lindenstraße", [(48.1371, 11.5752), (48.1489, 11.6003)]),
    ("Bahnhofstraße", [(48.1010, 11.4925), (48.1173, 11.5166)]),
    ("Am Anger", [(48.1489, 11.6003), (48.1205, 11.6350)]),
    ("Kirchgasse", [(48.1402, 11.5589), (48.1790, 11.5410)]),
    ("Brunnenweg", [(48.1508, 11.4601), (48.1255, 11.5320)]),
]

TOWNS = [
    ("Velmstadt", 48.1400, 11.5600, 24000),
    ("Untervelm", 48.1050, 11.4900, 3100),
    ("Obervelm", 48.1700, 11.5500, 2700),
]

METRES_PER_DEGREE = 6371008.8 * math.pi / 180.0


def metres(a, b):
    mean = math.radians((a[0] + b[0]) / 2)
    x = (b[1] - a[1]) * math.cos(mean)
    y = b[0] - a[0]
    return math.hypot(x, y) * METRES_PER_DEGREE


def points_along(corners):
    out = [corners[0]]
    for a, b in zip(corners, corners[1:]):
        n = max(1, round(metres(a, b) / STEP_M))
        for i in range(1, n + 1):
            t = i / n
            out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    return out


def row(geoid, name, lat, lon, cls, code, population=0):
    # geonameid, name, asciiname, alternatenames, latitude, longitude,
    # feature class, feature code, country code, cc2, admin1..4, population,
    # elevation, dem, timezone, modification date
    return "\t".join([str(geoid), name, name.encode("ascii", "replace").decode(), "",
                      "%.6f" % lat, "%.6f" % lon, cls, code, "DE", "", "02", "", "", "",
                      str(population), "", "520", "Europe/Berlin", "2026-01-01"])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "data", "map", "places.txt")
    lines = ["# Velmstadt: a made-up town for the demo. Written by tools/placesgen.",
             "# GeoNames columns; class R: street points, class P: towns."]
    geoid = 9000001
    for name, lat, lon, population in TOWNS:
        lines.append(row(geoid, name, lat, lon, "P", "PPL", population))
        geoid += 1
    for name, corners in STREETS:
        for lat, lon in points_along(corners):
            lines.append(row(geoid, name, lat, lon, "R", "ST"))
            geoid += 1
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
