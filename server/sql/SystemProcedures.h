#pragma once

#include "SessionImpl.h"

// What the system procedures drivers call share: result columns, arguments
// by name or position, and how a server type is described to ODBC
// (sp_sproc_columns, sp_columns). The procedures are in
// SystemProcedures.cpp and CatalogueProcedures.cpp.
namespace standin::sysproc {

ColumnInfo col(const char* name, SqlType type, int length = 0);
Value intOrNull(int v);
// A named argument ("@table_name", any case) or else the position-th
// unnamed one; NULL when neither is there.
Value paramValue(const std::vector<Param>& params, const QString& name, size_t position);
QString textParam(const std::vector<Param>& params, const QString& name, size_t position);
// @ODBCVer of 3 or more.
bool odbc3Param(const std::vector<Param>& params, size_t position);

// The columns DATA_TYPE ... SS_DATA_TYPE that sp_columns and
// sp_sproc_columns share, and their values for one column or parameter:
// declared is the type's name as written ("char", "nvarchar"; empty: from
// the type), identity adds " identity" to the type name.
struct Described {
    TypeSpec type;
    QString declared;
    bool nullable = true;
    bool identity = false;
    Value defaultText;
    int ordinal = 0;
};
std::vector<ColumnInfo> descriptionColumns();
void appendDescription(std::vector<Value>& row, const Described& d, bool odbc3);

} // namespace standin::sysproc
