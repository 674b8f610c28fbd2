/*
 * Front end over Parser. translate parses a T-SQL batch into statements; in strict mode it first
 * runs checkPortable and then translates each procedure and function body too. The other helpers
 * parse a parameter declaration list and split a dotted procedure name, each with a default
 * TranslateContext.
 */
#include "Translator.h"

#include "Parser.h"

namespace standin::sql {

using parser::Parser;

StmtList translate(const QString& tsql, const TranslateContext& context) {
    if (context.strict)
        checkPortable(tsql);
    Parser parser(tsql, context);
    StmtList list = parser.parseBatch();
    // A procedure's body is held as text until it runs; check it now too.
    if (context.strict)
        for (const auto& st : list)
            if (st->kind == StmtKind::CreateProcedure || st->kind == StmtKind::CreateFunction)
                translate(st->sql, context);
    return list;
}

std::vector<VarDecl> parseParamDeclarations(const QString& declarations) {
    TranslateContext ctx;
    Parser parser(declarations, ctx);
    return parser.parseDeclarationList();
}

void splitProcedureName(const QString& name, QString& database, QString& procedure) {
    database.clear();
    procedure = name;
    try {
        TranslateContext ctx;
        Parser parser(name, ctx);
        std::vector<QString> parts = parser.nameParts();
        // The last part is the procedure, and with three or more parts the database is third from
        // the end, so db.dbo.proc gives db and proc.
        procedure = parts.back();
        if (parts.size() >= 3)
            database = parts[parts.size() - 3];
    } catch (const SqlMessage&) {
        // keep the name as given
    }
}

} // namespace standin::sql
