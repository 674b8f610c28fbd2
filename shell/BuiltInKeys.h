#pragma once

#include <QString>

class QSettings;

// Every built-in key, password and service address of the client in one
// place. The built-in values are only defaults: an installation overrides any
// of them in the settings group "Anahtarlar" (see AppKeys::fromSettings), and
// code reads them through appKeys(), never as literals of its own.
struct AppKeys {
    // FProgramKey: 16 characters in the program's radix-64 text form; the
    // settings cipher key is derived from it at run time (Utilities.h).
    QString programKey;
    // Plain-text "what is my IP" service asked by publicIp().
    QString publicIpUrl;

    // The values the build ships with.
    static AppKeys builtIn();
    // defaults, with every key present in the group "Anahtarlar" of settings
    // (ProgramKey, PublicIpUrl) taking its place.
    static AppKeys fromSettings(QSettings& settings, const AppKeys& defaults = builtIn());
};

// The keys in force for the process: builtIn() until setAppKeys is called.
const AppKeys& appKeys();
void setAppKeys(const AppKeys& keys);
