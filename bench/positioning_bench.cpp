// Work per GPS block must stay well under the receiver's one-second rhythm:
// decoding a burst, the camera check over the near table, and the periodic
// rebuild of the near table over a full camera list.
#include "positioning/bearing.h"
#include "positioning/gpsprocessor.h"
#include "positioning/speedcams.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
