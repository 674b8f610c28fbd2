/*
 * Builds three fixed report templates: the customer account statement, the invoice and the order
 * check slip. Each one lists the variables its lines print, the title lines as {text,
 * right-aligned, bold}, and the table columns bound to data-set field names with a format and a
 * page-width share. It also lists the summary lines. A caller must set every listed variable that
 * a line prints, and bind data whose field names match each column's name exactly, or Rapor::belge
 * fails.
 */
#include "RaporSablonlari.h"

RaporSablonu cariHareketDokumuSablonu() {
    RaporSablonu s;
    s.ad = QStringLiteral("Cari Hesap Ekstresi");
    // Only these names may be set through degiskenAyarla; setting any other name makes the report
    // fail. The padding after labels such as "Kod        :" survives because lines print with
    // white-space:pre-wrap.
    s.degiskenler = {QStringLiteral("CariKod"),    QStringLiteral("CariIsim"),
                     QStringLiteral("CariAdres"),  QStringLiteral("CariIL"),
                     QStringLiteral("CariILCE"),   QStringLiteral("CariTEL"),
                     QStringLiteral("ToplamBorc"), QStringLiteral("ToplamAlacak"),
                     QStringLiteral("Bakiye"),     QStringLiteral("FirmaUnvan")};
    // The firm title is right-aligned and bold, the heading is bold only, and the rest use the
    // default left-aligned, plain style.
    s.baslik = {
        {QStringLiteral("{FirmaUnvan}"), true, true},
        {QStringLiteral("CARİ HESAP EKSTRESİ"), false, true},
        {QStringLiteral("Kod        : {CariKod}")},
        {QStringLiteral("Sayın     : {CariIsim}")},
        {QStringLiteral("Adres    : {CariAdres} {CariILCE} / {CariIL}")},
        {QStringLiteral("Tel  : {CariTEL}")},
    };
    // The field names mix lower case (tarih, aciklama) and upper case, and must match
    // RaporVerisi::alanlar exactly. The widths 11+13+27+11+12+12+14 add up to 100 per cent.
    s.kolonlar = {
        {QStringLiteral("Tarih"), QStringLiteral("tarih"), RaporBicimi::Tarih, 11},
        {QStringLiteral("Fiş No"), QStringLiteral("BELGE_NO"), RaporBicimi::Metin, 13},
        {QStringLiteral("Açıklama"), QStringLiteral("aciklama"), RaporBicimi::Metin, 27},
        {QStringLiteral("Vade Tarihi"), QStringLiteral("VADE_TARIHI"), RaporBicimi::Tarih, 11},
        {QStringLiteral("Borç"), QStringLiteral("BORC"), RaporBicimi::Para, 12},
        {QStringLiteral("Alacak"), QStringLiteral("ALACAK"), RaporBicimi::Para, 12},
        {QStringLiteral("Bakiye"), QStringLiteral("BAKIYE"), RaporBicimi::Para, 14},
    };
    // The totals arrive as text and print as given; they are not formatted the way the Para
    // columns are.
    s.ozet = {
        {QStringLiteral("Toplam Borç : {ToplamBorc}"), true, true},
        {QStringLiteral("Toplam Alacak : {ToplamAlacak}"), true, true},
        {QStringLiteral("Bakiye : {Bakiye}"), true, true},
    };
    return s;
}

RaporSablonu faturaSablonu() {
    RaporSablonu s;
    s.ad = QStringLiteral("Fatura");
    // Each of these 19 names is printed by some title or summary line, so all of them must be set
    // before belge.
    s.degiskenler = {QStringLiteral("CARI_ISIM"), QStringLiteral("ADRES1"),    QStringLiteral("ILCE"),
                     QStringLiteral("IL"),        QStringLiteral("CARI_KOD"),  QStringLiteral("FATIRS_NO"),
                     QStringLiteral("TARIH"),     QStringLiteral("BRUTTUTAR"), QStringLiteral("SAT_ISKT"),
                     QStringLiteral("GEN_ISK1O"), QStringLiteral("GEN_ISK1T"), QStringLiteral("GEN_ISK2O"),
                     QStringLiteral("GEN_ISK2T"), QStringLiteral("GEN_ISK3O"), QStringLiteral("GEN_ISK3T"),
                     QStringLiteral("ARATOPLAM"), QStringLiteral("KDV"),       QStringLiteral("GENELTOPLAM"),
                     QStringLiteral("YaziIle")};
    s.baslik = {
        {QStringLiteral("{CARI_ISIM}"), false, true},
        {QStringLiteral("{ADRES1}")},
        {QStringLiteral("{ILCE} / {IL}")},
        {QStringLiteral("Cari Kod : {CARI_KOD}")},
        {QStringLiteral("Fatura No : {FATIRS_NO}"), true},
        {QStringLiteral("Tarih : {TARIH}"), true},
    };
    // The widths 14+28+8+11+6+6+6+6+15 add up to 100. The discount columns are Sayi, so a rate of
    // 10.0 prints as "10".
    s.kolonlar = {
        {QStringLiteral("Stok Kodu"), QStringLiteral("STOK_KODU"), RaporBicimi::Metin, 14},
        {QStringLiteral("Stok Adı"), QStringLiteral("STOK_ADI"), RaporBicimi::Metin, 28},
        {QStringLiteral("Miktar"), QStringLiteral("STHAR_GCMIK"), RaporBicimi::Sayi, 8},
        {QStringLiteral("Fiyat"), QStringLiteral("STHAR_BF"), RaporBicimi::Para, 11},
        {QStringLiteral("İsk1"), QStringLiteral("ISK1"), RaporBicimi::Sayi, 6},
        {QStringLiteral("İsk2"), QStringLiteral("STHAR_SATISK2"), RaporBicimi::Sayi, 6},
        {QStringLiteral("İsk3"), QStringLiteral("STRA_SATISK3"), RaporBicimi::Sayi, 6},
        {QStringLiteral("İsk4"), QStringLiteral("STRA_SATISK4"), RaporBicimi::Sayi, 6},
        {QStringLiteral("Tutar"), QStringLiteral("BRUT_TUTAR"), RaporBicimi::Para, 15},
    };
    // Each general discount line prints its percent and amount together: GEN_ISK1O "5" and
    // GEN_ISK1T "12,40" read "İSKONTO % 5 : 12,40". Only the grand total is bold.
    s.ozet = {
        {QStringLiteral("BRÜT TOPLAM : {BRUTTUTAR}"), true},
        {QStringLiteral("SATIR İSKONTO : {SAT_ISKT}"), true},
        {QStringLiteral("İSKONTO % {GEN_ISK1O} : {GEN_ISK1T}"), true},
        {QStringLiteral("İSKONTO % {GEN_ISK2O} : {GEN_ISK2T}"), true},
        {QStringLiteral("İSKONTO % {GEN_ISK3O} : {GEN_ISK3T}"), true},
        {QStringLiteral("ARA TOPLAM : {ARATOPLAM}"), true},
        {QStringLiteral("K.D.V.    : {KDV}"), true},
        {QStringLiteral("GENEL TOPLAM : {GENELTOPLAM}"), true, true},
        {QStringLiteral("{YaziIle}")},
    };
    // Printed at the foot of every page; the other two templates leave the form code empty.
    s.formKodu = QStringLiteral("P09-FROI");
    return s;
}

