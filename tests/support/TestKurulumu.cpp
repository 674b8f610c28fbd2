/*
 * Makes the test folder the settings folder for the object's lifetime and clears it in the
 * destructor.
 */
#include "TestKurulumu.h"

#include "TestNetwork.h"
#include "Utilities.h"

TestKurulumu::TestKurulumu() {
    setIniFolder(m_dir.path());
}

TestKurulumu::TestKurulumu(quint16 port, const QByteArray& ekIni)
    : TestKurulumu() {
    iniYaz(port, ekIni);
}

TestKurulumu::~TestKurulumu() {
    setIniFolder(QString());
}

void TestKurulumu::iniYaz(quint16 port, const QByteArray& ekIni) const {
    // The file is truncated, so each call replaces all earlier content.
    m_dir.write(QStringLiteral("Ayarlar.ini"), connectSection(port) + ekIni);
}

QByteArray TestKurulumu::kurulumGrubu(int girisModu, const QString& kullaniciKodu, int terminal) {
    // For example, kurulumGrubu(1, "AB") gives [Kurulum], GirisModu=1, TerminalNo=1 and
    // KullaniciKodu=AB, each on its own line.
    return "[Kurulum]\nGirisModu=" + QByteArray::number(girisModu) +
           "\nTerminalNo=" + QByteArray::number(terminal) + "\nKullaniciKodu=" + kullaniciKodu.toUtf8() +
           "\n";
}
