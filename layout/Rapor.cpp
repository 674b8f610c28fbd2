/*
 * Formats report cell values in Turkish number and date forms, and turns a Rapor's template, data
 * and variables into rich-text HTML. parcalar first rejects undeclared variables and maps every
 * template column to its index in the data set. It then builds the title lines, the table head,
 * one row string per data row and the summary lines, escaping all text. belge joins the pieces and
 * wraps them with govde. Variables are set with degiskenAyarla and data bound with veriBagla
 * before either is called.
 */
#include "Rapor.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace {

const QLocale& turkce() {
    static const QLocale l(QLocale::Turkish, QLocale::Turkey);
    return l;
}

sql::Error raporHatasi(const QString& metin) {
    return sql::Error::make(QSqlError::UnknownError, metin);
}

// Matches an identifier in braces; "{1}" or "{ Ad }" does not match and stays as literal text.
const QRegularExpression& degiskenIfadesi() {
    static const QRegularExpression re(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    return re;
}

} // namespace

QString paraMetni(double tutar) {
    // Rounded to the cent first, so -0.004 prints as 0,00 and not -0,00.
    double yuvarlak = std::round(tutar * 100.0) / 100.0;
    if (yuvarlak == 0)
        yuvarlak = 0;
    return turkce().toString(yuvarlak, 'f', 2);
}

QString raporHucresi(const QVariant& deger, RaporBicimi bicim) {
    if (!deger.isValid() || deger.isNull())
        return {};
    switch (bicim) {
    case RaporBicimi::Para:
        return paraMetni(deger.toDouble());
    case RaporBicimi::Sayi:
        // 'g' with 15 significant digits drops trailing zeros: 2.50 prints as "2,5".
        return turkce().toString(deger.toDouble(), 'g', 15);
    case RaporBicimi::Tarih:
        // A date-time keeps only its date. Any other type, such as text that is already formatted,
        // prints through toString.
        if (deger.metaType().id() == QMetaType::QDateTime)
            return deger.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
        if (deger.metaType().id() == QMetaType::QDate)
            return deger.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        return deger.toString();
    case RaporBicimi::Metin:
        break;
    }
    return deger.toString();
}

void Rapor::degiskenAyarla(const QString& ad, const QString& deger) {
    // An undeclared name is remembered once and its value is dropped. The failure waits for
    // parcalar, so every unknown name is reported together.
    if (!m_sablon.degiskenler.contains(ad)) {
        if (!m_bilinmeyenler.contains(ad))
            m_bilinmeyenler << ad;
        return;
    }
    m_degerler.insert(ad, deger);
}

Result<Rapor::Parcalar> Rapor::parcalar() const {
    if (!m_bilinmeyenler.isEmpty())
        return raporHatasi(QStringLiteral("%1 raporunda bu değişken yok: %2")
                               .arg(m_sablon.ad, m_bilinmeyenler.join(QStringLiteral(", "))));
    QString eksik;
    // A line with its variables put in, escaped as text.
    const auto satir = [&](const RaporSatiri& s) {
        QString out;
        qsizetype konum = 0;
        auto it = degiskenIfadesi().globalMatch(s.metin);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            out += s.metin.mid(konum, m.capturedStart() - konum).toHtmlEscaped();
            const QString ad = m.captured(1);
            if (!m_degerler.contains(ad) && !eksik.contains(ad))
                eksik += (eksik.isEmpty() ? QString() : QStringLiteral(", ")) + ad;
            out += m_degerler.value(ad).toHtmlEscaped();
            konum = m.capturedEnd();
        }
        out += s.metin.mid(konum).toHtmlEscaped();
        QString stil = QStringLiteral("white-space:pre-wrap;margin:0;");
        if (s.sagda)
            stil += QStringLiteral("text-align:right;");
        if (s.kalin)
            stil += QStringLiteral("font-weight:bold;");
        return QStringLiteral("<p style=\"%1\">%2</p>\n").arg(stil, out);
    };

    QList<int> sutun;
    // Columns are resolved before anything is built, so a missing field fails before any piece is
    // made.
    for (const RaporKolonu& k : m_sablon.kolonlar) {
        const qsizetype i = m_veri.alanlar.indexOf(k.alan);
        if (i < 0)
            return raporHatasi(
                QStringLiteral("%1 raporunun verisinde %2 alanı yok").arg(m_sablon.ad, k.alan));
        sutun << int(i);
    }

    Parcalar p;
    for (const RaporSatiri& s : m_sablon.baslik)
        p.bas += satir(s);
    if (!m_sablon.kolonlar.isEmpty()) {
        p.tabloBasi = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" "
                                     "style=\"border-collapse:collapse;margin-top:6px;\">\n<thead><tr>");
        QStringList hizalar;
        for (const RaporKolonu& k : m_sablon.kolonlar) {
            // Money and number columns are right-aligned. The same attribute in hizalar serves the
            // column's head and each of its cells.
            const bool sag = k.bicim == RaporBicimi::Para || k.bicim == RaporBicimi::Sayi;
            hizalar << (sag ? QStringLiteral(" align=\"right\"") : QString());
            p.tabloBasi +=
                QStringLiteral("<th width=\"%1%\"%2 style=\"border-bottom:1px solid black;\">%3</th>")
                    .arg(k.genislik)
                    .arg(hizalar.last(), k.baslik.toHtmlEscaped());
        }
        p.tabloBasi += QStringLiteral("</tr></thead>\n");
        p.satirlar.reserve(m_veri.satirlar.size());
        for (const QList<QVariant>& r : m_veri.satirlar) {
            QString tr;
            tr.reserve(sutun.size() * 40 + 20);
            tr += QStringLiteral("<tr>");
            for (qsizetype c = 0; c < sutun.size(); ++c) {
                const qsizetype i = sutun.at(c);
                // A data row shorter than the column list gives an invalid value, which
                // raporHucresi prints as an empty cell.
                const QVariant v = i < r.size() ? r.at(i) : QVariant();
                tr += QStringLiteral("<td") + hizalar.at(c) + QLatin1Char('>') +
                      raporHucresi(v, m_sablon.kolonlar.at(c).bicim).toHtmlEscaped() +
                      QStringLiteral("</td>");
            }
            tr += QStringLiteral("</tr>\n");
            p.satirlar << tr;
        }
        p.tabloSonu = QStringLiteral("</table>\n");
    }
    for (const RaporSatiri& s : m_sablon.ozet)
        p.son += satir(s);
    // Checked only after both line sets are built, so the message lists every unset variable from
    // the title and summary lines.
    if (!eksik.isEmpty())
        return raporHatasi(QStringLiteral("%1 raporunun değişkeni ayarlanmadı: %2").arg(m_sablon.ad, eksik));
    return p;
}

QString Rapor::govde(const QString& icerik) {
    return QStringLiteral("<html><body>\n") + icerik + QStringLiteral("</body></html>\n");
}

Result<QString> Rapor::belge() const {
    const Result<Parcalar> p = parcalar();
    if (!p)
        return p.error();
    // The total length is summed first, so the content is allocated once before the pieces are
    // appended.
    qsizetype boy = p->bas.size() + p->tabloBasi.size() + p->tabloSonu.size() + p->son.size();
    for (const QString& s : p->satirlar)
        boy += s.size();
    QString icerik;
    icerik.reserve(boy);
    icerik += p->bas + p->tabloBasi;
    for (const QString& s : p->satirlar)
        icerik += s;
    icerik += p->tabloSonu + p->son;
    return govde(icerik);
}
