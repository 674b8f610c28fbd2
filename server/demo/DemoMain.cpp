/*
 * Turns command-line options into DemoOptions, refuses bad values with status 2, and compares them
 * with any company existingDemo finds in the folder before calling ensureDemoDatabases. Size, seed
 * and date count as differing only when given on the command line, while content versus schema
 * only is always compared. On success it prints each database's name and path and the time taken;
 * an exception from creation prints its message and returns 1.
 */
#include "Demo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <optional>
#include <stdexcept>

// standin-demo: creates the demo company's two SQLite files in a folder, so
// that a company of any size can be made and looked at with sqlite3 without
// starting the server. A folder that already holds a company keeps it; asking
// for another size, seed or date there is refused with exit status 3, never
// silently ignored.
int main(int argc, char** argv) {
    // The application object must exist before parser.process, which reads its arguments and exits
    // by itself on --help.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("standin-demo"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Creates the demo company databases (B2BDEMO.sqlite, NETSIS.sqlite)."));
    parser.addHelpOption();
    const QCommandLineOption dirOption(QStringList{QStringLiteral("d"), QStringLiteral("dir")},
                                       QStringLiteral("Folder of the database files."),
                                       QStringLiteral("folder"), QStringLiteral("run/data"));
    // The command-line default of 2000 products overrides DemoOptions' own default of 500.
    const QCommandLineOption sizeOption(QStringList{QStringLiteral("n"), QStringLiteral("demo-size")},
                                        QStringLiteral("Number of products."), QStringLiteral("count"),
                                        QStringLiteral("2000"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the generator."),
                                        QStringLiteral("number"), QStringLiteral("1"));
    // No default value: when unset, referenceDate stays invalid, which DemoOptions takes as today.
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
    // toInt and toULongLong report failure through the flags checked below; a non-number gives 0
    // with sizeOk false.
    options.products = parser.value(sizeOption).toInt(&sizeOk);
    options.seed = parser.value(seedOption).toULongLong(&seedOk);
    options.withContent = !parser.isSet(schemaOption);
    if (parser.isSet(dateOption))
        options.referenceDate = QDate::fromString(parser.value(dateOption), Qt::ISODate);
    // Zero products passes; only negative counts, unparsable numbers and a --date that is not
    // yyyy-MM-dd are refused.
    if (!sizeOk || options.products < 0 || !seedOk ||
        (parser.isSet(dateOption) && !options.referenceDate.isValid())) {
        std::fprintf(stderr, "standin-demo: invalid --demo-size, --seed or --date\n");
        return 2;
    }
    // dir is absolute for the library calls, while shownDir keeps the text as typed for messages.
    const QString dir = QDir(parser.value(dirOption)).absolutePath();
    const QString shownDir = QDir::toNativeSeparators(parser.value(dirOption));
    // A matching company only prints a note and falls through to ensureDemoDatabases below.
    if (const std::optional<standin::demo::DemoOptions> existing = standin::demo::existingDemo(dir)) {
        const QString what = QStringLiteral("%1 products (seed %2, dated %3%4)")
                                 .arg(existing->products)
                                 .arg(existing->seed)
                                 .arg(existing->referenceDate.toString(Qt::ISODate),
                                      existing->withContent ? QString() : QStringLiteral(", schema only"));
        // Without --schema-only withContent is true, so an existing schema-only company is refused
        // unless the flag is given again, and the reverse; an unset --date accepts any stored
        // date.
        const bool differs = (parser.isSet(sizeOption) && options.products != existing->products) ||
                             (parser.isSet(seedOption) && options.seed != existing->seed) ||
                             (parser.isSet(dateOption) && options.referenceDate != existing->referenceDate) ||
                             options.withContent != existing->withContent;
        if (differs) {
            std::fprintf(stderr,
                         "standin-demo: %s already holds a demo company of %s; it is kept as it is (with its "
                         "baskets and orders) and nothing was created.\n"
                         "  To make the one asked for, use another --dir, or stop every server using this "
                         "folder and delete it first.\n",
                         qPrintable(shownDir), qPrintable(what));
            return 3;
        }
        std::printf("%s already holds a demo company of %s; kept as it is.\n", qPrintable(shownDir),
                    qPrintable(what));
    }
    try {
        QElapsedTimer timer;
        timer.start();
        // Its databases list supplies the names and paths printed below.
        const standin::EngineConfig config = standin::demo::ensureDemoDatabases(dir, options);
        for (const auto& db : config.databases)
            std::printf("%s: %s\n", qPrintable(db.name), qPrintable(QDir::toNativeSeparators(db.path)));
        // elapsed is in milliseconds: 2340 prints 2.3 s.
        std::printf("ready in %.1f s\n", static_cast<double>(timer.elapsed()) / 1000.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "standin-demo: %s\n", e.what());
        // Exit statuses: 0 ready, 1 creation failed, 2 bad option, 3 folder holds a different
        // company.
        return 1;
    }
    return 0;
}
