/*
 * Keeps menus as a tree of items and builds Qt menus from it on demand. An item's list of
 * sub-items does not own them: destroying an item only unlinks it from its parent and its
 * children, while a menu owns its root. Each QAction made for an item remembers that item in a
 * property, through which the owner-draw style finds the handlers to call, and a click on the
 * action runs the item's OnClick.
 */
#include "platform/ui/Menus.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TCanvas.h"

#include <QAction>
#include <QCoreApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QMenu>
#include <algorithm>

// Only the first combination of a sequence is kept, so "Ctrl+K, Ctrl+C" gives Ctrl+K. The value
// joins modifiers and key: "Ctrl+N" is 0x0400004E. Empty text gives 0.
TShortCut TextToShortCut(const QString& Text)
{
    const QKeySequence secuencia = QKeySequence::fromString(Text, QKeySequence::PortableText);
    return secuencia.isEmpty() ? 0 : secuencia[0].toCombined();
}

QString ShortCutToText(TShortCut ShortCut)
{
    return ShortCut ? QKeySequence(ShortCut).toString(QKeySequence::PortableText) : QString();
}

TMenuItem::TMenuItem(TComponent* owner) : QObject(nullptr), TComponent(this, owner) {}

TMenuItem::~TMenuItem()
{
    // The parent must drop its pointer before this item is gone. Sub-items live on without a
    // parent, as their owner is someone else.
    if (m_parent)
        m_parent->Remove(this);
    for (TMenuItem* hijo : m_items)
        hijo->m_parent = nullptr;
}

TMenuItem* TMenuItem::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return m_items[size_t(Index)];
}

int TMenuItem::IndexOf(const TMenuItem* Item) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), Item);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

void TMenuItem::Insert(int Index, TMenuItem* Item)
{
    if (!Item || Item == this)
        return;
    if (Item->m_parent)
        Item->m_parent->Remove(Item);
    if (Index < 0 || Index > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    m_items.insert(m_items.begin() + Index, Item);
    Item->m_parent = this;
}

void TMenuItem::Remove(TMenuItem* Item)
{
    const auto it = std::find(m_items.begin(), m_items.end(), Item);
    if (it == m_items.end())
        return;
    m_items.erase(it);
    Item->m_parent = nullptr;
}

// Climbs to the top of the tree, since the root alone knows its menu. A tree that hangs from no
// menu ends at an item whose m_menu is null.
TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* item = this;
    while (item->m_parent)
        item = item->m_parent;
    return item->m_menu;
}

void TMenuItem::Click() { OnClick(this); }

// The root is created without an owner, so the destructor has to delete it.
TMenu::TMenu(TComponent* owner) : QObject(nullptr), TComponent(this, owner), m_root(new TMenuItem(nullptr))
{
    m_root->m_menu = this;
}

TMenu::~TMenu()
{
    m_root->m_menu = nullptr;
    delete m_root;
}

namespace {

const char* const kPropiedadItem = "TMenuItemOrigen";

TMenuItem* ItemDeAccion(const QAction* Accion)
{
    // An action that was not made for an item has no such property, and the cast then gives null.
    return qobject_cast<TMenuItem*>(Accion->property(kPropiedadItem).value<QObject*>());
}

// The item an option of a Qt menu stands for: the action of that text, or
// for a separator any separator of an item (they are all "-").
TMenuItem* ItemDeOpcion(const QStyleOption* Option, const QWidget* Widget)
{
    const auto* menu = qobject_cast<const QMenu*>(Widget);
    const auto* opcion = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
    if (!menu || !opcion)
        return nullptr;
    const bool separador = opcion->menuItemType == QStyleOptionMenuItem::Separator;
    // Qt puts the shortcut after a tab in the option's text. "Open\tCtrl+O" is cut to "Open" so
    // that it can equal the action's text.
    const QString texto = opcion->text.section(u'\t', 0, 0);
    for (const QAction* accion : menu->actions()) {
        if (accion->isSeparator() != separador || (!separador && accion->text() != texto))
            continue;
        if (TMenuItem* item = ItemDeAccion(accion))
            return item;
    }
    return nullptr;
}

// The style of owner-drawn menus: the items' own handlers give their
// heights and paint them.
class EstiloMenuPropio : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                           const QWidget* Widget) const override
    {
        QSize medida = QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
        if (Type != CT_MenuItem)
            return medida;
        // The handler receives the style's own size and may change either value; an item without a
        // handler keeps that size.
        if (TMenuItem* item = ItemDeOpcion(Option, Widget); item && item->OnMeasureItem.assigned()) {
            int ancho = medida.width(), alto = medida.height();
            item->OnMeasureItem(item, ancho, alto);
            medida = QSize(ancho, alto);
        }
        return medida;
    }
    void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                     const QWidget* Widget) const override
    {
        if (Element == CE_MenuItem)
            if (TMenuItem* item = ItemDeOpcion(Option, Widget); item && item->OnDrawItem.assigned()) {
                // The handler paints the whole entry, so the style's drawing is skipped. Without a
                // handler, control falls through to the base style below.
                TCanvas lienzo(*Painter, Widget ? Widget->font() : QFont(), clMenuText, clMenu);
                item->OnDrawItem(item, lienzo, Option->rect, Option->state.testFlag(State_Selected));
                return;
            }
        QProxyStyle::drawControl(Element, Option, Painter, Widget);
    }
};

