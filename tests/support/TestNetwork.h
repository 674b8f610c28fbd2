#pragma once

#include "BuiltInKeys.h"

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
