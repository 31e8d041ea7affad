/*
 * Connects a form and its components to the frame's standard behaviour.
 * InstalarManejadoresEstandar is called with one phase at a time and walks the sender's
 * components, setting the handlers of that phase. The keyboard works differently: an event filter
 * owned by the form watches its widgets, passes each key to the frame's key-down and key-press
 * handlers, and then lets it through, swallows it or sends a changed one. Handlers bound to a
 * frame object hold a guarded pointer, so they do nothing once the frame is gone.
 */
#include "genew/frame/GENEINIC.h"

#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_AspectoComun.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/FormMenu.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TStatusBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Every form sees its keys before its controls do: the standard key-down
// and key-press handlers of the frame run first, and a key they change or
// consume reaches the control changed or not at all.
class FiltroTecladoEstandar : public QObject {
public:
    // The form is the parent and destroys the filter, so m_form can be a plain pointer; the frame
    // may go earlier and is therefore held in a QPointer.
    FiltroTecladoEstandar(TForm* Form, TfGENEINIC* Marco) : QObject(Form), m_form(Form), m_marco(Marco)
    {
        setObjectName(Nombre());
    }
    static QString Nombre() { return QStringLiteral("FiltroTecladoEstandar"); }

    // Installing the same filter again on a widget does not duplicate it in Qt, so calling this
    // twice over a subtree is harmless.
    void Vigilar(QWidget* w)
    {
        w->installEventFilter(this);
        for (QWidget* hijo : w->findChildren<QWidget*>())
            hijo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The event is only remembered by address, and a later key press may be created at the
        // same one. Forgetting it on release keeps that press from being taken for a repeat.
        if (event->type() == QEvent::KeyRelease) {
            m_enCurso = nullptr;
            return false;
        }
        // Controls created after the installation are watched from here, with their own children.
        if (event->type() == QEvent::ChildAdded) {
            if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                Vigilar(w);
            return false;
        }
        // A key sent by Reenviar comes back through this filter and must reach the control without
        // being handled again.
        if (event->type() != QEvent::KeyPress || m_reenviando || !m_marco)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // Popups of the form's controls (drop-down lists...) keep their keys.
        if (!DelFormulario(w))
            return false;
        auto* ke = static_cast<QKeyEvent*>(event);
        // The same event climbs from the control to the form: handled once.
        if (m_enCurso == ke && m_receptor && w != m_receptor && w->isAncestorOf(m_receptor))
            return false;
        m_enCurso = ke;
        m_receptor = w;

        const TShiftState shift = ShiftStateOf(ke);
        // The keypad decimal key gets a code of its own, so the handler can tell it from the
        // ordinary full stop.
        int key = ke->key();
        if ((key == Qt::Key_Period || key == Qt::Key_Comma || key == Qt::Key_Delete) &&
            ke->modifiers().testFlag(Qt::KeypadModifier) && ke->text() == QLatin1String("."))
            key = TeclaDecimalNumerico;
        // Taken after that translation: if the handler leaves the code alone, nothing is resent
        // and the original event goes on.
        const int original = key;
        // key is passed by reference: the handler sets 0 to consume it or another code to replace
        // it.
        m_marco->FormKeyDownStandard(m_form, key, shift);
        if (key == 0)
            return true;
        if (key != original) {
            // Only a Tab carries text; any other replacement key is sent without it and so types
            // no character.
            Reenviar(w, key, shift, key == Qt::Key_Tab ? QStringLiteral("\t") : QString());
            return true;
        }
        // Keys without a single character, such as the arrows, skip the key-press handler.
        if (ke->text().size() == 1) {
            QChar c = ke->text().at(0);
            m_marco->FormKeyPressStandard(m_form, c);
            if (c.isNull())
                return true;
            if (c != ke->text().at(0)) {
                if (c == u'\t') {
                    // the typed tab moves forward, whatever shift key is down
                    Reenviar(w, Qt::Key_Tab, shift & ~TShiftState(Qt::ShiftModifier), QString(c));
                    return true;
                }
                // Comma and colon need a key code that agrees with the new text: a "." turned into
                // "," is sent as Key_Comma. Other characters keep the original code and change
                // only the text.
                Reenviar(w, c == u',' ? Qt::Key_Comma : (c == u':' ? Qt::Key_Colon : ke->key()), shift, QString(c));
                return true;
            }
        }
        return false;
    }

private:
    // A control of the form itself, not of a window of its own opened by it.
    bool DelFormulario(const QWidget* w) const
    {
        // The form is compared before the window test because it is normally a window itself. A
        // null widget gives false.
        for (; w; w = w->parentWidget()) {
            if (w == m_form)
                return true;
            if (w->isWindow())
                return false;
        }
        return false;
    }

