/*
 * Parses T-SQL CREATE, ALTER and DROP statements into Stmt records, translating tables, indexes
 * and drops into SQLite SQL in st.sql. Procedures, functions and views share moduleHead, which
 * demands the first statement of the batch and records the module name. For procedures and
 * functions, st.sql is the body text and the parser cursor is moved to the end. Type parsing and
 * declarationText turn SQL Server types into declaration text. Unsupported forms throw through
 * unsupported(), and syntax errors through fail() or makeError with SQL Server error numbers.
 */
#include "Parser.h"

namespace standin::sql::parser {

void Parser::createStatement(Stmt& st) {
    // start indexes the CREATE or ALTER token, so stored module text and error messages can begin
    // there.
    const size_t start = p;
    CreateMode mode = isKw(u"ALTER") ? CreateMode::Alter : CreateMode::Create;
    next();
    st.isDdl = true;
    // CREATE OR ALTER is recognised by looking ahead two tokens before either is consumed.
    if (mode == CreateMode::Create && isKw(u"OR") && isKw(u"ALTER", 1)) {
        next();
        next();
        mode = CreateMode::CreateOrAlter;
    }
    if (isKw(u"PROC") || isKw(u"PROCEDURE")) {
        next();
        procedureDefinition(st, start, mode);
        return;
    }
    if (acceptKw(u"FUNCTION")) {
        functionDefinition(st, start, mode);
        return;
    }
    if (acceptKw(u"VIEW")) {
        viewDefinition(st, start, mode);
        return;
    }
    // ALTER and CREATE OR ALTER are accepted only for procedures, functions and views.
    if (mode != CreateMode::Create)
        throw unsupported(t[start].text.toUpper() + u' ' + peek().text);
    if (acceptKw(u"SYNONYM")) {
        st.kind = StmtKind::CreateSynonym;
        // Only the synonym's last name part is kept; the target keeps all parts, joined with dots.
        st.text = nameParts().back();
        expectKw(u"FOR");
        QStringList target;
        for (const QString& part : nameParts())
            target << part;
        st.sql = target.join(u'.');
        return;
    }
    bool unique = false;
    if (acceptKw(u"UNIQUE"))
        unique = true;
    // CLUSTERED or NONCLUSTERED is consumed and discarded.
    acceptKw(u"NONCLUSTERED") || acceptKw(u"CLUSTERED");
    if (acceptKw(u"INDEX")) {
        const QString name = identText();
        expectKw(u"ON");
        std::vector<QString> parts = nameParts();
        QString table = tableName(parts, true);
        // SQLite names the index's schema instead of the table's.
        QString schema;
        // The schema prefix runs up to and including the first quote-dot, so a table rendered as
        // "s"."t" gives dot 2 and schema "s".; a table starting with main. gives main..
        const qsizetype dot = table.indexOf(QStringLiteral("\"."));
        if (table.startsWith(QStringLiteral("main.")))
            schema = QStringLiteral("main.");
        else if (dot > 0)
            schema = table.left(dot + 2);
        // SQLite places the schema before the index name, and the table in ON is written as its
        // bare quoted last part.
        const QString bare = quoteIdent(parts.back());
        expectOp(u"(");
        QStringList cols;
        do {
            QString c = quoteIdent(identText());
            if (acceptKw(u"DESC"))
                c += QStringLiteral(" DESC");
            else
                acceptKw(u"ASC");
            cols << c;
        } while (acceptOp(u","));
        expectOp(u")");
        st.sql = QStringLiteral("CREATE ") + (unique ? QStringLiteral("UNIQUE ") : QString()) +
                 QStringLiteral("INDEX ") + schema + quoteIdent(name) + QStringLiteral(" ON ") + bare +
                 QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + u')';
        return;
    }
    if (unique || !acceptKw(u"TABLE"))
        throw unsupported(QStringLiteral("CREATE ") + peek().text);
    std::vector<QString> parts = nameParts();
    // A leading # marks a temporary table, which is created as TEMP under its bare quoted name.
    const bool temp = parts.back().startsWith(u'#');
    const QString table = tableName(parts, true);
    expectOp(u"(");
    QStringList defs;
    QString identityColumn;
    // Each entry pairs a table constraint's position in defs, as a string, with its column list.
    std::vector<std::pair<QString, QStringList>> pkConstraints; // index in defs -> columns
    do {
        if (isKw(u"CONSTRAINT") || isKw(u"PRIMARY") || isKw(u"UNIQUE") || isKw(u"FOREIGN") ||
            isKw(u"CHECK")) {
            QString def;
            if (acceptKw(u"CONSTRAINT"))
                def = QStringLiteral("CONSTRAINT ") + quoteIdent(identText()) + u' ';
            if (acceptKw(u"PRIMARY")) {
                expectKw(u"KEY");
                acceptKw(u"CLUSTERED") || acceptKw(u"NONCLUSTERED");
                QStringList cols = columnList();
                // The position is taken before the definition is appended, so it is this
                // constraint's own index.
                pkConstraints.push_back({QString::number(defs.size()), cols});
                QStringList quoted;
                for (const QString& c : cols)
                    quoted << quoteIdent(c);
                def += QStringLiteral("PRIMARY KEY (") + quoted.join(QStringLiteral(", ")) + u')';
            } else if (acceptKw(u"UNIQUE")) {
                acceptKw(u"CLUSTERED") || acceptKw(u"NONCLUSTERED");
                QStringList quoted;
                for (const QString& c : columnList())
                    quoted << quoteIdent(c);
                def += QStringLiteral("UNIQUE (") + quoted.join(QStringLiteral(", ")) + u')';
            } else if (acceptKw(u"CHECK")) {
                expectOp(u"(");
                // The CHECK expression is re-emitted from the parsed expression's SQL, not copied
                // from the source text.
                def += QStringLiteral("CHECK (") + parseExpr().sql + u')';
                expectOp(u")");
            } else {
                throw unsupported(peek().text);
            }
            defs << def;
            continue;
        }
        const QString col = identText();
        const TypeSpec type = parseType();
        QString def = quoteIdent(col) + u' ' + declText(type);
        while (!isOp(u",") && !isOp(u")")) {
            if (acceptKw(u"IDENTITY")) {
                if (acceptOp(u"(")) {
                    // Any seed and increment in parentheses are skipped unread; SQLite's
                    // AUTOINCREMENT is used instead.
                    while (!acceptOp(u")"))
                        next();
                }
                identityColumn = col;
                // IDENTITY replaces the whole definition built so far, including the declared type
                // and any earlier NOT NULL or DEFAULT.
                def = quoteIdent(col) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
            } else if (acceptKw(u"NOT")) {
                expectKw(u"NULL");
                def += QStringLiteral(" NOT NULL");
            } else if (acceptKw(u"NULL")) {
            } else if (acceptKw(u"PRIMARY")) {
                expectKw(u"KEY");
                acceptKw(u"CLUSTERED") || acceptKw(u"NONCLUSTERED");
                // A column PRIMARY KEY after IDENTITY is dropped, because the rewritten definition
                // already declares one.
                if (identityColumn != col)
                    def += QStringLiteral(" PRIMARY KEY");
            } else if (acceptKw(u"UNIQUE")) {
                def += QStringLiteral(" UNIQUE");
            } else if (acceptKw(u"DEFAULT")) {
                def += QStringLiteral(" DEFAULT (") + parsePrimary().sql + u')';
            } else if (acceptKw(u"COLLATE")) {
                identText();
                // Any collation name is read and replaced with the fixed collation TURKISH_CI_AS.
                def += QStringLiteral(" COLLATE TURKISH_CI_AS");
            } else if (acceptKw(u"CONSTRAINT")) {
                identText();
            } else {
                // Any column option not handled above is a syntax error.
                fail();
            }
        }
        defs << def;
    } while (acceptOp(u","));
    expectOp(u")");
    if (!identityColumn.isEmpty()) {
        // A primary key on the identity column alone is already there.
        for (auto it = pkConstraints.rbegin(); it != pkConstraints.rend(); ++it)
            if (it->second.size() == 1 && it->second[0].compare(identityColumn, Qt::CaseInsensitive) == 0)
                defs.removeAt(it->first.toInt());
    }
    st.sql = QStringLiteral("CREATE ") + (temp ? QStringLiteral("TEMP ") : QString()) +
             QStringLiteral("TABLE ") + (temp ? quoteIdent(parts.back()) : table) + QStringLiteral(" (") +
             defs.join(QStringLiteral(", ")) + u')';
}

// Only the last part is the name; with three or more parts, the part three from the end is
// recorded as the database.
void Parser::moduleName(Stmt& st) {
    const std::vector<QString> parts = nameParts();
    st.procName = parts.back();
    if (parts.size() >= 3)
        st.procDatabase = parts[parts.size() - 3];
}

void Parser::moduleHead(Stmt& st, StmtKind kind, CreateMode mode, const QString& statement) {
    // Module definitions must open the batch and may not be nested, matching SQL Server error 111.
    if (!first || depth > 1)
        throw makeError(111, 15,
                        QStringLiteral("'%1' must be the first statement in a query batch.").arg(statement));
    st.kind = kind;
    st.createMode = mode;
    moduleName(st);
}

void Parser::procedureDefinition(Stmt& st, size_t start, CreateMode mode) {
    moduleHead(st, StmtKind::CreateProcedure, mode, QStringLiteral("CREATE/ALTER PROCEDURE"));
    // Procedure parameters may be written with or without surrounding parentheses.
    const bool parens = acceptOp(u"(");
    parameterList(st, false);
    if (parens)
        expectOp(u")");
    if (acceptKw(u"WITH")) {
        do {
            if (!acceptKw(u"RECOMPILE"))
                throw unsupported(QStringLiteral("WITH ") + peek().text);
        } while (acceptOp(u","));
    }
    expectKw(u"AS");
    // AS followed by nothing is a syntax error, since the procedure would have no body.
    if (peek().type == T::End)
        fail();
    // st.sql is the body from the token after AS to the end of the source, and st.text is the
    // whole definition from CREATE or ALTER.
    st.sql = src.mid(peek().pos);
    st.text = src.mid(t[start].pos);
    // The body runs when the procedure is called; it is checked then and
    // when the definition is stored.
    p = t.size() - 1;
}

void Parser::parameterList(Stmt& st, bool function) {
    // A parameter list starts with a variable token; anything else means the module has no
    // parameters.
    if (peek().type != T::Var)
        return;
    do {
        VarDecl d;
        d.name = next().text;
        acceptKw(u"AS");
        d.type = parseType();
        std::optional<Value> defaultValue;
        // A default must be a literal constant; it is kept in st.defaults at the same index as its
        // declaration in st.decls.
        if (acceptOp(u"="))
            defaultValue = constantValue();
        // OUTPUT is read only for procedures; after a function parameter it is left for the caller
        // to reject.
        if (!function && (acceptKw(u"OUTPUT") || acceptKw(u"OUT")))
            d.output = true;
        if (isKw(u"READONLY"))
            throw unsupported(QStringLiteral("READONLY"));
        st.decls.push_back(d);
        st.defaults.push_back(defaultValue);
    } while (acceptOp(u","));
}

void Parser::functionDefinition(Stmt& st, size_t start, CreateMode mode) {
    moduleHead(st, StmtKind::CreateFunction, mode, QStringLiteral("CREATE FUNCTION"));
    expectOp(u"(");
    parameterList(st, true);
    expectOp(u")");
    expectKw(u"RETURNS");
    // RETURNS @var or RETURNS TABLE would declare a table-valued function, which is rejected.
    if (peek().type == T::Var || isKw(u"TABLE"))
        throw unsupported(QStringLiteral("table-valued functions"));
    st.returnType = parseType();
    if (acceptKw(u"WITH")) {
        do {
            if (!acceptKw(u"SCHEMABINDING"))
                throw unsupported(QStringLiteral("WITH ") + peek().text);
        } while (acceptOp(u","));
    }
    acceptKw(u"AS");
    // The body must start with BEGIN; the AS before it is optional.
    if (!isKw(u"BEGIN"))
        fail();
    st.sql = src.mid(peek().pos);
    st.text = src.mid(t[start].pos);
    // The body runs when the function is called; it is checked when the
    // definition is stored.
    p = t.size() - 1;
}

void Parser::viewDefinition(Stmt& st, size_t start, CreateMode mode) {
    moduleHead(st, StmtKind::CreateView, mode, QStringLiteral("CREATE VIEW"));
    // An optional column list gives the view's column names, with any ASC or DESC ignored.
    if (isOp(u"(")) {
        for (const QString& c : columnList())
            st.names.push_back(c);
    }
    if (acceptKw(u"WITH")) {
        do {
            if (!acceptKw(u"SCHEMABINDING") && !acceptKw(u"VIEW_METADATA"))
                throw unsupported(QStringLiteral("WITH ") + peek().text);
        } while (acceptOp(u","));
    }
    expectKw(u"AS");
    const Query q = parseQuery(true);
    // A view's query may not assign variables or SELECT INTO a table.
    if (!q.assignVars.empty() || !q.intoTable.isEmpty())
        fail();
    if (acceptKw(u"WITH")) {
        expectKw(u"CHECK");
        expectKw(u"OPTION");
    }
    acceptOp(u";");
    // Only an optional semicolon may follow the query; any other token is reported as error 156.
    if (peek().type != T::End)
        throw makeError(156, 15,
                        QStringLiteral("Incorrect syntax near the keyword '%1'.").arg(peek().text.toUpper()));
    st.sql = q.sql;
    st.sysViews = 0;
    st.text = src.mid(t[start].pos);
}

Value Parser::constantValue() {
    // A leading minus or plus is allowed, but a minus applies only to numbers.
    const bool negative = acceptOp(u"-");
    if (!negative)
        acceptOp(u"+");
    const Token& tok = next();
    switch (tok.type) {
    case T::Num:
        if (tok.isInt) {
            bool ok = false;
            const qlonglong v = tok.text.toLongLong(&ok);
            // An integer too large for qlonglong falls back to the double conversion below.
            if (ok)
                return Value(std::int64_t(negative ? -v : v));
        }
        return Value(negative ? -tok.text.toDouble() : tok.text.toDouble());
    case T::Str:
    case T::NStr:
        if (!negative)
            return Value(tok.text);
        break;
    case T::Ident:
        // NULL is recognised as an identifier token, case-insensitively, and yields the empty
        // Value.
        if (!negative && tok.text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
            return Value(std::monostate{});
        break;
    default:
        break;
    }
    // Stepping back leaves the cursor on the offending token so fail() reports that token.
    --p;
    fail();
}

QStringList Parser::columnList() {
    QStringList cols;
    expectOp(u"(");
    do {
        cols << identText();
        // Ordering keywords are allowed and discarded, so the list can serve both constraints and
        // views.
        acceptKw(u"ASC") || acceptKw(u"DESC");
    } while (acceptOp(u","));
    expectOp(u")");
    return cols;
}

QString Parser::declText(const TypeSpec& t) {
    return declarationText(t);
}

} // namespace standin::sql::parser

namespace standin::sql {

QString declarationText(const TypeSpec& t) {
    // Other types keep their plain upper-case name; only the kinds tested below get sizes or
    // renamed forms.
    QString name = typeName(t.type).toUpper();
    if (t.type == SqlType::Decimal)
        return QStringLiteral("DECIMAL(%1,%2)").arg(t.precision).arg(t.scale);
    // SMALLMONEY is money with the precision kSmallMoneyPrecision; other money stays MONEY.
    if (t.type == SqlType::Money && t.precision == kSmallMoneyPrecision)
        return QStringLiteral("SMALLMONEY");
    if (t.type == SqlType::Time || t.type == SqlType::DateTimeOffset)
        return name + u'(' + QString::number(t.scale) + u')';
    // Fixed-length types are renamed from the variable form: VarChar to CHAR, NVarChar to NCHAR,
    // anything else to BINARY.
    if (t.fixed)
        name = t.type == SqlType::VarChar    ? QStringLiteral("CHAR")
               : t.type == SqlType::NVarChar ? QStringLiteral("NCHAR")
                                             : QStringLiteral("BINARY");
    if (t.isText() || t.type == SqlType::VarBinary)
        return name + u'(' + QString::number(t.length < 0 ? -1 : t.length) + u')';
    return name;
}

} // namespace standin::sql

namespace standin::sql::parser {

void Parser::dropStatement(Stmt& st) {
    next();
    st.isDdl = true;
    // The same branch serves procedures and functions; the procedure flag chooses the statement
    // kind and the error text.
    const bool procedure = acceptKw(u"PROC") || acceptKw(u"PROCEDURE");
    if (procedure || acceptKw(u"FUNCTION")) {
        st.kind = procedure ? StmtKind::DropProcedure : StmtKind::DropFunction;
        if (acceptKw(u"IF")) {
            expectKw(u"EXISTS");
            // st.flag records IF EXISTS for the module, view and synonym drops.
            st.flag = true;
        }
        moduleName(st);
        if (isOp(u","))
            throw unsupported(procedure ? QStringLiteral("DROP PROCEDURE a, b")
                                        : QStringLiteral("DROP FUNCTION a, b"));
        return;
    }
    if (acceptKw(u"VIEW")) {
        st.kind = StmtKind::DropView;
        if (acceptKw(u"IF")) {
            expectKw(u"EXISTS");
            st.flag = true;
        }
        moduleName(st);
        if (isOp(u","))
            throw unsupported(QStringLiteral("DROP VIEW a, b"));
        return;
    }
    if (acceptKw(u"SYNONYM")) {
        st.kind = StmtKind::DropSynonym;
        if (acceptKw(u"IF")) {
            expectKw(u"EXISTS");
            st.flag = true;
        }
        st.text = nameParts().back();
        return;
    }
    QString what;
    if (acceptKw(u"TABLE"))
        what = QStringLiteral("TABLE");
    else if (acceptKw(u"INDEX"))
        what = QStringLiteral("INDEX");
    else
        throw unsupported(QStringLiteral("DROP ") + peek().text);
    bool ifExists = false;
    if (acceptKw(u"IF")) {
        expectKw(u"EXISTS");
        ifExists = true;
    }
    std::vector<QString> parts = nameParts();
    // An index is dropped by its last name part alone; an ON table clause is parsed and discarded.
    if (what == u"INDEX") {
        if (acceptKw(u"ON"))
            nameParts();
        st.sql = QStringLiteral("DROP INDEX ") + (ifExists ? QStringLiteral("IF EXISTS ") : QString()) +
                 quoteIdent(parts.back());
        return;
    }
    if (isOp(u","))
        throw unsupported(QStringLiteral("DROP TABLE a, b"));
    QString name = tableName(parts, true);
    // A # table is looked up in SQLite's temp schema.
    if (parts.back().startsWith(u'#'))
        name = QStringLiteral("temp.") + name;
    st.sql = QStringLiteral("DROP TABLE ") + (ifExists ? QStringLiteral("IF EXISTS ") : QString()) + name;
}

void Parser::skipTableHints() {
    // Both WITH (...) and a bare (NOLOCK ...) hint list are skipped without being interpreted.
    if (isKw(u"WITH") && isOp(u"(", 1)) {
        next();
        skipParens();
    } else if (isOp(u"(") && isKw(u"NOLOCK", 1)) {
        skipParens();
    }
}

TypeSpec Parser::parseType(int unsized) {
    const QString name = identText();
    int a1 = -1;
    int a2 = -1;
    if (acceptOp(u"(")) {
        // a1 is -1 when no size is given and -2 for MAX; a2 stays -1 without a second argument.
        if (acceptKw(u"MAX"))
            a1 = -2;
        else if (peek().type == T::Num)
            a1 = next().text.toInt();
        else
            fail();
        if (acceptOp(u",")) {
            if (peek().type != T::Num)
                fail();
            a2 = next().text.toInt();
        }
        expectOp(u")");
    }
    auto type = typeFromName(name, a1, a2);
    // An unknown type name raises error 2715 with the name as written.
    if (!type)
        throw makeError(
            2715, 16,
            QStringLiteral("Column, parameter, or variable #1: Cannot find data type %1.").arg(name));
    static const QStringList sized = {QStringLiteral("VARCHAR"),   QStringLiteral("CHAR"),
                                      QStringLiteral("NVARCHAR"),  QStringLiteral("NCHAR"),
                                      QStringLiteral("VARBINARY"), QStringLiteral("BINARY")};
    // A sized type with no size takes the caller's default length, which is used when none is
    // passed.
    if (a1 == -1 && sized.contains(name.toUpper()))
        type->length = unsized;
    return *type;
}

} // namespace standin::sql::parser
