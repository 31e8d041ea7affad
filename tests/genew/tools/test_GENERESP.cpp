// The document responsibility form and the frame's call that opens it: the
// registration written at creation, defaults of a new row, assigning and
// removing operators within their lists, saving and cancelling.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_Responsabilidad.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOTable.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/tools/GENEBUSC.h"
#include "genew/tools/GENEBUSQ.h"
#include "genew/tools/GENERESP.h"
#include "platform/component/ClassRegistry.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TPanel.h"

#include <memory>

namespace {

// The record search: answers the next code (none: cancelled) and keeps its options.
QStringList opcionesBusqueda;
// Answers are used up from the front: after a test sets {9}, the first search returns operator 9
// and the next one already counts as cancelled.
QList<int> elecciones;

// Replaces the real search hook during these tests. The table and filter are noted before the
// queue is looked at, so even a cancelled search leaves an entry, and an empty opcionesBusqueda
// proves that no search was asked for.
bool BusquedaPrueba(const QString& NombreTabla, int, const QString& Filtro, const QString&, const QString&,
                    Variant& Valores)
{
    opcionesBusqueda << NombreTabla + u'|' + Filtro;
    if (elecciones.isEmpty())
        return false;
    // The code goes back as text inside a one-element array; on cancellation Valores is left as
    // the caller passed it.
    Valores = VarArrayOf({Variant(QString::number(elecciones.takeFirst()))});
    return true;
}

// A whole date at midnight. The clock runs at Hoy + 0.5, noon of the same day, and comparisons go
// through DateToStr, so the time of day never decides a result.
const TDateTime Hoy = EncodeDate(2026, 12, 17);

// Each test starts with three operators tied to user codes (7 ANA, 8 LUIS, 9 EVA), ANA as current
// user and record 1 of ARTIC as the document. The form takes its user, table and key from globals,
// so SetUp saves the ones it replaces and TearDown puts them back.
class FormularioResponsabilidad : public EntornoEstructura {
protected:
    QString nivelAnterior, usuarioAnterior;
    bool activadaAnterior = false;
    TBuscarDatosFiltradosProc busquedaAnterior = nullptr;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        nivelAnterior = NivelCapturaIncidencias;
        usuarioAnterior = CodigoUsuarioActual;
        activadaAnterior = ResponsabilidadDocumentalActivada;
        busquedaAnterior = OnBuscarDatosFiltrados;
        NivelCapturaIncidencias = QStringLiteral("Ninguno");
        PathBaseDatosGeneral = CarpetaInstalacion();
        CodigoUsuarioActual = QStringLiteral("ANA");
        ResponsabilidadDocumentalActivada = true;
        OnBuscarDatosFiltrados = &BusquedaPrueba;
        opcionesBusqueda.clear();
        elecciones.clear();
        SetClock([] { return Hoy + 0.5; });
        PosicionXResponsabilidad = PosicionYResponsabilidad = 0;
        RegisterClass<TfGENERESP>();
        // The tables have to exist before the operators are inserted below; a failed creation ends
        // SetUp at once.
        for (const char* tabla : {"RESPDOC", "OPERARIO", "CONFRESP"})
            ASSERT_TRUE(marco->CreacionTablaSQLOk(tabla, "?EMPRESA1", "")) << tabla;
        Ejecutar("EMPRESA1", "INSERT INTO OPERARIO (Codigo, Nombre, CodigoUsuario) VALUES (7, 'Ana', 'ANA')");
        Ejecutar("EMPRESA1", "INSERT INTO OPERARIO (Codigo, Nombre, CodigoUsuario) VALUES (8, 'Luis', 'LUIS')");
        Ejecutar("EMPRESA1", "INSERT INTO OPERARIO (Codigo, Nombre, CodigoUsuario) VALUES (9, 'Eva', 'EVA')");
        // The name carries its owner prefix on purpose: the configuration, the stored rows and the
        // caption all use plain ARTIC, so the form has to drop "dbo." before it looks anything up.
        NombreTablaResponsabilidad = QStringLiteral("dbo.ARTIC");
        ClaveTablaResponsabilidad = QStringLiteral("1");
        // Cleared last, so that messages from preparing the tables are not counted against the
        // test.
        ListaMensajes.clear();
    }
    void TearDown() override
    {
        UnRegisterClass(QStringLiteral("TfGENERESP"));
        SetClock(nullptr);
        OnBuscarDatosFiltrados = busquedaAnterior;
        NivelCapturaIncidencias = nivelAnterior;
        CodigoUsuarioActual = usuarioAnterior;
        ResponsabilidadDocumentalActivada = activadaAnterior;
        NombreTablaResponsabilidad.clear();
        ClaveTablaResponsabilidad.clear();
        PosicionXResponsabilidad = PosicionYResponsabilidad = 0;
        EntornoEstructura::TearDown();
    }

