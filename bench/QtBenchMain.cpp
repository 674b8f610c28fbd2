// The main of the benchmarks that talk to the stand-in server through the
// query helper: as the program does at its start (docs/database-layer.md),
// the local time zone set up once and a Qt application for the drivers.
#include "SqlHelper.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    sql::setupLocalTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