    void Reenviar(QWidget* w, int key, TShiftState shift, const QString& texto)
    {
        if (!w)
            return;
        // sendEvent returns after the event has been delivered, so the flag covers just this key,
        // and the event can live on the stack.
        m_reenviando = true;
        QKeyEvent nuevo(QEvent::KeyPress, key, shift, texto);
        QApplication::sendEvent(w, &nuevo);
        m_reenviando = false;
    }

    TForm* m_form;
    QPointer<TfGENEINIC> m_marco;
    // Compared but never dereferenced, as the event may no longer exist.
    const QEvent* m_enCurso = nullptr;
    // Becomes null by itself if a handler destroys the control.
    QPointer<QWidget> m_receptor;
    bool m_reenviando = false;
};

// A handler that runs the frame's method while the frame exists: the
// components may outlive it.
template <typename... Args>
auto DelMarco(TfGENEINIC* Marco, void (TfGENEINIC::*Metodo)(Args...))
{
    return [marco = QPointer<TfGENEINIC>(Marco), Metodo](Args... args) {
        if (marco)
            (marco.data()->*Metodo)(args...);
    };
}

// Styled main menus measure (and draw "--" lines) through the frame; with a
// style of its own the window menu's list is the one the frame builds.
void InstalarMenusEstilo(TfGENEINIC* Marco, TComponent* Sender)
{
    if (!Sender)
        return;
    // Only the top-level items of each main menu are handed to the frame.
    for (int i = 0; i < Sender->ComponentCount(); ++i)
        if (auto* menu = dynamic_cast<TMainMenu*>(Sender->Components(i)))
            for (int j = 0; j < menu->Items()->Count(); ++j)
                Marco->AsignarDrawItem(menu->Items()->Items(j));
    auto* form = dynamic_cast<TForm*>(Sender);
    TMenuItem* ventana = form ? FormWindowMenu(form) : nullptr;
    if (!ventana || aspecto::EstiloDelSistema())
        return;
    // The form's window menu is detached first, so that its list is filled only by the click
    // handler set next.
    SetFormWindowMenu(form, nullptr);
    ventana->OnClick = DelMarco(Marco, &TfGENEINIC::OnClickWindowMenu);
}

} // namespace

// Keeps the electronic documents in step with the current record: while fGENEDOCE is active, each
// scroll runs the owner's DocumentacionElectronica1Click, provided the owner has that component.
void TfGENEINIC::TablaAfterScroll(TDataSet* DataSet)
{
    if (!DataSet || !TModuloDatos::FormActivado(QStringLiteral("fGENEDOCE")))
        return;
    TComponent* propietario = DataSet->Owner();
    if (!propietario)
        return;
    if (TComponent* doc = propietario->FindComponent(QStringLiteral("DocumentacionElectronica1")))
        EjecutarMetodoConObjeto(propietario, QStringLiteral("DocumentacionElectronica1Click"), doc);
}

