#pragma once

#include "Engine.h"
#include "Functions.h"
#include "Translator.h"
#include "Values.h"

#include <QHash>
#include <QStringList>

#include <map>
#include <mutex>

// What the engine shares with its sessions: configuration, registered
// procedures, functions and synonyms, the live sessions and the cache of
// translated batches.
namespace standin {

using namespace sql;

inline constexpr int kMaxNesting = 32;
inline constexpr int kStatementCacheSize = 400;
inline constexpr int kTypeLookahead = 100;

struct ProcEntry {
    ProcedureDef def;
    std::optional<SqlMessage> parseError;
    // Translated bodies by the session's current database.
    std::map<QString, std::shared_ptr<const StmtList>> bodies;
};

// A scalar function written in T-SQL (CREATE FUNCTION).
struct TsqlFunction {
    QString database;
    QString name;
    std::vector<VarDecl> params;
    TypeSpec returnType;
    QString body; // BEGIN ... END
    // Translated bodies by the session's current database (under Engine::Impl::mutex).
    std::map<QString, std::shared_ptr<const StmtList>> bodies;
};

// A scalar function of the server: native (function), T-SQL (tsql), or
// the mark that a DROP FUNCTION left (neither). The latest entry of a name
// counts; sessions register the entries in order.
struct UserFunction {
    QString name;
    int argCount = -1;
    ScalarFunction function;
    std::shared_ptr<TsqlFunction> tsql;
    bool dropped() const { return !function && !tsql; }
};

inline QString key(const QString& s) {
    return s.toLower();
}

inline QString withAt(const QString& name) {
    return name.startsWith(u'@') ? name : u'@' + name;
}

inline SqlMessage error(int number, int severity, const QString& text, int state = 1) {
    return makeError(number, severity, text, state);
}

// Transactions over several database files (SpanningCommit.cpp): the crash
// seam for tests, installed before any file is opened; then, before any
// session, the settling of transactions a crash left in some files only
// (only: that transaction alone).
void prepareSpanningCommits();
void recoverSpanningTransactions(const std::vector<DatabaseFile>& files, const QByteArray& only = {});

struct Engine::Impl {
    EngineConfig config;
    mutable std::mutex mutex;
    std::map<QString, std::shared_ptr<ProcEntry>> procedures; // "db.name" lower case
    std::vector<std::shared_ptr<UserFunction>> functions;
    std::map<QString, QString> synonyms; // "db.name" lower case -> target
    std::vector<Session::Impl*> sessions;
    int nextSpid = 51;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // Transactions over several files whose marks are still in the files
    // (SpanningCommit.cpp): committed everywhere (marks 'P'), and marked 'D'
    // everywhere. The next such transaction of any session clears them.
    struct SpanningMarks {
        QByteArray id;
        QStringList databases;
    };
    std::mutex marksMutex;
    std::vector<SpanningMarks> committedMarks;
    std::vector<SpanningMarks> doneMarks;

    std::mutex cacheMutex;
    QHash<QString, std::shared_ptr<const StmtList>> translations;
    qsizetype translationChars = 0; // of the keys in translations

    QString databaseName(const QString& name) const {
        for (const DatabaseFile& d : config.databases)
            if (d.name.compare(name, Qt::CaseInsensitive) == 0)
                return d.name;
        return QString();
    }
    QString databasePath(const QString& name) const {
        for (const DatabaseFile& d : config.databases)
            if (d.name.compare(name, Qt::CaseInsensitive) == 0)
                return d.path;
        return QString();
    }
    int databaseId(const QString& name) const {
        static const char* system[] = {"master", "tempdb", "model", "msdb"};
        for (int i = 0; i < 4; ++i)
            if (name.compare(QLatin1String(system[i]), Qt::CaseInsensitive) == 0)
                return i + 1;
        for (size_t i = 0; i < config.databases.size(); ++i)
            if (config.databases[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i) + 5;
        return 0;
    }
    QString databaseNameById(int id) const {
        static const char* system[] = {"master", "tempdb", "model", "msdb"};
        if (id >= 1 && id <= 4)
            return QString::fromLatin1(system[id - 1]);
        if (id >= 5 && size_t(id - 5) < config.databases.size())
            return config.databases[size_t(id - 5)].name;
        return QString();
    }
    // The latest entry of a function of that name, null when there is none.
    std::shared_ptr<UserFunction> function(const QString& name) const {
        std::lock_guard lock(mutex);
        for (auto it = functions.rbegin(); it != functions.rend(); ++it)
            if ((*it)->name.compare(name, Qt::CaseInsensitive) == 0)
                return *it;
        return nullptr;
    }
    bool hasFunction(const QString& name) const {
        const auto f = function(name);
        return f && !f->dropped();
    }
    // Adds a function's entry (a DROP: one without function and body).
    void addFunction(std::shared_ptr<UserFunction> f) {
        {
            std::lock_guard lock(mutex);
            functions.push_back(std::move(f));
        }
        // Translations made before may have refused the name.
        std::lock_guard lock(cacheMutex);
        clearTranslations();
    }
    // Sets (empty target: removes) a synonym; translations made before may
    // have resolved the name otherwise.
    void setSynonym(const QString& database, const QString& name, const QString& target) {
        {
            std::lock_guard lock(mutex);
            const QString k = key(database) + u'.' + key(name);
            if (target.isEmpty())
                synonyms.erase(k);
            else
                synonyms[k] = target;
            for (auto& [pk, e] : procedures)
                e->bodies.clear();
        }
        std::lock_guard lock(cacheMutex);
        clearTranslations();
    }
    // With cacheMutex held.
    void clearTranslations() {
        translations.clear();
        translationChars = 0;
    }

    // Procedures and synonyms created with T-SQL and kept in a database
    // file (StoredObjects.cpp).
    void loadStoredObjects(sqlite3* db, const QString& database);
    void addProcedure(ProcedureDef def);
    bool removeProcedure(const QString& database, const QString& name);
    bool hasProcedure(const QString& database, const QString& name) const;

    QStringList databaseNames() const {
        QStringList names;
        for (const DatabaseFile& d : config.databases)
            names << d.name;
        return names;
    }
    TranslateContext context(const QString& currentDb, const QString& objectDb = QString()) const {
        TranslateContext ctx;
        ctx.databases = databaseNames();
        ctx.currentDatabase = currentDb;
        ctx.objectDatabase = objectDb;
        ctx.hasFunction = [this](const QString& n) { return hasFunction(n); };
        ctx.synonym = [this](const QString& db, const QString& name) -> std::optional<QString> {
            std::lock_guard lock(mutex);
            auto it = synonyms.find(key(db) + u'.' + key(name));
            if (it == synonyms.end())
                return std::nullopt;
            return it->second;
        };
        return ctx;
    }
    std::shared_ptr<const StmtList> translateCached(const QString& sql, const QString& currentDb) {
        const QString k = currentDb + u'\n' + sql;
        {
            std::lock_guard lock(cacheMutex);
            auto it = translations.constFind(k);
            if (it != translations.constEnd())
                return it.value();
        }
        auto list = std::make_shared<const StmtList>(translate(sql, context(currentDb)));
        if (k.size() > Engine::kLongestCachedBatch)
            return list;
        std::lock_guard lock(cacheMutex);
        if (translations.size() >= Engine::kTranslationCacheBatches ||
            translationChars + k.size() > Engine::kTranslationCacheChars)
            clearTranslations();
        translations.insert(k, list);
        translationChars += k.size();
        return list;
    }
};

} // namespace standin
