/*
 * Records incidents of the application in INCAPLIC and prints the one on screen. The constructor
 * builds the panel from a few local helpers that place a label and a bound control on each row,
 * then adds a print button to the existing control panel. A new incident starts with its number,
 * date, time, user and platform filled in. Printing hands the current number to a TfGEQRLINA
 * report, which is destroyed here unless its preview remains open.
 */
#include "manager/GENEINAP.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasSistema.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOTable.h"
#include "manager/GEQRLINA.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TDBComboBox.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBMemo.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

const QStringList& TfGENEINAP::SistemasOperativos()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order here is the order in which the choices are added to the combo box.
    static const QStringList lista = {"Windows 95", "Windows 98", "Windows ME",    "Windows NT", "Windows 2000",
                                      "Windows XP", "Windows Vista", "Windows 7", "OS/2"};
    return lista;
}

const QStringList& TfGENEINAP::Aplicaciones()
{
    static const QStringList lista = {
        QStringLiteral("Gestor de Aplicaciones"), QStringLiteral("Nóminas"),          QStringLiteral("Contabilidad"),
        QStringLiteral("Cartera de Efectos"),     QStringLiteral("Almacenes"),        QStringLiteral("Facturación"),
        QStringLiteral("Cartera de Pedidos"),     QStringLiteral("Cartera de Compras"),
        QStringLiteral("Ofertas a Clientes"),     QStringLiteral("Control de Producción"),
        QStringLiteral("Control de Presencia"),   QStringLiteral("Etiqueta Odette"), QStringLiteral("Fabricación")};
    return lista;
}

TfGENEINAP::TfGENEINAP(TComponent* owner) : TfMantenimientoEstandar(owner, TVariante::Ficha)
{
    fGENEINAP = this;
    SetName(QStringLiteral("fGENEINAP"));
    SetCaption(QStringLiteral("Introducción de Incidencias de la Aplicación"));
    Table1->SetTableName(QStringLiteral("INCAPLIC"));

    auto* panel = new TPanel(this, this);
    panel->SetName(QStringLiteral("PanelDatos"));
    auto* rejilla = new QGridLayout(panel);
    // The helpers share this counter by reference. The label is placed without advancing it and
    // the control advances it afterwards, so both land on the same row: the first field puts its
    // label at 0,0 and its control at 0,1, and leaves the counter at 1. The label therefore has to
    // be created first.
    int fila = 0;
    const auto etiqueta = [&](const QString& Texto) {
        auto* l = new TLabel(this, panel);
        l->SetCaption(Texto);
        rejilla->addWidget(l, fila, 0);
    };
    const auto edit = [&](const QString& Campo, const QString& Texto) {
        etiqueta(Texto);
        auto* e = new TDBEdit(this, panel);
        // The component name comes from the column, so Fecha gives EditFecha. Memos and combo
        // boxes are also named with Edit in front.
        e->SetName(QStringLiteral("Edit") + Campo);
        e->SetDataSource(DataSource1);
        e->SetDataField(Campo);
        rejilla->addWidget(e, fila++, 1);
        return e;
    };
    const auto memo = [&](const QString& Campo, const QString& Texto) {
        etiqueta(Texto);
        auto* m = new TDBMemo(this, panel);
        m->SetName(QStringLiteral("Edit") + Campo);
        m->SetDataSource(DataSource1);
        m->SetDataField(Campo);
        m->setMaximumHeight(60);
        rejilla->addWidget(m, fila++, 1);
        return m;
    };
    const auto lista = [&](const QString& Campo, const QString& Texto, const QStringList& Valores) {
        etiqueta(Texto);
        auto* c = new TDBComboBox(this, panel);
        c->SetName(QStringLiteral("Edit") + Campo);
        // This style allows choosing from the list but not typing other text.
        c->SetStyle(csDropDownList);
        c->addItems(Valores);
        c->SetDataSource(DataSource1);
        c->SetDataField(Campo);
        rejilla->addWidget(c, fila++, 1);
        return c;
    };
    EditNumeroIncidencia = edit(QStringLiteral("NumeroIncidencia"), QStringLiteral("Número Incidencia"));
    EditFecha = edit(QStringLiteral("Fecha"), QStringLiteral("Fecha"));
    EditHora = edit(QStringLiteral("Hora"), QStringLiteral("Hora"));
    EditCodigoUsuario = edit(QStringLiteral("CodigoUsuario"), QStringLiteral("Código Usuario"));
    EditCodigoEmpresa = edit(QStringLiteral("CodigoEmpresa"), QStringLiteral("Código Empresa"));
    EditDescripcion = memo(QStringLiteral("Descripcion"), QStringLiteral("Descripción"));
    EditCondiciones = memo(QStringLiteral("Condiciones"), QStringLiteral("Condiciones"));
    EditSistemaOperativo = lista(QStringLiteral("SistemaOperativo"), QStringLiteral("Sistema Operativo"),
                                 SistemasOperativos());
    EditNumeroUsuariosActivos = edit(QStringLiteral("NumeroUsuariosActivos"), QStringLiteral("Usuarios Activos"));
    EditAplicacion = lista(QStringLiteral("Aplicacion"), QStringLiteral("Aplicación"), Aplicaciones());
    EditPrograma = edit(QStringLiteral("Programa"), QStringLiteral("Programa"));
    EditObservaciones = memo(QStringLiteral("Observaciones"), QStringLiteral("Observaciones"));
    rejilla->setColumnStretch(1, 1);

    pbImprimir = new TButton(this, PanelControl);
    pbImprimir->SetName(QStringLiteral("pbImprimir"));
    pbImprimir->SetCaption(QStringLiteral("&Imprimir"));
    pbImprimir->setToolTip(QStringLiteral("Imprimir la incidencia actual"));
    PanelControl->layout()->addWidget(pbImprimir);
    connect(pbImprimir, &QPushButton::clicked, this, [this] { pbImprimirClick(pbImprimir); });

    // Position 1 puts the panel second in the form's layout, and the stretch of 1 lets it take
    // spare height.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, panel, 1);
    resize(640, 560);

    SetEditClave(EditNumeroIncidencia);
    CrearFormulario();
}

