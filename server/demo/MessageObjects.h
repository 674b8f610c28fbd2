#pragma once

#include "Engine.h"

// The demo company's server messages: the notice table TB_REKLAM, the
// display record tb_reklamdetay (sql/messages.sql), a few text and picture
// notices (sql/messages_content.sql). The procedures ap_GetMessage and
// ap_GetMessage2 are T-SQL (server/schema/30_message_procedures.sql).
namespace standin::demo {

class SqliteFile;

void createMessageObjects(SqliteFile& company, bool withContent);

} // namespace standin::demo
