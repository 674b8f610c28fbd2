/*
 * Runs the embedded schema scripts through the engine the way sqlcmd would. schemaScriptNames
 * lists the .sql resources sorted by name, readSchemaScript loads one as UTF-8, and scriptBatches
 * splits it into batches at GO lines, filling in $(Name) variables. installSchema opens one
 * session on the target database and feeds it every batch of every script in order, stopping at
 * the first batch whose ErrorSink caught an error. All batches share that one session.
 */
#include "SchemaScripts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace standin::demo {

namespace {

// Collects the first error of a batch; results are dropped.
class ErrorSink final : public ResultSink {
public:
    // Holds only the first message above severity 10; messages of severity 10 or less are ignored,
    // and later errors in the same batch never replace it.
    std::optional<SqlMessage> error;
    void columns(const std::vector<ColumnInfo>&) override {}
    void row(const std::vector<Value>&) override {}
    void statementDone(std::int64_t) override {}
    void message(const SqlMessage& m) override {
        if (m.severity > 10 && !error)
            error = m;
    }
    void databaseChanged(const QString&, const QString&) override {}
};

} // namespace

QStringList schemaScriptNames() {
    // QDir::Name sorting fixes the run order, so "00_version.sql" runs before any script whose
    // name sorts after it.
    QStringList names = QDir(QStringLiteral(":/standin/schema"))
                            .entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    return names;
}

QString readSchemaScript(const QString& name) {
    QFile file(QStringLiteral(":/standin/schema/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing schema script " + name.toStdString());
    return QString::fromUtf8(file.readAll());
}

// Example: the lines "A", "GO", "", "GO", "B" give two batches, "A\n" and "B\n"; the blank text
// between the two GO lines is dropped because it trims to empty.
QStringList scriptBatches(const QString& script, const ScriptVariables& variables) {
    // Matches a line holding only GO in any case with optional surrounding whitespace, so "go"
    // splits a batch but "GO 5" or "GO -- note" stays in it as text.
    static const QRegularExpression go(QStringLiteral("^\\s*GO\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression variable(QStringLiteral("\\$\\(([A-Za-z_][A-Za-z0-9_]*)\\)"));
    QStringList batches;
    QString current;
    const QStringList lines = script.split(u'\n');
    // Each line is copied, so chopping a trailing CR for CRLF scripts leaves the script untouched.
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (go.match(line).hasMatch()) {
            if (!current.trimmed().isEmpty())
                batches << current;
            current.clear();
            continue;
        }
        QString out;
        qsizetype from = 0;
        // Matches are replaced left to right and a value is never scanned again, so "USE
        // $(ErpDatabase)" with ErpDatabase=NETSIS becomes "USE NETSIS". A substituted value that
        // itself contains $(X) stays literal. Variables inside comments or string literals are
        // replaced too, and an unknown one throws there as well.
        auto it = variable.globalMatch(line);
        while (it.hasNext()) {
            const auto m = it.next();
            const auto value = variables.find(m.captured(1));
            if (value == variables.end())
                throw std::runtime_error("no value for the script variable " + m.captured(1).toStdString());
            out += line.mid(from, m.capturedStart() - from) + value->second;
            from = m.capturedEnd();
        }
        // Every line gets a '\n', so the last batch ends with a newline even when the script does
        // not.
        current += out + line.mid(from) + u'\n';
    }
    if (!current.trimmed().isEmpty())
        batches << current;
    return batches;
}

void installSchema(Engine& engine, const QString& database, const ScriptVariables& variables) {
    LoginInfo login;
    login.database = database;
    login.appName = QStringLiteral("schema install");
    std::unique_ptr<Session> session = engine.openSession(login);
    for (const QString& name : schemaScriptNames()) {
        const QStringList batches = scriptBatches(readSchemaScript(name), variables);
        // The message counts batches from 1, after skipping empty batches, so the number matches
        // the batches that were actually sent.
        for (qsizetype i = 0; i < batches.size(); ++i) {
            ErrorSink sink;
            session->executeBatch(batches[i], sink);
            if (sink.error)
                throw std::runtime_error(QStringLiteral("%1, batch %2: %3 (error %4, line %5)")
                                             .arg(name)
                                             .arg(i + 1)
                                             .arg(sink.error->text)
                                             .arg(sink.error->number)
                                             .arg(sink.error->line)
                                             .toStdString());
        }
    }
}

} // namespace standin::demo
