/*
 * Keeps what subsystems register and runs it when the main window reaches each point. ekle()
 * stores a subsystem and calls its kaydet(), which fills the lists here: pages, steps per start-up
 * point, shutdown steps, customer-change steps, timers, and the basket and search queries. Timers
 * made before the Zamanlayicilar start-up point stay stopped until calistir reaches it. Pages
 * reach the receiver as they are registered, and setSayfaAlici replays the ones registered before
 * it.
 */
#include "Eklenti.h"

#include "Clock.h"

EklentiKaydi::EklentiKaydi(ProgramNesneleri& program, Clock& clock)
    : m_program(program)
    , m_clock(clock) {}

EklentiKaydi::~EklentiKaydi() {
    // Timers stop first, so no tick runs while the subsystems whose members the callbacks may use
    // are being destroyed.
    for (const auto& z : m_zamanlayicilar)
        z->stop();
    // The subsystems go before the steps and timers that refer to them, the
    // later ones first (they may use the earlier ones).
    while (!m_eklentiler.empty())
        m_eklentiler.pop_back();
}

void EklentiKaydi::sayfa(SayfaKaydi kayit) {
    m_sayfalar.push_back(std::move(kayit));
    if (m_sayfaAlici)
        m_sayfaAlici(m_sayfalar.back());
}

void EklentiKaydi::adim(BaslangicNoktasi nokta, std::function<void()> adim) {
    m_adimlar[std::size_t(nokta)].push_back(std::move(adim));
}

void EklentiKaydi::kapanis(KapanisNoktasi nokta, std::function<void()> adim) {
    m_kapanis[std::size_t(nokta)].push_back(std::move(adim));
}

Timer& EklentiKaydi::zamanlayici(int aralikMs, std::function<void()> tik) {
    m_zamanlayicilar.push_back(m_clock.createTimer());
    Timer& z = *m_zamanlayicilar.back();
    z.setInterval(aralikMs);
    z.setCallback(std::move(tik));
    // A timer registered after the Zamanlayicilar start-up point and before the shutdown stops
    // them starts at once; earlier ones wait for that point.
    if (m_zamanlayicilarCalisiyor)
        z.start();
    return z;
}

void EklentiKaydi::sepetDoluSorgusu(std::function<bool()> sorgu) {
    m_sepetDolu = std::move(sorgu);
}

void EklentiKaydi::musteriOlayi(MusteriOlayi olay, std::function<void()> adim) {
    m_musteriOlaylari[std::size_t(olay)].push_back(std::move(adim));
}

void EklentiKaydi::aramaKriteriSorgusu(std::function<bool()> sorgu) {
    m_aramaKriteri = std::move(sorgu);
}

void EklentiKaydi::ekle(std::unique_ptr<Eklenti> eklenti) {
    m_eklentiler.push_back(std::move(eklenti));
    // The subsystem is stored before kaydet runs, so it is owned for the registry's lifetime when
    // its steps are registered.
    m_eklentiler.back()->kaydet(*this);
}

void EklentiKaydi::setSayfaAlici(std::function<void(const SayfaKaydi&)> alici) {
    m_sayfaAlici = std::move(alici);
    if (m_sayfaAlici)
        for (const SayfaKaydi& s : m_sayfalar)
            m_sayfaAlici(s);
}

void EklentiKaydi::adimlariCalistir(const std::vector<std::function<void()>>& adimlar) {
    // A step may register more steps at its own point; they run too (by
    // index: the list may grow meanwhile).
    for (std::size_t i = 0; i < adimlar.size(); ++i) {
        // A copy, not a reference: a step that registers more steps at its point can make the
        // vector reallocate, which would destroy the function while it runs.
        const std::function<void()> adim = adimlar[i];
        adim();
    }
}

void EklentiKaydi::calistir(BaslangicNoktasi nokta) {
    if (nokta == BaslangicNoktasi::Zamanlayicilar) {
        // The flag is set before the steps run, so a timer a step registers here starts at once.
        m_zamanlayicilarCalisiyor = true;
        for (const auto& z : m_zamanlayicilar)
            z->start();
    }
    adimlariCalistir(m_adimlar[std::size_t(nokta)]);
}

void EklentiKaydi::kapat(KapanisNoktasi nokta) {
    if (nokta == KapanisNoktasi::Zamanlayicilar) {
        m_zamanlayicilarCalisiyor = false;
        for (const auto& z : m_zamanlayicilar)
            z->stop();
    }
    adimlariCalistir(m_kapanis[std::size_t(nokta)]);
}

void EklentiKaydi::calistir(MusteriOlayi olay) {
    adimlariCalistir(m_musteriOlaylari[std::size_t(olay)]);
}

bool EklentiKaydi::aramaKriteriVar() const {
    // With no query registered the answer is false.
    return m_aramaKriteri && m_aramaKriteri();
}

bool EklentiKaydi::sepetDolu() const {
    return m_sepetDolu && m_sepetDolu();
}