TfGENEINAP::~TfGENEINAP()
{
    // Another instance may have taken over the global since; in that case it is left alone.
    if (fGENEINAP == this)
        fGENEINAP = nullptr;
}

void TfGENEINAP::FormCreatePropio()
{
    CampoClave = QStringLiteral("NumeroIncidencia");
    IndiceBusqueda.clear();
    DocumentacionElectronica1->SetEnabled(false);
    CopiarRegistrosaOtrasEmpresas1->SetVisible(false);
    // The main form may not exist, in which case the constructor's size stands.
    if (fGENEINIC)
        fGENEINIC->SetFormDimensionStd(this, QStringLiteral("Design,NoSizeable"));
}

void TfGENEINAP::ValoresDefecto()
{
    Table1->FieldByName(QStringLiteral("NumeroIncidencia"))
        ->SetAsInteger(TModuloDatos::ContadorLinea(Table1, 1, -1, -1));
    Table1->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(Date());
    Table1->FieldByName(QStringLiteral("Hora"))->SetAsDateTime(Time());
    Table1->FieldByName(QStringLiteral("CodigoUsuario"))->SetAsString(CodigoUsuarioActual);
    // Linux names pass the column's width: cut, as the incident writer does.
    TField* sistema = Table1->FieldByName(QStringLiteral("SistemaOperativo"));
    const QString plataforma = LeerValorTexto(QStringLiteral("Plataforma"), DescripcionSistemaOperativo());
    // The size is tested because cutting to 0 characters would leave the text empty. With a size
    // of 20 the first 20 characters are kept; with a size of 0 the text is written whole.
    sistema->SetAsString(sistema->Size() > 0 ? plataforma.left(sistema->Size()) : plataforma);
}

void TfGENEINAP::pbImprimirClick(TComponent*)
{
    // Without a current row there is no number to give to the report.
    if (!Table1->Active() || Table1->IsEmpty())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    auto* informe = new TfGEQRLINA(this);
    // Both ends of the range get the same number, so incident 42 is printed as 42 to 42 and no
    // other is included.
    informe->NumeroDesde = informe->NumeroHasta =
        Table1->FieldByName(QStringLiteral("NumeroIncidencia"))->AsInteger();
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea realizar una visualización previa?"), QStringLiteral("NO"), respuesta);
    // Decides who destroys the report. It becomes true only when Previsualizar says that the
    // preview is still open; the report then outlives this method, owned by the form. After
    // printing, or when no preview stays open, it is deleted below.
    bool enVista = false;
    try {
        if (respuesta == QLatin1String("SI"))
            enVista = informe->Previsualizar();
        else
            informe->Imprimir();
    } catch (...) {
        // Override cursors are stacked, so the one set above must be removed on this path as well,
        // or the wait cursor would remain. The report is deleted too, and the exception goes on to
        // the caller.
        QGuiApplication::restoreOverrideCursor();
        delete informe;
        throw;
    }
    if (!enVista)
        delete informe;
    QGuiApplication::restoreOverrideCursor();
}
