#pragma once
// The standard dialogs as components a form or data module owns. Execute
// shows the system dialog through the process-wide dialogs (platform/os
// Dialogos.h), so tests answer them without a user.
#include "platform/component/TComponent.h"
#include "platform/ui/Graphics.h"

#include <QFont>
#include <QString>
#include <QStringList>

class TFontDialog : public TNonVisualComponent {
    Q_OBJECT
public:
    explicit TFontDialog(TComponent* owner = nullptr) : TNonVisualComponent(owner) {}
    QFont Font() const { return m_font; }
    void SetFont(const QFont& value) { m_font = value; }
    // Shows Font; true and Font the chosen one when confirmed.
    bool Execute();

private:
    QFont m_font;
};

class TColorDialog : public TNonVisualComponent {
    Q_OBJECT
public:
    explicit TColorDialog(TComponent* owner = nullptr) : TNonVisualComponent(owner) {}
    TColor Color() const { return m_color; }
    void SetColor(TColor value) { m_color = value; }
    bool Execute();

private:
    TColor m_color = clBlack;
};

class TOpenDialog : public TNonVisualComponent {
    Q_OBJECT
public:
    explicit TOpenDialog(TComponent* owner = nullptr) : TNonVisualComponent(owner) {}
    // "Description|pattern|Description|pattern...", several patterns of one
    // entry separated by ";".
    QString Filter() const { return m_filter; }
    void SetFilter(const QString& value) { m_filter = value; }
    QString Title() const { return m_title; }
    void SetTitle(const QString& value) { m_title = value; }
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& value) { m_fileName = value; }
    QString InitialDir() const { return m_initialDir; }
    void SetInitialDir(const QString& value) { m_initialDir = value; }
    // True and FileName the chosen path when confirmed; FileName untouched otherwise.
    virtual bool Execute() { return Mostrar(false); }

    // Filter in the system dialog's form: "Description (*.a *.b)" each.
    static QStringList NameFilters(const QString& Filter);

protected:
    bool Mostrar(bool Guardar);

private:
    QString m_filter;
    QString m_title;
    QString m_fileName;
    QString m_initialDir;
};

class TSaveDialog : public TOpenDialog {
    Q_OBJECT
public:
    explicit TSaveDialog(TComponent* owner = nullptr) : TOpenDialog(owner) {}
    // The name chosen may be a new file.
    bool Execute() override { return Mostrar(true); }
};

class TPrintDialog : public TNonVisualComponent {
    Q_OBJECT
public:
    explicit TPrintDialog(TComponent* owner = nullptr) : TNonVisualComponent(owner) {}
    bool Execute();
};

class TPrinterSetupDialog : public TNonVisualComponent {
    Q_OBJECT
public:
    explicit TPrinterSetupDialog(TComponent* owner = nullptr) : TNonVisualComponent(owner) {}
    bool Execute();
};
