/*
 * Implements the grids' presentation rules as functions of a column description and a row's
 * values, with no widget types involved. Static members format values for display and for export,
 * map coded values to icon keys, and pick balance colours, row styles and double-click actions,
 * reading the row only through a SatirDegeri lookup. ipucu and stokDurumIpucu depend on instance
 * state: they read SunumAyarlari, and for some hint kinds ipucu runs StokSorgulari queries and
 * returns their errors. Locale-dependent number formatting goes through one shared Turkish QLocale
 * held in the anonymous namespace.
 */
#include "UrunSunumu.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

// The locale is built once on first use and reused. Turkish formatting groups thousands with '.'
// and uses ',' as the decimal separator.
const QLocale& turkce() {
    static const QLocale yerel = [] {
        QLocale l(QLocale::Turkish, QLocale::Turkey);
        return l;
    }();
    return yerel;
}

// "###,##0.00" and ",0.00;-,0.00": two decimals with thousands separators.
QString ikiOndalik(double v) {
    // Example: 1234.5 gives "1.234,50".
    return turkce().toString(v, 'f', 2);
}

// A rate or a quantity as a plain decimal number ("10", "2,5").
QString duzSayi(double v) {
    // Works on a copy, so the option change leaves the shared locale untouched. 'g' with 15
    // significant digits drops trailing zeros: 2.5 gives "2,5", 10 gives "10", and 12345 gives
    // "12345" with no separator.
    QLocale l = turkce();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'g', 15);
}

double sayiOf(const QVariant& v) {
    // NULL or missing values count as zero, so a rule that tests an absent column behaves as if it
    // read 0.
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

int tamsayiOf(const QVariant& v) {
    // Rounds halves away from zero: 1.5 gives 2 and -1.5 gives -2.
    return int(std::lround(sayiOf(v)));
}

QString metinOf(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    // Whole doubles print without a decimal part so that codes from numeric columns compare as
    // text: 1.0 gives "1" and 134.0 gives "134". The 1e15 bound keeps the qlonglong conversion in
    // range. All other values use their trimmed string form.
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (d == std::floor(d) && std::abs(d) < 1e15)
            return QString::number(qlonglong(d));
    }
    return v.toString().trimmed();
}

} // namespace

QString UrunSunumu::metin(KolonTuru tur, const QVariant& deger) {
    if (!deger.isValid() || deger.isNull())
        return {};
    switch (tur) {
    case KolonTuru::Metin:
        return deger.toString();
    // Miktar, Bakiye and Oran round to whole numbers with thousands separators, so 1234.6 gives
    // "1.235".
    case KolonTuru::Miktar:
    case KolonTuru::Bakiye:
        return turkce().toString(std::round(deger.toDouble()), 'f', 0);
    case KolonTuru::Fiyat:
        return ikiOndalik(deger.toDouble());
    case KolonTuru::Maliyet:
        return ikiOndalik(deger.toDouble()) + QStringLiteral(" TL");
    case KolonTuru::Oran:
        return turkce().toString(std::round(deger.toDouble()), 'f', 0);
    case KolonTuru::Sayi:
        return duzSayi(deger.toDouble());
    case KolonTuru::TarihSaat: {
        // A value that does not convert to a valid date and time is shown as its own text.
        const QDateTime t = deger.toDateTime();
        return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : deger.toString();
    }
    case KolonTuru::Ikon:
    case KolonTuru::Resim:
    case KolonTuru::Onay:
        return {};
    }
    return {};
}

// Parallels metin: the whole-number kinds share one format and the money kinds another, so an
// export uses the precision the grid shows.
QString UrunSunumu::bicim(KolonTuru tur) {
    switch (tur) {
    case KolonTuru::Miktar:
    case KolonTuru::Bakiye:
    case KolonTuru::Oran:
        return QStringLiteral(",0.;-,0.");
    case KolonTuru::Fiyat:
    case KolonTuru::Maliyet:
        return QStringLiteral(",0.00;-,0.00");
    case KolonTuru::TarihSaat:
        return QStringLiteral("dd.MM.yyyy HH:mm");
    case KolonTuru::Metin:
    case KolonTuru::Sayi:
    case KolonTuru::Ikon:
    case KolonTuru::Resim:
    case KolonTuru::Onay:
        return {};
    }
    return {};
}

