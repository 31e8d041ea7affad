/*
 * Prints or previews the incidents of a number range, one detail block per row. The constructor
 * lays out the title, detail and footer bands in code over a query on the general database. The
 * caller then sets NumeroDesde and NumeroHasta and calls Imprimir or Previsualizar, which both go
 * through Preparar to set the title and logo and open the query. As each detail band is printed,
 * its BeforePrint handler copies the three long texts of the current row into memos, while the
 * short values are bound by field name.
 */
#include "manager/GEQRLINA.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/tools/GENEPREV.h"
#include "platform/component/TApplication.h"
#include "platform/db/TField.h"
#include "platform/report/TQuickRep.h"

namespace {

// Positions in the report's pixels (96 an inch).
constexpr int Margen = 8;
// Width left for a caption before its value: values start at 8 + 16 + 200 = 224 pixels.
constexpr int AnchoEtiqueta = 200;
constexpr int Alto = 18;

} // namespace

namespace {

// The window is returned as a plain QObject because Previsualizar needs no more than its destroyed
// signal.
QObject* AbrirVistaPrevia(TQuickRep* Informe)
{
    auto* previa = new TfGENEPREV(Application());
    previa->SetQuickReport(Informe);
    previa->show();
    return previa;
}

} // namespace

// A replaceable function pointer: another function can be put here before Previsualizar runs, and
// null makes it answer with a message instead.
TfGEQRLINA::TVisualizarInforme TfGEQRLINA::VisualizarInforme = AbrirVistaPrevia;

TfGEQRLINA::TfGEQRLINA(TComponent* owner) : TForm(owner)
{
    // The newest form takes the global pointer, even when an earlier one still exists.
    fGEQRLINA = this;
    SetName(QStringLiteral("fGEQRLINA"));

    Table1 = new TKVOQuery(this);
    // The bound texts below look their data set up by this name, so it must stay equal to their
    // DataSetName.
    Table1->SetName(QStringLiteral("Table1"));
    Table1->SetDatabaseName(QStringLiteral("DatabaseGeneral"));

    QuickRep = new TQuickRep(this);
    QuickRep->SetName(QStringLiteral("QuickRep"));
    QuickRep->DataSet = Table1;
    QuickRep->Page.TopMargin = QuickRep->Page.BottomMargin = 10;
    QuickRep->Page.LeftMargin = QuickRep->Page.RightMargin = 10;

    const auto etiqueta = [this](TQRBand* Banda, const QString& Texto, int X, int Y, bool Negrita = false) {
        auto* l = new TQRLabel(this, Banda);
        l->Caption = Texto;
        l->Left = X;
        l->Top = Y;
        l->Font.Bold = Negrita;
        return l;
    };
    const auto valor = [this](TQRBand* Banda, const QString& Campo, int X, int Y) {
        auto* t = new TQRDBText(this, Banda);
        t->SetName(QStringLiteral("QRDB") + Campo);
        t->DataSetName = QStringLiteral("Table1");
        t->DataField = Campo;
        t->Left = X;
        t->Top = Y;
        return t;
    };
    // Memos are not bound to a field; BandaDetalleBeforePrint fills them. They start three lines
    // high (54 pixels) and may stretch with longer text.
    const auto memo = [this](TQRBand* Banda, const QString& Nombre, int Y) {
        auto* m = new TQRMemo(this, Banda);
        m->SetName(Nombre);
        m->Left = Margen + 16;
        m->Top = Y;
        m->Width = 640;
        m->Height = 3 * Alto;
        m->WordWrap = true;
        m->AutoStretch = true;
        return m;
    };

    BandaTitulo = new TQRBand(this, QuickRep, TQRBandType::rbTitle);
    BandaTitulo->SetName(QStringLiteral("BandaTitulo"));
    BandaTitulo->Height = 70;
    Logo = new TQRImage(this, BandaTitulo);
    Logo->SetName(QStringLiteral("Logo"));
    Logo->Left = Margen;
    Logo->Width = 120;
    Logo->Height = 60;
    Logo->Stretch = true;
    Titulo = etiqueta(BandaTitulo, QString(), 200, 20, true);
    Titulo->SetName(QStringLiteral("Titulo"));
    Titulo->Font.Size = 14;

    BandaDetalle = new TQRBand(this, QuickRep, TQRBandType::rbDetail);
    BandaDetalle->SetName(QStringLiteral("BandaDetalle"));
    // Running top position within the detail band. The first section title lands at 9 and leaves y
    // at 29, its three lines go to 29, 47 and 65, and the next title to 83 + 9 = 92. A new line
    // therefore moves down whatever is added after it.
    int y = 0;
    const auto seccion = [&](const QString& Texto) {
        y += Alto / 2;
        etiqueta(BandaDetalle, Texto, Margen, y, true);
        y += Alto + 2;
    };
    const auto linea = [&](const QString& Texto, const QString& Campo) {
        etiqueta(BandaDetalle, Texto, Margen + 16, y);
        valor(BandaDetalle, Campo, Margen + 16 + AnchoEtiqueta, y);
        y += Alto;
    };
    seccion(QStringLiteral("Identificación de la Incidencia"));
    linea(QStringLiteral("Número Incidencia:"), QStringLiteral("NumeroIncidencia"));
    linea(QStringLiteral("Fecha:"), QStringLiteral("Fecha"));
    linea(QStringLiteral("Hora:"), QStringLiteral("Hora"));
    seccion(QStringLiteral("Origen"));
    linea(QStringLiteral("Código Usuario:"), QStringLiteral("CodigoUsuario"));
    linea(QStringLiteral("Código Empresa:"), QStringLiteral("CodigoEmpresa"));
    linea(QStringLiteral("Aplicación:"), QStringLiteral("Aplicacion"));
    linea(QStringLiteral("Programa:"), QStringLiteral("Programa"));
    seccion(QStringLiteral("Condiciones en que se produce la incidencia"));
    linea(QStringLiteral("Sistema Operativo:"), QStringLiteral("SistemaOperativo"));
    linea(QStringLiteral("Número de Usuarios Activos:"), QStringLiteral("NumeroUsuariosActivos"));
    MemoCondiciones = memo(BandaDetalle, QStringLiteral("MemoCondiciones"), y);
    // The memo helper does not advance y, so its three lines are added here; without this the next
    // section would overprint it.
    y += 3 * Alto;
    seccion(QStringLiteral("Descripción de la incidencia"));
    MemoDescripcion = memo(BandaDetalle, QStringLiteral("MemoDescripcion"), y);
    y += 3 * Alto;
    seccion(QStringLiteral("Observaciones"));
    MemoObservaciones = memo(BandaDetalle, QStringLiteral("MemoObservaciones"), y);
    y += 3 * Alto;
    // Set last, once y holds the total height, with one spare line under the final memo.
    BandaDetalle->Height = y + Alto;
    BandaDetalle->BeforePrint = [this](TComponent*, bool& Imprimir) { BandaDetalleBeforePrint(Imprimir); };

    BandaPie = new TQRBand(this, QuickRep, TQRBandType::rbPageFooter);
    BandaPie->SetName(QStringLiteral("BandaPie"));
    BandaPie->Height = 30;
    Pagina = new TQRSysData(this, BandaPie);
    Pagina->SetName(QStringLiteral("Pagina"));
    Pagina->Data = TQRSysDataType::qrsPageNumber;
    Pagina->Text = QStringLiteral("Página ");
    Pagina->Left = Margen;
    Pagina->Top = 6;
    FechaImpresion = new TQRSysData(this, BandaPie);
    FechaImpresion->SetName(QStringLiteral("ImpresoEl"));
    FechaImpresion->Data = TQRSysDataType::qrsDate;
    FechaImpresion->Text = QStringLiteral("Impreso el ");
    FechaImpresion->Left = 520;
    FechaImpresion->Top = 6;

    // Both steps need the query and the bands built above. Without fGENEINIC they are skipped and
    // the margins set earlier stay in force.
    TModuloDatos::EjecutarCreacion(this, [this] {
        if (fGENEINIC) {
            fGENEINIC->AbrirTablasForm(this);
            fGENEINIC->AplicarParametrosQuickReport(this, QuickRep);
        }
    });
}

