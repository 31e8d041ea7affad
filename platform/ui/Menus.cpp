#include "platform/ui/Menus.h"

#include "platform/rtl/Exceptions.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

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

TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* item = this;
    while (item->m_parent)
        item = item->m_parent;
    return item->m_menu;
}

void TMenuItem::Click() { OnClick(this); }

TMenu::TMenu(TComponent* owner) : QObject(nullptr), TComponent(this, owner), m_root(new TMenuItem(nullptr))
{
    m_root->m_menu = this;
}

TMenu::~TMenu()
{
    m_root->m_menu = nullptr;
    delete m_root;
}

QAction* AnadirAccionItem(QMenu* Menu, TMenuItem* Item)
{
    QAction* accion = Menu->addAction(Item->Caption());
    if (!Item->Bitmap().isNull())
        accion->setIcon(QIcon(Item->Bitmap()));
    accion->setObjectName(Item->Name());
    accion->setEnabled(Item->Enabled());
    accion->setCheckable(Item->Checked());
    accion->setChecked(Item->Checked());
    if (Item->ShortCut())
        accion->setShortcut(QKeySequence(Item->ShortCut()));
    QPointer<TMenuItem> destino(Item);
    QObject::connect(accion, &QAction::triggered, accion, [destino] {
        if (destino)
            destino->Click();
    });
    return accion;
}

QMenu* TMenu::BuildQMenu(const TMenuItem* Parent, QWidget* QtParent) const
{
    auto* menu = new QMenu(QtParent);
    for (int i = 0; i < Parent->Count(); ++i) {
        TMenuItem* item = Parent->Items(i);
        if (!item->Visible())
            continue;
        if (item->IsLine()) {
            menu->addSeparator();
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
    delete m_shown.data();
    m_point = QPoint(X, Y);
    QMenu* menu = BuildQMenu(Items(), nullptr);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_shown = menu;
    menu->popup(m_point);
}
