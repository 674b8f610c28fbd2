/*
 * Keeps the process-wide AppKeys in one function-local static that starts as builtIn(). appKeys()
 * reads it, setAppKeys() overwrites it, and fromSettings() lays settings values over a copy of the
 * defaults.
 */
#include "BuiltInKeys.h"

#include <QSettings>

namespace {

AppKeys& current() {
    static AppKeys keys = AppKeys::builtIn();
    return keys;
}

} // namespace

AppKeys AppKeys::builtIn() {
    AppKeys k;
    k.programKey = QStringLiteral("Q7mKd2xLp9VtR4sN");
    k.publicIpUrl = QStringLiteral("https://api.ipify.org");
    return k;
}

AppKeys AppKeys::fromSettings(QSettings& settings, const AppKeys& defaults) {
    AppKeys k = defaults;
    settings.beginGroup(QStringLiteral("Anahtarlar"));
    k.programKey = settings.value(QStringLiteral("ProgramKey"), k.programKey).toString();
    k.publicIpUrl = settings.value(QStringLiteral("PublicIpUrl"), k.publicIpUrl).toString();
    settings.endGroup();
    return k;
}

const AppKeys& appKeys() {
    return current();
}

void setAppKeys(const AppKeys& keys) {
    // Assigns into the same static object, so any reference earlier returned by appKeys() now sees
    // the new values.
    current() = keys;
}
