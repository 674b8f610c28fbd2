/*
 * Routes every message and yes/no question through one process-wide MessagePresenter pointer. When
 * none is installed, a fallback presenter logs the text and answers no. Query errors go through a
 * separately replaceable std::function, which defaults to the same caution message that hataGoster
 * shows. Both setters return the previous value so a caller can put it back.
 */
#include "Messages.h"

#include "SqlHelper.h"

#include <QDebug>

namespace {

class FallbackPresenter final : public MessagePresenter {
public:
    void showMessage(const QString& text, int kind) override {
        qWarning().noquote() << "mesaj" << kind << text;
    }
    bool askQuestion(const QString& text) override {
        qWarning().noquote() << "onay (Hayır)" << text;
        // Answering false means a run without a presenter never confirms an action.
        return false;
    }
};

// The installed presenter pointer is not owned; it must stay valid for as long as it is installed.
FallbackPresenter g_fallback;
MessagePresenter* g_presenter = nullptr;
SorguHatasiIsleyici g_sorguHatasi;

} // namespace

MessagePresenter* setMessagePresenter(MessagePresenter* presenter) {
    MessagePresenter* previous = g_presenter;
    g_presenter = presenter;
    return previous;
}

MessagePresenter* messagePresenter() {
    // A null pointer selects the fallback on every call, which is why setMessagePresenter(nullptr)
    // restores it.
    return g_presenter ? g_presenter : &g_fallback;
}

void MesajGoster(const QString& text, int kind) {
    messagePresenter()->showMessage(text, kind);
}

bool OnayAl(const QString& text) {
    return messagePresenter()->askQuestion(text);
}

SorguHatasiIsleyici setSorguHatasiIsleyici(SorguHatasiIsleyici isleyici) {
    SorguHatasiIsleyici onceki = std::move(g_sorguHatasi);
    g_sorguHatasi = std::move(isleyici);
    return onceki;
}

void hataGoster(const sql::Error& hata) {
    if (hata.isError())
        MesajGoster(QStringLiteral("Hata : ") + hata.text, MesajDikkat);
}

void sorguHatasiBildir(const sql::Error& hata) {
    if (!hata.isError())
        return;
    // An empty handler falls back to hataGoster.
    if (g_sorguHatasi)
        g_sorguHatasi(hata);
    else
        hataGoster(hata);
}
