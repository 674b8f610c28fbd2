/*
 * Defines, for each lookup kind, the source table, columns, return column, sort and window width,
 * and runs a lookup's search without any widgets. rehberTanimi produces a RehberTanim.
 * TRehberArama takes that definition and builds its model columns from the fields. It turns the
 * filled search texts into a parameterised LIKE statement followed by any restriction lines, runs
 * it into the model and reads the return column of a chosen row. TRehber passes a kind and its
 * restriction lines to an opener, either its own or the process-wide one set by
 * setVarsayilanRehberAcici, and returns whatever that opener returns.
 */
#include "Rehber.h"

#include "Codepage.h"
#include "Utilities.h"

namespace {

// Builds a field from UTF-8 literals so the Turkish captions keep their letters; the arguments are
// column, caption and width in that order.
RehberAlan alan(const char* kolon, const char* baslik, int genislik) {
    return {QString::fromUtf8(kolon), QString::fromUtf8(baslik), genislik};
}

// Shared by rbStok and rbMuadil; rbMuadil appends a sixth field to the list returned here.
QList<RehberAlan> stokAlanlari() {
    return {alan("stok_kodu", "Stok Kodu", 80), alan("stok_adi", "Stok Adı", 200),
            alan("grup_kodu", "Grup Kodu", 80), alan("kod_1", "Kod 1", 80), alan("kod_2", "Kod 2", 80)};
}

// Used by rbPlsAcikSepet with widths 100 and 400 and by rbTumAcikSepet with 80 and 300; only the
// code and name widths differ, and the other five fields are fixed.
QList<RehberAlan> plsAcikSepetAlanlari(int kodGenislik, int isimGenislik) {
    return {alan("cari_kodu", "Cari Kod", kodGenislik),
            alan("cari_isim", "Cari İsim", isimGenislik),
            alan("ilce", "ilçe", 100),
            alan("il", "İl", 100),
            alan("PLASIYER_KODU", "Pls Kodu", 40),
            alan("KALEMADET", "Adedi", 40),
            alan("TUTAR", "Tutarı", 60)};
}

// Read by varsayilanRehberAcici and stays null until setVarsayilanRehberAcici is called; TRehber
// falls back to it only when it has no opener of its own.
RehberAcici* g_acici = nullptr;

} // namespace

