/*
 * Collects the ENVCHANGE type codes and the token writers defined in Tokens.cpp. putColMetadata
 * and putRow go together: the first fills the WireType list that the second reads for each row.
 */
#pragma once

#include "Wire.h"

#include <vector>

// Response tokens of TDS 7.4, appended to a reply buffer.
namespace standin::tds {

namespace env {
constexpr std::uint8_t Database = 1;
constexpr std::uint8_t Language = 2;
constexpr std::uint8_t PacketSize = 4;
constexpr std::uint8_t Collation = 7;
constexpr std::uint8_t BeginTransaction = 8;
constexpr std::uint8_t CommitTransaction = 9;
constexpr std::uint8_t RollbackTransaction = 10;
} // namespace env

// rowCount defaults to 0 for DONE tokens that carry no count.
void putDone(QByteArray& out, std::uint8_t token, std::uint16_t status, std::uint64_t rowCount = 0);
void putMessage(QByteArray& out, const SqlMessage& message, const QString& serverName);
void putEnvChange(QByteArray& out, std::uint8_t type, const QString& newValue, const QString& oldValue);
void putCollationChange(QByteArray& out);
// 8 begin (newId set), 9 commit / 10 rollback (oldId set).
void putTransactionChange(QByteArray& out, std::uint8_t type, std::uint64_t newId, std::uint64_t oldId);
void putLoginAck(QByteArray& out);
// types is cleared and refilled, one entry per column.
void putColMetadata(QByteArray& out, const std::vector<ColumnInfo>& columns, std::vector<WireType>& types);
void putRow(QByteArray& out, const std::vector<WireType>& types, const std::vector<Value>& values);
void putReturnStatus(QByteArray& out, std::int32_t status);
void putReturnValue(QByteArray& out, std::uint16_t ordinal, const QString& name, const WireType& t,
                    const Value& value);

} // namespace standin::tds
