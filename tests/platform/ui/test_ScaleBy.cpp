/*
 * Checks the arithmetic and the effect of scaling a form by a ratio such as 144/96. MulDiv is
 * tried on plain numbers, then ScaleBy on a form whose panel, buttons and fonts must grow by half.
 * The expected geometry rests on MulDiv's rounding, so a change there shows up in both tests.
 */
#include "platform/ui/ScaleBy.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TPanel.h"

#include "support/TestSupport.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(ScaleBy, MulDivRedondea)
{
    struct Caso {
        int a, b, c, esperado;
    };
    // Halves round away from zero: 10*120/96 is 12.5 and gives 13, and -12.5 gives -13. A zero
    // divisor gives -1.
    const Caso casos[] = {
        {22, 144, 96, 33}, {10, 120, 96, 13}, {-10, 120, 96, -13}, {10, -120, 96, -13},
        {1, 1, 2, 1},      {1, 1, 3, 0},      {100, 96, 120, 80},   {5, 5, 0, -1},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.esperado) << c.a << "*" << c.b << "/" << c.c;
    EXPECT_EQ(MulDiv(2000000000, 3, 4), 1500000000) << "the product in 64 bits";
}

TEST(ScaleBy, PosicionesTamanosYFuentes)
{
    TForm form;
    form.resize(400, 300);
    form.setFont(QFont("DejaVu Sans", 8));
    form.setMinimumSize(200, 100);
    auto* panel = new TPanel(&form, &form);
    panel->setGeometry(0, 0, 400, 41);
    auto* izquierdo = new TButton(&form, panel);
    izquierdo->setGeometry(5, 5, 75, 25);
    auto* derecho = new TButton(&form, panel);
    derecho->setGeometry(80, 5, 75, 25);
    derecho->setFont(QFont("DejaVu Serif", 10));
    // Controls a layout places keep to it.
    auto* caja = new TPanel(&form, &form);
    caja->setGeometry(0, 100, 200, 100);
    auto* capa = new QVBoxLayout(caja);
    auto* enCapa = new TButton(&form, caja);
    capa->addWidget(enCapa);

    ScaleBy(&form, 144, 96);
    EXPECT_EQ(form.size(), QSize(600, 450));
    EXPECT_EQ(form.minimumSize(), QSize(300, 150));
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 600, 62));
    // Edges are scaled, not widths: 75 by itself would give 113, and 8+113 would run one pixel
    // into the neighbour at 120.
    EXPECT_EQ(izquierdo->geometry(), QRect(8, 8, 112, 37)) << "(5,5)-(80,30) to (8,8)-(120,45)";
    EXPECT_EQ(derecho->x(), izquierdo->x() + izquierdo->width()) << "neighbours stay neighbours";
    EXPECT_EQ(form.font().pointSize(), 12);
    EXPECT_EQ(izquierdo->font().pointSize(), 12);
    EXPECT_EQ(derecho->font().family(), "DejaVu Serif");
    EXPECT_EQ(derecho->font().pointSize(), 15);
    EXPECT_EQ(enCapa->font().pointSize(), 12);

    ScaleBy(&form, 96, 96);
    EXPECT_EQ(form.size(), QSize(600, 450)) << "nothing to scale";
}
