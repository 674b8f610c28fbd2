// Transactions that write more than one database file commit whole or not
// at all, also when the server dies in the middle of the commit.
//
// SQLite in WAL mode commits each attached file on its own: a crash between
// two files leaves the transaction in one and not in the other. The engine
// closes that gap itself (docs/standin-sql.md, "Transactions over both
// databases"):
//
//  - While a transaction the engine began (BEGIN TRAN, a writing procedure)
//    is open, a pre-update hook notes every changed row: file, table, rowid
//    and whether the row existed before the transaction.
//  - At COMMIT, when rows of two or more files changed, the engine writes
//    into each of those files, inside the same transaction, a mark
//    (STANDIN_XACT: id, the files written, state 'P') and the undo of that
//    file's changes (STANDIN_XACT_UNDO: each changed row's image from
//    before the transaction, read through a second connection, which still
//    sees the last committed state because the transaction holds the write
//    lock). Then COMMIT.
//  - The next such transaction (of any session), inside itself, sets those
//    marks to 'D' and drops their undo (the transaction committed
//    everywhere), and deletes the marks that an earlier one set to 'D'.
//  - At start-up, before any session: a transaction is complete when one
//    of its marks says 'D' or every file it wrote holds its mark; otherwise
//    each file holding a mark gets its rows back from the undo and loses
//    the mark, one file at a time.
#include "SessionImpl.h"

#include <QDataStream>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <unistd.h>
#include <unordered_map>

