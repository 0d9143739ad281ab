// Time of saving and loading a full type V parameter set (1182 rows).
#include "parameters/ParTypeV.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{
// Times writing and reading a parameter file, together and apart, on a set whose tables FullSet()
// fills completely. Its 5 tables of 111 points hold no zero: X climbs from -50000 to 940000 while
// Y falls from 1050000 to 60000. Each benchmark works in its own temporary folder and rewrites or
// rereads one file there.
void FullSet(CParTypeV& set)
{
    for (int t = 0; t < 5; ++t)
        for (int p = 0; p < 111; ++p) {
            set.m_anTableX[t][p] = p * 9000 - 50000;
            set.m_anTableY[t][p] = 1050000 - p * 9000;
        }
}

void SaveAndLoad(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.cfg"));
    CParTypeV set;
    FullSet(set);
    for (auto _ : state) {
        set.SaveFile(path);
        CParTypeV loaded;
        loaded.LoadFile(path);
        // Reads the last table entry, so the compiler must treat the loaded value as used.
        benchmark::DoNotOptimize(loaded.m_anTableY[4][110]);
    }
    state.SetLabel("one save and one load of 1182 rows");
}

void SaveOnly(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.cfg"));
    CParTypeV set;
    FullSet(set);
    for (auto _ : state)
        set.SaveFile(path);
}

void LoadOnly(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.cfg"));
    CParTypeV set;
    FullSet(set);
    // Written once before the loop, so only constructing and loading a set is timed.
    set.SaveFile(path);
    for (auto _ : state) {
        CParTypeV loaded;
        loaded.LoadFile(path);
        benchmark::DoNotOptimize(loaded.m_anTableY[4][110]);
    }
}
} // namespace

BENCHMARK(SaveAndLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own flags out of argc and argv before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
