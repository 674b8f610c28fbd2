/*
 * Runs pdftotext with its output sent to stdout and decodes what it printed as UTF-8.
 */
#include "PdfMetni.h"

#include <QProcess>

QString pdfMetni(const QString& yol) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), yol, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
