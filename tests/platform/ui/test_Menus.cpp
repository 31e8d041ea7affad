/*
 * Checks the menu item tree, the text form of shortcuts, the popup menu built from the tree and
 * the clickable group bar. Menu items are created with the form as owner and then hung from a
 * parent item, so being owned and being placed are separate things. Popup turns the visible items
 * into the actions of a QMenu, which the tests read through Shown, trigger and close. The group
 * bar makes widgets for its entries only while their group is open.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TGroupBar.h"
#include "platform/ui/TImageList.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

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
    // B goes between A and C; valid positions run from 0 to 2 afterwards, so item 3 and an insert
    // at 5 are refused.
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
    // C now hangs from A, and the menu is found by going up through A.
    EXPECT_EQ(c->GetParentMenu(), &menu);
    delete b;
    EXPECT_EQ(menu.Items()->Count(), 1);
    // Freeing A does not free C, which belongs to the form; it is only left without a parent or a
    // menu.
    delete a;
    EXPECT_EQ(c->Parent(), nullptr);
    EXPECT_EQ(c->GetParentMenu(), nullptr);
}

TEST(Menus, Atajos)
{
    // Here the plus sign is both the separator and the key, so splitting at each plus would lose
    // the key.
    EXPECT_EQ(ShortCutToText(TextToShortCut("Ctrl++")), "Ctrl++");
    EXPECT_EQ(ShortCutToText(TextToShortCut("Ctrl+N")), "Ctrl+N");
    // The number is Qt's own combined key value, and 0 means no shortcut.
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
    // The hidden third item gets no action, so the four items give three and action 2 is
    // Deshabilitado.
    ASSERT_EQ(acciones.size(), 3);
    EXPECT_EQ(acciones[0]->text(), "Grabar");
    EXPECT_EQ(acciones[0]->shortcut(), QKeySequence("Ctrl+G"));
    EXPECT_TRUE(acciones[1]->isSeparator());
    EXPECT_FALSE(acciones[2]->isEnabled());
    acciones[0]->trigger();
    EXPECT_EQ(pulsados, QStringList({"Grabar"}));
    menu.Shown()->close();
}

// An owner-drawn menu asks its items for their heights and lets them paint
// themselves; separators of "-" items too. A plain menu keeps the style's.
TEST(Menus, MenuPropioMideYPintaPorSusElementos)
{
    TNonVisualComponent form;
    for (bool propio : {true, false}) {
        TPopupMenu menu(&form);
        menu.SetOwnerDraw(propio);
        QStringList pintados;
        for (const char* titulo : {"Abrir", "-", "--", "Cerrar"}) {
            auto* item = new TMenuItem(&form);
            item->SetCaption(titulo);
            // Both menus get this handler, but only the owner-drawn one uses its heights: 31, 9, 5
            // and 31 for the four captions.
            item->OnMeasureItem = [](TComponent* s, int&, int& alto) {
                const QString c = dynamic_cast<TMenuItem*>(s)->Caption();
                alto = c == "-" ? 9 : c == "--" ? 5 : 31;
            };
            if (QString(titulo) == "--")
                item->OnDrawItem = [&pintados](TComponent* s, TCanvas&, const QRect&, bool) {
                    pintados << dynamic_cast<TMenuItem*>(s)->Caption();
                };
            menu.Items()->Add(item);
        }
        menu.Popup(10, 10);
        QMenu* qmenu = menu.Shown();
        ASSERT_NE(qmenu, nullptr);
        const auto acciones = qmenu->actions();
        ASSERT_EQ(acciones.size(), 4);
        QList<int> altos;
        for (QAction* a : acciones)
            altos << qmenu->actionGeometry(a).height();
        if (propio) {
            EXPECT_EQ(altos, QList<int>({31, 9, 5, 31}));
            // Painting the menu into a picture makes the draw handlers run at once, without
            // waiting for the screen.
            qmenu->grab();
            EXPECT_TRUE(pintados.contains("--"));
        } else {
            EXPECT_NE(altos, QList<int>({31, 9, 5, 31}));
            qmenu->grab();
            EXPECT_TRUE(pintados.isEmpty());
        }
        qmenu->close();
    }
}

// Groups open and close on their caption, entries are indented and carry
// their pictures, and a click reaches the entry's handler; a bar refilled
// from inside a click survives it.
TEST(GroupBar, GruposEntradasYClics)
{
    TNonVisualComponent form;
    TImageList imagenes(&form);
    QPixmap roja(16, 16);
    roja.fill(Qt::red);
    const int indice = imagenes.Add(roja);
    TGroupBar barra(&form, nullptr);
    barra.Images = &imagenes;
    barra.resize(200, 400);
    auto* grupo = new TGroup;
    grupo->Caption = "Ventas";
    barra.AddGroup(grupo);
    TGroupItem* uno = grupo->AddItem();
    uno->Caption = "Pedidos";
    uno->ImageIndex = indice;
    TGroupItem* dos = grupo->AddItem();
    dos->Caption = "Facturas";
    dos->IndentLevel = 2;
    TGroupItem* oculto = grupo->AddItem();
    oculto->Visible = false;
    QStringList pulsados;
    uno->OnClick = [&](TComponent* s) { pulsados << dynamic_cast<TGroupItem*>(s)->Caption; };
    dos->OnClick = [&](TComponent*) {
        // Noted before the bar is cleared; the group and its entries are not touched after this
        // click.
        pulsados << "rehecha";
        barra.ClearGroups(); // the bar refilled by the click it runs
    };
    barra.show();
    // closed: only the caption
    EXPECT_NE(barra.CaptionWidget(grupo), nullptr);
    EXPECT_EQ(barra.ItemWidget(uno), nullptr);
    QTest::mouseClick(barra.CaptionWidget(grupo), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(grupo->Opened);
    QWidget* boton = barra.ItemWidget(uno);
    ASSERT_NE(boton, nullptr);
    EXPECT_FALSE(static_cast<QToolButton*>(boton)->icon().isNull());
    EXPECT_EQ(barra.ItemWidget(oculto), nullptr);
    EXPECT_GT(barra.ItemWidget(dos)->styleSheet().indexOf("margin-left: 32px"), 0);
    // The first entry's handler leaves the bar alone, so the second one's widget can still be
    // fetched.
    QTest::mouseClick(boton, Qt::LeftButton);
    QTest::mouseClick(barra.ItemWidget(dos), Qt::LeftButton);
    // processEvents alone does not carry out deletions put off with deleteLater, so they are
    // forced here, while the test can still notice if the bar breaks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(pulsados, QStringList({"Pedidos", "rehecha"}));
    EXPECT_EQ(barra.GroupCount(), 0);
}
