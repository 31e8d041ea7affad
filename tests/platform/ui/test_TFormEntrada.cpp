// A form's OnMouseMove and OnKeyUp see the moves and releases of all its
// controls, once each, and not those of a form placed inside it.
#include "platform/ui/TEdit.h"
#include "platform/ui/TForm.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class EntradaFormulario : public ::testing::Test {
protected:
    TForm form;
    TEdit* edit = nullptr;
    QWidget* panel = nullptr;
    TForm* interior = nullptr;
    TEdit* editInterior = nullptr;
    QStringList movimientos, teclas;

    void SetUp() override
    {
        auto* capa = new QVBoxLayout(&form);
        edit = new TEdit(&form, &form);
        capa->addWidget(edit);
        panel = new QWidget(&form);
        panel->setMinimumHeight(30);
        capa->addWidget(panel);
        // A form inside another, as an MDI child is.
        interior = new TForm(&form, &form);
        auto* capaInterior = new QVBoxLayout(interior);
        editInterior = new TEdit(interior, interior);
        capaInterior->addWidget(editInterior);
        capa->addWidget(interior);
        form.OnMouseMove = [this](TComponent* s, TShiftState shift, int x, int y) {
            movimientos << QString("%1 %2,%3%4").arg(s == &form ? "form" : "?").arg(x).arg(y)
                               .arg(shift & Qt::ShiftModifier ? " shift" : "");
        };
        form.OnKeyUp = [this](TComponent* s, int& key, TShiftState) {
            teclas << QString("%1 %2").arg(s == &form ? "form" : "?", QKeySequence(key).toString());
        };
        form.resize(300, 200);
        form.show();
    }
    void Mover(QWidget* w, QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton, m);
        QApplication::sendEvent(w, &e);
    }
};

} // namespace

TEST_F(EntradaFormulario, MovesOverAnyControlReachTheFormOnceInItsCoordinates)
{
    ASSERT_FALSE(panel->hasMouseTracking());
    Mover(panel, QPoint(3, 4), Qt::ShiftModifier);
    const QPoint enForm = panel->mapTo(&form, QPoint(3, 4));
    Mover(&form, QPoint(1, 2));
    EXPECT_EQ(movimientos, QStringList({QString("form %1,%2 shift").arg(enForm.x()).arg(enForm.y()), "form 1,2"}));

    // A tracked control that leaves the move to its parents: still once.
    movimientos.clear();
    panel->setMouseTracking(true);
    form.setMouseTracking(true);
    Mover(panel, QPoint(5, 5));
    EXPECT_EQ(movimientos.size(), 1);

    // The inner form's controls belong to it.
    movimientos.clear();
    Mover(editInterior, QPoint(2, 2));
    EXPECT_TRUE(movimientos.isEmpty());
}

TEST_F(EntradaFormulario, KeyReleasesOfItsControlsReachTheFormOnce)
{
    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(&form, Qt::Key_F5);
    // A control that leaves its releases to its parents.
    panel->setFocusPolicy(Qt::StrongFocus);
    QTest::keyClick(panel, Qt::Key_C);
    EXPECT_EQ(teclas, QStringList({"form A", "form A", "form F5", "form C"}));

    teclas.clear();
    int interiores = 0;
    interior->OnKeyUp = [&](TComponent*, int&, TShiftState) { ++interiores; };
    QTest::keyClick(editInterior, Qt::Key_B);
    auto* panelInterior = new QWidget(interior);
    panelInterior->setFocusPolicy(Qt::StrongFocus);
    QTest::keyClick(panelInterior, Qt::Key_D);
    EXPECT_EQ(interiores, 2);
    EXPECT_TRUE(teclas.isEmpty());
}
