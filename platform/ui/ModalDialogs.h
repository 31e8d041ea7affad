#pragma once
// The seam between a modal form and whoever answers it. The real one runs
// an event loop until the user closes the form; tests install the scripted
// one, whose scripts answer the shown form at once and never wait.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class TForm;

class TModalDialogs {
public:
    virtual ~TModalDialogs() = default;
    // Called by TForm::ShowModal with the form shown and active; returns once
    // the form's ModalResult is set or the form is hidden.
    virtual void RunModal(TForm& form) = 0;
};

// The process-wide seam: the real loop unless replaced.
TModalDialogs& ModalDialogs();
// Installs another (null: the real one again); returns the previous one.
TModalDialogs* SetModalDialogs(TModalDialogs* dialogs);

// Scripted answers: each modal form shown takes the next script, which
// reads the form and answers it (clicks a button, types, sets a result,
// closes it). With no script left the form is closed, which answers
// mrCancel. Installs itself while it lives.
class TScriptedModalDialogs : public TModalDialogs {
public:
    using TScript = std::function<void(TForm& form)>;

    TScriptedModalDialogs();
    ~TScriptedModalDialogs() override;

    void Add(TScript script) { m_scripts.push_back(std::move(script)); }
    void RunModal(TForm& form) override;

    int Shown() const { return m_shown; }
    // Caption of each form shown, in order.
    const QStringList& Captions() const { return m_captions; }
    int Unscripted() const { return m_unscripted; }
    int Pending() const { return static_cast<int>(m_scripts.size()); }

private:
    TModalDialogs* m_previous;
    std::deque<TScript> m_scripts;
    QStringList m_captions;
    int m_shown = 0;
    int m_unscripted = 0;
};
