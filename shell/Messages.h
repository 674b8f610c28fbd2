#pragma once

#include <QString>

#include <functional>

namespace sql {
struct Error;
}

// The only way any code shows a message or asks a yes/no question.
// Both calls forward to the installed presenter: the dialogs in the running
// program, a scripted presenter in tests.

enum MesajTuru : int {
    MesajOlumlu = 0, // positive
    MesajDikkat = 1, // caution
    MesajUyari = 2,  // warning
};

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    virtual void showMessage(const QString& text, int kind) = 0;
    // True only when the user answered "Evet".
    virtual bool askQuestion(const QString& text) = 0;
};

// Installs the presenter (not owned) and returns the previous one.
// nullptr restores the fallback, which writes to the log and answers "Hayır".
MessagePresenter* setMessagePresenter(MessagePresenter* presenter);
MessagePresenter* messagePresenter();

void MesajGoster(const QString& text, int kind);
bool OnayAl(const QString& text);

// The application-wide handler of query errors (the main window installs
// it: logged, error window, silent reopen of a lost connection). Installs
// the handler and returns the previous one; an empty one restores the
// fallback, a caution message "Hata : " + the error text.
using SorguHatasiIsleyici = std::function<void(const sql::Error&)>;
SorguHatasiIsleyici setSorguHatasiIsleyici(SorguHatasiIsleyici isleyici);
// Hands a query error to the handler; no error, nothing happens.
void sorguHatasiBildir(const sql::Error& hata);
// For an operation whose failure the user is meant to see and get past (a
// search, a refresh): "Hata : " + the error's text as a caution; no error,
// nothing happens.
void hataGoster(const sql::Error& hata);