// Each phase installs the frame's standard handlers only where the form
// left them to the frame; a phase without handlers yet keeps the form's own.
void TfGENEINIC::InstalarManejadoresEstandar(TComponent* Sender, TFaseManejadores Fase)
{
    switch (Fase) {
    case TFaseManejadores::Tablas:
        if (!Sender)
            break;
        for (int i = 0; i < Sender->ComponentCount(); ++i) {
            auto* ds = dynamic_cast<TDataSet*>(Sender->Components(i));
            if (!ds)
                continue;
            // assigned() is what protects a handler set by the form. It also means that repeating
            // the phase changes nothing.
            if (!ds->BeforePost.assigned())
                ds->BeforePost = DelMarco(this, &TfGENEINIC::DataSetBeforePostStandard);
            if (!ds->AfterPost.assigned())
                ds->AfterPost = DelMarco(this, &TfGENEINIC::DataSetAfterPostStandard);
            if (!ds->BeforeDelete.assigned())
                ds->BeforeDelete = DelMarco(this, &TfGENEINIC::DataSetBeforeDeleteStandard);
        }
        break;
    case TFaseManejadores::Formulario:
        if (auto* form = dynamic_cast<TForm*>(Sender)) {
            // A second filter on the same form would run the handlers twice for each key, so the
            // existing one is looked up by name among the direct children.
            if (!form->findChild<QObject*>(FiltroTecladoEstandar::Nombre(), Qt::FindDirectChildrenOnly)) {
                auto* filtro = new FiltroTecladoEstandar(form, this);
                filtro->Vigilar(form);
            }
            if (!form->OnCloseQuery.assigned())
                form->OnCloseQuery = DelMarco(this, &TfGENEINIC::FormCloseQueryStandard);
        }
        break;
    case TFaseManejadores::DibujoListas:
        if (!Sender)
            break;
        for (int i = 0; i < Sender->ComponentCount(); ++i) {
            if (auto* combo = dynamic_cast<TComboBox*>(Sender->Components(i))) {
                // csDropDown combos, which have an editable text, keep their own drawing. The
                // others must become owner-drawn for OnDrawItem to be used.
                if (combo->Style() != csDropDown && !combo->OnDrawItem.assigned()) {
                    combo->SetStyle(csOwnerDrawFixed);
                    combo->SetItemHeight(15);
                    combo->OnDrawItem = &TfGENEINIC::OnDrawItemStandard;
                }
            } else if (auto* lista = dynamic_cast<TListBox*>(Sender->Components(i))) {
                if (!lista->OnDrawItem.assigned())
                    lista->OnDrawItem = &TfGENEINIC::OnDrawItemStandard;
            }
        }
        break;
    case TFaseManejadores::DocumentacionElectronica:
        // The form's own Table1 handlers, when it publishes them, stay.
        if (Sender && Sender->FindComponent(QStringLiteral("DocumentacionElectronica1")))
            if (auto* tabla = dynamic_cast<TDataSet*>(Sender->FindComponent(QStringLiteral("Table1")))) {
                // The test is on the method name, not on assigned(), so a handler already set by
                // the Tablas phase does not count as the form's own.
                if (!ExisteMetodo(Sender, QStringLiteral("Table1AfterScroll")))
                    tabla->AfterScroll = &TfGENEINIC::TablaAfterScroll;
                if (!ExisteMetodo(Sender, QStringLiteral("Table1BeforeDelete")))
                    tabla->BeforeDelete = DelMarco(this, &TfGENEINIC::DataSetBeforeDeleteStandard);
            }
        break;
    case TFaseManejadores::Redimension:
        // Set without testing assigned(), so it takes the place of a handler the form already had.
        if (auto* form = dynamic_cast<TForm*>(Sender))
            form->OnResize = &TfGENEINIC::OnFormResize;
        break;
    case TFaseManejadores::BarrasEstado:
        if (!Sender)
            break;
        for (int i = 0; i < Sender->ComponentCount(); ++i)
            if (auto* barra = dynamic_cast<TStatusBar*>(Sender->Components(i)))
                barra->OnDrawPanel = &TfGENEINIC::OnStatusBarDrawPanel;
        break;
    case TFaseManejadores::DobleClick:
        // Plain edits only: other edit classes have double clicks of their own.
        if (!Sender)
            break;
        for (int i = 0; i < Sender->ComponentCount(); ++i) {
            auto* edit = dynamic_cast<TEdit*>(Sender->Components(i));
            // Comparing the meta-object accepts exactly TEdit, while the cast alone would also
            // accept classes derived from it.
            if (edit && edit->metaObject() == &TEdit::staticMetaObject && !edit->OnDblClick.assigned())
                edit->OnDblClick = DelMarco(this, &TfGENEINIC::OnDblClick);
        }
        break;
    case TFaseManejadores::TextoReales:
        if (!Sender)
            break;
        for (int i = 0; i < Sender->ComponentCount(); ++i) {
            auto* campo = dynamic_cast<TFloatField*>(Sender->Components(i));
            // The type is tested as well as the class, so a TFloatField reporting another data
            // type keeps its usual text.
            if (campo && campo->DataType() == ftFloat && !campo->OnGetText.assigned())
                campo->OnGetText = &TfGENEINIC::OnGetTextFloat;
        }
        break;
    case TFaseManejadores::MenusEstilo:
        InstalarMenusEstilo(this, Sender);
        break;
    default:
        break;
    }
}
