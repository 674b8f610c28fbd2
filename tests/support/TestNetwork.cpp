/*
 * Provides network helpers that keep login tests on loopback and off the real network.
 */
#include "TestNetwork.h"

#include "Utilities.h"

#include <QHostAddress>
#include <QTcpServer>

quint16 closedLoopbackPort() {
    QTcpServer s;
    // Port 0 lets the system choose a free port. The value 1 is used when listening fails.
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 1;
    const quint16 port = s.serverPort();
    // Closing frees the port again, so connection attempts to it are refused.
    s.close();
    return port;
}

FailingPublicIpLookup::FailingPublicIpLookup()
    : m_previous(appKeys()) {
    AppKeys k = appKeys();
    k.publicIpUrl = QStringLiteral("http://127.0.0.1:%1/").arg(closedLoopbackPort());
    setAppKeys(k);
}

FailingPublicIpLookup::~FailingPublicIpLookup() {
    setAppKeys(m_previous);
}

QByteArray connectSection(quint16 port) {
    // Uses the program key in force at call time for both enciphered values.
    const QString key = appKeys().programKey;
    return "[Connect]\nHost=" + encipher(QStringLiteral("127.0.0.1"), key).toUtf8() +
           "\nPort=" + encipher(QString::number(port), key).toUtf8() +
           // No company web address: the login window asks no picture.
           "\nWeb=\n";
}
