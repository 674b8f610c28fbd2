/*
 * Stands in for the application's message presenter during a test. Construction installs the
 * object and keeps the previous presenter, and destruction puts that presenter back. Messages and
 * questions go into one ordered entry list. Questions take their answers first-in, first-out from
 * the queue filled by expectQuestion. Each mismatch is stored as a failure and also reported to
 * QTest at once. verify() turns leftover answers into failures, then logs and empties them.
 */
#include "ScriptedPresenter.h"

#include <QTest>

ScriptedPresenter::ScriptedPresenter() {
    m_previous = setMessagePresenter(this);
}

ScriptedPresenter::~ScriptedPresenter() {
    setMessagePresenter(m_previous);
    // This only warns and does not fail the test, so a test that skips verify() still passes here.
    if (!m_answers.isEmpty() || !m_failures.isEmpty())
        qWarning("ScriptedPresenter destroyed with %d unused answers and %d failures", int(m_answers.size()),
                 int(m_failures.size()));
}

void ScriptedPresenter::expectQuestion(bool answer, const QString& questionPart) {
    m_answers.append({answer, questionPart});
}

QList<ScriptedPresenter::Entry> ScriptedPresenter::messages() const {
    QList<Entry> out;
    for (const Entry& e : m_entries)
        if (!e.isQuestion)
            out.append(e);
    return out;
}

QList<ScriptedPresenter::Entry> ScriptedPresenter::questions() const {
    QList<Entry> out;
    for (const Entry& e : m_entries)
        if (e.isQuestion)
            out.append(e);
    return out;
}

QString ScriptedPresenter::lastMessage() const {
    // Questions are filtered out, so a question asked after the last message does not change
    // lastMessage() or lastKind().
    const auto m = messages();
    return m.isEmpty() ? QString() : m.last().text;
}

int ScriptedPresenter::lastKind() const {
    const auto m = messages();
    return m.isEmpty() ? -1 : m.last().kind;
}

void ScriptedPresenter::clear() {
    m_entries.clear();
    m_answers.clear();
    m_failures.clear();
}

bool ScriptedPresenter::verify() {
    for (const Answer& a : std::as_const(m_answers))
        m_failures.append(QStringLiteral("scripted answer never asked for (%1)").arg(a.part));
    // Both lists are emptied on each call, so a second verify() returns true unless new failures
    // arrived in between.
    m_answers.clear();
    if (m_failures.isEmpty())
        return true;
    for (const QString& f : std::as_const(m_failures))
        qWarning("%s", qPrintable(f));
    m_failures.clear();
    return false;
}

void ScriptedPresenter::showMessage(const QString& text, int kind) {
    m_entries.append({text, kind, false, false});
}

bool ScriptedPresenter::askQuestion(const QString& text) {
    // An unscripted question is recorded with answer false and answered false, so the code under
    // test keeps running after the QTest failure.
    if (m_answers.isEmpty()) {
        m_failures.append(QStringLiteral("unexpected question: ") + text);
        QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + text), __FILE__, __LINE__);
        m_entries.append({text, -1, true, false});
        return false;
    }
    // An empty part matches any text. On a mismatch the answer is still recorded and returned.
    const Answer a = m_answers.takeFirst();
    if (!a.part.isEmpty() && !text.contains(a.part)) {
        m_failures.append(QStringLiteral("question \"%1\" does not contain \"%2\"").arg(text, a.part));
        QTest::qFail(qPrintable(m_failures.last()), __FILE__, __LINE__);
    }
    m_entries.append({text, -1, true, a.answer});
    return a.answer;
}
