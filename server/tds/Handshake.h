#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The two messages before a session exists: PRELOGIN and LOGIN7.
namespace standin::tds {

// The fields of a LOGIN7 request the server uses.
struct Login7 {
    std::uint32_t tdsVersion = 0;
    std::uint32_t packetSize = 0;
    std::uint32_t clientPid = 0;
    bool integratedSecurity = false;
    QString hostName;
    QString userName;
    QString password;
    QString appName;
    QString serverName;
    QString language;
    QString database;
};

// Parses a LOGIN7 payload; throws ProtocolError when offsets or lengths
// point outside it. The password is de-obfuscated.
Login7 parseLogin7(const QByteArray& payload);
// Checks a PRELOGIN payload and builds the reply: encryption not supported.
QByteArray preLoginReply(const QByteArray& request);

} // namespace standin::tds
