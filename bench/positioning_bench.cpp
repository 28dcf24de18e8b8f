// Work per GPS block must stay well under the receiver's one-second rhythm:
// decoding a burst, the camera check over the near table, and the periodic
// rebuild of the near table over a full camera list.
#include "positioning/bearing.h"
#include "positioning/gpsprocessor.h"
#include "positioning/speedcams.h"
#include "ratioreport.h"
#include "support/cameracheckreference.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <random>

using namespace velmo;

namespace {

const QByteArray Burst = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
                         "$GPGSA,A,3,17,28,06,01,30,20,26,13,,,,,1.8,1.1,1.5*33\r\n"
                         "$GPRMC,123519,A,4807.038,N,01131.000,E,97.2,054.7,191194,,,A*68\r\n";

void BM_ProcessBurst(benchmark::State &state)
{
    GpsProcessor p;
    for (auto _ : state) {
        p.ProcessGPSData(Burst);
        benchmark::DoNotOptimize(p.CurrentFix.Latitude);
    }
}
BENCHMARK(BM_ProcessBurst);

void BM_ComputeBearing(benchmark::State &state)
{
    TBearing b;
    for (auto _ : state) {
        b.ComputeBearing(48.1173L, 11.5166L, 48.2L, 11.6L);
        benchmark::DoNotOptimize(b.Distance);
    }
}
BENCHMARK(BM_ComputeBearing);

void BM_BuildNearListFullTable(benchmark::State &state)
{
    SpeedCamTable table;
    for (int i = 0; i < SpeedCamTable::Capacity; ++i)
        table.append(SpeedCamRecord{47.0 + (i % 300) * 0.01, 8.0 + (i / 300) * 0.07, 1, 50});
    GPSPosition from;
    from.Latitude = 48.1173;
    from.Longitude = 11.5166;
    TBearing b;
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildNearCameraList(table, from, b).size());
}
BENCHMARK(BM_BuildNearListFullTable)->Unit(benchmark::kMillisecond);

// The car in Munich; `near` of the cameras within 15 km of it, the others
// spread over Europe.
SpeedCamTable generatedTable(int near)
{
    std::mt19937 random(20000);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    SpeedCamTable table;
    for (int i = 0; i < SpeedCamTable::Capacity; ++i) {
        if (i % 2 == 0 && i / 2 < near) {
            const double r = 0.13 * std::sqrt(unit(random));
            const double a = 2.0 * M_PI * unit(random);
            table.append(SpeedCamRecord{48.1173 + r * std::sin(a), 11.5166 + 1.5 * r * std::cos(a),
                                        1, 30 + 10 * (i % 9)});
        } else {
            table.append(SpeedCamRecord{36.0 + 23.0 * unit(random), -9.0 + 37.0 * unit(random), 2,
                                        50 + 10 * (i % 8)});
        }
    }
    return table;
}

void nearList(benchmark::State &state, bool fullScan)
{
    const SpeedCamTable table = generatedTable(400);
    GPSPosition from;
    from.Latitude = 48.1173;
    from.Longitude = 11.5166;
    TBearing b;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fullScan ? reference::nearByEveryCamera(table, from, b).size()
                                          : BuildNearCameraList(table, from, b).size());
    }
}

void BM_NearList(benchmark::State &state)
{
    nearList(state, false);
}
BENCHMARK(BM_NearList)->Name("NearList20000")->Unit(benchmark::kMillisecond);

void BM_NearListReference(benchmark::State &state)
{
    nearList(state, true);
}
BENCHMARK(BM_NearListReference)->Name("NearList20000/reference")->Unit(benchmark::kMillisecond);

QByteArray sentence(const QByteArray &body)
{
    char sum = 0;
    for (const char c : body)
        sum ^= c;
    return '$' + body + '*' + QByteArray::number(uchar(sum), 16).toUpper().rightJustified(2, '0') +
           "\r\n";
}

// A moving car: two fixes 4 m apart, one per block.
QByteArray burst(int step)
{
    const QByteArray minutes = step % 2 ? "4807.038" : "4807.040";
    return sentence("GPGGA,123519," + minutes + ",N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") +
           sentence("GPRMC,123519,A," + minutes + ",N,01131.000,E,37.2,054.7,191194,,,A");
}

// The POI screen's radar picture: 344 pixels square.
const QSize RadarSize(344, 344);

void gpsBlockDenseList(benchmark::State &state, bool reference, bool radarShown = true,
                       double radarScaleKm = 20.0)
{
    SpeedCamWarner warner;
    if (!radarShown)
        warner.radarPictureShown = [] { return false; };
    warner.radarFrame = [radarScaleKm] { return RadarFrame{RadarSize, radarScaleKm}; };
    warner.table() = generatedTable(9700);
    GpsProcessor processor;
    processor.setSpeedCamWarner(&warner);
    processor.ProcessGPSData(burst(0));
    warner.RadarSystemMessageClick(); // on: the near list around the car
    if (warner.NearCamTable().size() < 9000) {
        state.SkipWithError("the generated list is not dense");
        return;
    }
    if (reference)
        warner.RadarSystemMessageClick(); // the check below stands in for the warner's
    TBearing bearing;
    int step = 1;
    for (auto _ : state) {
        processor.ProcessGPSData(burst(step++));
        if (reference) {
            benchmark::DoNotOptimize(
                reference::checkFormattingEveryCamera(warner.NearCamTable(), processor.fixState(),
                                                      1.0, 0.0, bearing, QLatin1Char('.'))
                    .points.size());
        }
    }
    state.counters["near"] = double(warner.NearCamTable().size());
}

// The radar picture at its widest range, 20 km: every near camera is on it.
void BM_GpsBlockDenseList(benchmark::State &state)
{
    gpsBlockDenseList(state, false);
}
BENCHMARK(BM_GpsBlockDenseList)->Name("GpsBlockDenseList")->Unit(benchmark::kMillisecond);

// At the range the shell starts with, 1 km: the cameras a few km away.
void BM_GpsBlockDenseListRange1(benchmark::State &state)
{
    gpsBlockDenseList(state, false, true, 1.0);
}
BENCHMARK(BM_GpsBlockDenseListRange1)
    ->Name("GpsBlockDenseListRange1km")
    ->Unit(benchmark::kMillisecond);

// The same while the POI screen's radar picture is not shown: no points.
void BM_GpsBlockDenseListRadarHidden(benchmark::State &state)
{
    gpsBlockDenseList(state, false, false);
}
BENCHMARK(BM_GpsBlockDenseListRadarHidden)
    ->Name("GpsBlockDenseListRadarHidden")
    ->Unit(benchmark::kMillisecond);

void BM_GpsBlockDenseListReference(benchmark::State &state)
{
    gpsBlockDenseList(state, true);
}
BENCHMARK(BM_GpsBlockDenseListReference)
    ->Name("GpsBlockDenseList/reference")
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return velmo::bench::runWithRatios(argc, argv);
}
