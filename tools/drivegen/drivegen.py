#!/usr/bin/env python3
"""Writes the demo drive: NMEA GGA and RMC sentences at 1 Hz for about five
minutes through the made-up town of tools/placesgen, along Hauptstraße,
Schloßallee and Mühlenweg. On the way the car meets speed cameras of
data/SpeedCamText.txt straight ahead, waits 30 s at a red light and drives
10 s through an underpass without a fix ("00" satellites).

The streets come from placesgen, so the drive and the places file cannot
drift apart. Deterministic: the same file on every run.

Usage: drivegen.py [OUTPUT]   (default: data/map/demo-drive.nmea)
"""
import datetime
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "placesgen"))
import placesgen  # noqa: E402

START = datetime.datetime(2026, 6, 15, 8, 0, 0)
ALTITUDE_M = 520.0
ACCEL = 2.0          # m/s², braking and pulling away
CORNER_SPEED = 6.0   # m/s through a turn
STAND_S = 30
NO_FIX_S = 10
KNOTS = 3600.0 / 1852.0
CORNER_ZONE_M = 22.0

# (street, first corner index, fraction along from there, cruise m/s); the
# drive follows the street's corners from that point to its end, then the
# next street. The last street is driven for a limited distance.
ROUTE = [("Hauptstraße", 19.0), ("Schloßallee", 14.0), ("Mühlenweg", 12.0)]
START_BEFORE_SECOND_CORNER_M = 500.0
LAST_STREET_M = 300.0
# The red light: this far before the Hauptstraße's end (inside 1 km of the
# camera there, which stays straight ahead while the car waits).
STOP_BEFORE_END_M = 900.0
# The underpass: this far into the Schloßallee.
NO_FIX_AT_M = 400.0


def street(name):
    for n, corners in placesgen.STREETS:
        if n == name:
            return corners
    raise SystemExit("drivegen: no street " + name + " in placesgen")


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)


def bearing(a, b):
    mean = math.radians((a[0] + b[0]) / 2)
    x = (b[1] - a[1]) * math.cos(mean)
    y = b[0] - a[0]
    return math.degrees(math.atan2(x, y)) % 360.0


def build_path():
    """The route as (start, end, street, cruise) pieces."""
    pieces = []
    for i, (name, cruise) in enumerate(ROUTE):
        corners = street(name)
        if i == 0:
            a, b = corners[0], corners[1]
            t = 1.0 - START_BEFORE_SECOND_CORNER_M / placesgen.metres(a, b)
            corners = [lerp(a, b, t)] + corners[1:]
        if i == len(ROUTE) - 1:
            a, b = corners[0], corners[1]
            corners = [a, lerp(a, b, LAST_STREET_M / placesgen.metres(a, b))]
        for a, b in zip(corners, corners[1:]):
            pieces.append((a, b, name, cruise))
    return pieces


def position_at(pieces, s):
    for a, b, name, cruise in pieces:
        length = placesgen.metres(a, b)
        if s <= length:
            return lerp(a, b, s / length), bearing(a, b), name, cruise
        s -= length
    a, b, name, cruise = pieces[-1]
    return b, bearing(a, b), name, cruise


def drive():
    """One (position, course, speed m/s, has fix) per second."""
    pieces = build_path()
    total = sum(placesgen.metres(a, b) for a, b, _, _ in pieces)
    corners_s = []
    s = 0.0
    for a, b, _, _ in pieces[:-1]:
        s += placesgen.metres(a, b)
        corners_s.append(s)
    hauptstrasse_end = sum(placesgen.metres(a, b) for a, b, n, _ in pieces if n == ROUTE[0][0])
    stop_s = hauptstrasse_end - STOP_BEFORE_END_M
    no_fix_s = hauptstrasse_end + NO_FIX_AT_M

    out = []
    s, v, stood, no_fix_left, no_fix_done = 0.0, 0.0, 0, 0, False
    while s < total:
        where, course, name, cruise = position_at(pieces, s)
        if no_fix_left == 0 and not no_fix_done and s >= no_fix_s:
            no_fix_left, no_fix_done = NO_FIX_S, True
        out.append((where, course, v, no_fix_left == 0))
        if no_fix_left:
            no_fix_left -= 1
        limit = cruise
        for c in corners_s:
            if c > s:
                limit = min(limit, math.sqrt(CORNER_SPEED ** 2 + 2 * ACCEL * (c - s)))
                break
        if stood < STAND_S and s < stop_s:
            limit = min(limit, math.sqrt(2 * ACCEL * max(0.0, stop_s - s)))
        if stood < STAND_S and s >= stop_s - 0.5:
            v, limit = 0.0, 0.0
            stood += 1
        v = min(limit, v + ACCEL)
        s += v
        # A point at a corner is as near to every street meeting there, so
        # the street would be a toss-up: the fix skips past the corner.
        for c in corners_s:
            if c - CORNER_ZONE_M < s < c + CORNER_ZONE_M:
                s = c + CORNER_ZONE_M
    where, course, _, _ = position_at(pieces, total)
    out.append((where, course, 0.0, True))
    return out


