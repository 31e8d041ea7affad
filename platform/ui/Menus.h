#pragma once
// Menus: items in a tree under a main menu or a context (popup) menu. An
// item is a component of its own (owned by the form, named), placed in a
// menu by Add or Insert; clicking it runs OnClick. A caption "-" is a
// separator. Qt menus are built from the tree when a menu is shown.
#include "platform/component/TComponent.h"

#include <QKeySequence>
#include <QMenu>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

class TMenu;
class TCanvas;

// Where an item starts a new column of its menu. Kept on the item only:
// Qt opens a menu too tall for the screen in several columns itself.
enum TMenuBreak { mbNone, mbBreak, mbBarBreak };

// A shortcut as a key combination (0: none); texts as "Ctrl+N", "Ctrl++".
using TShortCut = int;
TShortCut TextToShortCut(const QString& Text);
QString ShortCutToText(TShortCut ShortCut);

class TMenuItem : public QObject, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
public:
    explicit TMenuItem(TComponent* owner = nullptr);
    ~TMenuItem() override;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& value) { m_caption = value; }
    QString Hint() const { return m_hint; }
    void SetHint(const QString& value) { m_hint = value; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool value) { m_visible = value; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value) { m_enabled = value; }
    bool Checked() const { return m_checked; }
    void SetChecked(bool value) { m_checked = value; }
    TShortCut ShortCut() const { return m_shortCut; }
    void SetShortCut(TShortCut value) { m_shortCut = value; }
    bool IsLine() const { return m_caption == QLatin1String("-"); }
    // The item's picture, shown beside its caption.
    const QPixmap& Bitmap() const { return m_bitmap; }
    QPixmap& Bitmap() { return m_bitmap; }
    void SetBitmap(const QPixmap& value) { m_bitmap = value; }

    // Sub-items.
    int Count() const { return static_cast<int>(m_items.size()); }
    TMenuItem* Items(int Index) const;
    int IndexOf(const TMenuItem* Item) const;
    // Puts Item at Index (0..Count), taking it out of any other parent first.
    void Insert(int Index, TMenuItem* Item);
    void Add(TMenuItem* Item) { Insert(Count(), Item); }
    void Remove(TMenuItem* Item);
    TMenuItem* Parent() const { return m_parent; }
    // The menu of the tree this item is in (null when it is in none).
    TMenu* GetParentMenu() const;

    TMenuBreak Break() const { return m_break; }
    void SetBreak(TMenuBreak value) { m_break = value; }

    // Runs OnClick with this item as Sender.
    void Click();
    TNotifyEvent OnClick;
    // In a menu with OwnerDraw: the item's size before it is shown (Sender,
    // Width, Height; both start at the style's), and its painting instead
    // of the style's (Sender, Canvas, Rect, Selected).
    TEvent<TComponent*, int&, int&> OnMeasureItem;
    TEvent<TComponent*, TCanvas&, const QRect&, bool> OnDrawItem;

private:
    friend class TMenu;
    QString m_caption;
    QString m_hint;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_checked = false;
    TShortCut m_shortCut = 0;
    TMenuBreak m_break = mbNone;
    QPixmap m_bitmap;
    std::vector<TMenuItem*> m_items;
    TMenuItem* m_parent = nullptr;
    TMenu* m_menu = nullptr; // set on the root item only
};

// A menu entry as a Qt action on Menu: caption, picture, name, state,
// shortcut, and a click that reaches the item while it exists.
QAction* AnadirAccionItem(QMenu* Menu, TMenuItem* Item);
// The separator of a "-" item; both measured and drawn by the item's
// handlers when its menu is owner-drawn.
QAction* AnadirSeparadorItem(QMenu* Menu, TMenuItem* Item);

class TMenu : public QObject, public TComponent {
    Q_OBJECT
    Q_PROPERTY(bool OwnerDraw READ OwnerDraw WRITE SetOwnerDraw)
public:
    explicit TMenu(TComponent* owner = nullptr);
    ~TMenu() override;
    // The invisible root whose sub-items are the menu's top level.
    TMenuItem* Items() const { return m_root; }
    bool OwnerDraw() const { return m_ownerDraw; }
    void SetOwnerDraw(bool value) { m_ownerDraw = value; }
    // A Qt menu of the visible items (separators for "-"); each action
    // clicks its item. The caller owns it.
    QMenu* BuildQMenu(const TMenuItem* Parent, QWidget* QtParent) const;

private:
    TMenuItem* m_root;
    bool m_ownerDraw = false;
};

class TMainMenu : public TMenu {
    Q_OBJECT
public:
    explicit TMainMenu(TComponent* owner = nullptr) : TMenu(owner) {}
};

class TPopupMenu : public TMenu {
    Q_OBJECT
public:
    explicit TPopupMenu(TComponent* owner = nullptr) : TMenu(owner) {}
    ~TPopupMenu() override;
    // Opens the menu at a screen position; returns at once.
    void Popup(int X, int Y);
    // The control the menu was last opened for.
    TComponent* PopupComponent() const { return ComponentOf(m_popupComponent.data()); }
    void SetPopupComponent(TComponent* value) { m_popupComponent = value ? value->AsQObject() : nullptr; }
    // The Qt menu open now (null when none).
    QMenu* Shown() const { return m_shown.data(); }
    // Where it was last opened.
    QPoint PopupPoint() const { return m_point; }

private:
    QPointer<QObject> m_popupComponent;
    QPointer<QMenu> m_shown;
    QPoint m_point;
};

// A new item named Nombre, owned by Owner, added at the end of Menu's top
// level; Click, when given, becomes its OnClick.
TMenuItem* AgregarOpcionMenu(TMenu* Menu, TComponent* Owner, const QString& Nombre, const QString& Caption,
                             std::function<void(TComponent*)> Click = nullptr);
