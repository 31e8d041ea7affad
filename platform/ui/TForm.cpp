/*
 * Runs a form's life as a window: placing it on show, modal waiting, activation, closing, and the
 * Enter and Escape keys. ShowModal clears the result, shows the form and waits; SetModalResult,
 * closeEvent and hideEvent supply the result, and the first two share the path that emits
 * ModalEnded. The active flag keeps OnActivate to one call per activation, whether ShowModal or
 * the window system comes first. Mouse moves and key releases take another path: one filter on the
 * application finds the nearest form and calls its handler.
 */
#include "platform/ui/TForm.h"

#include "platform/component/TApplication.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TScreen.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>

namespace {

// Mouse moves and key releases of a form's controls, seen at the
// application so that untracked moves count too. A move that climbs from
// a control to its parents (same place, same time) and a release that
// climbs (same event) reach the form's handler once.
class TVigilanteEntradaFormularios : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            // A release is recognised by its event's address alone, and a later event can reuse
            // that address. Forgetting it at each press lets the next release count.
            m_tecla = nullptr;
            break;
        case QEvent::MouseMove:
            // The window system's own window sees the move first: widgets only.
            if (auto* me = static_cast<QMouseEvent*>(event); watched->isWidgetType() && !MismoMovimiento(me)) {
                TForm* form = FormDe(watched);
                if (!form || !form->OnMouseMove.assigned())
                    break;
                const QPoint global = me->globalPosition().toPoint();
                const QPoint p = form->mapFromGlobal(global);
                const TShiftState shift =
                    me->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
                form->OnMouseMove(form, shift, p.x(), p.y());
            }
            break;
        case QEvent::KeyRelease:
            // The stored pointer is only compared, never followed, since the event is gone once it
            // has been delivered.
            if (watched->isWidgetType() && event != m_tecla) {
                m_tecla = event;
                TForm* form = FormDe(watched);
                if (!form || !form->OnKeyUp.assigned())
                    break;
                auto* ke = static_cast<QKeyEvent*>(event);
                int key = ke->key();
                form->OnKeyUp(form, key, ShiftStateOf(ke));
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Only the control the event was meant for counts: the nearest form of
    // the first widget that sees it.
    static TForm* FormDe(QObject* watched)
    {
        return watched->isWidgetType() ? ParentForm(static_cast<QWidget*>(watched)) : nullptr;
    }
    bool MismoMovimiento(const QMouseEvent* me)
    {
        const QPoint global = me->globalPosition().toPoint();
        // A move passed on to a parent keeps its global position and timestamp, though its local
        // position differs. Both must match: a new move to the same point has another time and is
        // reported.
        if (m_hayRaton && global == m_posRaton && me->timestamp() == m_tiempoRaton)
            return true;
        m_hayRaton = true;
        m_posRaton = global;
        m_tiempoRaton = me->timestamp();
        return false;
    }

    bool m_hayRaton = false;
    QPoint m_posRaton;
    quint64 m_tiempoRaton = 0;
    const QEvent* m_tecla = nullptr;
};

void VigilarEntradaFormularios()
{
    // The application owns the filter, so this pointer turns null when the application is
    // destroyed, and a form made under a later one installs a new filter.
    static QPointer<QObject> vigilante;
    if (vigilante || !QCoreApplication::instance())
        return;
    vigilante = new TVigilanteEntradaFormularios(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(vigilante);
}

} // namespace

TForm::TForm(TComponent* owner, QWidget* parent) : QWidget(parent), TComponent(this, owner)
{
    Screen()->AddForm(this);
    VigilarEntradaFormularios();
}

TForm::~TForm() { Screen()->RemoveForm(this); }

TModalResult TForm::ShowModal()
{
    if (isVisible())
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    m_modalResult = mrNone;
    m_modal = true;
    setWindowModality(Qt::ApplicationModal);
    try {
        show();
        activateWindow();
        // A modal form is the active one as soon as it is shown.
        if (!m_active)
            Activate();
        // Handlers run by show() or Activate() may already have set a result or hidden the form;
        // the wait is then skipped.
        if (m_modalResult == mrNone && isVisible())
            ModalDialogs().RunModal(*this);
    } catch (...) {
        hide();
        m_modal = false;
        setWindowModality(Qt::NonModal);
        throw;
    }
    if (m_modalResult == mrNone)
        m_modalResult = mrCancel;
    // The result is no longer mrNone here, so hideEvent neither replaces it nor emits ModalEnded
    // again. OnHide still sees the form as modal.
    hide();
    m_modal = false;
    setWindowModality(Qt::NonModal);
    return m_modalResult;
}

void TForm::SetColor(TColor value)
{
    m_color = value;
    ApplyControlColor(this, QPalette::Window, value);
}

void TForm::SetModalResult(TModalResult result)
{
    // Stored for a modeless form too, but ShowModal starts from mrNone, so a result set beforehand
    // does not end the next modal run.
    m_modalResult = result;
    if (m_modal && result != mrNone)
        emit ModalEnded();
}

namespace {

QMdiArea* MdiAreaOf(const QWidget* form) { return form->findChild<QMdiArea*>(); }

TForm* FormOfSubWindow(QMdiSubWindow* sub) { return sub ? qobject_cast<TForm*>(sub->widget()) : nullptr; }

} // namespace

int TForm::MDIChildCount() const
{
    QMdiArea* area = MdiAreaOf(this);
    return area ? static_cast<int>(area->subWindowList(QMdiArea::CreationOrder).size()) : 0;
}

TForm* TForm::MDIChildren(int index) const
{
    QMdiArea* area = MdiAreaOf(this);
    if (!area)
        return nullptr;
    const auto list = area->subWindowList(QMdiArea::CreationOrder);
    // Null for an index out of range, and also for a sub-window whose widget is not a TForm;
    // callers must test it even below MDIChildCount.
    return index >= 0 && index < list.size() ? FormOfSubWindow(list[index]) : nullptr;
}

TForm* TForm::ActiveMDIChild() const
{
    QMdiArea* area = MdiAreaOf(this);
    // The current sub-window stays current while the application is inactive.
    return area ? FormOfSubWindow(area->currentSubWindow()) : nullptr;
}

void TForm::BringToFront()
{
    // An MDI child sits inside a sub-window, which is what has to be activated and raised among
    // its siblings.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        sub->raise();
        return;
    }
    raise();
    activateWindow();
}

void TForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window is restored: the
    // form keeps its place and OnShow does not run again.
    if (event->spontaneous())
        return;
    auto* mainForm = qobject_cast<QWidget*>(Application()->MainForm() ? Application()->MainForm()->AsQObject() : nullptr);
    // With the main form at left 100 and 1000 wide, a form 400 wide goes to 100 + (1000 - 400) / 2
    // = 400. Without a main form, or for the main form itself, the next branch centres on the
    // screen instead.
    if (m_position == TPosition::poMainFormCenter && isWindow() && mainForm && mainForm != this) {
        const QRect area = mainForm->frameGeometry();
        move(area.left() + (area.width() - frameGeometry().width()) / 2,
             area.top() + (area.height() - frameGeometry().height()) / 2);
    } else if (m_position != TPosition::poDesigned && isWindow()) {
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            move(area.left() + (area.width() - frameGeometry().width()) / 2,
                 area.top() + (area.height() - frameGeometry().height()) / 2);
        }
    }
    // Runs after the placement, so a position set by a handler stands.
    OnShow(this);
}

void TForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    m_active = false;
    OnHide(this);
    // Hidden by other means than a result: the modal state cannot go on.
    if (m_modal && m_modalResult == mrNone) {
        m_modalResult = mrCancel;
        emit ModalEnded();
    }
}

void TForm::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    OnCloseQuery(this, canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    // The result is set before the window hides, so hideEvent finds it and does not end the modal
    // state a second time.
    if (m_modal && m_modalResult == mrNone)
        SetModalResult(mrCancel);
    event->accept();
}

void TForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnResize(this);
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool escape = event->key() == Qt::Key_Escape;
    // Ctrl or Alt with these keys goes to the base class; Shift does not count, so Shift+Enter
    // still clicks.
    if ((!enter && !escape) || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The search for buttons goes down through nested forms as well, so a button must have this
    // form as its nearest one.
    auto usable = [this](TButton* b) { return b->isVisibleTo(this) && b->isEnabledTo(this) && ParentForm(b) == this; };
    TButton* target = nullptr;
    if (enter) {
        auto* focused = qobject_cast<TButton*>(focusWidget());
        if (focused && usable(focused))
            target = focused;
    }
    if (!target) {
        for (TButton* b : findChildren<TButton*>()) {
            if ((enter ? b->Default() : b->Cancel()) && usable(b)) {
                target = b;
                break;
            }
        }
    }
    // Left to the base class, the key can go on to the parent widget.
    if (!target) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    target->click();
}

bool TForm::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        // ShowModal may have activated the form before this event arrives; the flag stops a second
        // OnActivate.
        if (isVisible() && !m_active)
            Activate();
        break;
    case QEvent::WindowDeactivate:
        m_active = false;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TForm::Activate()
{
    // Set before the handlers run, so an activation event they cause does not call them again.
    m_active = true;
    OnActivate(this);
    Screen()->OnActiveFormChange();
}

TForm* ParentForm(QWidget* widget)
{
    // The walk starts at the widget itself, so a form is its own ParentForm.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* form = qobject_cast<TForm*>(w))
            return form;
    return nullptr;
}