namespace standin {

namespace {

// ---- the crash seam for tests ----------------------------------------------
//
// STANDIN_CRASH_AT=<stage>[:k[:n]] makes the process end at once (exit code
// 86, no clean-up, as if killed) at that point of a commit over several files:
//   commit-between-files  the n-th such commit (default 1) written to k-1
//                         files (default k = 2), not to the k-th
//   after-commit          the transaction committed, its marks still there
//   mark-between-files    start-up: the 'D' marks written to k-1 files, not to the k-th
//   recovery-after-first  start-up: the first file put back, the next not
// The "between files" stages need to see the WAL writes: a thin layer over
// SQLite's default file system, installed only when the variable is set.
constexpr int kCrashExit = 86;

struct CrashSeam {
    QByteArray stage;
    sqlite3_vfs* base = nullptr;
    sqlite3_vfs vfs{};
    const sqlite3_io_methods* real = nullptr;
    sqlite3_io_methods wal{};
    std::mutex mutex;
    std::map<const sqlite3_file*, std::string> walNames;
    std::atomic<bool> armed{false};
    size_t crashAtFile = 2;
    int crashAtCommit = 1; // the n-th commit of that stage
    int commitsSeen = 0;
    std::set<std::string> walsWritten;
};

CrashSeam* g_seam = nullptr;

int seamWrite(sqlite3_file* f, const void* data, int n, sqlite3_int64 offset) {
    if (g_seam->armed.load()) {
        std::lock_guard lock(g_seam->mutex);
        const std::string& name = g_seam->walNames[f];
        if (!g_seam->walsWritten.count(name)) {
            if (g_seam->walsWritten.size() + 1 >= g_seam->crashAtFile)
                _exit(kCrashExit);
            g_seam->walsWritten.insert(name);
        }
    }
    return g_seam->real->xWrite(f, data, n, offset);
}

int seamClose(sqlite3_file* f) {
    {
        std::lock_guard lock(g_seam->mutex);
        g_seam->walNames.erase(f);
    }
    return g_seam->real->xClose(f);
}

int seamOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    const int rc = g_seam->base->xOpen(g_seam->base, name, f, flags, outFlags);
    if (rc != SQLITE_OK || !(flags & SQLITE_OPEN_WAL) || !f->pMethods)
        return rc;
    std::lock_guard lock(g_seam->mutex);
    if (!g_seam->real) {
        g_seam->real = f->pMethods;
        g_seam->wal = *f->pMethods;
        g_seam->wal.xWrite = seamWrite;
        g_seam->wal.xClose = seamClose;
    }
    if (f->pMethods == g_seam->real) {
        g_seam->walNames[f] = name ? name : "";
        f->pMethods = &g_seam->wal;
    }
    return rc;
}

// Checked at every engine start, so that a test's child process can set it.
void installCrashSeam() {
    static std::mutex once;
    std::lock_guard lock(once);
    const QByteArray value = qgetenv("STANDIN_CRASH_AT");
    if (g_seam || value.isEmpty())
        return;
    {
        auto* s = new CrashSeam;
        const QList<QByteArray> parts = value.split(':');
        s->stage = parts.front();
        if (parts.size() > 1)
            s->crashAtFile = std::max<size_t>(2, parts[1].toUInt());
        if (parts.size() > 2)
            s->crashAtCommit = std::max(1, parts[2].toInt());
        s->base = sqlite3_vfs_find(nullptr);
        s->vfs = *s->base;
        s->vfs.zName = "standin-crash-seam";
        s->vfs.xOpen = seamOpen;
        s->vfs.pNext = nullptr;
        g_seam = s;
        sqlite3_vfs_register(&s->vfs, 1);
    }
}

// Ends the process here when the seam is set to this stage.
void crashPoint(const char* stage) {
    if (g_seam && g_seam->stage == stage)
        _exit(kCrashExit);
}

// The next commit ends the process between its first and second file.
void armBetweenFiles(const char* stage) {
    if (g_seam && g_seam->stage == stage && ++g_seam->commitsSeen >= g_seam->crashAtCommit) {
        std::lock_guard lock(g_seam->mutex);
        g_seam->walsWritten.clear();
        g_seam->armed = true;
    }
}

void disarm() {
    if (g_seam)
        g_seam->armed = false;
}

// ---- helpers -----------------------------------------------------------------

QByteArray quoted(const QByteArray& name) {
    QByteArray q = name;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

class Statement {
public:
    Statement(sqlite3* db, const QByteArray& sql) {
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* st = nullptr;
};

void run(sqlite3* db, const QByteArray& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string text = err ? err : "error";
        sqlite3_free(err);
        throw std::runtime_error(text);
    }
}

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

const char* const kCreateMarks[] = {
    "CREATE TABLE IF NOT EXISTS %1.STANDIN_XACT (XACT TEXT PRIMARY KEY, PEERS TEXT NOT NULL, "
    "STATE TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS %1.STANDIN_XACT_UNDO (XACT TEXT NOT NULL, TBL TEXT NOT NULL, "
    "RID INTEGER NOT NULL, IMAGE BLOB)",
};

QByteArray withSchema(const char* sql, const QByteArray& schema) {
    return QByteArray(sql).replace("%1", quoted(schema));
}

// A row's image: its columns by name with their SQLite values.
QByteArray rowImage(sqlite3_stmt* st) {
    QByteArray image;
    QDataStream out(&image, QIODevice::WriteOnly);
    const int n = sqlite3_column_count(st);
    out << qint32(n);
    for (int i = 0; i < n; ++i) {
        out << QByteArray(sqlite3_column_name(st, i));
        const int type = sqlite3_column_type(st, i);
        out << qint8(type);
        switch (type) {
        case SQLITE_INTEGER:
            out << qint64(sqlite3_column_int64(st, i));
            break;
        case SQLITE_FLOAT:
            out << sqlite3_column_double(st, i);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void* p = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, i))
                                                : sqlite3_column_blob(st, i);
            out << QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(st, i));
            break;
        }
        default:
            break;
        }
    }
    return image;
}

