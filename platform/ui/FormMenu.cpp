/*
 * Gives a form a menu bar built from a TMainMenu and keeps its drop-down menus current.
 * SetFormMenu and SetFormWindowMenu store their argument in the form's single bar and rebuild its
 * top level; the menus below stay empty until they open, when FillFormMenu fills them from the
 * items of that moment. The item set as window menu also gets a list of the MDI child windows.
 */
#include "platform/ui/FormMenu.h"

#include "platform/ui/Menus.h"
#include "platform/ui/TForm.h"

#include <QAction>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

const char* const kNombreBarra = "BarraMenuFormulario";

class TBarraMenu : public QMenuBar {
public:
    explicit TBarraMenu(TForm* form) : QMenuBar(form), m_form(form) { setObjectName(QLatin1String(kNombreBarra)); }

    QPointer<TMainMenu> menu;
    QPointer<TMenuItem> ventana;

    void Reconstruir()
    {
        clear();
        if (!menu)
            return;
        TMenuItem* raiz = menu->Items();
        for (int i = 0; i < raiz->Count(); ++i) {
            TMenuItem* item = raiz->Items(i);
            if (!item->Visible() || item->IsLine())
                continue;
            QPointer<TMenuItem> destino(item);
            // The window item needs a menu even without children of its own, because the window
            // list is added on opening.
            if (item->Count() == 0 && item != ventana) {
                QAction* accion = addAction(item->Caption());
                accion->setObjectName(item->Name());
                accion->setEnabled(item->Enabled());
                connect(accion, &QAction::triggered, accion, [destino] {
                    if (destino)
                        destino->Click();
                });
                continue;
            }
            QMenu* sub = addMenu(item->Caption());
            sub->setObjectName(item->Name());
            sub->setEnabled(item->Enabled());
            // A top-level item's click comes before its menu opens (it may
            // rebuild its items, as the window list does).
            connect(sub, &QMenu::aboutToShow, sub, [this, sub, destino] {
                if (destino && destino->OnClick.assigned())
                    destino->Click();
                // Tested again because the click may have destroyed the item.
                if (destino)
                    FillFormMenu(m_form, sub, destino);
            });
        }
    }

private:
    TForm* m_form;
};

TBarraMenu* Barra(const TForm* Form)
{
    // TBarraMenu has no Q_OBJECT, so by type alone findChild matches any QMenuBar; the name
    // singles out this one.
    return Form ? Form->findChild<TBarraMenu*>(QLatin1String(kNombreBarra), Qt::FindDirectChildrenOnly) : nullptr;
}

TBarraMenu* CrearBarra(TForm* Form)
{
    if (TBarraMenu* barra = Barra(Form))
        return barra;
    auto* barra = new TBarraMenu(Form);
    barra->hide();
    return barra;
}

void Colocar(TForm* Form, TBarraMenu* barra, bool visible)
{
    // A layout reserves room for the bar; without one the bar is laid over the top of the form, at
    // the width the form has now.
    if (QLayout* layout = Form->layout()) {
        layout->setMenuBar(barra);
    } else {
        barra->setGeometry(0, 0, Form->width(), barra->sizeHint().height());
        barra->raise();
    }
    barra->setVisible(visible);
    if (Form->layout())
        Form->layout()->invalidate();
}

void AnadirItems(const TForm* Form, QMenu* Menu, const TMenuItem* Padre)
{
    for (int i = 0; i < Padre->Count(); ++i) {
        TMenuItem* item = Padre->Items(i);
        if (!item->Visible())
            continue;
        if (item->IsLine()) {
            AnadirSeparadorItem(Menu, item);
            continue;
        }
        if (item->Count() > 0) {
            QMenu* sub = Menu->addMenu(item->Caption());
            sub->setObjectName(item->Name());
            sub->setEnabled(item->Enabled());
            // Going back through FillFormMenu lets a nested item with children be the window menu
            // too.
            FillFormMenu(Form, sub, item);
            continue;
        }
        AnadirAccionItem(Menu, item);
    }
}

} // namespace

TMainMenu* FormMenu(const TForm* Form)
{
    TBarraMenu* barra = Barra(Form);
    return barra ? barra->menu.data() : nullptr;
}

void SetFormMenu(TForm* Form, TMainMenu* Menu)
{
    if (!Form)
        return;
    // Removing the menu of a form without a bar creates none. An existing bar is emptied and
    // hidden but kept, with its window item.
    if (!Menu && !Barra(Form))
        return;
    TBarraMenu* barra = CrearBarra(Form);
    barra->menu = Menu;
    barra->Reconstruir();
    Colocar(Form, barra, Menu != nullptr);
}

TMenuItem* FormWindowMenu(const TForm* Form)
{
    TBarraMenu* barra = Barra(Form);
    return barra ? barra->ventana.data() : nullptr;
}

void SetFormWindowMenu(TForm* Form, TMenuItem* Item)
{
    if (!Form)
        return;
    // May run before SetFormMenu: the new bar stays hidden and empty, and the item waits there for
    // the menu.
    TBarraMenu* barra = CrearBarra(Form);
    barra->ventana = Item;
    barra->Reconstruir();
}

QMenuBar* FormMenuBar(const TForm* Form) { return Barra(Form); }

void FillFormMenu(const TForm* Form, QMenu* Menu, TMenuItem* Item)
{
    if (!Menu || !Item)
        return;
    Menu->clear();
    AnadirItems(Form, Menu, Item);
    // Past this test Form is not null, since FormWindowMenu gives null for a null form and Item is
    // not null.
    if (Item != FormWindowMenu(Form))
        return;
    QMdiArea* area = Form->findChild<QMdiArea*>();
    if (!area)
        return;
    const auto ventanas = area->subWindowList(QMdiArea::CreationOrder);
    if (!ventanas.isEmpty() && !Menu->isEmpty())
        Menu->addSeparator();
    int numero = 0;
    for (QMdiSubWindow* sub : ventanas) {
        // Hidden windows are left out and take no number; minimized ones are listed.
        if (!sub->isVisible() && !sub->isMinimized())
            continue;
        ++numero;
        const QString titulo = sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
        // The first nine get a digit as shortcut key, as in "&1 Title"; from the tenth on the
        // title stands alone.
        QAction* accion = Menu->addAction((numero < 10 ? QStringLiteral("&%1 ").arg(numero) : QString()) + titulo);
        accion->setCheckable(true);
        accion->setChecked(sub == area->activeSubWindow() || sub == area->currentSubWindow());
        QPointer<QMdiSubWindow> destino(sub);
        QPointer<QMdiArea> zona(area);
        QObject::connect(accion, &QAction::triggered, accion, [destino, zona] {
            if (destino && zona)
                zona->setActiveSubWindow(destino);
        });
    }
}
