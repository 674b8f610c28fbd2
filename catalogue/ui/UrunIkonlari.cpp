/*
 * Builds the small rounded badges shown in coded product-grid columns. rozet maps a table and a
 * value to a background colour, a mark and a mark colour; an empty mark means the value has no
 * icon. ikon paints the badge once per table, value and size, and keeps it in a function-local
 * static cache. Misses are cached too, as null pixmaps, so an unknown value is looked up only
 * once.
 */
#include "UrunIkonlari.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace {

// The mark is drawn white unless an entry gives another colour; only the yellow badges use black.
struct Rozet {
    QColor zemin;
    QString isaret;
    QColor yazi = Qt::white;
};

// The badge of a value; an empty mark: no icon.
Rozet rozet(IkonTablosu tablo, const QString& a) {
    switch (tablo) {
    case IkonTablosu::StokDurum:
        if (a == QLatin1String("1VAR"))
            return {QColor(0x2E, 0xA0, 0x43), QStringLiteral("✓")};
        if (a == QLatin1String("5YOK"))
            return {QColor(0xD2, 0x2B, 0x2B), QStringLiteral("✕")};
        if (a == QLatin1String("2KRT"))
            return {QColor(0xF0, 0x8C, 0x00), QStringLiteral("!")};
        if (a == QLatin1String("3YOL"))
            return {QColor(0x1F, 0x6F, 0xD1), QStringLiteral("→")};
        if (a == QLatin1String("4SU"))
            return {QColor(0x7B, 0x4F, 0xC9), QStringLiteral("S")};
        if (a == QLatin1String("3ARA"))
            return {QColor(0xF2, 0xC9, 0x1C), QStringLiteral("?"), Qt::black};
        if (a == QLatin1String("3MAL"))
            return {QColor(0x13, 0x8D, 0x90), QStringLiteral("M")};
        if (a == QLatin1String("3TOP"))
            return {QColor(0x09, 0x9A, 0xE9), QStringLiteral("F")};
        // Any stock code not listed above gets no icon.
        return {};
    case IkonTablosu::AlimSepet:
        // The purchase/basket badge shows the value itself as its mark. Its colour depends only on
        // whether the value contains the digit '3'.
        return {a.contains(QLatin1Char('3')) ? QColor(0x2E, 0xA0, 0x43) : QColor(0x55, 0x6B, 0x8D), a};
    case IkonTablosu::Muadil:
        return a == QLatin1String("1") ? Rozet{QColor(0x2E, 0xA0, 0x43), QStringLiteral("≡")}
                                       : Rozet{QColor(0x8A, 0x8A, 0x8A), QStringLiteral("≡")};
    case IkonTablosu::Tamamlayici:
        return {QColor(0x7B, 0x4F, 0xC9), QStringLiteral("+")};
    case IkonTablosu::Kampanya:
        return a == QLatin1String("1") ? Rozet{QColor(0xD2, 0x2B, 0x2B), QStringLiteral("₺")}
                                       : Rozet{QColor(0xF0, 0x8C, 0x00), QStringLiteral("%")};
    case IkonTablosu::KmpAciklama:
        return {QColor(0xF0, 0x8C, 0x00), QStringLiteral("i")};
    case IkonTablosu::Not:
        return {QColor(0xF2, 0xC9, 0x1C), QStringLiteral("N"), Qt::black};
    case IkonTablosu::Fabrika:
        return {QColor(0x09, 0x9A, 0xE9), QStringLiteral("F")};
    case IkonTablosu::Resim:
        return {QColor(0x55, 0x6B, 0x8D), QStringLiteral("▣")};
    case IkonTablosu::Yok:
        return {};
    }
    return {};
}

} // namespace

QPixmap UrunIkonlari::ikon(IkonTablosu tablo, const QString& anahtar, int boyut) {
    if (anahtar.isEmpty())
        return {};
    // The key joins table number, value and size with '/', so the same value at 16 and at 20
    // pixels is cached twice.
    static QHash<QString, QPixmap> onbellek;
    const QString k =
        QString::number(int(tablo)) + QLatin1Char('/') + anahtar + QLatin1Char('/') + QString::number(boyut);
    const auto it = onbellek.constFind(k);
    if (it != onbellek.cend())
        return *it;
    const Rozet r = rozet(tablo, anahtar);
    if (r.isaret.isEmpty())
        return onbellek[k] = QPixmap();
    // Wide enough for the digits of a purchase value.
    const int genislik = std::max(boyut, int(r.isaret.size()) * boyut * 6 / 10 + 4);
    QPixmap p(genislik, boyut);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath yol;
    // Inset by half a pixel so the 1-pixel outline falls on pixel centres and is not clipped at
    // the edge.
    yol.addRoundedRect(QRectF(0.5, 0.5, genislik - 1, boyut - 1), 4, 4);
    painter.fillPath(yol, r.zemin);
    painter.setPen(r.zemin.darker(130));
    painter.drawPath(yol);
    QFont yazi;
    yazi.setBold(true);
    // The mark's pixel height is three quarters of the badge height, for example 12 at 16.
    yazi.setPixelSize(boyut * 3 / 4);
    painter.setFont(yazi);
    painter.setPen(r.yazi);
    painter.drawText(QRect(0, 0, genislik, boyut), Qt::AlignCenter, r.isaret);
    painter.end();
    return onbellek[k] = p;
}