def checksum(body):
    x = 0
    for ch in body.encode("ascii"):
        x ^= ch
    return "%02X" % x


def sentence(body):
    return "$" + body + "*" + checksum(body) + "\r\n"


def nmea_lat(lat):
    d = int(abs(lat))
    return "%02d%07.4f" % (d, (abs(lat) - d) * 60), "N" if lat >= 0 else "S"


def nmea_lon(lon):
    d = int(abs(lon))
    return "%03d%07.4f" % (d, (abs(lon) - d) * 60), "E" if lon >= 0 else "W"


def sentences(samples):
    lines = []
    for i, ((lat, lon), course, v, fix) in enumerate(samples):
        now = START + datetime.timedelta(seconds=i)
        hms = now.strftime("%H%M%S") + ".00"
        dmy = now.strftime("%d%m%y")
        if fix:
            la, ns = nmea_lat(lat)
            lo, ew = nmea_lon(lon)
            lines.append(sentence("GPGGA,%s,%s,%s,%s,%s,1,08,0.9,%.1f,M,47.0,M,,"
                                  % (hms, la, ns, lo, ew, ALTITUDE_M)))
            lines.append(sentence("GPRMC,%s,A,%s,%s,%s,%s,%.1f,%.1f,%s,,,A"
                                  % (hms, la, ns, lo, ew, v * KNOTS, course, dmy)))
        else:
            lines.append(sentence("GPGGA,%s,,,,,0,00,99.9,,M,,M,," % hms))
            lines.append(sentence("GPRMC,%s,V,,,,,,,%s,,,N" % (hms, dmy)))
    return lines


def cameras():
    path = os.path.join(HERE, "..", "..", "data", "SpeedCamText.txt")
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines()[1:]:
            cols = line.split(",")
            if len(cols) >= 2:
                out.append((float(cols[1]), float(cols[0])))
    return out


def check(samples):
    """The drive must show what it is for; a changed town fails here."""
    points = []
    for name, corners in placesgen.STREETS:
        points += [(p, name) for p in placesgen.points_along(corners)]
    streets = []
    for where, _, _, fix in samples:
        if not fix:
            continue
        ranked = sorted((placesgen.metres(where, p), n) for p, n in points)
        d, name = ranked[0]
        if ranked[1][0] - d < 1.0 and ranked[1][1] != name:
            raise SystemExit("drivegen: a fix between %s and %s" % (name, ranked[1][1]))
        if d <= 100 and (not streets or streets[-1] != name):
            streets.append(name)
    if streets != [n for n, _ in ROUTE]:
        raise SystemExit("drivegen: the drive passes " + ", ".join(streets))
    met = set()
    for where, course, v, fix in samples:
        for cam in cameras():
            if fix and v > 0 and placesgen.metres(where, cam) < 1000:
                rel = (bearing(where, cam) - course) % 360
                if rel <= 35 or rel >= 325:
                    met.add(cam)
    if len(met) < 2:
        raise SystemExit("drivegen: only %d cameras met head-on" % len(met))
    if sum(1 for s in samples if s[2] == 0 and s[3]) < STAND_S:
        raise SystemExit("drivegen: the car does not stand long enough")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        HERE, "..", "..", "data", "map", "demo-drive.nmea")
    samples = drive()
    check(samples)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "w", encoding="ascii", newline="") as f:
        f.writelines(sentences(samples))


if __name__ == "__main__":
    main()
