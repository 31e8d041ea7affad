/*
 * Maintains the company list in a grid and keeps one database per company in step with it. When a
 * row is inserted, ValidarRegistro has the database created before the row is saved, and
 * Table1AfterPost then fills it by running the update wizard unseen, after which connections, data
 * module and table are set up again. When a row is deleted, Table1BeforeDelete asks and drops the
 * database first. The company's code links the two, as the database name is derived from it.
 */
#include "manager/GENEEMPR.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENEACTS.h"
#include "genew/tools/GENEVMEM.h"
#include "platform/component/TApplication.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPanel.h"

#include <QGuiApplication>

namespace {

// The name is the model alias followed by the code without padding, so with an alias "X" company
// 12 uses "X12". Filling and dropping both take the name from here, so they can't drift apart.
QString BaseDatosDeEmpresa(int Codigo)
{
    return AliasBaseDatosModelo + QString::number(Codigo);
}

// A database name reaches DROP DATABASE as a bracketed identifier.
QString Corchetes(const QString& Nombre)
{
    // A closing bracket inside the name is doubled so it can't end the identifier early: "A]B"
    // becomes "[A]]B]".
    return u'[' + QString(Nombre).replace(u']', QStringLiteral("]]")) + u']';
}

} // namespace

TfGENEEMPR::TfGENEEMPR(TComponent* owner) : TfMantenimientoEstandar(owner, TVariante::Rejilla)
{
    fGENEEMPR = this;
    SetName(QStringLiteral("fGENEEMPR"));
    SetCaption(QStringLiteral("Maestro de Empresas"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Table1->SetTableName(QStringLiteral("EMPRESA"));
    // Table1BeforeDelete gives this query its own connection to "master", apart from the one the
    // grid's table uses.
    Query1 = new TADOQuery(this);
    Query1->SetName(QStringLiteral("Query1"));

    // The order matters: the settings below address the "Configuracion" column as index 4, so a
    // column added or moved before it means changing that number.
    const std::pair<const char*, const char*> columnas[] = {
        {"Codigo", "Código"}, {"Nombre", "Nombre"}, {"Abreviatura", "Abreviatura"},
        {"Comportamiento", "Comportamiento"}, {"Configuracion", "..."}, {"Logotipo", "Logotipo (path)"},
    };
    for (const auto& [campo, titulo] : columnas) {
        TColumn* c = DBGrid1->Columns()->Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
    }
    DBGrid1->Columns()->Items(4)->SetButtonStyle(cbsEllipsis);
    DBGrid1->Columns()->Items(4)->SetWidth(20);
    DBGrid1->OnEditButtonClick = [this](TComponent* s) { DBGrid1EditButtonClick(s); };
    // Hooked up before CrearFormulario, so the handler is in place by the time the form can be
    // used.
    Table1->BeforeDelete = [this](TDataSet*) { Table1BeforeDelete(this); };
    resize(720, 420);

    CrearFormulario();
}

TfGENEEMPR::~TfGENEEMPR()
{
    if (fGENEEMPR == this)
        fGENEEMPR = nullptr;
}

void TfGENEEMPR::FormCreatePropio()
{
    CampoClave = QStringLiteral("Codigo");
    IndiceBusqueda = QStringLiteral("0");
    // no action here (the standard states enable these two again)
    EliminacionMultiple1->SetEnabled(false);
    EliminacionMultiple1->OnClick = nullptr;
    CopiarRegistrosaOtrasEmpresas1->SetEnabled(false);
    CopiarRegistrosaOtrasEmpresas1->OnClick = nullptr;
    ListadoProgramable1->SetEnabled(false);
    DocumentacionElectronica1->SetEnabled(false);
    TModuloDatos::OcultarColumna(QStringLiteral("Configuracion"), DBGrid1);
    pbSalir->setFocus();
    resize(width(), PanelControl->geometry().bottom() + AlturaPanelControl + 17);
}

// Only a new row creates a database. Saving changes to an existing company passes straight
// through, and a false result here keeps the row from being stored.
bool TfGENEEMPR::ValidarRegistro()
{
    // A new company first gets its database; without it nothing is saved.
    if (Table1->State() == dsInsert && fGENEINIC &&
        !fGENEINIC->CreacionBDEmpresaOK(Table1->FieldByName(QStringLiteral("Codigo"))->AsInteger()))
        return false;
    return true;
}

void TfGENEEMPR::Table1AfterPost(TDataSet* DataSet)
{
    TfMantenimientoEstandar::Table1AfterPost(DataSet);
    // Once a post has finished the table is no longer in insert state, so the earlier state kept
    // in EstadoAnterior is what tells a new company from an edited one.
    if (EstadoAnterior == dsInsert)
        CrearElementosBaseDatos(Table1->FieldByName(QStringLiteral("Codigo"))->AsInteger());
}

// Fills the new company's database and rebuilds what the program holds open. The order matters:
// the wizard is finished and destroyed before the connections are reset, and the company table is
// reopened last, on the new data module.
void TfGENEEMPR::CrearElementosBaseDatos(int Codigo)
{
    const QString baseDatos = BaseDatosDeEmpresa(Codigo);
    TModuloDatos::MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Creación de elementos de la base de datos"),
                                  QStringLiteral("Procesando..."), QString());
    MensajeActualizacionBD.clear();
    {
        // The wizard, driven as a user would, never shown.
        TfGENEACTS asistente(nullptr);
        // After setting a box its click handler is called directly, so the wizard's own logic for
        // that choice runs before the move to the next page.
        asistente.RealizarCopiaSeguridad->SetChecked(false);
        asistente.RealizarCopiaSeguridadClick(&asistente);
        asistente.pbSiguienteClick(&asistente);
        asistente.IncluirArchivosCfgComplementarios->SetChecked(true);
        asistente.IncluirArchivosCfgComplementariosClick(&asistente);
        asistente.ActualizarDesdeFecha->SetText(QString());
        asistente.pbSiguienteClick(&asistente);
        asistente.ListaMapeado.clear();
        asistente.ListaBasesDatos->addItem(baseDatos);
        // Exactly one entry may stay selected. The name was just added and may already have been
        // in the list, so only the first match is taken and the rest are deselected: with X1, X12,
        // X12 and company 12, the second entry is chosen.
        bool elegida = false;
        for (int i = 0; i < asistente.ListaBasesDatos->count(); ++i) {
            QListWidgetItem* item = asistente.ListaBasesDatos->item(i);
            const bool esta = !elegida && item->text() == baseDatos;
            item->setSelected(esta);
            elegida = elegida || esta;
        }
        for (int i = 0; i < asistente.ListaTablas->count(); ++i)
            asistente.ListaTablas->item(i)->setSelected(true);
        // The database and table selections have to be complete by this point, because the update
        // that follows works on them.
        asistente.pbSiguienteClick(&asistente);
        asistente.pb_ActualizarClick(&asistente);
        asistente.pb_SalirClick(&asistente);
    }
    if (fGENEINIC) {
        if (TKVODatabase* general = fGENEINIC->ConexionKVO(QStringLiteral("DatabaseGeneral")))
            general->Close();
    }
    TModuloDatos::MensajeProgreso(QStringLiteral("OFF"), QString(), QString(), QString());
    // A failure here is shown but not passed on, so the data module is still rebuilt and the
    // grid's table reopened.
    try {
        if (fGENEINIC)
            fGENEINIC->ActivarBaseDatosEmpresa(0);
    } catch (const Exception& e) {
        MensajeError(e.Message());
    }
    // Nothing keeps the data module across the build: it is made again.
    TComponent* propietario = ModuloDatos ? ModuloDatos->Owner() : nullptr;
    // The owner had to be read before this delete. If there was no module, the application becomes
    // the owner of the new one.
    delete ModuloDatos;
    new TModuloDatos(propietario ? propietario : Application());
    Table1->Close();
    TModuloDatos::AbrirEIniciarTablaOK(Table1);
    DBGrid1->setFocus();
    MensajeInformacion(QStringLiteral("Recuerde incluir la nueva empresa en su sistema de copias de seguridad."));
}

void TfGENEEMPR::Table1BeforeDelete(TComponent*)
{
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("Esta opción eliminará la Base de Datos completa de la Empresa. ¿Está Vd. "
                                       "conforme?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != QLatin1String("SI"))
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString motivo;
    try {
        Query1->Close();
        // The connection goes to "master" because SQL Server refuses to drop a database that is in
        // use, including by the session that asks for it.
        Query1->SetConnectionString(fGENEINIC ? fGENEINIC->GetADOConnectionString(QStringLiteral("master"), QString())
                                              : QString());
        // The name is built into the statement because a database name can't be passed as a query
        // parameter.
        Query1->SQL().SetText(QStringLiteral("DROP DATABASE ") +
                              Corchetes(BaseDatosDeEmpresa(Table1->FieldByName(QStringLiteral("Codigo"))->AsInteger())));
        Query1->ExecSQL();
    } catch (const Exception& e) {
        // Both catches only keep the message, so the query is closed and the wait cursor removed
        // after a failure as well.
        motivo = e.Message();
    } catch (const std::exception& e) {
        motivo = QString::fromUtf8(e.what());
    }
    Query1->Close();
    QGuiApplication::restoreOverrideCursor();
    // motivo starts null and is assigned only in the catches, so null here means the database was
    // dropped and the row's deletion may go on.
    if (motivo.isNull())
        return;
    MensajeAviso(QStringLiteral("¡La Base de Datos no ha sido eliminada!. Motivo: ") + motivo);
    MensajeConfirmacion(QStringLiteral("¿Desea eliminar la empresa en cualquier caso?"), QStringLiteral("NO"), respuesta);
    // Abort raises the silent exception that cancels the row's deletion. With another answer the
    // row goes although its database could not be dropped.
    if (respuesta == QLatin1String("NO"))
        Abort();
}

void TfGENEEMPR::DBGrid1EditButtonClick(TComponent*)
{
    if (!Table1->Active() || TModuloDatos::EsTablaVacia(Table1))
        return;
    // A field can be written only in edit or insert state, so a row that is just being browsed is
    // switched to editing first.
    if (Table1->State() != dsEdit && Table1->State() != dsInsert)
        Table1->Edit();
    QString texto = Table1->FieldByName(QStringLiteral("Configuracion"))->AsString();
    EditarCampoTexto(Table1, QStringLiteral("Empresa ") + Table1->FieldByName(QStringLiteral("Codigo"))->AsString() +
                                 QStringLiteral(" - Configuración"),
                     QStringLiteral("Configuracion"), texto, QString());
    // The text goes back into the field but is not posted here, so the change still has to be
    // saved with the row.
    Table1->FieldByName(QStringLiteral("Configuracion"))->SetAsString(texto);
}
