/*
 * Stores each engine callback into public vectors in arrival order, then offers helpers to read
 * them back. A row belongs to the result set opened by the latest columns call.
 */
#include "RecordingSink.h"

#include "Values.h"

#include <QStringList>

using namespace standin;

void RecordingSink::columns(const std::vector<ColumnInfo>& c) {
    sets.push_back({c, {}});
}

void RecordingSink::row(const std::vector<Value>& v) {
    // Needs columns() first; rowsBeforeDone counts every row received across all statements.
    sets.back().rows.push_back(v);
    ++rowsBeforeDone;
}

void RecordingSink::statementDone(std::int64_t n) {
    done.push_back(n);
}

void RecordingSink::message(const SqlMessage& m) {
    messages.push_back(m);
}

void RecordingSink::databaseChanged(const QString& o, const QString& n) {
    dbChanges.push_back({o, n});
}

std::vector<SqlMessage> RecordingSink::errors() const {
    std::vector<SqlMessage> out;
    for (const SqlMessage& m : messages)
        if (m.isError())
            out.push_back(m);
    return out;
}

QString RecordingSink::errorText() const {
    QStringList t;
    for (const SqlMessage& m : errors())
        t << QStringLiteral("%1: %2").arg(m.number).arg(m.text);
    return t.join(u'\n');
}

// Two rows ("a","b") and ("c",NULL) give "a|b;c|NULL"; an out-of-range index gives a marker text
// instead of failing.
QString RecordingSink::flat(size_t set) const {
    if (set >= sets.size())
        return QStringLiteral("<no result set>");
    QStringList rows;
    for (const auto& r : sets[set].rows) {
        QStringList cells;
        for (const Value& v : r)
            cells << (isNull(v) ? QStringLiteral("NULL") : sql::valueText(v));
        rows << cells.join(u'|');
    }
    return rows.join(u';');
}

Value RecordingSink::value(const QString& column) const {
    // at() throws std::out_of_range when there is no result set or the matched column has no first
    // row.
    const ResultSet& set = sets.at(0);
    for (std::size_t i = 0; i < set.columns.size(); ++i)
        if (set.columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return set.rows.at(0).at(i);
    qFatal("no column %s", qPrintable(column));
}

const ColumnInfo& RecordingSink::column(const QString& name) const {
    for (const ColumnInfo& c : sets.at(0).columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    qFatal("no column %s", qPrintable(name));
}