// Every TableName ends in "where 1=1", so sorgu can append each search clause with a leading "
// and" without tracking whether a WHERE is already present. A value outside the enumerators
// matches no case and returns a definition with only tur set and the struct defaults (width 700,
// no fields).
RehberTanim rehberTanimi(TRehberListType tur) {
    RehberTanim t;
    t.tur = tur;
    auto s = [](const char* text) { return QString::fromUtf8(text); };
    switch (tur) {
    case rbCari:
        t.baslik = s("Cari Rehber");
        t.TableName = s("VW_CARIBAKIYE where 1=1");
        t.ReturnField = s("cari_kod");
        t.alanlar = {alan("cari_kod", "Cari Kodu", 120),
                     alan("cari_isim", "Cari İsim", 200),
                     alan("tel1", "Telefon", 80),
                     alan("il", "İl", 80),
                     alan("ilce", "İlçe", 80),
                     alan("BAKIYE_R", "Bakiye", 100),
                     alan("PLASIYER_KODU", "Pls Kodu", 60),
                     alan("Kosul_Kodu", "Koşul Kodu", 60),
                     alan("GRUBU", "Grup Kodu", 60)};
        t.SortField = s("cari_kod");
        t.FocusControlName = s("cari_isim");
        t.genislik = 1080;
        break;
    case rbStok:
        t.baslik = s("Stok Rehber");
        t.TableName = s("vw_liste where 1=1");
        t.ReturnField = s("stok_kodu");
        t.alanlar = stokAlanlari();
        t.SortField = s("stok_kodu");
        t.genislik = 800;
        break;
    case rbPlsAcikSepet:
        t.baslik = s("Plasiyer Açık Sepet Rehberi");
        t.TableName = s("vw_pls_aciksepet where 1=1");
        t.ReturnField = s("cari_kodu");
        t.alanlar = plsAcikSepetAlanlari(100, 400);
        t.SortField = s("cari_kodu");
        t.genislik = 1100;
        break;
    case rbTumAcikSepet:
        t.baslik = s("Tüm Plasiyer Açık Sepet Rehberi");
        t.TableName = s("vw_pls_aciksepet where 1=1");
        t.ReturnField = s("cari_kodu");
        t.alanlar = plsAcikSepetAlanlari(80, 300);
        t.SortField = s("cari_kodu");
        t.genislik = 950;
        break;
    case rbMusteriAcikSepet:
        t.baslik = s("Tüm Açık Sepet Rehberi");
        t.TableName = s("vw_musteri_aciksepet where 1=1");
        t.ReturnField = s("cari_kodu");
        t.alanlar = {alan("cari_kodu", "Cari Kod", 80),
                     alan("cari_isim", "Cari İsim", 300),
                     alan("ilce", "ilçe", 100),
                     alan("il", "İl", 100),
                     alan("PLASIYER_KODU", "Pls Kodu", 60),
                     alan("GRUBU", "Grup Kodu", 60),
                     alan("KAYITTARIH", "Son Ekleme", 80),
                     alan("KALEMADET", "Adedi", 40),
                     alan("TUTAR", "Tutarı", 70)};
        t.SortField = s("cari_kodu");
        t.genislik = 1120;
        break;
    case rbBekleyenSip:
        t.baslik = s("Bekleyen Sipariş Rehberi");
        t.TableName = s("VW_SIPARIS_TESLIM where 1=1");
        t.ReturnField = s("sipno");
        t.alanlar = {alan("sipno", "Sipariş No", 120), alan("cari_kod", "Cari Kodu", 100),
                     alan("cari_isim", "Cari İsim", 220), alan("Tarih", "Tarih", 100)};
        // SortField holds the whole ORDER BY text, so a direction such as DESC can be part of it.
        t.SortField = s("TARIH DESC");
        t.FocusControlName = s("Tarih");
        t.genislik = 700;
        break;
    case rbMusteriSiparis:
        t.baslik = s("Müşteri Sipariş Rehberi");
        t.TableName = s("VW_MUSTERI_SIPARIS where 1=1");
        t.ReturnField = s("FATIRS_NO");
        t.alanlar = {alan("FATIRS_NO", "Sipariş No", 120), alan("CARI_KOD", "Cari Kodu", 100),
                     alan("CARI_ISIM", "Cari İsim", 220), alan("TARIH", "Tarih", 100)};
        t.SortField = s("TARIH DESC");
        t.FocusControlName = s("TARIH");
        t.genislik = 700;
        break;
    case rbMuadil:
        t.baslik = s("Muadil Rehberi");
        t.TableName = s("vw_liste where 1=1");
        t.ReturnField = s("MUADIL_GRUP");
        t.alanlar = stokAlanlari();
        // The return column must be among the selected fields, so MUADIL_GRUP is appended after
        // the five stock fields and becomes the last grid column.
        t.alanlar.append(alan("MUADIL_GRUP", "Muadil Grup", 80));
        t.SortField = s("MUADIL_GRUP");
        t.FocusControlName = s("stok_adi");
        t.genislik = 800;
        break;
    case rbTamamlayici:
        t.baslik = s("Tamamlayıcı Rehberi");
        t.TableName = s("TB_TAMAMLAYICI_URUN WHERE 1=1");
        t.ReturnField = s("TAMAMLAYICI_ID");
        t.alanlar = {alan("TAMAMLAYICI_ID", "Tamamlayıcı ID", 100),
                     alan("ACIKLAMA", "Tamamlayıcı Grubu", 300)};
        t.SortField = s("TAMAMLAYICI_ID");
        t.FocusControlName = s("ACIKLAMA");
        t.genislik = 500;
        break;
    case rbMusteri:
        t.baslik = s("Cari Rehber");
        t.TableName = s("VW_CARI where 1=1");
        t.ReturnField = s("cari_kod");
        t.alanlar = {alan("cari_kod", "Cari Kodu", 80), alan("cari_isim", "Cari İsim", 200),
                     alan("KOSUL_KODU", "Koşul Kodu", 80)};
        t.SortField = s("cari_kod");
        t.FocusControlName = s("cari_isim");
        t.genislik = 580;
        break;
    case rbMarka:
        t.baslik = s("Marka Rehberi");
        t.TableName = s("VW_MARKA where 1=1");
        // No SortField is set for this kind, so sorgu adds no ORDER BY.
        t.ReturnField = s("MARKA");
        t.alanlar = {alan("MARKA", "MARKA", 300)};
        t.FocusControlName = s("MARKA");
        t.genislik = 700;
        break;
    }
    return t;
}

namespace {

// Keeps the field order that sorgu uses for its select list, so each model column corresponds to
// one selected column.
QList<KayitModeli::Kolon> kolonlar(const RehberTanim& t) {
    QList<KayitModeli::Kolon> out;
    for (const RehberAlan& a : t.alanlar)
        out.append({a.kolon, a.baslik, a.genislik});
    return out;
}

} // namespace

// m_model is built from m_tanim and not from tanim, because tanim has already been moved by then;
// this depends on m_tanim being declared before m_model.
TRehberArama::TRehberArama(RehberTanim tanim)
    : m_tanim(std::move(tanim))
    , m_model(kolonlar(m_tanim)) {}

// Puts a newline only between lines, and repeated calls keep adding to the existing text. Example:
// {"a","b"} on an empty fKisit gives "a\nb", and a later {"c"} makes it "a\nb\nc".
void TRehberArama::kisitEkle(const QStringList& satirlar) {
    for (const QString& satir : satirlar) {
        if (!fKisit.isEmpty())
            fKisit += QLatin1Char('\n');
        fKisit += satir;
    }
}

