#pragma once
// The printers of the system and the jobs sent to them: the installed ones,
// the default one, one chosen by name, and each job readied on the
// process-wide printer (Impresora(), Dialogos.h). Behind a seam: tests
// install printers that write every job to a PDF file of its own.
#include <QString>
#include <QStringList>

class QFont;
class QPrinter;

class TProveedorImpresoras {
public:
    virtual ~TProveedorImpresoras() = default;
    virtual QStringList Instaladas() const = 0;
    // Empty when the system has none.
    virtual QString PorDefecto() const = 0;
    // Points Impresora at the installed printer Nombre; false, and Impresora
    // untouched, when there is none of that name.
    virtual bool Elegir(QPrinter& Impresora, const QString& Nombre) = 0;
    // The name of the printer Impresora points at.
    virtual QString Elegida(const QPrinter& Impresora) const = 0;
    // Readies Impresora for a new job titled Titulo.
    virtual void PrepararTrabajo(QPrinter& Impresora, const QString& Titulo) = 0;
};

// Installs other printers (null: the system's through CUPS again); returns
// the previous ones.
TProveedorImpresoras* SetProveedorImpresoras(TProveedorImpresoras* Proveedor);

QStringList ImpresorasInstaladas();
QString ImpresoraPredeterminada();
// The process-wide printer becomes the installed one named Nombre; false
// when there is none of that name.
bool SeleccionarImpresora(const QString& Nombre);
// The printer the next job goes to: the default one until another is
// chosen here or in the print dialog.
QString ImpresoraSeleccionada();
// The process-wide printer, readied for a job titled Titulo: paint on it
// with one QPainter (or hand it to a document's print) right away.
QPrinter& PrepararTrabajoImpresion(const QString& Titulo);
// One job: Lineas in Fuente from the top of the first page, a new page
// when one is full; a line wider than the page goes on below it. False
// when the printer cannot start, continue or end the job.
bool ImprimirLineasTexto(const QStringList& Lineas, const QFont& Fuente, const QString& Titulo);

// --- Page measures of the printer the next job goes to ---
// Resolution in dots per inch, the unprintable margin left and top and the
// whole sheet, all in the printer's dots.
struct TMedidasImpresora {
    int ResolucionX = 0, ResolucionY = 0;
    int DesplazamientoX = 0, DesplazamientoY = 0;
    int AnchoPagina = 0, AltoPagina = 0;
};
TMedidasImpresora MedidasImpresora();
// Tests install fixed measures (null: the process-wide printer's again);
// returns the previous ones.
using TMedidorImpresora = TMedidasImpresora (*)();
TMedidorImpresora SetMedidorImpresora(TMedidorImpresora Medidor);