RaporSablonu siparisKontrolFisiSablonu() {
    RaporSablonu s;
    s.ad = QStringLiteral("Sipariş Kontrol Fişi");
    // CARI_TEL is declared but printed by no line, so setting it is accepted and leaving it unset
    // does not fail. The other fifteen names must all be set.
    s.degiskenler = {QStringLiteral("FATIRS_NO"),     QStringLiteral("CARI_KODU"),
                     QStringLiteral("TARIH"),         QStringLiteral("SAAT"),
                     QStringLiteral("CARI_ISIM"),     QStringLiteral("CARI_ADRES"),
                     QStringLiteral("CARI_ILILCE"),   QStringLiteral("CARI_TEL"),
                     QStringLiteral("PLASIYER_KODU"), QStringLiteral("SiparisNumaralari"),
                     QStringLiteral("SiparisTarihi"), QStringLiteral("Yazdiran"),
                     QStringLiteral("ACIK4"),         QStringLiteral("ACIK8"),
                     QStringLiteral("ACIK9"),         QStringLiteral("ACIK10")};
    s.baslik = {
        {QStringLiteral("S İ P A R İ Ş  K O N T R O L  F İ Ş İ"), false, true},
        {QStringLiteral("{CARI_ISIM}"), false, true},
        {QStringLiteral("{CARI_ADRES}")},
        {QStringLiteral("{CARI_ILILCE}")},
        {QStringLiteral("Cari Kodu : {CARI_KODU}")},
        {QStringLiteral("İrsaliye No : {FATIRS_NO}"), true},
        {QStringLiteral("Tarih : {TARIH}   Saat : {SAAT}"), true},
        {QStringLiteral("PLASİYER   :  {PLASIYER_KODU}")},
        {QStringLiteral("Siparişler :{SiparisNumaralari}   Sipariş Tarihi : {SiparisTarihi}")},
    };
    // The widths 15+8+27+11+17+10+12 add up to 100. BAKIYE is a Sayi column here, unlike the
    // statement's Para balance, so it prints with no fixed decimals.
    s.kolonlar = {
        {QStringLiteral("Stok Kodu"), QStringLiteral("STOK_KODU"), RaporBicimi::Metin, 15},
        {QStringLiteral("Miktar"), QStringLiteral("STHAR_GCMIK"), RaporBicimi::Sayi, 8},
        {QStringLiteral("Stok Adı"), QStringLiteral("STOK_ADI"), RaporBicimi::Metin, 27},
        {QStringLiteral("Marka"), QStringLiteral("MARKA"), RaporBicimi::Metin, 11},
        {QStringLiteral("Satır Notu"), QStringLiteral("SATIRNOT"), RaporBicimi::Metin, 17},
        {QStringLiteral("Bakiye"), QStringLiteral("BAKIYE"), RaporBicimi::Sayi, 10},
        {QStringLiteral("Raf"), QStringLiteral("RAF_KODU"), RaporBicimi::Metin, 12},
    };
    // Each ACIK variable fills a paragraph of its own, so an empty one still prints as an empty
    // paragraph.
    s.ozet = {
        {QStringLiteral("NOTLAR:"), false, true},
        {QStringLiteral("{ACIK4}")},
        {QStringLiteral("{ACIK8}")},
        {QStringLiteral("{ACIK9}")},
        {QStringLiteral("{ACIK10}")},
        {QStringLiteral("Yazdıran : {Yazdiran}"), true},
    };
    return s;
}