QVariant UrunSunumu::aktarimDegeri(const UrunKolonu& kolon, const QVariant& deger) {
    switch (kolon.tur) {
    case KolonTuru::Resim: {
        // Bound to the indicator (IMG = 1) or to the picture itself.
        const bool var = deger.typeId() == QMetaType::QByteArray ? !deger.toByteArray().isEmpty()
                                                                 : metinOf(deger) == QLatin1String("1");
        return var ? QStringLiteral("Var") : QStringLiteral("Yok");
    }
    case KolonTuru::Ikon: {
        if (!deger.isValid() || deger.isNull())
            return QString();
        const QString kod = metinOf(deger);
        // Stock-status codes export their label, and an unknown code exports the code itself.
        if (kolon.ikon == IkonTablosu::StokDurum) {
            const QString etiket = stokDurumEtiketi(kod);
            return etiket.isEmpty() ? kod : etiket;
        }
        return kod;
    }
    case KolonTuru::Metin:
        return deger.isValid() && !deger.isNull() ? QVariant(deger.toString()) : QVariant(QString());
    case KolonTuru::TarihSaat:
        // Dates that arrive as text are parsed as ISO 8601; text that fails to parse yields an
        // invalid QDateTime.
        if (deger.typeId() == QMetaType::QString)
            return QDateTime::fromString(deger.toString(), Qt::ISODate);
        return deger;
    case KolonTuru::Miktar:
    case KolonTuru::Fiyat:
    case KolonTuru::Maliyet:
    case KolonTuru::Oran:
    case KolonTuru::Sayi:
    case KolonTuru::Bakiye:
    case KolonTuru::Onay:
        // A missing number becomes a null double rather than 0, so it stays distinguishable from a
        // real zero.
        if (!deger.isValid() || deger.isNull())
            return QVariant(QMetaType(QMetaType::Double));
        return deger.toDouble();
    }
    return deger;
}

QString UrunSunumu::ikonAnahtari(IkonTablosu tablo, const QVariant& deger) {
    const QString s = metinOf(deger);
    switch (tablo) {
    case IkonTablosu::Yok:
        return {};
    case IkonTablosu::StokDurum: {
        static const QStringList kodlar{
            QStringLiteral("1VAR"), QStringLiteral("5YOK"), QStringLiteral("2KRT"), QStringLiteral("3YOL"),
            QStringLiteral("4SU"),  QStringLiteral("3ARA"), QStringLiteral("3MAL"), QStringLiteral("3TOP")};
        // Codes are compared uppercased, so "1var" yields the key "1VAR".
        const QString kod = s.toUpper();
        return kodlar.contains(kod) ? kod : QString();
    }
    case IkonTablosu::AlimSepet: {
        // Only the listed digit combinations have icons, each written in ascending digit order;
        // "21", for example, is not listed and gives no key.
        static const QStringList degerler{
            QStringLiteral("1"),   QStringLiteral("2"),   QStringLiteral("3"),   QStringLiteral("4"),
            QStringLiteral("12"),  QStringLiteral("13"),  QStringLiteral("14"),  QStringLiteral("23"),
            QStringLiteral("24"),  QStringLiteral("34"),  QStringLiteral("123"), QStringLiteral("124"),
            QStringLiteral("134"), QStringLiteral("234"), QStringLiteral("1234")};
        return degerler.contains(s) ? s : QString();
    }
    case IkonTablosu::Muadil:
    case IkonTablosu::Kampanya:
        // A numeric 1.0 also qualifies here, because metinOf prints it as "1".
        return s == QLatin1String("1") || s == QLatin1String("2") ? s : QString();
    case IkonTablosu::Tamamlayici:
    case IkonTablosu::KmpAciklama:
    case IkonTablosu::Not:
    case IkonTablosu::Fabrika:
    case IkonTablosu::Resim:
        return s == QLatin1String("1") ? s : QString();
    }
    return {};
}

QString UrunSunumu::stokDurumEtiketi(const QString& kod) {
    static const QHash<QString, QString> etiketler{
        {QStringLiteral("1VAR"), QStringLiteral("Var")},
        {QStringLiteral("5YOK"), QStringLiteral("Yok")},
        {QStringLiteral("2KRT"), QStringLiteral("Kritik")},
        {QStringLiteral("3YOL"), QStringLiteral("Tedarik Sürecinde")},
        {QStringLiteral("4SU"), QStringLiteral("Sipariş ile")},
        {QStringLiteral("3ARA"), QStringLiteral("Arayınız !!")},
        {QStringLiteral("3MAL"), QStringLiteral("Toplama Aşamasında")},
        {QStringLiteral("3TOP"), QStringLiteral("Fabrikada var")},
    };
    // The lookup trims and uppercases, so " 2krt " gives "Kritik"; an unknown code gives an empty
    // string.
    return etiketler.value(kod.trimmed().toUpper());
}

