#include "Demo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <stdexcept>

// standin-demo: creates the demo company's two SQLite files in a folder, so
// that a company of any size can be made and looked at with sqlite3 without
// starting the server.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("standin-demo"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Creates the demo company databases (B2BDEMO.sqlite, NETSIS.sqlite)."));
    parser.addHelpOption();
    const QCommandLineOption dirOption(QStringList{QStringLiteral("d"), QStringLiteral("dir")},
                                       QStringLiteral("Folder of the database files."),
                                       QStringLiteral("folder"), QStringLiteral("demo-data"));
    const QCommandLineOption sizeOption(QStringList{QStringLiteral("n"), QStringLiteral("demo-size")},
                                        QStringLiteral("Number of products."), QStringLiteral("count"),
                                        QStringLiteral("5000"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the generator."),
                                        QStringLiteral("number"), QStringLiteral("1"));
    const QCommandLineOption dateOption(
        QStringLiteral("date"),
        QStringLiteral("Day the content is dated around (yyyy-MM-dd); default today."),
        QStringLiteral("day"));
    const QCommandLineOption schemaOption(QStringLiteral("schema-only"),
                                          QStringLiteral("Tables and views only."));
    parser.addOptions({dirOption, sizeOption, seedOption, dateOption, schemaOption});
    parser.process(app);

    bool sizeOk = false;
    bool seedOk = false;
    standin::demo::DemoOptions options;
    options.products = parser.value(sizeOption).toInt(&sizeOk);
    options.seed = parser.value(seedOption).toULongLong(&seedOk);
    options.withContent = !parser.isSet(schemaOption);
    if (parser.isSet(dateOption))
        options.referenceDate = QDate::fromString(parser.value(dateOption), Qt::ISODate);
    if (!sizeOk || options.products < 0 || !seedOk ||
        (parser.isSet(dateOption) && !options.referenceDate.isValid())) {
        std::fprintf(stderr, "standin-demo: invalid --demo-size, --seed or --date\n");
        return 2;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        const QString dir = QDir(parser.value(dirOption)).absolutePath();
        const standin::EngineConfig config = standin::demo::ensureDemoDatabases(dir, options);
        for (const auto& db : config.databases)
            std::printf("%s: %s\n", qPrintable(db.name), qPrintable(QDir::toNativeSeparators(db.path)));
        std::printf("ready in %.1f s\n", static_cast<double>(timer.elapsed()) / 1000.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "standin-demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