    // Stores the roles and dates requested for a table, one per line separated by CR LF. A role
    // may carry the operators admitted to it, as in "AprobadoPor:8,9"; without the colon it has no
    // list.
    void Configurar(const QString& tabla, const QString& campos)
    {
        Ejecutar("EMPRESA1", "INSERT INTO CONFRESP VALUES ('" + tabla + "', '" + campos + "')");
    }
    // The constructor already reads the globals and writes the registration, so the user, table
    // and key must be set before this call.
    std::unique_ptr<TfGENERESP> Crear() { return std::make_unique<TfGENERESP>(Application()); }

    // RealizadoPor|FechaRealizacion|AprobadoPor|FechaAprobacion|RegistradoPor|FechaRegistro of a key.
    QStringList Fila(const QString& clave = "1") const
    {
        return Filas("EMPRESA1", "SELECT RealizadoPor, FechaRealizacion, AprobadoPor, FechaAprobacion, RegistradoPor, "
                                 "FechaRegistro FROM RESPDOC WHERE NombreTabla = 'ARTIC' AND ClaveTabla = '" +
                                     clave + "'");
    }
    // The zero date becomes empty text, as DateToStr would otherwise print it as a day in 1899.
    // F(0) therefore compares equal to a null date in Valores.
    static QString F(TDateTime fecha) { return fecha == 0 ? QString() : DateToStr(fecha); }
    // Reads the form's own Table1, pending edits included, whereas Fila reads what the database
    // holds. Comparing the two tells an unsaved change from a stored one.
    static QString Valores(TfGENERESP& form)
    {
        QStringList v;
        for (const char* campo : {"RealizadoPor", "FechaRealizacion", "AprobadoPor", "FechaAprobacion"}) {
            TField* f = form.Table1->FieldByName(campo);
            v << (f->IsNull() ? QString() : QString(campo).startsWith("Fecha") ? F(f->AsDateTime()) : f->AsString());
        }
        return v.join(u'|');
    }
};

// Runs the real search form in place of BusquedaPrueba, to prove that the filter built from "8,9"
// really narrows the rows on offer.
TEST_F(FormularioResponsabilidad, TheSearchFormOffersOnlyTheListsOperators)
{
    Configurar("ARTIC", "RealizadoPor\r\nFechaRealizacion\r\nAprobadoPor:8,9\r\nFechaAprobacion");
    Ejecutar("EMPRESA1", "INSERT INTO RESPDOC VALUES ('ARTIC', '1', 0, NULL, 0, NULL, 0, NULL)");
    // The three hooks are kept before RegistrarBusquedaDatos replaces them. TearDown restores only
    // OnBuscarDatosFiltrados, so the other two must be put back in this test.
    const TBuscarDatosFiltradosProc prueba = OnBuscarDatosFiltrados;
    const TBuscarDatosProc buscar = OnBuscarDatos;
    const TBuscarRegistroTablaProc registro = OnBuscarRegistroTabla;
    RegistrarBusquedaDatos();
    BusquedaClasicaActivada = true;
    auto busqueda = std::make_unique<TfGENEBUSQ>(Application());
    CodigoUsuarioActual = "LUIS";
    auto form = Crear();
    QStringList ofrecidos;
    TScriptedModalDialogs guiones;
    // Runs while the search is shown modally, that is, inside the click on pbAsignar_AprobadoPor.
    // It can only use objects that outlive that click.
    guiones.Add([&](TForm&) {
        TKVOQuery* q = busqueda->Query1;
        for (q->First(); !q->Eof(); q->Next())
            ofrecidos << q->FieldByName("Codigo")->AsString();
        // The loop has left the query past its end; going to the last row makes operator 9 the
        // current one, which is why Eva is expected in the form.
        q->Last();
        busqueda->pbConformeClick();
    });
    form->pbAsignar_AprobadoPor->click();
    BusquedaClasicaActivada = false;
    OnBuscarDatosFiltrados = prueba;
    OnBuscarDatos = buscar;
    OnBuscarRegistroTabla = registro;
    EXPECT_EQ(guiones.Shown(), 1);
    // Operator 7 exists in OPERARIO too, so its absence here comes from the role's list and not
    // from the data.
    EXPECT_EQ(ofrecidos, QStringList({"8", "9"}));
    EXPECT_EQ(form->DBEditAprobadoPor->Text(), "Eva");
}

