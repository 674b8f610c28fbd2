#pragma once

#include <QByteArray>
#include <QString>

// A TDS 7.4 LOGIN7 message as a client sends it (without the packet
// header): the fixed part of 94 bytes, then the texts in UTF-16LE, the
// password scrambled the way the protocol asks.
struct Login7Alanlari {
    QString host = QStringLiteral("host1");
    QString user;
    QString password;
    QString app;
    QString server = QStringLiteral("srv");
    QString language = QStringLiteral("us_english");
    QString database;
    quint32 packetSize = 8192;
    quint32 clientVersion = 1;
    quint32 clientPid = 777;
};

QByteArray login7Paketi(const Login7Alanlari& alanlar);

// A text in UTF-16LE, as TDS carries it.
QByteArray utf16(const QString& s);
// Appends v as two little-endian bytes.
void le16(QByteArray& out, quint16 v);
