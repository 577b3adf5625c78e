/*
 * Answers every Dialogs call from queues filled in advance instead of showing a window, recording
 * each call in m_calls before taking its answer, and throws std::logic_error naming the call when
 * its queue is empty. Input boxes and text edits share one queue, and so do open and save. Modal,
 * page setup and printer answers are handlers run on the real object. ScopedScriptedDialogs
 * installs itself on construction and puts back the previously installed instance on destruction.
 */
#include "platform/ScriptedDialogs.h"
#include <QWidget>
#include <stdexcept>

namespace {

// A test aid: a dialog the test did not expect must fail the test loudly
// instead of blocking or silently answering.
template <typename T>
T next(QQueue<T> &queue, const ScriptedDialogs::Call &call)
{
    // An empty queue means the test did not expect this dialog, so the error carries the call's
    // kind, title and text.
    if (queue.isEmpty())
        throw std::logic_error(QStringLiteral("ScriptedDialogs: no answer queued for %1 \"%2\": %3")
                                   .arg(call.what, call.title, call.text)
                                   .toStdString());
    return queue.dequeue();
}

} // namespace

bool ScriptedDialogs::allAnswered() const
{
    return m_messages.isEmpty() && m_inputs.isEmpty() && m_files.isEmpty() && m_modals.isEmpty() &&
           m_pageSetups.isEmpty() && m_printers.isEmpty();
}

int ScriptedDialogs::message(Kind kind, const QString &text, Buttons buttons)
{
    // The call is recorded before the answer is taken, so calls() still shows it when the queue is
    // empty and next throws. The queued number is returned as is and is never checked against the
    // buttons offered.
    m_calls << Call{QStringLiteral("message"), title(kind), text, buttons};
    return next(m_messages, m_calls.last());
}

bool ScriptedDialogs::inputBox(const QString &title, const QString &prompt, QString &value)
{
    m_calls << Call{QStringLiteral("input"), title, prompt};
    // m_inputs is shared with editText, so answers must be queued in the order the two kinds of
    // dialog appear.
    const auto [ok, answer] = next(m_inputs, m_calls.last());
    // On a cancel the value is left as it was, as the real input box leaves it.
    if (ok)
        value = answer;
    return ok;
}

QString ScriptedDialogs::openFile(const QString &title, const QString &folder, const QString &filter)
{
    // The filter goes in the call's text and the folder in its own field. Open and save take their
    // answers from the same queue.
    m_calls << Call{QStringLiteral("open"), title, filter, Buttons::Ok, folder};
    return next(m_files, m_calls.last());
}

QString ScriptedDialogs::saveFile(const QString &title, const QString &folder, const QString &filter)
{
    m_calls << Call{QStringLiteral("save"), title, filter, Buttons::Ok, folder};
    return next(m_files, m_calls.last());
}

int ScriptedDialogs::showModal(QWidget *window)
{
    m_calls << Call{QStringLiteral("modal"), window->objectName(), window->windowTitle()};
    // The handler gets the window itself, and whatever it returns becomes the modal result.
    return next(m_modals, m_calls.last())(window);
}

bool ScriptedDialogs::editText(const QString &title, const QString &prompt, QString &text)
{
    m_calls << Call{QStringLiteral("text"), title, prompt};
    const auto [ok, answer] = next(m_inputs, m_calls.last());
    if (ok)
        text = answer;
    return ok;
}

bool ScriptedDialogs::pageSetup(QPageLayout &layout)
{
    m_calls << Call{QStringLiteral("page"), QStringLiteral("Параметры страницы"), {}};
    return next(m_pageSetups, m_calls.last())(layout);
}

bool ScriptedDialogs::choosePrinter(QPrinter &printer, int pageCount)
{
    m_calls << Call{QStringLiteral("printer"), QStringLiteral("Печать"), QString::number(pageCount)};
    return next(m_printers, m_calls.last())(printer);
}

// The instance installed at construction is kept, so nested scopes each restore the one they
// replaced.
ScopedScriptedDialogs::ScopedScriptedDialogs() : m_previous(Dialogs::installed())
{
    Dialogs::setInstance(this);
}

ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    Dialogs::setInstance(m_previous);
}