// The % on both sides lets LIKE match the text anywhere in the column.
QString TRehberArama::aramaDeseni(const QString& yazilan) {
    return QLatin1Char('%') + mapTurkishLetters(yazilan) + QLatin1Char('%');
}

QString TRehberArama::aramaDegeri(const QString& desen) {
    // Latin-1 gives the Windows-1252 bytes of every letter the mapping
    // produces; characters outside it keep their own single-byte form.
    QByteArray bytes;
    bytes.reserve(desen.size());
    // Example: the mapping yields Þ (U+00DE), which becomes byte 0xDE, and Windows-1254 reads that
    // byte as Ş. The bound string therefore carries Ş and reaches the server as that single byte.
    // A plain ASCII character keeps its value through toCp1254.
    for (const QChar c : desen) {
        if (c.unicode() >= 0xA0 && c.unicode() <= 0xFF)
            bytes.append(char(c.unicode()));
        else
            bytes.append(codepage::toCp1254(QStringView(&c, 1)));
    }
    return codepage::fromCp1254(bytes);
}

// Placeholders are numbered only over the filled fields, in field order. Example: fields cari_kod,
// cari_isim and il, with texts only for cari_isim and il, give :ARA1 for cari_isim and :ARA2 for
// il. A column missing from metinler reads as empty and is skipped. The parts are joined with
// newlines in this order: select, search clauses, restriction, ORDER BY.
TRehberArama::Sorgu TRehberArama::sorgu(const AramaMetinleri& metinler) const {
    Sorgu out;
    QStringList adlar;
    for (const RehberAlan& a : m_tanim.alanlar)
        adlar.append(a.kolon);
    QStringList satirlar;
    satirlar.append(QStringLiteral("select ") + adlar.join(QLatin1Char(',')) + QStringLiteral(" from ") +
                    m_tanim.TableName);
    int n = 0;
    for (const RehberAlan& a : m_tanim.alanlar) {
        const QString metin = metinler.value(a.kolon);
        if (metin.isEmpty())
            continue;
        const QString ad = QStringLiteral("ARA%1").arg(++n);
        satirlar.append(QStringLiteral(" and dbo.af_EngChange(") + a.kolon +
                        QStringLiteral(",'') LIKE dbo.af_EngChange(:") + ad + QStringLiteral(",'')"));
        out.degerler.append({ad, aramaDegeri(aramaDeseni(metin))});
    }
    // The restriction comes after the search clauses and before ORDER BY, so each of its lines
    // must be a clause that fits inside the WHERE.
    if (!fKisit.isEmpty())
        satirlar.append(fKisit);
    if (!m_tanim.SortField.isEmpty())
        satirlar.append(QStringLiteral(" ORDER BY ") + m_tanim.SortField);
    out.sql = satirlar.join(QLatin1Char('\n'));
    return out;
}

// Stops at the first failing step and returns that error before the model is touched. Only after a
// successful exec does yukle replace the rows, and its own result is passed back to the caller.
Result<void> TRehberArama::ara(const QSqlDatabase& db, const AramaMetinleri& metinler) {
    const Sorgu s = sorgu(metinler);
    sql::Query q(db);
    if (!q.prepare(s.sql))
        return q.error();
    for (const auto& [ad, deger] : s.degerler)
        q.bind(ad, deger);
    if (!q.exec())
        return q.error();
    return m_model.yukle(q);
}

QString TRehberArama::donusDegeri(int satir) const {
    // A negative or past-end row, or a model with no open result, gives an empty text, the same
    // value a cancelled lookup returns.
    if (!m_model.acikMi() || satir < 0 || satir >= m_model.rowCount())
        return {};
    return m_model.deger(satir, m_tanim.ReturnField).toString();
}

TRehber::TRehber(std::function<QSqlDatabase()> baglanti, RehberAcici* acici)
    : m_baglanti(std::move(baglanti))
    , m_acici(acici) {}

// The restriction lines are joined with newlines into one text for the opener. A null connection
// factory makes the opener receive a default-constructed QSqlDatabase.
QString TRehber::RehberCreate(TRehberListType xRehber, bool bZorunlu, const QStringList& sListKisit) {
    Q_UNUSED(bZorunlu);
    // The instance's opener takes precedence over the process-wide one; with neither, the lookup
    // returns empty without opening anything.
    RehberAcici* acici = m_acici ? m_acici : varsayilanRehberAcici();
    if (!acici)
        return {};
    const QString kisit = sListKisit.join(QLatin1Char('\n'));
    return acici->ac(m_baglanti ? m_baglanti() : QSqlDatabase(), xRehber, kisit);
}

RehberAcici* varsayilanRehberAcici() {
    return g_acici;
}

void setVarsayilanRehberAcici(RehberAcici* acici) {
    g_acici = acici;
}