// With only registration fields configured there is nothing for the user to fill in: the
// constructor writes the row and leaves MostrarResponsabilidadDocumental false.
TEST_F(FormularioResponsabilidad, OnlyTheRegistrationIsWrittenAtCreationAndNothingIsShown)
{
    Configurar("ARTIC", "RegistradoPor\r\nFechaRegistro");
    struct Caso {
        const char* usuario;
        const char* clave;
        const char* operario;
    };
    // ANA is found as operator 7. NADIE matches no operator, so 0 is stored, but the row and its
    // date are written all the same.
    for (const Caso& c : {Caso{"ANA", "1", "7"}, Caso{"NADIE", "2", "0"}}) {
        SCOPED_TRACE(c.usuario);
        CodigoUsuarioActual = c.usuario;
        ClaveTablaResponsabilidad = c.clave;
        auto form = Crear();
        EXPECT_FALSE(form->MostrarResponsabilidadDocumental);
        EXPECT_FALSE(form->property("MostrarResponsabilidadDocumental").toBool());
        const QStringList fila = Fila(c.clave);
        ASSERT_EQ(fila.size(), 1);
        const QStringList v = fila[0].split(u'|');
        EXPECT_EQ(v[4], c.operario);
        EXPECT_EQ(v[5], F(Hoy));
    }
    // a row kept under its key with a final "|" is updated, not doubled
    Ejecutar("EMPRESA1", "INSERT INTO RESPDOC VALUES ('ARTIC', '3|', 9, '01/02/2026', 0, NULL, 9, '01/02/2026')");
    ClaveTablaResponsabilidad = "3";
    CodigoUsuarioActual = "ANA";
    // The form is destroyed at once, so whatever changed was done by its construction alone.
    Crear();
    // RealizadoPor keeps its 9 while RegistradoPor goes from 9 to 7. The single bar after the 3
    // shows that the key comes back without its final "|".
    EXPECT_EQ(Filas("EMPRESA1", "SELECT ClaveTabla, RealizadoPor, RegistradoPor FROM RESPDOC WHERE ClaveTabla LIKE '3%'"),
              QStringList({"3|9|7"}));
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
}