// Puts a row back from its image: INSERT with its rowid and columns.
void restoreRow(sqlite3* db, const QByteArray& schema, const QByteArray& table, sqlite3_int64 rowid,
                const QByteArray& image) {
    QDataStream in(image);
    qint32 n = 0;
    in >> n;
    struct Cell {
        QByteArray name;
        qint8 type = SQLITE_NULL;
        qint64 integer = 0;
        double real = 0;
        QByteArray bytes;
    };
    std::vector<Cell> cells(size_t(std::max(n, 0)));
    QByteArray names = "rowid";
    QByteArray marks = "?1";
    for (qint32 i = 0; i < n; ++i) {
        Cell& c = cells[size_t(i)];
        in >> c.name >> c.type;
        if (c.type == SQLITE_INTEGER)
            in >> c.integer;
        else if (c.type == SQLITE_FLOAT)
            in >> c.real;
        else if (c.type == SQLITE_TEXT || c.type == SQLITE_BLOB)
            in >> c.bytes;
        names += ", " + quoted(c.name);
        marks += ", ?" + QByteArray::number(i + 2);
    }
    if (in.status() != QDataStream::Ok)
        throw std::runtime_error("damaged undo image");
    Statement ins(db, "INSERT INTO " + quoted(schema) + '.' + quoted(table) + " (" + names + ") VALUES (" +
                          marks + ')');
    sqlite3_bind_int64(ins.st, 1, rowid);
    for (qint32 i = 0; i < n; ++i) {
        const Cell& c = cells[size_t(i)];
        const int k = i + 2;
        switch (c.type) {
        case SQLITE_INTEGER:
            sqlite3_bind_int64(ins.st, k, c.integer);
            break;
        case SQLITE_FLOAT:
            sqlite3_bind_double(ins.st, k, c.real);
            break;
        case SQLITE_TEXT:
            sqlite3_bind_text(ins.st, k, c.bytes.constData(), int(c.bytes.size()), SQLITE_TRANSIENT);
            break;
        case SQLITE_BLOB:
            sqlite3_bind_blob(ins.st, k, c.bytes.constData(), int(c.bytes.size()), SQLITE_TRANSIENT);
            break;
        default:
            sqlite3_bind_null(ins.st, k);
        }
    }
    check(db, sqlite3_step(ins.st));
}

bool hasMarks(sqlite3* db, const QByteArray& schema) {
    Statement st(db, "SELECT 1 FROM " + quoted(schema) + ".sqlite_master WHERE name = 'STANDIN_XACT_UNDO'");
    return sqlite3_step(st.st) == SQLITE_ROW;
}

