// Tree views on paper and the search of a node by its text.
#include "genew/frame/GENEINIC_Arbol.h"

#include "genew/common/RutinasOpciones.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/os/Dialogos.h"
#include "platform/os/Impresoras.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TTreeView.h"

#include <QPainter>
#include <QPrinter>
#include <functional>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The shared print dialog of the data module; before it exists, the same
// system dialog.
bool DialogoImpresora()
{
    if (ModuloDatos && ModuloDatos->PrintDialog1)
        return ModuloDatos->PrintDialog1->Execute();
    return Dialogos().ElegirImpresora(false);
}

// The visible area, as large as the page allows without distorting it.
// A printer that cannot take the job prints nothing.
void ImprimirAreaVisible(TTreeView& TreeView, const QString& Titulo)
{
    const QPixmap area = TreeView.VisibleArea();
    QPainter lienzo;
    if (!lienzo.begin(&PrepararTrabajoImpresion(Titulo)))
        return;
    const QSize pagina(lienzo.device()->width(), lienzo.device()->height());
    if (!area.isNull())
        lienzo.drawPixmap(QRect(QPoint(0, 0), area.size().scaled(pagina, Qt::KeepAspectRatio)), area);
    lienzo.end();
}

} // namespace

QString TextoTreeView(const TTreeView& TreeView)
{
    QString texto;
    for (const QTreeWidgetItem* nodo : TreeView.Nodes()) {
        const int nivel = TTreeView::Level(nodo);
        if (nivel == 0)
            texto += CRLF;
        texto += QString(5 * nivel, u' ') + QStringLiteral(" - ") +
                 TTreeView::Text(nodo).replace(u'|', QStringLiteral(", ")) + CRLF;
    }
    return texto;
}

void TfGENEINIC::ImprimirTreeView(TTreeView* TreeView, const QString& Parametros)
{
    if (!TreeView)
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea imprimir solo el área visible?"), QStringLiteral("NO"), respuesta);
    if (!DialogoImpresora())
        return;
    QString titulo;
    LeerValorTexto(QStringLiteral("Titulo"), Parametros, titulo);
    if (respuesta == QLatin1String("SI")) {
        ImprimirAreaVisible(*TreeView, titulo);
        return;
    }
    // Without a title the printout keeps a margin of five.
    TModuloDatos::ImprimirTexto(TextoTreeView(*TreeView), titulo,
                                titulo.isEmpty() ? QStringLiteral("Margen=5") : QString());
}

bool TfGENEINIC::BuscarNodoTreeView(TTreeView* TW, const QString& Texto)
{
    if (!TW)
        return false;
    const QString buscado = Texto.toUpper();
    const QList<QTreeWidgetItem*> nodos = TW->Nodes();
    const std::function<bool(const QString&)> pasadas[] = {
        [&](const QString& t) { return t == buscado; },
        [&](const QString& t) { return t.startsWith(buscado); },
        [&](const QString& t) { return t.contains(buscado); },
    };
    for (const auto& coincide : pasadas)
        for (QTreeWidgetItem* nodo : nodos)
            if (coincide(TTreeView::Text(nodo).toUpper())) {
                TW->SetSelected(nodo);
                TW->MakeVisible(nodo);
                TW->setFocus();
                return true;
            }
    return false;
}