TEST_F(FormularioResponsabilidad, ANewRowGetsItsDefaultsAndSavingClearsADateWithoutOperator)
{
    Configurar("ARTIC", "RegistradoPor\r\nRealizadoPor\r\nFechaRealizacion\r\nAprobadoPor:8,9\r\nFechaAprobacion");
    auto form = Crear();
    ASSERT_TRUE(form->MostrarResponsabilidadDocumental);
    EXPECT_EQ(form->Caption(), "Responsabilidad Documental (ARTIC: 1)");
    EXPECT_TRUE(form->PanelRealizadoPor->isEnabled());
    EXPECT_TRUE(form->PanelAprobadoPor->isEnabled());
    EXPECT_FALSE(form->PanelRegistradoPor->isEnabled());
    // Ana's operator is not among the approvers: only the dates and her performance
    EXPECT_EQ(Valores(*form), "7|" + F(Hoy) + "|0|" + F(Hoy));
    EXPECT_EQ(form->DBEditRealizadoPor->Text(), "Ana");
    EXPECT_EQ(form->DBEditFechaAprobacion->Text(), F(Hoy));
    EXPECT_FALSE(form->DBEditFechaAprobacion->isReadOnly());
    EXPECT_TRUE(form->DBEditFechaRegistro->isReadOnly()); // not requested

    // a date typed by hand
    form->DBEditFechaRealizacion->setText(F(EncodeDate(2026, 12, 1)));
    // No step posts the typed date beforehand, so saving has to take in the text still pending in
    // the edit box.
    form->pbGrabar->click();
    ASSERT_EQ(Fila().size(), 1);
    QStringList v = Fila()[0].split(u'|');
    // The typed 1 December replaces the default date, while operator 7, also a default, is saved
    // untouched.
    EXPECT_EQ(v.mid(0, 3), QStringList({"7", F(EncodeDate(2026, 12, 1)), "0"}));
    // Tests only that the proposed date is gone, since an empty date may be read back as null or
    // as the zero date.
    EXPECT_NE(v[3], F(Hoy)); // no approver, no approval date
    EXPECT_EQ(v[4], "7");

    // a second opening shows what is stored and applies no defaults
    Ejecutar("EMPRESA1", "UPDATE RESPDOC SET RealizadoPor = 8, FechaRealizacion = '11/02/2026'");
    auto otra = Crear();
    EXPECT_EQ(Valores(*otra).section(u'|', 0, 2), "8|" + F(EncodeDate(2026, 11, 2)) + "|0");
    EXPECT_EQ(otra->DBEditRealizadoPor->Text(), "Luis");
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
}

// The operator list is applied at three points: who may press the button, what the search offers,
// and which operator is accepted on assigning and again on saving.
TEST_F(FormularioResponsabilidad, AssigningKeepsToTheRolesOperatorList)
{
    Configurar("ARTIC", "RealizadoPor\r\nFechaRealizacion\r\nAprobadoPor:8,9\r\nFechaAprobacion");
    Ejecutar("EMPRESA1", "INSERT INTO RESPDOC VALUES ('ARTIC', '1', 0, NULL, 0, NULL, 0, NULL)");
    // Ana (7) is no approver: her "Asignar" does nothing
    auto form = Crear();
    form->pbAsignar_AprobadoPor->click();
    EXPECT_TRUE(opcionesBusqueda.isEmpty());
    EXPECT_EQ(Valores(*form).section(u'|', 2), "0|" + F(0));
    // Destroys Ana's form before Luis's is built; a plain assignment would construct the second
    // while the first was still alive.
    form.reset();

    // Luis (8) chooses among the approvers only
    CodigoUsuarioActual = "LUIS";
    form = Crear();
    // A single answer is queued, so the second click below meets a cancelled search.
    elecciones = {9};
    form->pbAsignar_AprobadoPor->click();
    EXPECT_EQ(opcionesBusqueda, QStringList({"OPERARIO|(Codigo=8) OR (Codigo=9)"}));
    EXPECT_EQ(Valores(*form).section(u'|', 2), "9|" + F(Hoy));
    EXPECT_EQ(form->DBEditAprobadoPor->Text(), "Eva");
    // cancelling the search changes nothing
    form->pbAsignar_AprobadoPor->click();
    EXPECT_EQ(Valores(*form).section(u'|', 2), "9|" + F(Hoy));

    // an operator outside the list is refused: no date, and no saving
    form->pbCancelar_AprobadoPor->click();
    // BusquedaPrueba ignores the filter and returns 7 regardless, which is the way to reach the
    // form's own check of the chosen operator.
    elecciones = {7};
    form->pbAsignar_AprobadoPor->click();
    EXPECT_EQ(Valores(*form).section(u'|', 2), "7|");
    EXPECT_EQ(Mensajes(), QStringList({"¡El Operario de Aprobado Por no está autorizado!"}));
    // Cleared so that the same text appearing again can only come from the check made on saving.
    ListaMensajes.clear();
    form->pbGrabar->click();
    EXPECT_EQ(Mensajes(), QStringList({"¡El Operario de Aprobado Por no está autorizado!"}));
    EXPECT_EQ(Fila()[0].section(u'|', 2, 2), "0");
    // A refused save leaves the record in edit, so the user can correct the operator without
    // losing the other changes.
    EXPECT_EQ(form->Table1->State(), dsEdit);
}

