#pragma once
// The application root: owns the forms (and anything else created with it
// as owner), knows the main form and the title. One per process, freed
// before the QApplication so the widgets it owns go while Qt still runs.
#include "platform/component/TComponent.h"

#include <QObject>
#include <QPointer>
#include <QString>

class TApplication : public QObject, public TComponent {
    Q_OBJECT
public:
    TApplication();

    // Null once the main form has been freed.
    TComponent* MainForm() const { return ComponentOf(m_mainForm.data()); }
    void SetMainForm(TComponent* form) { m_mainForm = form ? form->AsQObject() : nullptr; }
    QString Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }

    // A new component of a registered class owned by the application (the
    // first form created becomes the main form); null when not registered.
    TComponent* CreateForm(const QString& className);
    // The first owned component of that class or a descendant (names ignoring
    // case); null when none.
    TComponent* FindComponentOfClass(const QString& className) const;

private:
    QPointer<QObject> m_mainForm;
    QString m_title;
};

// The process's application root, created on first use.
TApplication* Application();
