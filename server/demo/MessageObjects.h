#pragma once

#include "Engine.h"

// The demo company's server messages: the notice table TB_REKLAM, the
// display record tb_reklamdetay (sql/messages.sql), a few text and picture
// notices (sql/messages_content.sql), and the procedures ap_GetMessage and
// ap_GetMessage2.
namespace standin::demo {

class SqliteFile;

void createMessageObjects(SqliteFile& company, bool withContent);
void registerMessageProcedures(Engine& engine);

} // namespace standin::demo