// For a role without a list, a user can take a free assignment or drop their own, but not touch
// another operator's.
TEST_F(FormularioResponsabilidad, WithoutAListOnlyOnesOwnAssignmentChanges)
{
    Configurar("ARTIC", "RealizadoPor\r\nFechaRealizacion");
    Ejecutar("EMPRESA1", "INSERT INTO RESPDOC VALUES ('ARTIC', '1', 8, '12/01/2026', 0, NULL, 0, NULL)");
    auto form = Crear();
    const QString deLuis = "8|" + F(EncodeDate(2026, 12, 1));
    // The row belongs to Luis (8) and the user is Ana (7), so neither button may alter the
    // operator or the date.
    form->pbAsignar_RealizadoPor->click();
    form->pbCancelar_RealizadoPor->click();
    EXPECT_EQ(Valores(*form).section(u'|', 0, 1), deLuis);

    Ejecutar("EMPRESA1", "UPDATE RESPDOC SET RealizadoPor = 0, FechaRealizacion = NULL");
    form = Crear();
    // No answer is queued, so a search would have come back cancelled; the 7 can only be the
    // current user's own operator.
    form->pbAsignar_RealizadoPor->click();
    EXPECT_EQ(Valores(*form).section(u'|', 0, 1), "7|" + F(Hoy));
    form->pbCancelar_RealizadoPor->click();
    EXPECT_EQ(Valores(*form).section(u'|', 0, 1), "0|");
    form->pbAsignar_RealizadoPor->click();
    form->pbGrabar->click();
    EXPECT_EQ(Fila()[0].section(u'|', 0, 1), "7|" + F(Hoy));
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
}

TEST_F(FormularioResponsabilidad, CancellingKeepsTheRowButTheRegistration)
{
    Configurar("ARTIC", "RegistradoPor\r\nFechaRegistro\r\nRealizadoPor\r\nFechaRealizacion");
    // (an empty date is the zero date once a post has been through the frame)
    Ejecutar("EMPRESA1", "INSERT INTO RESPDOC VALUES ('ARTIC', '1', 0, '12/30/1899', 8, '11/01/2026', 9, '11/01/2026')");
    // Taken before the form opens and limited to the first four fields, because opening rewrites
    // the other two.
    const QString antes = Fila()[0].section(u'|', 0, 3);
    auto form = Crear();
    form->pbAsignar_RealizadoPor->click();
    form->DBEditFechaRealizacion->setText(F(EncodeDate(2026, 1, 1)));
    form->pbCancelar->click();
    EXPECT_EQ(form->Table1->State(), dsBrowse);
    const QStringList v = Fila()[0].split(u'|');
    EXPECT_EQ(v.mid(0, 4).join(u'|'), antes);
    // The registration goes from 9 to 7 and stays there: it was stored by the constructor, outside
    // the edit that pbCancelar undoes.
    EXPECT_EQ(v.mid(4), QStringList({"7", F(Hoy)})); // written while opening

    // a save that cannot be written is told and dropped
    form = Crear();
    form->pbAsignar_RealizadoPor->click();
    // Removing the table under an open edit is what makes the post fail.
    Ejecutar("EMPRESA1", "DROP TABLE RESPDOC");
    form->pbGrabar->click();
    EXPECT_EQ(Mensajes(), QStringList({"¡Imposible modificar el registro. Es posible que esté siendo modificado por "
                                       "otro usuario.!"}));
    // Unlike a refused operator, which keeps the record in edit, a failed write abandons the
    // changes.
    EXPECT_NE(form->Table1->State(), dsEdit);
}

