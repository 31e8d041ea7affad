/*
 * Decides who answers a modal form: an event loop that waits for the user, or scripts run in turn.
 * Both are reached through one global pointer, where null stands for the real loop.
 */
#include "platform/ui/ModalDialogs.h"

#include "platform/ui/TForm.h"

#include <QEventLoop>

namespace {

class TRealModalDialogs : public TModalDialogs {
public:
    void RunModal(TForm& form) override
    {
        QEventLoop loop;
        QObject::connect(&form, &TForm::ModalEnded, &loop, &QEventLoop::quit);
        // A form already answered or hidden may send no further ModalEnded, and the loop would
        // then never quit.
        if (form.ModalResult() == mrNone && form.isVisible())
            loop.exec(QEventLoop::DialogExec);
    }
};

TModalDialogs* g_dialogs = nullptr;

TModalDialogs& RealDialogs()
{
    static TRealModalDialogs real;
    return real;
}

} // namespace

TModalDialogs& ModalDialogs() { return g_dialogs ? *g_dialogs : RealDialogs(); }

TModalDialogs* SetModalDialogs(TModalDialogs* dialogs)
{
    TModalDialogs* previous = &ModalDialogs();
    g_dialogs = dialogs;
    return previous;
}

TScriptedModalDialogs::TScriptedModalDialogs() : m_previous(SetModalDialogs(this)) {}

// Nested instances must be destroyed in reverse order of creation for the right one to return.
TScriptedModalDialogs::~TScriptedModalDialogs() { SetModalDialogs(m_previous); }

void TScriptedModalDialogs::RunModal(TForm& form)
{
    ++m_shown;
    m_captions << form.Caption();
    if (m_scripts.empty()) {
        ++m_unscripted;
    } else {
        // Taken off the queue before it runs, so a script that opens another modal form gets the
        // next script.
        TScript script = std::move(m_scripts.front());
        m_scripts.pop_front();
        script(form);
    }
    if (form.ModalResult() == mrNone && form.isVisible())
        form.close();
}
