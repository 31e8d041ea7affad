/*
 * Scales a form by M/D in whole numbers, with one rounding rule for fonts, positions and limits.
 * The fonts of the form and its controls are set first, from values gathered beforehand; then a
 * walk down the widget tree scales limits and positions, and the form's own limits and size come
 * last. Widgets without a component are not scaled themselves, but the walk goes through them to
 * reach components nested inside.
 */
#include "platform/ui/ScaleBy.h"

#include "platform/component/TComponent.h"

#include <QFont>
#include <QLayout>
#include <QList>
#include <QWidget>
#include <cstdint>
#include <cstdlib>

int MulDiv(int A, int B, int C)
{
    if (C == 0)
        return -1;
    const int64_t producto = int64_t(A) * int64_t(B);
    const int64_t divisor = C;
    const bool negativo = (producto < 0) != (divisor < 0);
    const uint64_t p = uint64_t(std::llabs(producto));
    const uint64_t d = uint64_t(std::llabs(divisor));
    // Adding half the divisor rounds the magnitude to nearest: 5 × 3 / 2 gives (15 + 1) / 2 = 8,
    // and -5 × 3 / 2 gives -8 because the sign returns afterwards.
    const uint64_t q = (p + d / 2) / d;
    return int(negativo ? -int64_t(q) : int64_t(q));
}

namespace {

QFont FuenteEscalada(QFont fuente, int M, int D)
{
    // Qt gives -1 for the unit a font was not set in, so only the unit in use is scaled.
    if (fuente.pointSize() > 0)
        fuente.setPointSize(MulDiv(fuente.pointSize(), M, D));
    else if (fuente.pixelSize() > 0)
        fuente.setPixelSize(MulDiv(fuente.pixelSize(), M, D));
    return fuente;
}

void EscalarLimites(QWidget* w, int M, int D)
{
    const QSize minimo = w->minimumSize();
    if (minimo.width() > 0 || minimo.height() > 0)
        w->setMinimumSize(MulDiv(minimo.width(), M, D), MulDiv(minimo.height(), M, D));
    const QSize maximo = w->maximumSize();
    // QWIDGETSIZE_MAX means no upper limit; scaling it down would turn it into a real one.
    w->setMaximumSize(maximo.width() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : MulDiv(maximo.width(), M, D),
                      maximo.height() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : MulDiv(maximo.height(), M, D));
}

bool ColocadoPorLayout(const QWidget* w)
{
    const QWidget* padre = w->parentWidget();
    return padre && padre->layout() && padre->layout()->indexOf(w) >= 0;
}

// Every control of the form, Qt's inner widgets left out.
void Controles(QWidget* padre, QList<QWidget*>& lista)
{
    for (QObject* o : padre->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        if (ComponentOf(w))
            lista << w;
        Controles(w, lista);
    }
}

void EscalarHijos(QWidget* padre, int M, int D)
{
    for (QObject* o : padre->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        if (ComponentOf(w)) {
            EscalarLimites(w, M, D);
            if (!ColocadoPorLayout(w)) {
                const QRect g = w->geometry();
                const int izquierda = MulDiv(g.left(), M, D);
                const int arriba = MulDiv(g.top(), M, D);
                // Width comes from the scaled edges: at 3/2, left 3 and width 5 become left 5 and
                // right edge 12, so width 7, and a neighbour starting at 8 also lands on 12.
                w->setGeometry(izquierda, arriba, MulDiv(g.left() + g.width(), M, D) - izquierda,
                               MulDiv(g.top() + g.height(), M, D) - arriba);
            }
        }
        EscalarHijos(w, M, D);
    }
}

} // namespace

void ScaleBy(QWidget* Form, int M, int D)
{
    if (!Form || M == D || D == 0)
        return;
    // Every control gets its own scaled font: what it shows now, whether its
    // own or its parent's (style sheets stop fonts passing down).
    QList<QWidget*> controles;
    Controles(Form, controles);
    // Read before any font is set: the form's new font can reach its children, and they would then
    // be scaled twice.
    QList<QFont> fuentes;
    for (QWidget* w : controles)
        fuentes << FuenteEscalada(w->font(), M, D);
    Form->setFont(FuenteEscalada(Form->font(), M, D));
    for (int i = 0; i < controles.size(); ++i)
        controles[i]->setFont(fuentes[i]);
    EscalarHijos(Form, M, D);
    EscalarLimites(Form, M, D);
    Form->resize(MulDiv(Form->width(), M, D), MulDiv(Form->height(), M, D));
}