QStyle* EstiloPropio()
{
    // One style serves all owner-drawn menus, because setStyle does not take ownership. The
    // application owns it, and the QPointer turns null when it is destroyed, so a later call makes
    // a new one.
    static QPointer<EstiloMenuPropio> estilo;
    if (!estilo) {
        estilo = new EstiloMenuPropio;
        if (QCoreApplication::instance())
            estilo->setParent(QCoreApplication::instance());
    }
    return estilo;
}

// Remembers the item on its action; an owner-drawn menu gets the style
// that asks the items.
void Vincular(QMenu* Menu, QAction* Accion, TMenuItem* Item)
{
    Accion->setProperty(kPropiedadItem, QVariant::fromValue<QObject*>(Item));
    const TMenu* propio = Item->GetParentMenu();
    if (propio && propio->OwnerDraw() && Menu->style() != EstiloPropio())
        Menu->setStyle(EstiloPropio());
}

} // namespace

QAction* AnadirSeparadorItem(QMenu* Menu, TMenuItem* Item)
{
    QAction* separador = Menu->addSeparator();
    if (Item)
        Vincular(Menu, separador, Item);
    return separador;
}

QAction* AnadirAccionItem(QMenu* Menu, TMenuItem* Item)
{
    QAction* accion = Menu->addAction(Item->Caption());
    Vincular(Menu, accion, Item);
    if (!Item->Bitmap().isNull())
        accion->setIcon(QIcon(Item->Bitmap()));
    accion->setObjectName(Item->Name());
    accion->setEnabled(Item->Enabled());
    // An unchecked item gets a plain action with no tick box. Qt's toggle on a click changes this
    // action only; the item's Checked stays as it is until SetChecked is called.
    accion->setCheckable(Item->Checked());
    accion->setChecked(Item->Checked());
    if (Item->ShortCut())
        accion->setShortcut(QKeySequence(Item->ShortCut()));
    // The menu may outlive the item, so the click goes through a QPointer and does nothing once
    // the item is gone.
    QPointer<TMenuItem> destino(Item);
    QObject::connect(accion, &QAction::triggered, accion, [destino] {
        if (destino)
            destino->Click();
    });
    return accion;
}

// Hidden items are left out together with their sub-items. The recursion parents each submenu to
// the menu above it, so deleting the returned menu frees them all. An item with sub-items opens
// its submenu and has no click connected here.
QMenu* TMenu::BuildQMenu(const TMenuItem* Parent, QWidget* QtParent) const
{
    auto* menu = new QMenu(QtParent);
    for (int i = 0; i < Parent->Count(); ++i) {
        TMenuItem* item = Parent->Items(i);
        if (!item->Visible())
            continue;
        // Tested before the sub-items, so a "-" item is a line even if it has children.
        if (item->IsLine()) {
            AnadirSeparadorItem(menu, item);
            continue;
        }
        if (item->Count() > 0) {
            QMenu* sub = BuildQMenu(item, menu);
            sub->setTitle(item->Caption());
            if (!item->Bitmap().isNull())
                sub->setIcon(QIcon(item->Bitmap()));
            sub->setEnabled(item->Enabled());
            menu->addMenu(sub);
            continue;
        }
        AnadirAccionItem(menu, item);
    }
    return menu;
}

TPopupMenu::~TPopupMenu() { delete m_shown.data(); }

void TPopupMenu::Popup(int X, int Y)
{
    // At most one Qt menu is open per popup menu. One that has closed has deleted itself and left
    // m_shown null, and deleting null does nothing. The new menu is a snapshot: later changes to
    // the items show at the next Popup.
    delete m_shown.data();
    m_point = QPoint(X, Y);
    QMenu* menu = BuildQMenu(Items(), nullptr);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_shown = menu;
    menu->popup(m_point);
}

TMenuItem* AgregarOpcionMenu(TMenu* Menu, TComponent* Owner, const QString& Nombre, const QString& Caption,
                             std::function<void(TComponent*)> Click)
{
    auto* item = new TMenuItem(Owner);
    item->SetName(Nombre);
    item->SetCaption(Caption);
    if (Click)
        item->OnClick = std::move(Click);
    // The menu only links the item; its lifetime stays with Owner.
    Menu->Items()->Add(item);
    return item;
}