// Unlike the label, the text for 3ARA comes from the settings, and 3TOP yields a hint only when
// anaDepo is true; any other code gives no hint.
QString UrunSunumu::stokDurumIpucu(const QString& kodu, bool anaDepo) const {
    const QString kod = kodu.trimmed().toUpper();
    if (kod == QLatin1String("1VAR"))
        return QStringLiteral("Stok Var");
    if (kod == QLatin1String("5YOK"))
        return QStringLiteral("Stok Yok");
    if (kod == QLatin1String("2KRT"))
        return QStringLiteral("Stok Kritik Miktarda");
    if (kod == QLatin1String("3YOL"))
        return QStringLiteral("Stok Tedarik Sürecinde");
    if (kod == QLatin1String("4SU"))
        return QStringLiteral("Sipariş Üzerine Getirtilir.");
    if (kod == QLatin1String("3ARA"))
        return m_ayarlar.araYaziniz;
    if (kod == QLatin1String("3MAL"))
        return QStringLiteral("Mal Kabul Aşamasında.");
    if (kod == QLatin1String("3TOP"))
        return anaDepo ? QStringLiteral("Fabrikada var.") : QString();
    return {};
}

Result<QString> UrunSunumu::stokAnaIpucu(const QString& kod, const QString& stokKodu) const {
    // Queries run only for a sales representative, and then only when YoldaSiparisMiktari is set
    // or the code is 3YOL. Otherwise, or without a query object, the plain status hint is returned
    // with anaDepo true.
    const bool satirlar = m_ayarlar.plasiyer &&
                          (m_ayarlar.yoldaSiparisMiktari || kod.trimmed().toUpper() == QLatin1String("3YOL"));
    if (!satirlar || !m_sorgular)
        return stokDurumIpucu(kod, true);
    const Result<QString> alim = m_sorgular->acikAlimSatiri(stokKodu);
    // A failed purchase query ends the hint with its error before the customer order is queried;
    // that second query's error is returned the same way.
    if (!alim)
        return alim.error();
    const Result<std::optional<QString>> musteri = m_sorgular->acikMusteriSiparisi(stokKodu);
    if (!musteri)
        return musteri.error();
    QString ikinci;
    if (musteri->has_value() && m_ayarlar.plasiyer)
        ikinci = QStringLiteral("Müşteri Siparişi :") + **musteri + QStringLiteral(" Adet");
    // The result is the purchase line, a carriage return, and then the customer-order line; with
    // no open order the second line is empty.
    return QString(*alim + QLatin1Char('\r') + ikinci);
}

QString UrunSunumu::alimSepetIpucu(const QString& deger, const QString& n) {
    const QString farkli = QStringLiteral("farklı sepetlerde ") + n + QStringLiteral(" adet  var");
    static const QHash<QString, QString> sabit{
        {QStringLiteral("1"), QStringLiteral("Bu sene almış")},
        {QStringLiteral("2"), QStringLiteral("Geçen sene almış")},
        {QStringLiteral("3"), QStringLiteral("Sepette var")},
        {QStringLiteral("12"), QStringLiteral("Bu Sene ve geçen sene almış")},
        {QStringLiteral("13"), QStringLiteral("Bu Sene almış ve sepette var")},
        {QStringLiteral("23"), QStringLiteral("Geçen Sene almış ve sepette var")},
        {QStringLiteral("123"), QStringLiteral("Bu Sene, geçen sene almış ve sepette var")},
    };
    // Values made only of the digits 1–3 have fixed texts. A value containing 4 appends the
    // quantity n from other baskets: "14" with n "3" gives "Bu Sene almış ve farklı sepetlerde 3
    // adet  var".
    if (sabit.contains(deger))
        return sabit.value(deger);
    if (deger == QLatin1String("4"))
        return QStringLiteral("Farklı sepetlerde ") + n + QStringLiteral(" adet  var");
    if (deger == QLatin1String("14"))
        return QStringLiteral("Bu Sene almış ve ") + farkli;
    if (deger == QLatin1String("24"))
        return QStringLiteral("Geçen Sene almış ve ") + farkli;
    if (deger == QLatin1String("34"))
        return QStringLiteral("Sepette var ve ") + farkli;
    if (deger == QLatin1String("124"))
        return QStringLiteral("Bu Sene, geçen sene almış ve ") + farkli;
    if (deger == QLatin1String("134"))
        return QStringLiteral("Bu Sene almış, Sepette var ve ") + farkli;
    // 234 has an icon; its hint follows the pattern of the others.
    if (deger == QLatin1String("234"))
        return QStringLiteral("Geçen Sene almış, sepette var ve ") + farkli;
    if (deger == QLatin1String("1234"))
        return QStringLiteral("Bu Sene, geçen sene almış,sepette var ve ") + farkli;
    // Values that are not listed, including an empty one, give no hint.
    return {};
}

