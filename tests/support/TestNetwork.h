#pragma once

#include "BuiltInKeys.h"

#include <QByteArray>
#include <QtGlobal>

// A loopback port that was just free and is now closed: connecting to it
// fails at once. 1 if no port could be taken.
quint16 closedLoopbackPort();

// While it lives, the public-IP lookup of the login points at a closed
// loopback port, so it fails at once instead of going out to the network.
// The keys in force before are put back when it goes away.
class FailingPublicIpLookup {
public:
    FailingPublicIpLookup();
    ~FailingPublicIpLookup();
    FailingPublicIpLookup(const FailingPublicIpLookup&) = delete;
    FailingPublicIpLookup& operator=(const FailingPublicIpLookup&) = delete;

private:
    AppKeys m_previous;
};

// The [Connect] section of an Ayarlar.ini that points the client at
// 127.0.0.1:port, host and port enciphered with the program key as the
// installer writes them; ends with a line break.
QByteArray connectSection(quint16 port);
