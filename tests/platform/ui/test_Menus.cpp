#include "platform/rtl/Exceptions.h"
#include "platform/ui/Menus.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

TEST(Menus, ArbolDeElementos)
{
    TNonVisualComponent form;
    TPopupMenu menu(&form);
    auto* a = new TMenuItem(&form);
    auto* b = new TMenuItem(&form);
    auto* c = new TMenuItem(&form);
    a->SetCaption("A");
    b->SetCaption("B");
    c->SetCaption("C");
    menu.Items()->Add(a);
    menu.Items()->Add(c);
    menu.Items()->Insert(1, b);
    EXPECT_EQ(menu.Items()->Count(), 3);
    EXPECT_EQ(menu.Items()->Items(1), b);
    EXPECT_EQ(b->Parent(), menu.Items());
    EXPECT_EQ(b->GetParentMenu(), &menu);
    EXPECT_THROW(menu.Items()->Items(3), EListError);
    EXPECT_THROW(menu.Items()->Insert(5, new TMenuItem(&form)), EListError);

    // Moving an item takes it out of its old place; freeing it too.
    a->Add(c);
    EXPECT_EQ(menu.Items()->Count(), 2);
    EXPECT_EQ(c->GetParentMenu(), &menu);
    delete b;
    EXPECT_EQ(menu.Items()->Count(), 1);
    delete a;
    EXPECT_EQ(c->Parent(), nullptr);
    EXPECT_EQ(c->GetParentMenu(), nullptr);
}

TEST(Menus, Atajos)
{
    EXPECT_EQ(ShortCutToText(TextToShortCut("Ctrl++")), "Ctrl++");
    EXPECT_EQ(ShortCutToText(TextToShortCut("Ctrl+N")), "Ctrl+N");
    EXPECT_EQ(TextToShortCut("Ctrl+N"), QKeyCombination(Qt::CTRL | Qt::Key_N).toCombined());
    EXPECT_EQ(TextToShortCut(""), 0);
    EXPECT_EQ(ShortCutToText(0), "");
}

TEST(Menus, MenuContextualMostrado)
{
    TNonVisualComponent form;
    TPopupMenu menu(&form);
    QStringList pulsados;
    for (const char* titulo : {"Grabar", "-", "Oculto", "Deshabilitado"}) {
        auto* item = new TMenuItem(&form);
        item->SetName(QString(titulo) + "1");
        item->SetCaption(titulo);
        item->OnClick = [&pulsados](TComponent* s) { pulsados << dynamic_cast<TMenuItem*>(s)->Caption(); };
        menu.Items()->Add(item);
    }
    menu.Items()->Items(2)->SetVisible(false);
    menu.Items()->Items(3)->SetEnabled(false);
    menu.Items()->Items(0)->SetShortCut(TextToShortCut("Ctrl+G"));
    menu.Popup(100, 50);
    ASSERT_NE(menu.Shown(), nullptr);
    EXPECT_EQ(menu.PopupPoint(), QPoint(100, 50));
    const auto acciones = menu.Shown()->actions();
    ASSERT_EQ(acciones.size(), 3);
    EXPECT_EQ(acciones[0]->text(), "Grabar");
    EXPECT_EQ(acciones[0]->shortcut(), QKeySequence("Ctrl+G"));
    EXPECT_TRUE(acciones[1]->isSeparator());
    EXPECT_FALSE(acciones[2]->isEnabled());
    acciones[0]->trigger();
    EXPECT_EQ(pulsados, QStringList({"Grabar"}));
    menu.Shown()->close();
}