QString UrunSunumu::iskontoIpucu(const SatirDegeri& satir) {
    QString s = QStringLiteral("İskonto : %");
    const auto oran = [&](const char* alan) { return sayiOf(satir(QString::fromLatin1(alan))); };
    // ORAN1..3 each end in '+', ORAN4 closes the chain, and ORAN5..7 each start with '+'. Rates
    // 10, 5, 0, 2, 0, 0, 0 give "İskonto : %10+5+2"; zero or missing rates are skipped.
    for (const char* alan : {"ORAN1", "ORAN2", "ORAN3"})
        if (oran(alan) > 0)
            s += duzSayi(oran(alan)) + QLatin1Char('+');
    if (oran("ORAN4") > 0)
        s += duzSayi(oran("ORAN4"));
    for (const char* alan : {"ORAN5", "ORAN6", "ORAN7"})
        if (oran(alan) > 0)
            s += QLatin1Char('+') + duzSayi(oran(alan));
    // The net costs are read through the same helper and printed with two decimals; a missing cost
    // shows as "0,00".
    s += QStringLiteral("\r\rNet Fiyat : ") + ikiOndalik(oran("NETMALIYET")) + QStringLiteral(" TL");
    s += QStringLiteral("\rKDV'li Net Fiyat : ") + ikiOndalik(oran("KDVNETMALIYET")) + QStringLiteral(" TL");
    return s;
}

Result<QString> UrunSunumu::ipucu(const UrunKolonu& kolon, const SatirDegeri& satir,
                                  const QVariant& oncekiKolonDegeri) const {
    // The stock code is read once, before the switch, for the hint kinds that run queries.
    const QString stokKodu = metinOf(satir(QStringLiteral("STOK_KODU")));
    switch (kolon.ipucu) {
    case IpucuTuru::Yok:
        return QString();
    case IpucuTuru::StokAna:
        return stokAnaIpucu(metinOf(satir(QStringLiteral("STOK_DURUM"))), stokKodu);
    case IpucuTuru::StokDiger:
        return kolon.alan.isEmpty() ? QString() : stokDurumIpucu(metinOf(satir(kolon.alan)), false);
    case IpucuTuru::AlimSepet: {
        const QString deger = metinOf(satir(QStringLiteral("STOKICON")));
        QString n = QStringLiteral("0");
        // Only a value containing the digit 4 needs the other-basket quantity; without a query
        // object n stays "0".
        if (deger.contains(QLatin1Char('4')) && m_sorgular) {
            const Result<QString> miktar = m_sorgular->digerSepetMiktar(stokKodu, m_ayarlar.cariKodu);
            if (!miktar)
                return miktar.error();
            n = *miktar;
        }
        return alimSepetIpucu(deger, n);
    }
    case IpucuTuru::ListeFiyati:
        return iskontoIpucu(satir);
    case IpucuTuru::SatisFiyati:
        // Shows the preceding grid column's value with two decimals, or "0,00" when that value is
        // missing.
        return ikiOndalik(sayiOf(oncekiKolonDegeri));
    case IpucuTuru::Kampanya: {
        const int k = tamsayiOf(satir(QStringLiteral("KAMPANYA")));
        return k == 1   ? QStringLiteral("Net Fiyat Kampanyası")
               : k == 2 ? QStringLiteral("Yüzde Kampanyası")
                        : QString();
    }
    case IpucuTuru::Muadil: {
        const int m = tamsayiOf(satir(QStringLiteral("MUADIL")));
        // The basket grid or the MuadilVarYok setting adds availability to the text: 1 reads as in
        // stock and 2 as not in stock.
        const bool ayrintili = m_ayarlar.sepetGridi || m_ayarlar.muadilVarYok;
        if (m == 1)
            return ayrintili ? QStringLiteral("Muadili var, stokta mevcut") : QStringLiteral("Muadili var");
        if (m == 2)
            return ayrintili ? QStringLiteral("Muadili var, stokta mevcut değil")
                             : QStringLiteral("Muadili var");
        return QString();
    }
    case IpucuTuru::Tamamlayici:
        return tamsayiOf(satir(QStringLiteral("TAMAMLAYICI"))) > 0 ? QStringLiteral("Tamamlayıcısı var")
                                                                   : QString();
    case IpucuTuru::Not: {
        // The note is queried only when STOKNOT rounds to 1 and a query object exists.
        if (tamsayiOf(satir(QStringLiteral("STOKNOT"))) != 1 || !m_sorgular)
            return QString();
        const Result<QString> not_ = m_sorgular->stokNotu(stokKodu);
        return not_ ? *not_ : QString(); // a note's failure shows nothing
    }
    case IpucuTuru::Fabrika: {
        // With a query object, the basket grid always queries the supplier text; other grids query
        // it only when the row's TSTOKDURUM rounds to 1. The query's error is returned as is.
        if (!m_sorgular || (!m_ayarlar.sepetGridi && tamsayiOf(satir(QStringLiteral("TSTOKDURUM"))) != 1))
            return QString();
        return m_sorgular->tedarikciStokAciklama(stokKodu, m_ayarlar.plasiyer);
    }
    }
    return QString();
}