// Puts back one file's rows of transaction id and removes its mark there,
// in one transaction of that file.
void undoInFile(sqlite3* db, const QByteArray& schema, const QByteArray& id) {
    run(db, "BEGIN IMMEDIATE");
    try {
        const QByteArray s = quoted(schema);
        struct Entry {
            QByteArray table;
            sqlite3_int64 rowid;
        };
        std::vector<Entry> entries;
        {
            Statement st(db, "SELECT TBL, RID FROM " + s + ".STANDIN_XACT_UNDO WHERE XACT = ?1");
            sqlite3_bind_text(st.st, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st.st) == SQLITE_ROW)
                entries.push_back({QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0))),
                                   sqlite3_column_int64(st.st, 1)});
        }
        // Every changed row goes first, then the rows as they were come back:
        // the rows left are unchanged ones, so no key collides on the way.
        for (const Entry& e : entries) {
            Statement del(db, "DELETE FROM " + s + '.' + quoted(e.table) + " WHERE rowid = ?1");
            sqlite3_bind_int64(del.st, 1, e.rowid);
            check(db, sqlite3_step(del.st));
        }
        {
            Statement st(db, "SELECT TBL, RID, IMAGE FROM " + s +
                                 ".STANDIN_XACT_UNDO WHERE XACT = ?1 AND IMAGE IS NOT NULL");
            sqlite3_bind_text(st.st, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st.st) == SQLITE_ROW) {
                const QByteArray table(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0)));
                const QByteArray image(static_cast<const char*>(sqlite3_column_blob(st.st, 2)),
                                       sqlite3_column_bytes(st.st, 2));
                restoreRow(db, schema, table, sqlite3_column_int64(st.st, 1), image);
            }
        }
        run(db, "DELETE FROM " + s + ".STANDIN_XACT_UNDO WHERE XACT = '" + id + "'");
        run(db, "DELETE FROM " + s + ".STANDIN_XACT WHERE XACT = '" + id + "'");
        run(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Whole transactions: their marks set to 'D' and their undo dropped in one
// commit, then the marks deleted in a second, so that a crash between files
// of either never leaves a mark that looks unfinished.
void finish(sqlite3* db, const std::map<QByteArray, std::vector<QByteArray>>& whole) {
    if (whole.empty())
        return;
    run(db, "BEGIN IMMEDIATE");
    try {
        for (const auto& [id, schemas] : whole)
            for (const QByteArray& s : schemas) {
                run(db, "UPDATE " + quoted(s) + ".STANDIN_XACT SET STATE = 'D' WHERE XACT = '" + id + "'");
                run(db, "DELETE FROM " + quoted(s) + ".STANDIN_XACT_UNDO WHERE XACT = '" + id + "'");
            }
        armBetweenFiles("mark-between-files");
        run(db, "COMMIT");
        disarm();
        run(db, "BEGIN IMMEDIATE");
        for (const auto& [id, schemas] : whole)
            for (const QByteArray& s : schemas)
                run(db, "DELETE FROM " + quoted(s) + ".STANDIN_XACT WHERE XACT = '" + id + "'");
        run(db, "COMMIT");
    } catch (...) {
        disarm();
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Settles every transaction that left marks in the attached files of db
// (schema names of the files: "main" and the attached names; the database
// names the marks list come from names[i]).
void settle(sqlite3* db, const std::vector<QByteArray>& schemas, const std::vector<QString>& names,
            const QByteArray& only = QByteArray()) {
    struct Xact {
        std::vector<size_t> holders;
        bool done = false;
        QStringList peers;
    };
    std::map<QByteArray, Xact> xacts;
    for (size_t i = 0; i < schemas.size(); ++i) {
        if (!hasMarks(db, schemas[i]))
            continue;
        Statement st(db, "SELECT XACT, PEERS, STATE FROM " + quoted(schemas[i]) + ".STANDIN_XACT");
        while (sqlite3_step(st.st) == SQLITE_ROW) {
            const QByteArray id(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0)));
            if (!only.isEmpty() && id != only)
                continue;
            Xact& x = xacts[id];
            x.holders.push_back(i);
            x.peers = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 1)))
                          .split(u',', Qt::SkipEmptyParts);
            if (QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 2))) == "D")
                x.done = true;
        }
    }
    std::map<QByteArray, std::vector<QByteArray>> whole;
    for (const auto& [id, x] : xacts) {
        bool complete = x.done;
        if (!complete) {
            complete = true;
            for (const QString& peer : x.peers) {
                bool held = false;
                bool known = false;
                for (size_t i = 0; i < names.size(); ++i) {
                    if (names[i].compare(peer, Qt::CaseInsensitive) != 0)
                        continue;
                    known = true;
                    held = std::find(x.holders.begin(), x.holders.end(), i) != x.holders.end();
                }
                if (known && !held)
                    complete = false;
            }
        }
        std::vector<QByteArray> holders;
        QStringList holderNames;
        for (size_t i : x.holders) {
            holders.push_back(schemas[i]);
            holderNames << names[i];
        }
        if (complete) {
            whole[id] = holders;
            continue;
        }
        for (size_t k = 0; k < holders.size(); ++k) {
            undoInFile(db, holders[k], id);
            qWarning("standin: transaction %s over %s was committed in %s only; undone there", id.constData(),
                     qPrintable(x.peers.join(u',')), qPrintable(holderNames[int(k)]));
            if (k == 0)
                crashPoint("recovery-after-first");
        }
    }
    finish(db, whole);
}

