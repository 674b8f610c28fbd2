#pragma once

#include "Messages.h"

#include <QList>
#include <QString>

// Stands in for the message and question boxes in tests. Records every
// message with its kind, answers questions from a queue and fails the test
// on a question nobody expected or an answer nobody asked for.
//
//     ScriptedPresenter p;           // installs itself, restores on destruction
//     p.expectQuestion(true);        // next OnayAl answers "Evet"
//     ... code under test ...
//     QVERIFY(p.verify());           // every scripted answer was used
class ScriptedPresenter final : public MessagePresenter {
public:
    struct Entry {
        QString text;
        int kind = -1; // -1 for questions
        bool isQuestion = false;
        bool answer = false;
    };

    ScriptedPresenter();
    ~ScriptedPresenter() override;

    // Queues the answer of the next question; questionPart, when given, must
    // be contained in the question's text.
    void expectQuestion(bool answer, const QString& questionPart = {});

    const QList<Entry>& entries() const { return m_entries; }
    QList<Entry> messages() const;
    QList<Entry> questions() const;
    QString lastMessage() const;
    int lastKind() const;
    void clear();

    // False (and a test failure message) when scripted answers were left or an
    // unexpected question was asked.
    bool verify();

    void showMessage(const QString& text, int kind) override;
    bool askQuestion(const QString& text) override;

private:
    struct Answer {
        bool answer;
        QString part;
    };
    QList<Entry> m_entries;
    QList<Answer> m_answers;
    QStringList m_failures;
    MessagePresenter* m_previous = nullptr;
};
