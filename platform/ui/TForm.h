#pragma once
// Forms: a top-level widget that is also a component, shown modelessly or
// modally. A modal form ends when its ModalResult is set (a button with a
// ModalResult, or the window's close button, which gives mrCancel). Enter
// clicks the focused button or else the first visible default button;
// Escape clicks the first visible cancel button.
#include "platform/component/TComponent.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/KeyEvents.h"

#include <QString>
#include <QWidget>

QUORIX_EXCEPTION_CLASS(EInvalidOperation, Exception)

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

// poMainFormCenter centres the form over the application's main form.
enum class TPosition { poDesigned, poScreenCenter, poMainFormCenter };
// Kept for the frame's rules (a bsSingle dialog, an MDI child...): the
// window's size limits decide whether it can be resized.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
// Sender, Shift, X, Y.
using TMouseMoveEvent = TEvent<TComponent*, TShiftState, int, int>;

class TForm : public QWidget, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
public:
    explicit TForm(TComponent* owner = nullptr, QWidget* parent = nullptr);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    TPosition Position() const { return m_position; }
    void SetPosition(TPosition position) { m_position = position; }

    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle value) { m_borderStyle = value; }
    TFormStyle FormStyle() const { return m_formStyle; }
    void SetFormStyle(TFormStyle value) { m_formStyle = value; }
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value) { m_autoSize = value; }
    // Background colour (clBtnFace until set).
    TColor Color() const { return m_color; }
    void SetColor(TColor value);

    // Shows the form and returns when its ModalResult is set; the form is
    // hidden again (OnHide has run) before this returns. Waiting for the
    // answer goes through ModalDialogs(). A visible form cannot be made modal.
    TModalResult ShowModal();
    bool Modal() const { return m_modal; }
    TModalResult ModalResult() const { return m_modalResult; }
    // While the form is modal a result other than mrNone ends it.
    void SetModalResult(TModalResult result);

    // MDI children, for a main form that holds an MDI area.
    int MDIChildCount() const;
    TForm* MDIChildren(int index) const;
    TForm* ActiveMDIChild() const;
    void BringToFront();

    // The form's own handlers; Sender is the form.
    TNotifyEvent OnShow;
    TNotifyEvent OnActivate;
    TNotifyEvent OnHide;
    // The form's size changed.
    TNotifyEvent OnResize;
    // Asked before the form closes (its close button, close()); CanClose
    // false keeps it open, a modal form included.
    TEvent<TComponent*, bool&> OnCloseQuery;
    // The mouse moved over the form or any of its controls (X, Y in the
    // form's coordinates), tracked or not; a key was released in any of
    // them. Each move or release reaches the handler once.
    TMouseMoveEvent OnMouseMove;
    TKeyEvent OnKeyUp;

signals:
    // The modal state ended (a result was set or the form was hidden).
    void ModalEnded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Activate();

    TPosition m_position = TPosition::poDesigned;
    TFormBorderStyle m_borderStyle = bsSizeable;
    TFormStyle m_formStyle = fsNormal;
    bool m_autoSize = false;
    TColor m_color = clBtnFace;
    TModalResult m_modalResult = mrNone;
    bool m_modal = false;
    bool m_active = false;
};

// The form a widget sits on (its window), or null.
TForm* ParentForm(QWidget* widget);