// A connection with every configured file attached under its name.
sqlite3* openAll(const std::vector<DatabaseFile>& files, std::vector<QByteArray>& schemas,
                 std::vector<QString>& names) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 10000);
    for (const DatabaseFile& f : files) {
        Statement st(db, "ATTACH DATABASE ?1 AS " + quoted(f.name.toUtf8()));
        const QByteArray p = QFile::encodeName(f.path);
        sqlite3_bind_text(st.st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st.st) != SQLITE_DONE)
            continue;
        schemas.push_back(f.name.toUtf8());
        names.push_back(f.name);
    }
    return db;
}

} // namespace

// ---- start-up ------------------------------------------------------------------

void prepareSpanningCommits() {
    installCrashSeam();
}

void recoverSpanningTransactions(const std::vector<DatabaseFile>& files, const QByteArray& only) {
    if (files.size() < 2)
        return;
    std::vector<QByteArray> schemas;
    std::vector<QString> names;
    sqlite3* db = openAll(files, schemas, names);
    if (!db)
        return;
    try {
        settle(db, schemas, names, only);
    } catch (const std::exception& e) {
        qWarning("standin: settling transactions over several databases failed: %s", e.what());
    }
    sqlite3_close_v2(db);
}

// ---- the session's side ------------------------------------------------------

struct Session::Impl::WriteSet {
    // The tables the session wrote, kept across transactions.
    struct Table {
        QByteArray schema;
        QByteArray name;
        bool touched = false; // in the open transaction
    };
    std::deque<Table> tables;
    Table* last = nullptr;
    // Every change in order: the first of a row tells whether the row was
    // there before the transaction (its capacity is kept: no allocation).
    struct Change {
        Table* table;
        sqlite3_int64 rowid;
        bool existed;
    };
    std::vector<Change> changes;

    Table& table(const char* schema, const char* name) {
        if (last && std::strcmp(last->name.constData(), name) == 0 &&
            std::strcmp(last->schema.constData(), schema) == 0)
            return *last;
        Table* found = nullptr;
        for (Table& t : tables)
            if (t.name == name && t.schema == schema)
                found = &t;
        if (!found) {
            tables.push_back(Table{QByteArray(schema), QByteArray(name)});
            found = &tables.back();
        }
        found->touched = true;
        return *(last = found);
    }

    void reset() {
        changes.clear();
        for (Table& t : tables)
            t.touched = false;
        last = nullptr;
    }

