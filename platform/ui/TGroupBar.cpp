/*
 * Shows groups of clickable items as a scrolling column of tool buttons, rebuilt whole by Refresh.
 * Groups and items are the lasting data; the buttons are throwaway views that hold guarded
 * pointers back to them. Adding or clearing calls Changed, which queues one rebuild for a visible
 * bar, while a hidden bar waits for showEvent. A click on a caption flips its group and queues a
 * rebuild; a click on an item goes to the item's OnClick.
 */
#include "platform/ui/TGroupBar.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/TImageList.h"

#include <QIcon>
#include <QMetaObject>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Name of the dynamic property that ties a button to its group or item; Refresh sets it and
// WidgetOf searches by it.
const char* const kDato = "TGroupBarDato";

QToolButton* Boton(QWidget* Padre, const QString& Texto, const QFont& Fuente, int Alto)
{
    auto* boton = new QToolButton(Padre);
    boton->setText(Texto);
    boton->setFont(Fuente);
    boton->setAutoRaise(true);
    boton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    boton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    boton->setMinimumHeight(Alto);
    return boton;
}

} // namespace

TGroupItem::TGroupItem() : QObject(nullptr), TComponent(this, nullptr) {}

void TGroupItem::Click() { OnClick(this); }

TGroup::~TGroup() { ClearItems(); }

TGroupItem* TGroup::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return m_items[size_t(Index)];
}

TGroupItem* TGroup::AddItem()
{
    auto* item = new TGroupItem;
    item->m_group = this;
    m_items.push_back(item);
    if (m_bar)
        m_bar->Changed();
    return item;
}

void TGroup::ClearItems()
{
    // The items go at once, while their buttons may remain until the next rebuild; the guarded
    // pointer in each button's click handler is null by then.
    for (TGroupItem* item : m_items)
        delete item;
    m_items.clear();
    if (m_bar)
        m_bar->Changed();
}

TGroupBar::TGroupBar(TComponent* owner, QWidget* parent) : QScrollArea(parent), TComponent(this, owner)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

TGroupBar::~TGroupBar()
{
    // The bar owns the groups added to it. Each group's destructor still calls Changed() here, and
    // a rebuild queued by that is dropped with the bar.
    for (TGroup* grupo : m_groups)
        delete grupo;
}

TGroup* TGroupBar::Groups(int Index) const
{
    if (Index < 0 || Index >= GroupCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return m_groups[size_t(Index)];
}

void TGroupBar::AddGroup(TGroup* Group)
{
    if (!Group)
        return;
    Group->m_bar = this;
    m_groups.push_back(Group);
    Changed();
}

// Old widgets go later: the click of one of them may be what refills the bar.
void TGroupBar::ClearGroups()
{
    if (QWidget* viejo = takeWidget())
        viejo->deleteLater();
    m_content = nullptr;
    for (TGroup* grupo : m_groups) {
        // Detached first, because the group is destroyed later and its destructor would otherwise
        // call back into the bar.
        grupo->m_bar = nullptr;
        grupo->deleteLater();
    }
    m_groups.clear();
    Changed();
}

void TGroupBar::OpenAll(bool Opened)
{
    for (TGroup* grupo : m_groups)
        grupo->Opened = Opened;
    // Rebuilds at once, even when the bar is hidden or a queued rebuild is waiting.
    Refresh();
}

void TGroupBar::Changed()
{
    // Adding 20 items to a visible bar in one go queues a single rebuild: the first call sets
    // m_pending and the other 19 return here.
    if (m_pending || !isVisible())
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
}

void TGroupBar::showEvent(QShowEvent* event)
{
    Refresh();
    QScrollArea::showEvent(event);
}

void TGroupBar::Refresh()
{
    // Cleared before the work, so a change made from here on can queue another rebuild.
    m_pending = false;
    // Read before the content is taken out, as the scroll bar's range follows the content.
    const int desplazamiento = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    if (QWidget* viejo = takeWidget())
        viejo->deleteLater();
    m_content = new QWidget;
    auto* capa = new QVBoxLayout(m_content);
    capa->setContentsMargins(GroupBorderSize, GroupBorderSize, GroupBorderSize, GroupBorderSize);
    capa->setSpacing(GroupBorderSize / 2);
    for (TGroup* grupo : m_groups) {
        if (!grupo->Visible)
            continue;
        QToolButton* titulo = Boton(m_content, grupo->Caption, grupo->CaptionFont, grupo->CaptionHeight);
        titulo->setProperty(kDato, QVariant::fromValue<QObject*>(grupo));
        titulo->setEnabled(grupo->Enabled);
        titulo->setArrowType(grupo->Opened ? Qt::DownArrow : Qt::RightArrow);
        QFont negrita = grupo->CaptionFont;
        negrita.setBold(true);
        titulo->setFont(negrita);
        // The group may be deleted while its button still exists, so the click handler tests a
        // guarded pointer.
        QPointer<TGroup> destino(grupo);
        connect(titulo, &QToolButton::clicked, this, [this, destino] {
            if (!destino)
                return;
            destino->Opened = !destino->Opened;
            // Queued so that the clicked button finishes its own click before the rebuild takes it
            // out of the bar.
            QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
        });
        capa->addWidget(titulo, 0, Qt::AlignLeft);
        if (!grupo->Opened)
            continue;
        for (TGroupItem* item : grupo->m_items) {
            if (!item->Visible)
                continue;
            QToolButton* boton = Boton(m_content, item->Caption, grupo->Font, grupo->ItemHeight);
            boton->setProperty(kDato, QVariant::fromValue<QObject*>(item));
            boton->setEnabled(item->Enabled);
            boton->setToolTip(item->Hint);
            // Each level indents by 16 pixels, so level 2 gives a left margin of 32.
            boton->setStyleSheet(QStringLiteral("QToolButton { margin-left: %1px; }")
                                     .arg(16 * item->IndentLevel));
            QPixmap imagen;
            if (Images && Images->GetBitmap(item->ImageIndex, imagen))
                boton->setIcon(QIcon(imagen));
            // clWindowText counts as no colour of its own: the button keeps its inherited palette.
            if (item->FontColor != clWindowText) {
                QPalette paleta = boton->palette();
                paleta.setColor(QPalette::ButtonText, ColorToQColor(item->FontColor));
                boton->setPalette(paleta);
            }
            QPointer<TGroupItem> elegido(item);
            connect(boton, &QToolButton::clicked, this, [elegido] {
                if (elegido)
                    elegido->Click();
            });
            capa->addWidget(boton, 0, Qt::AlignLeft);
        }
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    capa->addStretch(1);
    setWidget(m_content);
    // The scroll bar limits the value to its range, so a list that became shorter ends at its last
    // position.
    if (verticalScrollBar())
        verticalScrollBar()->setValue(desplazamiento);
}

QWidget* TGroupBar::WidgetOf(const QObject* Dato) const
{
    // A null Dato must stop here, since a button without the property would also give null and
    // match.
    if (!m_content || !Dato)
        return nullptr;
    // Hidden groups and items, and the items of a closed group, have no button, so the result for
    // them is null.
    for (auto* boton : m_content->findChildren<QToolButton*>())
        if (boton->property(kDato).value<QObject*>() == Dato)
            return boton;
    return nullptr;
}

QWidget* TGroupBar::CaptionWidget(const TGroup* Group) const { return WidgetOf(Group); }

QWidget* TGroupBar::ItemWidget(const TGroupItem* Item) const { return WidgetOf(Item); }
