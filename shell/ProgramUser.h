#pragma once

#include <QString>
#include <QStringList>

// The current user: who is logged in, on which terminal, in which role and
// for which customer the program works. The login window sets KullaniciKodu
// and TerninalNo from the installation before the login; the login check
// (TDataListeModul::KullaniciGirisTest) fills the role fields; the customer
// choice fills the customer fields (TMusteriSecim::MusteriYukle, which
// clears them first: an unknown customer code leaves only CariKodu). The
// main window owns the one object and hands it to whoever needs it.
class TProgramUser {
public:
    // 0 customer; for a sales representative the KULLANICITIPI of the login:
    // 1 ordinary, 2 sales support, 3 and 4 representative kinds.
    int KullaniciTipi = 0;
    QString KullaniciKodu; // the code the installation is registered for
    QString CariKodu;
    QString PlasiyerKodu; // empty for a customer login
    QString Plasiyermi;   // "E" sales representative, "H" customer
    QString CariPlasiyerKodu;
    QString Durumu; // "B" invoice-locked, "C" fully locked
    int TerninalNo = 0;
    QString KosulKodu;
    bool CepIsk = false;
    bool CepIskKisit = false;
    bool SiparisGecebilme = false;
    bool Aramayapsin = false;
    bool KargoLimitAktif = false;
    bool SiparisMessage = false;
    bool PosMessage = false;
    QStringList CariStokKisit;
    // Each line is a clause beginning with AND, appended to customer queries.
    QStringList PlasiyerCariKisit;
    QString TicarisetUser;
    QString TicarisetPassword;
    QString Cariisim;
    QString CariAdres;
    QString CariIl;
    QString CariIlce;
    QString CariTel;
    QString AyniCari;
    double FYedek = 0.0;
    QString SYedek;
    bool bYedek = false;
    bool IsOzelFiyat = false;
    QString IadeYetki;

    bool plasiyerMi() const { return Plasiyermi == QLatin1String("E"); }
    // Sales-support user (sees every representative's baskets, order and POS alerts).
    bool satisDestekMi() const { return KullaniciTipi == 2; }
    // The customer worked for is locked for invoicing ("B") / for everything ("C").
    bool faturaKilitli() const { return Durumu == QLatin1String("B"); }
    bool tumIslemlereKilitli() const { return Durumu == QLatin1String("C"); }
};