    // A read-only connection per database file, kept for the session: it
    // reads the rows as they were before the transaction.
    struct Reader {
        sqlite3* db = nullptr;
        std::map<QByteArray, sqlite3_stmt*> selects; // by table
        ~Reader() {
            for (const auto& [table, st] : selects)
                sqlite3_finalize(st);
            sqlite3_close_v2(db);
        }
        sqlite3_stmt* select(const QByteArray& table) {
            auto it = selects.find(table);
            if (it != selects.end())
                return it->second;
            const QByteArray sql = "SELECT * FROM main." + quoted(table) + " WHERE rowid = ?1";
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st,
                                   nullptr) != SQLITE_OK) {
                sqlite3_finalize(st);
                throw std::runtime_error(sqlite3_errmsg(db));
            }
            selects[table] = st;
            return st;
        }
    };
    std::map<QString, std::unique_ptr<Reader>> readers; // by database name
    std::set<QString> marksReady;                       // databases known to hold the marks' tables

    Reader& reader(const QString& database, const QString& path) {
        std::unique_ptr<Reader>& r = readers[database];
        if (!r) {
            auto fresh = std::make_unique<Reader>();
            const QByteArray p = QFile::encodeName(path);
            if (sqlite3_open_v2(p.constData(), &fresh->db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
                throw std::runtime_error("cannot read the database file");
            sqlite3_busy_timeout(fresh->db, 10000);
            r = std::move(fresh);
        }
        return *r;
    }
};

void Session::Impl::beginWriting() {
    if (!writes)
        writes = std::make_shared<WriteSet>();
    writes->reset();
    sqlite3_preupdate_hook(
        db,
        [](void* p, sqlite3*, int op, const char* schema, const char* table, sqlite3_int64 oldKey,
           sqlite3_int64 newKey) {
            if (std::strcmp(schema, "temp") == 0)
                return;
            auto* w = static_cast<WriteSet*>(p);
            WriteSet::Table* t = &w->table(schema, table);
            if (op == SQLITE_INSERT) {
                w->changes.push_back({t, newKey, false});
            } else {
                w->changes.push_back({t, oldKey, true});
                if (op == SQLITE_UPDATE && newKey != oldKey)
                    w->changes.push_back({t, newKey, false});
            }
        },
        writes.get());
}

void Session::Impl::endWriting() {
    sqlite3_preupdate_hook(db, nullptr, nullptr);
    if (writes)
        writes->reset();
}

void Session::Impl::commitWriting() {
    sqlite3_preupdate_hook(db, nullptr, nullptr);
    std::vector<QByteArray> schemas;
    if (writes) {
        for (const WriteSet::Table& t : writes->tables)
            if (t.touched && std::find(schemas.begin(), schemas.end(), t.schema) == schemas.end())
                schemas.push_back(t.schema);
    }
    if (schemas.size() < 2) {
        endWriting();
        exec("COMMIT");
        return;
    }
    std::sort(schemas.begin(), schemas.end());
    QStringList peers;
    for (const QByteArray& s : schemas)
        peers << (s == "main" ? currentDb : engine->databaseName(QString::fromUtf8(s)));
    auto schemaOf = [this](const QString& database) {
        return database.compare(currentDb, Qt::CaseInsensitive) == 0 ? QByteArray("main") : database.toUtf8();
    };
    const QByteArray id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();

    // The engine's own statements, prepared once per session (the cache).
    auto mark = [this](const QByteArray& sql, const QByteArray& first, const QByteArray& second = {}) {
        Checked c(this, QString::fromUtf8(sql));
        sqlite3_bind_text(c.st, 1, first.constData(), int(first.size()), SQLITE_STATIC);
        if (!second.isNull())
            sqlite3_bind_text(c.st, 2, second.constData(), int(second.size()), SQLITE_STATIC);
        check(db, sqlite3_step(c.st));
    };

    // Nothing may interrupt the commit: a cancel stops before it or not at all.
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    QString failure;
    // Earlier such transactions (of any session): those committed everywhere
    // get 'D' marks and lose their undo, those marked 'D' everywhere lose
    // their marks, inside this transaction.
    std::vector<Engine::Impl::SpanningMarks> toMark;
    std::vector<Engine::Impl::SpanningMarks> toDelete;
    {
        std::lock_guard lock(engine->marksMutex);
        toMark = engine->committedMarks;
        toDelete = engine->doneMarks;
    }
    try {
        for (const auto& m : toMark)
            for (const QString& database : m.databases) {
                const QByteArray s = quoted(schemaOf(database));
                mark("UPDATE " + s + ".STANDIN_XACT SET STATE = 'D' WHERE XACT = ?1", m.id);
                mark("DELETE FROM " + s + ".STANDIN_XACT_UNDO WHERE XACT = ?1", m.id);
            }
        for (const auto& m : toDelete)
            for (const QString& database : m.databases)
                mark("DELETE FROM " + quoted(schemaOf(database)) + ".STANDIN_XACT WHERE XACT = ?1", m.id);
        const QByteArray peerList = peers.join(u',').toUtf8();
        // Each changed row once, with what its first change said.
        std::map<const WriteSet::Table*, std::unordered_map<sqlite3_int64, bool>> changed;
        for (const WriteSet::Change& c : writes->changes)
            changed[c.table].try_emplace(c.rowid, c.existed);
        for (size_t k = 0; k < schemas.size(); ++k) {
            const QByteArray& s = schemas[k];
            const QString& database = peers[int(k)];
            if (!writes->marksReady.count(database))
                for (const char* sql : kCreateMarks)
                    run(db, withSchema(sql, s));
            // The rows as they were, from a connection of their own: the
            // write lock this transaction holds since its BEGIN keeps the
            // last committed state the state before it.
            // Opened at the first row that was there before (rows the
            // transaction inserted need none).
            WriteSet::Reader* before = nullptr;
            try {
                Checked ins(this, QString::fromUtf8("INSERT INTO " + quoted(s) +
                                                    ".STANDIN_XACT_UNDO (XACT, TBL, RID, IMAGE) "
                                                    "VALUES (?1, ?2, ?3, ?4)"));
                for (const auto& [table, rows] : changed) {
                    const WriteSet::Table& t = *table;
                    if (t.schema != s)
                        continue;
                    sqlite3_stmt* old = nullptr;
                    for (const auto& [rowid, existed] : rows) {
                        sqlite3_reset(ins.st);
                        sqlite3_bind_text(ins.st, 1, id.constData(), int(id.size()), SQLITE_STATIC);
                        sqlite3_bind_text(ins.st, 2, t.name.constData(), int(t.name.size()), SQLITE_STATIC);
                        sqlite3_bind_int64(ins.st, 3, rowid);
                        sqlite3_bind_null(ins.st, 4);
                        QByteArray image;
                        if (existed) {
                            if (!before) {
                                before = &writes->reader(database, engine->databasePath(database));
                                run(before->db, "BEGIN");
                            }
                            if (!old)
                                old = before->select(t.name);
                            sqlite3_reset(old);
                            sqlite3_bind_int64(old, 1, rowid);
                            const int rc = sqlite3_step(old);
                            check(before->db, rc);
                            if (rc == SQLITE_ROW) {
                                image = rowImage(old);
                                sqlite3_bind_blob(ins.st, 4, image.constData(), int(image.size()),
                                                  SQLITE_STATIC);
                            }
                            sqlite3_reset(old);
                        }
                        check(db, sqlite3_step(ins.st));
                    }
                }
            } catch (...) {
                if (before) {
                    for (const auto& [table, st] : before->selects)
                        sqlite3_reset(st);
                    sqlite3_exec(before->db, "COMMIT", nullptr, nullptr, nullptr);
                }
                throw;
            }
            if (before)
                run(before->db, "COMMIT");
            mark("INSERT INTO " + quoted(s) + ".STANDIN_XACT (XACT, PEERS, STATE) VALUES (?1, ?2, 'P')", id,
                 peerList);
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (const SqlMessage& m) {
        failure = m.text;
    }
    if (!failure.isNull()) {
        // The undo could not be written: the transaction cannot commit safely.
        execQuiet("ROLLBACK");
        endWriting();
        installProgressHandler();
        throw error(3998, 16,
                    QStringLiteral("The transaction over databases %1 could not be committed and was rolled "
                                   "back: %2")
                        .arg(peers.join(QStringLiteral(", ")), failure));
    }
    endWriting();

    armBetweenFiles("commit-between-files");
    try {
        exec("COMMIT");
    } catch (...) {
        // A file may have committed while another failed: settle it now.
        disarm();
        if (!sqlite3_get_autocommit(db))
            execQuiet("ROLLBACK");
        recoverSpanningTransactions(engine->config.databases, id);
        installProgressHandler();
        throw;
    }
    disarm();
    for (const QString& database : peers)
        writes->marksReady.insert(database);
    crashPoint("after-commit");

    // This one's marks stay until the next such transaction.
    {
        std::lock_guard lock(engine->marksMutex);
        auto take = [](std::vector<Engine::Impl::SpanningMarks>& list, const QByteArray& id) {
            auto it = std::find_if(list.begin(), list.end(), [&](const auto& m) { return m.id == id; });
            if (it == list.end())
                return false;
            list.erase(it);
            return true;
        };
        for (const auto& m : toDelete)
            take(engine->doneMarks, m.id);
        for (const auto& m : toMark)
            if (take(engine->committedMarks, m.id))
                engine->doneMarks.push_back(m);
        engine->committedMarks.push_back({id, peers});
    }
    installProgressHandler();
}

} // namespace standin