HucreRengi UrunSunumu::bakiyeRengi(double miktar, bool anaDepo, bool fabrikada) {
    // A positive quantity always takes the first pair. A zero or negative quantity takes the
    // second pair only in the main warehouse with the factory flag set, and the last pair
    // otherwise.
    if (miktar > 0)
        return {0x79FF79, 0x000000};
    if (anaDepo && fabrikada)
        return {0x099AE9, 0x000000};
    return {0xFF5B5B, 0xFFFFFF};
}

SatirStili UrunSunumu::satirStili(const SatirDegeri& satir) {
    // RENK1 values 1–3 override the campaign style, which in turn overrides Temel: a row with
    // KAMPANYA 2 and RENK1 3 gets Renk3.
    SatirStili stil = SatirStili::Temel;
    if (sayiOf(satir(QStringLiteral("KAMPANYA"))) > 0)
        stil = SatirStili::Kampanya;
    switch (tamsayiOf(satir(QStringLiteral("RENK1")))) {
    case 1:
        stil = SatirStili::Renk1;
        break;
    case 2:
        stil = SatirStili::Renk2;
        break;
    case 3:
        stil = SatirStili::Renk3;
        break;
    default:
        break;
    }
    return stil;
}

CiftTiklama UrunSunumu::ciftTiklama(const UrunKolonu& kolon, const SatirDegeri& satir) {
    // The checks run in order: check-box columns first, then picture columns (only when IMG is
    // "1"), then the Muadil and Tamamlayici icon columns. Muadil needs a value above 0, while
    // Tamamlayici needs exactly 1 after rounding. Any other column adds the row to the basket.
    if (kolon.tur == KolonTuru::Onay)
        return CiftTiklama::Hicbiri; // the click itself ticks it
    if (kolon.tur == KolonTuru::Resim)
        return metinOf(satir(QStringLiteral("IMG"))) == QLatin1String("1") ? CiftTiklama::Resim
                                                                           : CiftTiklama::Hicbiri;
    if (kolon.ikon == IkonTablosu::Muadil)
        return sayiOf(satir(QStringLiteral("MUADIL"))) > 0 ? CiftTiklama::Muadil : CiftTiklama::Hicbiri;
    if (kolon.ikon == IkonTablosu::Tamamlayici)
        return tamsayiOf(satir(QStringLiteral("TAMAMLAYICI"))) == 1 ? CiftTiklama::Tamamlayici
                                                                    : CiftTiklama::Hicbiri;
    return CiftTiklama::SepeteEkle;
}