TfGEQRLINA::~TfGEQRLINA()
{
    // A later form may have taken the global pointer, which must then be left alone.
    if (fGEQRLINA == this)
        fGEQRLINA = nullptr;
}

// Can be called again on the same form: the title is set anew and the query is closed and rebuilt
// from the current range.
bool TfGEQRLINA::Preparar()
{
    Titulo->Caption = QStringLiteral("Informe de Incidencias de la Aplicación");
    QuickRep->ReportTitle = Titulo->Caption;
    try {
        Logo->Picture = TfGENEINIC::LogoEmpresaInforme(RutaLogotipoEmpresa, QSize(Logo->Width, Logo->Height)).toImage();
    } catch (const std::exception&) {
        // a report without logo
    }
    Table1->Close();
    // Both ends are included, so 5 and 7 select 5, 6 and 7. A start above the end selects no row,
    // and the initial 0 and 0 select just number 0. The limits are ints, so nothing but digits and
    // a sign joins the SQL text.
    Table1->SQL().SetText(QStringLiteral("SELECT * FROM INCAPLIC WHERE NumeroIncidencia >= ") +
                          QString::number(NumeroDesde) + QStringLiteral(" AND NumeroIncidencia <= ") +
                          QString::number(NumeroHasta) + QStringLiteral(" ORDER BY NumeroIncidencia"));
    return TModuloDatos::EjecutarQuery(Table1, QStringLiteral("Open"));
}

// Runs before each detail band is printed, with the query on the row being printed. The band's
// print flag is left as it came.
void TfGEQRLINA::BandaDetalleBeforePrint(bool&)
{
    const std::pair<TQRMemo*, const char*> memos[] = {
        {MemoCondiciones, "Condiciones"}, {MemoDescripcion, "Descripcion"}, {MemoObservaciones, "Observaciones"}};
    for (const auto& [m, campo] : memos) {
        const TField* f = Table1->FindField(QString::fromLatin1(campo));
        // A missing field empties the memo, so that the text of the previous incident does not
        // remain.
        m->Lines.SetText(f ? f->AsString() : QString());
    }
}

bool TfGEQRLINA::Imprimir()
{
    // The order matters: when the query did not open, the printer is not reached.
    return Preparar() && ModuloDatos && ModuloDatos->ImprimirQR(QuickRep, QString());
}

// After true the form belongs to the preview window and must not be deleted by the caller. After
// false no deletion has been arranged and the form stays with the caller.
bool TfGEQRLINA::Previsualizar()
{
    if (!Preparar())
        return false;
    if (!VisualizarInforme) {
        MensajeAviso(QStringLiteral("La visualización previa de informes no está disponible en esta instalación."));
        return false;
    }
    QObject* ventana = VisualizarInforme(QuickRep);
    if (!ventana)
        return false;
    // The window shows this form's report: the form goes when the window does.
    connect(ventana, &QObject::destroyed, this, &QObject::deleteLater);
    return true;
}
