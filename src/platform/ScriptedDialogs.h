#pragma once
#include "platform/Dialogs.h"
#include <QList>
#include <QQueue>
#include <functional>

// Dialogs answered from a script, for deterministic tests. Every call is
// recorded; an unexpected call (nothing queued) fails loudly.
class ScriptedDialogs : public Dialogs {
public:
    struct Call {
        QString what;   // "message", "input", "text", "open", "save", "modal", "page", "printer"
        QString title;
        QString text;   // message text, prompt or filter
        Buttons buttons = Buttons::Ok;   // of a message
        QString folder = {};   // where a file dialog opens (with the proposed name, if any)
    };

    // Queue answers in the order the dialogs will appear.
    void answerMessage(int result) { m_messages.enqueue(result); }
    // Answers an input box or a text edit.
    void answerInput(bool ok, const QString &value = {}) { m_inputs.enqueue({ok, value}); }
    void answerFile(const QString &path) { m_files.enqueue(path); }
    // A modal show runs the handler (which may click in the window) and returns its result.
    void answerModal(std::function<int(QWidget *)> handler) { m_modals.enqueue(std::move(handler)); }
    // Page setup and the print dialog run the handler on what the dialog would show; it
    // changes it as a user would and returns whether the user accepted.
    void answerPageSetup(std::function<bool(QPageLayout &)> handler) { m_pageSetups.enqueue(std::move(handler)); }
    void answerPrinter(std::function<bool(QPrinter &)> handler) { m_printers.enqueue(std::move(handler)); }

    const QList<Call> &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    bool allAnswered() const;

    int message(Kind kind, const QString &text, Buttons buttons) override;
    bool inputBox(const QString &title, const QString &prompt, QString &value) override;
    QString openFile(const QString &title, const QString &folder, const QString &filter) override;
    QString saveFile(const QString &title, const QString &folder, const QString &filter) override;
    int showModal(QWidget *window) override;
    bool editText(const QString &title, const QString &prompt, QString &text) override;
    bool pageSetup(QPageLayout &layout) override;
    bool choosePrinter(QPrinter &printer, int pageCount) override;

private:
    QQueue<int> m_messages;
    QQueue<QPair<bool, QString>> m_inputs;
    QQueue<QString> m_files;
    QQueue<std::function<int(QWidget *)>> m_modals;
    QQueue<std::function<bool(QPageLayout &)>> m_pageSetups;
    QQueue<std::function<bool(QPrinter &)>> m_printers;
    QList<Call> m_calls;
};

// Installs a ScriptedDialogs for one test scope and restores the previous dialogs after.
class ScopedScriptedDialogs : public ScriptedDialogs {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs() override;

private:
    Dialogs *m_previous;
};
