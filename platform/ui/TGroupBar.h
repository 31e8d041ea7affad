#pragma once
// A group bar: a column of groups, each a caption that opens and closes a
// list of entries (indented text with a picture from a shared image list,
// a hint and a click). The widgets follow the groups and entries when the
// bar is shown or refreshed.
#include "platform/component/TComponent.h"
#include "platform/ui/Graphics.h"

#include <QFont>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <vector>

class TImageList;
class TGroupBar;
class TGroup;
class QVBoxLayout;

// One entry of a group; Sender of its click.
class TGroupItem : public QObject, public TComponent {
    Q_OBJECT
public:
    TGroupItem();

    QString Caption;
    QString Hint;
    bool Enabled = true;
    bool Visible = true;
    int IndentLevel = 0;
    int ImageIndex = -1;
    // The text colour (clWindowText: the bar's).
    TColor FontColor = clWindowText;
    // What the entry stands for.
    QPointer<QObject> Tag;
    TNotifyEvent OnClick;

    TGroup* Group() const { return m_group; }
    // Runs OnClick with the entry as Sender.
    void Click();

private:
    friend class TGroup;
    TGroup* m_group = nullptr;
};

class TGroup : public QObject {
    Q_OBJECT
public:
    TGroup() = default;
    ~TGroup() override;

    QString Caption;
    bool Opened = false;
    int OpenedHeight = 0;
    bool DividerVisible = true;
    bool Enabled = true;
    bool Visible = true;
    int CaptionHeight = 20;
    int ItemHeight = 20;
    QFont Font;
    QFont CaptionFont;

    int Count() const { return static_cast<int>(m_items.size()); }
    TGroupItem* Items(int Index) const;
    // A new entry at the end.
    TGroupItem* AddItem();
    void ClearItems();
    TGroupBar* GroupBar() const { return m_bar; }

private:
    friend class TGroupBar;
    std::vector<TGroupItem*> m_items;
    TGroupBar* m_bar = nullptr;
};

class TGroupBar : public QScrollArea, public TComponent {
    Q_OBJECT
public:
    TGroupBar(TComponent* owner, QWidget* parent);
    ~TGroupBar() override;

    int GroupBorderSize = 0;
    TImageList* Images = nullptr;

    int GroupCount() const { return static_cast<int>(m_groups.size()); }
    TGroup* Groups(int Index) const;
    // Takes the group (made with new) at the end.
    void AddGroup(TGroup* Group);
    // Removes and frees every group.
    void ClearGroups();
    void OpenAll(bool Opened);

    // Builds the widgets from the groups now (otherwise when shown).
    void Refresh();
    // The caption button of a group and the button of an entry (null when
    // not shown): what a user clicks.
    QWidget* CaptionWidget(const TGroup* Group) const;
    QWidget* ItemWidget(const TGroupItem* Item) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class TGroup;
    void Changed();
    QWidget* WidgetOf(const QObject* Dato) const;
    std::vector<TGroup*> m_groups;
    QWidget* m_content = nullptr;
    bool m_pending = false;
};
