// standin-server: the stand-in company server on its own. Creates the demo
// databases when missing and serves them over TDS 7.4 on loopback. The one
// line "standin-server ready on 127.0.0.1:PORT ..." goes to standard output
// (what scripts wait for); every log line goes to standard error.
#include "Demo.h"
#include "Engine.h"
#include "TdsServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

// Written only by onSignal and polled by main's wait loop, which stops the server once it is
// nonzero.
std::atomic<int> g_signal{0};

// Only the signal number is stored; the stopping work happens in main, outside the handler. A
// second signal just overwrites the number.
void onSignal(int signal) {
    g_signal = signal;
}

void logLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

// --help: the usage on standard output, exit 0; a mistake: the message and
// the usage on standard error, exit 2.
int usage(const char* message) {
    std::FILE* out = message ? stderr : stdout;
    if (message)
        std::fprintf(out, "standin-server: %s\n", message);
    std::fprintf(
        out, "usage: standin-server --port PORT [--data DIR] [--user NAME --password PASS] [--demo-size N]\n"
             "                     [--login-timeout S] [--max-sessions N]\n"
             "  --port PORT     TCP port on 127.0.0.1 (0: any free port; the client's default is 14330)\n"
             "  --data DIR      folder of the SQLite databases (default run/data)\n"
             "  --user NAME     an extra login besides the demo login\n"
             "  --password PASS its password (or set STANDIN_PASSWORD instead)\n"
             "  --demo-size N   products in a newly created demo company (default 2000)\n"
             "  --login-timeout S  seconds a client has to log in (default 15)\n"
             "  --max-sessions N   logged-in sessions at most (default 200)\n"
             "Prints \"standin-server ready on 127.0.0.1:PORT ...\" on standard output when it accepts\n"
             "connections; logs on standard error; stops on Ctrl+C or SIGTERM.\n");
    return message ? 2 : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Drops the program name so the loop sees only options.
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    // -1 marks "not given", so the range check below also catches a missing --port; 0 is allowed.
    int port = -1;
    QString dataDir = QStringLiteral("run/data");
    QString user;
    // The environment variable is the default; an explicit --password overrides it.
    QString password = qEnvironmentVariable("STANDIN_PASSWORD");
    int demoSize = 2000;
    bool demoSizeGiven = false;
    standin::tds::ServerOptions serverOptions;
    // Whole seconds derived from ServerOptions' default in milliseconds, so the option is
    // validated and scaled back at the same unit.
    int loginTimeout = serverOptions.loginTimeoutMs / 1000;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next argument and advances i past it. At the end of the list it returns an
        // empty string, which toInt rejects, so a numeric option with no value reports "not a
        // number".
        auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                return {};
            return args[++i];
        };
        bool ok = true;
        if (a == QLatin1String("--port"))
            port = value().toInt(&ok);
        else if (a == QLatin1String("--data"))
            dataDir = value();
        else if (a == QLatin1String("--user"))
            user = value();
        else if (a == QLatin1String("--password"))
            password = value();
        else if (a == QLatin1String("--demo-size")) {
            demoSize = value().toInt(&ok);
            // Records that the size was asked for explicitly, so the warning about an existing
            // company appears only when the user gave --demo-size.
            demoSizeGiven = true;
        } else if (a == QLatin1String("--login-timeout"))
            loginTimeout = value().toInt(&ok);
        else if (a == QLatin1String("--max-sessions"))
            serverOptions.maxSessions = value().toInt(&ok);
        else if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return usage(nullptr);
        else
            return usage("unknown argument");
        // ok stays true for the text options, so only numeric ones can fail here.
        if (!ok)
            return usage("not a number");
    }
    if (port < 0 || port > 65535)
        return usage("--port is required");
    if (demoSize < 1)
        return usage("--demo-size must be at least 1");
    if (loginTimeout < 1 || loginTimeout > 3600)
        return usage("--login-timeout must be 1 to 3600 seconds");
    if (serverOptions.maxSessions < 1)
        return usage("--max-sessions must be at least 1");
    // Converted only after the 1 to 3600 check, so the result is at most 3,600,000 ms.
    serverOptions.loginTimeoutMs = loginTimeout * 1000;
    // STANDIN_PASSWORD satisfies this as well as --password.
    if (!user.isEmpty() && password.isEmpty())
        return usage("--user needs --password (or STANDIN_PASSWORD)");

    // Installed before the databases are prepared. A signal that arrives during preparation only
    // sets g_signal, and the wait loop then exits right after the ready line.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    try {
        const QString dir = QDir(dataDir).absolutePath();
        QDir().mkpath(dir);
        standin::demo::DemoOptions options;
        options.products = demoSize;
        logLine(QStringLiteral("standin-server: preparing databases in %1").arg(dir));
        // An existing company keeps its own product count; a different --demo-size only produces a
        // log line and never rebuilds it.
        const std::optional<standin::demo::DemoOptions> existing = standin::demo::existingDemo(dir);
        if (existing && demoSizeGiven && existing->products != demoSize)
            logLine(
                QStringLiteral("standin-server: %1 already holds a company of %2 products, served as it is; "
                               "--demo-size %3 applies only to a new company (use another --data, or stop "
                               "the server and delete the folder)")
                    .arg(dir)
                    .arg(existing->products)
                    .arg(demoSize));
        standin::Engine engine(standin::demo::ensureDemoDatabases(dir, options, user, password));
        // The cast is exact because the port was checked to be 0 to 65535.
        serverOptions.port = static_cast<std::uint16_t>(port);
        serverOptions.log = logLine;
        standin::tds::TdsServer server(engine, serverOptions);
        server.start();
        QStringList names;
        for (const standin::DatabaseFile& db : engine.config().databases)
            names << db.name;
        // Reports server.port() rather than the --port argument, and lists the database names from
        // the engine's config.
        const QByteArray ready = QStringLiteral("standin-server ready on 127.0.0.1:%1 (databases %2)")
                                     .arg(server.port())
                                     .arg(names.join(QStringLiteral(", ")))
                                     .toUtf8();
        std::printf("%s\n", ready.constData());
        // Flushed at once because stdout is usually fully buffered when piped, and scripts wait
        // for this line.
        std::fflush(stdout);

        // Polls every 100 ms, so stopping starts within about that long after a signal.
        while (g_signal == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));

        logLine(QStringLiteral("standin-server: signal %1, stopping").arg(g_signal.load()));
        server.stop();
    } catch (const std::exception& e) {
        logLine(QStringLiteral("standin-server: %1").arg(QString::fromUtf8(e.what())));
        return 1;
    } catch (const standin::SqlMessage& e) {
        logLine(QStringLiteral("standin-server: %1").arg(e.text));
        return 1;
    }
    logLine(QStringLiteral("standin-server: stopped"));
    return 0;
}