// Uses a table with a two-field primary key, so the record key has to be built by joining both
// values: Codigo 4 and Linea 2 give "4|2".
TEST_F(FormularioResponsabilidad, TheFrameOpensTheFormOnlyWhenSwitchedOnAndConfigured)
{
    Ejecutar("EMPRESA1", "CREATE TABLE dbo.LINEA (Codigo INT NOT NULL, Linea INT NOT NULL, Texto VARCHAR(20) NULL, "
                         "CONSTRAINT LINEA_Clave1 PRIMARY KEY (Codigo, Linea))");
    Ejecutar("EMPRESA1", "INSERT INTO LINEA VALUES (4, 2, 'a')");
    TForm propietario(Application());
    propietario.SetName("fLINEA");
    auto* tabla = new TKVOTable(&propietario);
    tabla->SetName("Table1");
    tabla->SetTableName("dbo.LINEA");
    tabla->SetDatabaseName("EMPRESA1");
    auto* fuente = new TKVODataSource(&propietario);
    fuente->SetName("DataSource1");
    fuente->SetDataSet(tabla);
    tabla->Open();
    TScriptedModalDialogs dialogos;
    const QString filas = "SELECT ClaveTabla, RealizadoPor FROM RESPDOC WHERE NombreTabla = 'LINEA'";

    // not configured, then configured but switched off: nothing
    marco->VisualizarResponsabilidadDocumental(tabla);
    Configurar("LINEA", "RealizadoPor");
    ResponsabilidadDocumentalActivada = false;
    marco->VisualizarResponsabilidadDocumental(tabla);
    // Covers both calls above: one without a configuration row, the other with it but with the
    // feature off. Neither may open a window or write a row.
    EXPECT_EQ(dialogos.Shown(), 0);
    EXPECT_TRUE(Filas("EMPRESA1", filas).isEmpty());

    // Ctrl+R on the form's record: the key of both index fields
    ResponsabilidadDocumentalActivada = true;
    // The window is moved before it is closed, as the position remembered is the one it has when
    // it goes away.
    dialogos.Add([](TForm& f) {
        auto& resp = dynamic_cast<TfGENERESP&>(f);
        resp.move(120, 80);
        resp.pbGrabar->click();
    });
    int tecla = Qt::Key_R;
    marco->FormKeyDownStandard(&propietario, tecla, Qt::ControlModifier);
    ASSERT_EQ(dialogos.Shown(), 1);
    EXPECT_EQ(dialogos.Captions(), QStringList({"Responsabilidad Documental (LINEA: 4|2)"}));
    // Nobody assigned an operator here: the 7 is the default given to a new row, Ana being the
    // current user.
    EXPECT_EQ(Filas("EMPRESA1", filas), QStringList({"4|2|7"}));
    EXPECT_EQ(NombreTablaResponsabilidad, "dbo.LINEA");
    // the window comes back where it was left
    EXPECT_EQ(PosicionXResponsabilidad, 120);
    EXPECT_EQ(PosicionYResponsabilidad, 80);
    dialogos.Add([](TForm& f) {
        EXPECT_EQ(f.pos(), QPoint(120, 80));
        dynamic_cast<TfGENERESP&>(f).pbCancelar->click();
    });
    marco->VisualizarResponsabilidadDocumental(tabla);
    EXPECT_EQ(dialogos.Shown(), 2);

    // a new record saved without a row opens it; one saved again does not
    marco->InstalarManejadoresEstandar(&propietario, TFaseManejadores::Tablas);
    // One script is queued for two posts. The insert uses it up, and the later edit must find the
    // row 5|1 in place and show nothing, so the count stays at 3.
    dialogos.Add([](TForm& f) { dynamic_cast<TfGENERESP&>(f).pbGrabar->click(); });
    tabla->Append();
    tabla->FieldByName("Codigo")->SetAsInteger(5);
    tabla->FieldByName("Linea")->SetAsInteger(1);
    tabla->Post();
    EXPECT_EQ(dialogos.Shown(), 3);
    EXPECT_EQ(dialogos.Captions().value(2), "Responsabilidad Documental (LINEA: 5|1)");
    tabla->Edit();
    tabla->FieldByName("Texto")->SetAsString("b");
    tabla->Post();
    EXPECT_EQ(dialogos.Shown(), 3);
    EXPECT_EQ(Filas("EMPRESA1", filas), QStringList({"4|2|7", "5|1|7"}));
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
}

} // namespace
