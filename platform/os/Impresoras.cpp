/*
 * Chooses the printer, readies jobs on it, prints plain lines of text and reports page measures.
 * The free functions forward to the current provider, the system's unless SetProveedorImpresoras
 * installed another, and hand it the shared printer from Impresora() where one is needed. Page
 * measures have a hook of their own, g_medidor, so replacing the provider does not replace them.
 */
#include "platform/os/Impresoras.h"

#include "platform/os/Dialogos.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// The printers CUPS knows, through Qt's print support.
class TImpresorasSistema : public TProveedorImpresoras {
public:
    QStringList Instaladas() const override { return QPrinterInfo::availablePrinterNames(); }
    QString PorDefecto() const override { return QPrinterInfo::defaultPrinterName(); }
    bool Elegir(QPrinter& Impresora, const QString& Nombre) override
    {
        // Tested before anything is set, so an unknown name leaves the printer as it was.
        if (Nombre.isEmpty() || !Instaladas().contains(Nombre))
            return false;
        // A printer left writing to a file goes back to the device.
        Impresora.setOutputFileName(QString());
        Impresora.setPrinterName(Nombre);
        // The name is read back so that true means the printer really took it.
        return Impresora.printerName() == Nombre;
    }
    QString Elegida(const QPrinter& Impresora) const override { return Impresora.printerName(); }
    void PrepararTrabajo(QPrinter& Impresora, const QString& Titulo) override { Impresora.setDocName(Titulo); }
};

TProveedorImpresoras& ImpresorasSistema()
{
    static TImpresorasSistema sistema;
    return sistema;
}

// Not owned: an installed provider must outlive its use here.
TProveedorImpresoras* g_proveedor = nullptr;

TProveedorImpresoras& Proveedor() { return g_proveedor ? *g_proveedor : ImpresorasSistema(); }

} // namespace

TProveedorImpresoras* SetProveedorImpresoras(TProveedorImpresoras* Nuevo)
{
    // The provider in force, so with none installed it is the system one rather than null.
    TProveedorImpresoras* anterior = &Proveedor();
    g_proveedor = Nuevo;
    return anterior;
}

QStringList ImpresorasInstaladas() { return Proveedor().Instaladas(); }

QString ImpresoraPredeterminada() { return Proveedor().PorDefecto(); }

bool SeleccionarImpresora(const QString& Nombre) { return Proveedor().Elegir(Impresora(), Nombre); }

QString ImpresoraSeleccionada() { return Proveedor().Elegida(Impresora()); }

QPrinter& PrepararTrabajoImpresion(const QString& Titulo)
{
    QPrinter& impresora = Impresora();
    Proveedor().PrepararTrabajo(impresora, Titulo);
    return impresora;
}

bool ImprimirLineasTexto(const QStringList& Lineas, const QFont& Fuente, const QString& Titulo)
{
    QPrinter& impresora = PrepararTrabajoImpresion(Titulo);
    QPainter lienzo;
    if (!lienzo.begin(&impresora))
        return false;
    lienzo.setFont(Fuente);
    const QRect pagina(0, 0, lienzo.device()->width(), lienzo.device()->height());
    const int interlineado = lienzo.fontMetrics().lineSpacing();
    int y = 0;
    for (const QString& linea : Lineas) {
        // Measures the line as wrapped to the page width; the height may run past the page's.
        const QRect medida = lienzo.boundingRect(pagina, Qt::TextWordWrap | Qt::AlignLeft, linea);
        // An empty line still takes one line spacing.
        const int alto = qMax(interlineado, medida.height());
        // On a page 1000 high with lines of 40, the 25th ends exactly at 1000 and stays; the 26th
        // starts a page. The y > 0 test keeps a line taller than a page from leaving a blank sheet
        // before it.
        if (y > 0 && y + alto > pagina.height()) {
            if (!impresora.newPage()) {
                lienzo.end();
                return false;
            }
            y = 0;
        }
        lienzo.drawText(QRect(0, y, pagina.width(), alto), Qt::TextWordWrap | Qt::AlignLeft, linea);
        y += alto;
    }
    return lienzo.end();
}

// ---- Page measures ----

namespace {

TMedidasImpresora MedidasImpresoraActual()
{
    const QPrinter& impresora = Impresora();
    const int resolucion = impresora.resolution();
    QPageLayout pagina = impresora.pageLayout();
    const QRect hoja = pagina.fullRectPixels(resolucion);
    // pagina is a copy, so the printer's layout keeps its units. Points are needed for the
    // division by 72 below: a 12-point margin at 600 dpi gives 100 dots.
    pagina.setUnits(QPageLayout::Point);
    const QMarginsF minimos = pagina.minimumMargins();
    TMedidasImpresora m;
    m.ResolucionX = m.ResolucionY = resolucion;
    m.DesplazamientoX = qRound(minimos.left() * resolucion / 72.0);
    m.DesplazamientoY = qRound(minimos.top() * resolucion / 72.0);
    m.AnchoPagina = hoja.width();
    m.AltoPagina = hoja.height();
    return m;
}

TMedidorImpresora g_medidor = nullptr;

} // namespace

TMedidasImpresora MedidasImpresora() { return g_medidor ? g_medidor() : MedidasImpresoraActual(); }

TMedidorImpresora SetMedidorImpresora(TMedidorImpresora Medidor)
{
    // Unlike the provider's setter, this returns null when no hook was installed; passing that
    // back restores the real measures.
    const TMedidorImpresora anterior = g_medidor;
    g_medidor = Medidor;
    return anterior;
}
