/*
 * Registers a getter and a setter per widget under a key in a KontrolDurumDeposu. Both hold a
 * QPointer, so once the widget is destroyed the getter yields an empty QVariant and the setter
 * does nothing.
 */
#include "KontrolDurumBaglari.h"

#include "KontrolDurumlari.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QPointer>

void kontrolDurumuBagla(KontrolDurumDeposu& depo, const QString& anahtar, QAbstractButton* dugme) {
    QPointer<QAbstractButton> d(dugme);
    depo.bagla(
        anahtar, [d]() -> QVariant { return d ? QVariant(d->isChecked()) : QVariant(); },
        [d](const QVariant& v) {
            if (d)
                d->setChecked(v.toBool());
        });
}

void kolonDurumlariniBagla(KontrolDurumDeposu& depo, const QString& anahtar, QHeaderView* baslik) {
    QPointer<QHeaderView> h(baslik);
    depo.bagla(
        anahtar,
        [h]() -> QVariant {
            if (!h)
                return {};
            QVariantList liste;
            for (int i = 0; i < h->count(); ++i)
                liste << (h->isSectionHidden(i) ? -1 : h->sectionSize(i));
            return liste;
        },
        [h](const QVariant& v) {
            if (!h)
                return;
            const QVariantList liste = v.toList();
            // Only sections that both the header and the list have are set; e.g. [120, -1, 0] on
            // four columns: 0 gets width 120, 1 is hidden, 2 is shown with its width kept, 3 is
            // untouched.
            for (int i = 0; i < h->count() && i < liste.size(); ++i) {
                const int w = liste.at(i).toInt();
                h->setSectionHidden(i, w < 0);
                if (w > 0)
                    h->resizeSection(i, w);
            }
        });
}
