/*
 * Checks stored column-layout values and binds each column of a grid to the control-state store.
 * genislikOku and gorunurOku turn a stored QVariant into a width or a truth value, or into nothing
 * when it is not one. For each column name, bagla registers a reader that reports the current
 * value and a writer that restores a stored value. The writer restores only after that check
 * passes, and only when the stored version key is absent or matches kSurum.
 */
#include "GridDuzeni.h"

#include "KontrolDurumlari.h"

namespace grid_duzeni {

// Only integer types and text are read. " 120 " gives 120, while "0", "5001" and "12.5" give
// nothing, so the column keeps its design width.
std::optional<int> genislikOku(const QVariant& deger) {
    bool ok = false;
    int w = 0;
    switch (deger.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        w = deger.toInt(&ok);
        break;
    case QMetaType::QString:
        w = deger.toString().trimmed().toInt(&ok);
        break;
    default:
        return std::nullopt; // a list, a map, a picture ...: not a width
    }
    if (!ok || w < 1 || w > kEnBuyukGenislik)
        return std::nullopt;
    return w;
}

// Only a bool or text counts. Text is trimmed and lower-cased, so " TRUE " is true, while "yes" or
// an int 1 gives nothing.
std::optional<bool> gorunurOku(const QVariant& deger) {
    if (deger.metaType().id() == QMetaType::Bool)
        return deger.toBool();
    if (deger.metaType().id() != QMetaType::QString)
        return std::nullopt;
    const QString t = deger.toString().trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

void bagla(KontrolDurumDeposu& depo, const QString& grid, const Kolonlar& kolonlar) {
    const QString surumAnahtari = grid + QStringLiteral("/surum");
    const QVariant surum = depo.deger(surumAnahtari);
    // Another format's entries are not read; the close writes this one's.
    const bool oku = !surum.isValid() || surum.toString().trimmed() == QString::number(kSurum);
    depo.bagla(surumAnahtari, [] { return QVariant(kSurum); }, {});
    for (const QString& ad : kolonlar.adlar) {
        const QString onEk = grid + QLatin1Char('/') + ad + QLatin1Char('/');
        const auto genislik = kolonlar.genislik;
        const auto genislikYaz = kolonlar.genislikYaz;
        depo.bagla(
            onEk + QStringLiteral("genislik"),
            [genislik, ad]() -> QVariant {
                // A width of 0, or no width callback, is reported as an invalid QVariant rather
                // than 0.
                const int w = genislik ? genislik(ad) : 0;
                return w > 0 ? QVariant(w) : QVariant();
            },
            [oku, genislikYaz, ad](const QVariant& v) {
                if (!oku || !genislikYaz)
                    return;
                if (const std::optional<int> w = genislikOku(v))
                    genislikYaz(ad, *w);
            });
        if (!kolonlar.gorunur)
            continue;
        const auto gorunur = kolonlar.gorunur;
        const auto gorunurYaz = kolonlar.gorunurYaz;
        depo.bagla(
            onEk + QStringLiteral("gorunur"), [gorunur, ad] { return QVariant(gorunur(ad)); },
            [oku, gorunurYaz, ad](const QVariant& v) {
                if (!oku || !gorunurYaz)
                    return;
                if (const std::optional<bool> g = gorunurOku(v))
                    gorunurYaz(ad, *g);
            });
    }
}

} // namespace grid_duzeni
