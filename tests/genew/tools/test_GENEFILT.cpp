// The record filter: conditions built from the field, operator and value
// boxes, applied to a table or another data set, wrong conditions refused,
// and filters saved, listed, reapplied and deleted in FILTRO.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENEFILT.h"
#include "platform/db/TField.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TDBLookupComboBox.h"
#include "platform/ui/TEdit.h"

#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// Messages of the form: "A:text" lines; questions ("P") take the next answer.
QStringList mensajes;
QStringList respuestas;

void MensajePrueba(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    mensajes << Tipo + u':' + Texto;
    if (Tipo == QLatin1String("P"))
        Respuesta = respuestas.isEmpty() ? QString() : respuestas.takeFirst();
}

// A maintenance form: its F12 command opens the filter on its table.
class TfMantenimientoPrueba : public TForm {
    Q_OBJECT
public:
    explicit TfMantenimientoPrueba(TComponent* owner) : TForm(owner) { SetName(QStringLiteral("fMANTPRUEBA")); }
    TKVOTable* Table1 = nullptr;

public slots:
    void FiltrarRegistros1Click()
    {
        if (fGENEFILT)
            fGENEFILT->FiltrarRegistros(Table1);
    }
};

const QString Incorrecta = QStringLiteral("A:¡La lista de filtros es incorrecta! Inténtelo de nuevo.");

class FormularioFiltro : public EntornoEstructura {
protected:
    QString nivelAnterior, noVisiblesAnterior;
    TServicioMensaje servicioAnterior = nullptr;
    std::unique_ptr<TForm> propietario;
    std::unique_ptr<TfGENEFILT> filtro;
    TKVOTable* tabla = nullptr;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        nivelAnterior = NivelCapturaIncidencias;
        noVisiblesAnterior = ListaCamposNoVisiblesUsuario;
        NivelCapturaIncidencias = QStringLiteral("Ninguno");
        PathBaseDatosGeneral = CarpetaInstalacion();
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &MensajePrueba;
        mensajes.clear();
        respuestas.clear();

        Ejecutar("EMPRESA1", "CREATE TABLE CLIPRUEBA (Codigo INTEGER NOT NULL PRIMARY KEY, Nombre VARCHAR(40) "
                             "DEFAULT '', Importe FLOAT DEFAULT 0, Fecha DATETIME, HoraEntrada DATETIME, Notas TEXT)");
        for (const char* fila : {"5, 'Ana', 3.5, '12/24/2024'", "10, 'Ana', 10.5, '12/25/2024'",
                                 "12, 'Luis', 20, '12/25/2024'", "15, 'O''Neil', 7, '01/02/2025'"})
            Ejecutar("EMPRESA1", QStringLiteral("INSERT INTO CLIPRUEBA (Codigo, Nombre, Importe, Fecha) VALUES (") +
                         fila + u')');

        propietario = std::make_unique<TForm>(Application());
        propietario->SetName(QStringLiteral("fPrueba"));
        tabla = new TKVOTable(propietario.get());
        tabla->SetName(QStringLiteral("Table1"));
        tabla->SetTableName(QStringLiteral("dbo.CLIPRUEBA"));
        ASSERT_TRUE(marco->AperturaTablaOK(tabla));
        ASSERT_TRUE(marco->CreacionTablaSQLOk("CAMPOUSR", "DatabaseGeneral", ""));
        ASSERT_TRUE(marco->CreacionTablaSQLOk("FILTRO", "?EMPRESA1", ""));
        filtro = std::make_unique<TfGENEFILT>(Application());
    }

    void TearDown() override
    {
        filtro.reset();
        propietario.reset();
        ServicioMensaje = servicioAnterior;
        NivelCapturaIncidencias = nivelAnterior;
        ListaCamposNoVisiblesUsuario = noVisiblesAnterior;
        EntornoEstructura::TearDown();
    }

    // Runs the editor on the data set with one script for the form.
    void Filtrar(TDataSet* Tabla, const std::function<void(TfGENEFILT&)>& Guion)
    {
        TScriptedModalDialogs guiones;
        guiones.Add([&](TForm& f) { Guion(static_cast<TfGENEFILT&>(f)); });
        filtro->FiltrarRegistros(Tabla);
        EXPECT_EQ(guiones.Shown(), 1);
    }

    static void Agregar(TfGENEFILT& f, const QString& Campo, const QString& Operador, const QString& Valor)
    {
        const int i = f.ListaCampos->findText(Campo);
        if (i >= 0)
            f.ListaCampos->setCurrentIndex(i);
        else
            f.ListaCampos->setEditText(Campo);
        f.Operador->setCurrentIndex(f.Operador->findText(Operador));
        f.Valor->SetText(Valor);
        f.pbAgregar->click();
    }

    // The codes the table shows, in order.
    QStringList Codigos(TDataSet* Tabla) const
    {
        QStringList codigos;
        auto* kvo = dynamic_cast<TKVOTable*>(Tabla);
        if (kvo)
            kvo->First();
        else
            Tabla->First();
        while (!Tabla->Eof()) {
            codigos << Tabla->FieldByName(QStringLiteral("Codigo"))->AsString();
            if (kvo)
                kvo->Next();
            else
                Tabla->Next();
        }
        return codigos;
    }

    QStringList Guardados() const
    {
        return Filas("EMPRESA1",
                     "SELECT NombreTabla, Descripcion, Filtro FROM FILTRO ORDER BY NombreTabla, Descripcion");
    }
    void Guardar(const QString& Tabla, const QString& Descripcion, const QString& Condicion) const
    {
        Ejecutar("EMPRESA1", "INSERT INTO FILTRO (NombreTabla, Descripcion, Filtro) VALUES (" +
                                 EntrecomillarSQL(Tabla) + ", " + EntrecomillarSQL(Descripcion) + ", " +
                                 EntrecomillarSQL(Condicion) + ")");
    }
};

TEST_F(FormularioFiltro, ConditionsAddedOneAfterAnotherFilterTheTable)
{
    Filtrar(tabla, [&](TfGENEFILT& f) {
        EXPECT_EQ(f.Caption(), "Filtrar Registros de la Tabla CLIPRUEBA");
        EXPECT_EQ(f.NombreTabla, "CLIPRUEBA");
        // memo fields are not offered; each field's type goes alongside
        QStringList campos;
        for (int i = 0; i < f.ListaCampos->count(); ++i)
            campos << f.ListaCampos->itemText(i);
        EXPECT_EQ(campos, QStringList({"Codigo", "Nombre", "Importe", "Fecha", "HoraEntrada"}));
        ASSERT_NE(f.ListaTiposCampo, nullptr);
        EXPECT_EQ(f.ListaTiposCampo->Lines(),
                  QStringList({"ftInteger", "ftString", "ftFloat", "ftDateTime", "ftDateTime"}));
        EXPECT_EQ(f.ListaCampos->currentText(), "Codigo");
        EXPECT_TRUE(f.TextoFiltro().isEmpty());

        Agregar(f, "Codigo", ">=", "10");
        Agregar(f, "Nombre", "=", "Ana");
        EXPECT_EQ(f.TextoFiltro(), "(Codigo >= '10') AND\r\n(Nombre = 'Ana')");
        // an empty value adds nothing
        Agregar(f, "Importe", "<", "");
        EXPECT_EQ(f.TextoFiltro(), "(Codigo >= '10') AND\r\n(Nombre = 'Ana')");
        f.pbAplicar->click();
    });
    EXPECT_EQ(tabla->FiltroUsuario(), "(Codigo >= '10') AND\r\n(Nombre = 'Ana')");
    EXPECT_TRUE(tabla->Filtered());
    EXPECT_EQ(Codigos(tabla), QStringList({"10"}));
    EXPECT_EQ(filtro->ListaTiposCampo, nullptr);
    EXPECT_FALSE(filtro->Table1->Active()); // FILTRO is open only while the form shows
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join(u'\n').toStdString();
}

TEST_F(FormularioFiltro, ValuesAreWrittenAsLiteralsByTheFieldsType)
{
    struct Caso {
        const char* campo;
        const char* operador;
        const char* valor;
        const char* linea;
        QStringList codigos;
    };
    const Caso casos[] = {
        {"Nombre", "=", "O'Neil", "(Nombre = 'O''Neil')", {"15"}},
        // the typed text stays one literal, whatever it holds
        {"Nombre", "=", "x') OR ('1'='1", "(Nombre = 'x'') OR (''1''=''1')", {}},
        {"Importe", "=", "10,5", "(Importe = '10.5')", {"10"}},
        {"Fecha", "=", "25/12/2024", "(Fecha = '12/25/2024')", {"10", "12"}},
        {"Fecha", ">", "25/12/2024 08:00", "(Fecha > '12/25/2024')", {"15"}},
        {"HoraEntrada", "<", "10:30", "(HoraEntrada < '12/30/1899 10:30')", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        Filtrar(tabla, [&](TfGENEFILT& f) {
            Agregar(f, c.campo, c.operador, c.valor);
            EXPECT_EQ(f.TextoFiltro(), c.linea);
            f.pbAplicar->click();
        });
        EXPECT_EQ(Codigos(tabla), c.codigos);
        // the next case starts from an empty memo
        Filtrar(tabla, [](TfGENEFILT& f) { f.pbRestablecer->click(); });
    }
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join(u'\n').toStdString();
    EXPECT_EQ(Codigos(tabla).size(), 4);
}

TEST_F(FormularioFiltro, AFieldNotOfferedOrABadDateIsRefusedAndAddsNothing)
{
    ListaCamposNoVisiblesUsuario = QStringLiteral("Importe,");
    Filtrar(tabla, [&](TfGENEFILT& f) {
        EXPECT_EQ(f.ListaCampos->findText("Importe"), -1);
        Agregar(f, "Codigo", "=", "5");
        Agregar(f, "Inexistente", "=", "1");
        Agregar(f, "Importe", ">", "1");         // hidden from this user
        Agregar(f, "Codigo) OR (1", "=", "1");   // not a name at all
        Agregar(f, "Fecha", "=", "32/13/2024");
        Agregar(f, "nombre", "=", "Ana");        // a typed name in other case is the field
        EXPECT_EQ(f.TextoFiltro(), "(Codigo = '5') AND\r\n(Nombre = 'Ana')");
        f.pbAplicar->click();
    });
    EXPECT_EQ(mensajes, QStringList({"A:¡El campo \"Inexistente\" no pertenece a la tabla CLIPRUEBA!",
                                     "A:¡El campo \"Importe\" no pertenece a la tabla CLIPRUEBA!",
                                     "A:¡El campo \"Codigo) OR (1\" no pertenece a la tabla CLIPRUEBA!",
                                     "A:¡La fecha introducida no es válida!"}));
    EXPECT_EQ(Codigos(tabla), QStringList({"5"}));
}

TEST_F(FormularioFiltro, AConditionTheTableRefusesIsToldAndLeavesTheTableUnfiltered)
{
    const char* condiciones[] = {
        "(Inexistente = '1')",
        "(Codigo = '5'); DELETE FROM CLIPRUEBA",
        "(Nombre = 'Ana'",
    };
    for (const char* condicion : condiciones) {
        SCOPED_TRACE(condicion);
        mensajes.clear();
        // a filter in force before
        tabla->SetFiltroUsuario(QStringLiteral("Codigo > 10"));
        tabla->SetFiltered(true);
        Filtrar(tabla, [&](TfGENEFILT& f) {
            f.SetTextoFiltro(condicion);
            f.pbAplicar->click();
        });
        EXPECT_EQ(mensajes, QStringList({Incorrecta}));
        EXPECT_FALSE(tabla->Filtered());
        EXPECT_TRUE(tabla->FiltroUsuario().isEmpty());
        ASSERT_TRUE(tabla->Active());
        EXPECT_EQ(Codigos(tabla), QStringList({"5", "10", "12", "15"}));
    }
    EXPECT_EQ(Filas("EMPRESA1", "SELECT COUNT(*) FROM CLIPRUEBA"), QStringList({"4"}));
}

TEST_F(FormularioFiltro, ConditionsTypedOrSavedByUsersMayNotLeaveTheirExpression)
{
    struct Caso {
        const char* condicion;
        bool rechazada;
        QStringList codigos;
    };
    const Caso casos[] = {
        {"1=1; DELETE FROM CLIPRUEBA", true, {"5", "10", "12", "15"}},
        {"Codigo = 1 --", true, {"5", "10", "12", "15"}},
        {"1=1 /* x */", true, {"5", "10", "12", "15"}},
        {"EXISTS (SELECT 1 FROM USUARIO)", true, {"5", "10", "12", "15"}},
        {"Nombre = 'SELECT'", false, {}},
        {"Nombre = 'O''Neil; DROP'", false, {}},
    };
    for (const bool guardada : {false, true}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.condicion) + (guardada ? " (saved)" : " (typed)"));
            mensajes.clear();
            Ejecutar("EMPRESA1", "DELETE FROM FILTRO");
            if (guardada)
                Guardar("CLIPRUEBA", "Guardado", c.condicion);
            Filtrar(tabla, [&](TfGENEFILT& f) {
                if (guardada)
                    EXPECT_EQ(f.TextoFiltro(), c.condicion) << "the saved filter is proposed";
                else
                    f.SetTextoFiltro(c.condicion);
                f.pbAplicar->click();
            });
            if (c.rechazada) {
                EXPECT_EQ(mensajes, QStringList({Incorrecta}));
                EXPECT_FALSE(tabla->Filtered());
            } else {
                EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join(u'\n').toStdString();
                EXPECT_TRUE(tabla->Filtered());
            }
            EXPECT_EQ(Codigos(tabla), c.codigos);
            tabla->SetFiltered(false);
            tabla->SetFiltroUsuario(QString());
        }
    }
    EXPECT_EQ(Filas("EMPRESA1", "SELECT COUNT(*) FROM CLIPRUEBA"), QStringList({"4"}));
}

TEST_F(FormularioFiltro, CancelChangesNothingAndResetShowsEveryRecord)
{
    tabla->SetFiltroUsuario(QStringLiteral("(Nombre = 'Ana')"));
    tabla->SetFiltered(true);
    Guardar("CLIPRUEBA", "Primero", "(Codigo = '12')");
    // the filter in force is shown, not the first saved one; cancelling keeps it
    for (const char* boton : {"pbCancelar", "Salir1", "sin guion"}) {
        SCOPED_TRACE(boton);
        TScriptedModalDialogs guiones;
        if (QString(boton) != "sin guion")
            guiones.Add([&](TForm& form) {
                auto& f = static_cast<TfGENEFILT&>(form);
                EXPECT_EQ(f.TextoFiltro(), "(Nombre = 'Ana')");
                EXPECT_EQ(f.EditDescripcionFiltro->Text(), "Primero");
                Agregar(f, "Codigo", ">", "5");
                if (QString(boton) == "Salir1")
                    f.Salir1->Click();
                else
                    f.pbCancelar->click();
            });
        filtro->FiltrarRegistros(tabla);
        EXPECT_EQ(guiones.Shown(), 1);
        EXPECT_EQ(tabla->FiltroUsuario(), "(Nombre = 'Ana')");
        EXPECT_TRUE(tabla->Filtered());
        EXPECT_EQ(Codigos(tabla), QStringList({"5", "10"}));
    }
    EXPECT_EQ(Guardados(), QStringList({"CLIPRUEBA|Primero|(Codigo = '12')"}));

    Filtrar(tabla, [](TfGENEFILT& f) { f.pbRestablecer->click(); });
    EXPECT_FALSE(tabla->Filtered());
    EXPECT_TRUE(tabla->FiltroUsuario().isEmpty());
    EXPECT_EQ(Codigos(tabla), QStringList({"5", "10", "12", "15"}));
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join(u'\n').toStdString();
}

TEST_F(FormularioFiltro, FiltersAreSavedListedReappliedAndDeleted)
{
    // a filter of another table is never listed
    Guardar("OTRA", "Ajeno", "(X = '1')");
    respuestas = {"Clientes Ana", "Grandes", "Grandes", "  "};
    Filtrar(tabla, [&](TfGENEFILT& f) {
        EXPECT_EQ(f.EditDescripcionFiltro->count(), 0);
        Agregar(f, "Nombre", "=", "Ana");
        // without a description "&Guardar" asks for one
        f.Guardar1->Click();
        EXPECT_EQ(f.EditDescripcionFiltro->Text(), "Clientes Ana");
        f.SetTextoFiltro("(Importe > '9')");
        f.GuardarComo1->Click();
        EXPECT_EQ(f.EditDescripcionFiltro->Text(), "Grandes");
        EXPECT_EQ(f.EditDescripcionFiltro->count(), 2);
        // a description already used, then an empty answer: nothing stored
        f.SetTextoFiltro("(Codigo = '1')");
        f.GuardarComo1->Click();
        f.GuardarComo1->Click();
        EXPECT_EQ(f.TextoFiltro(), "(Codigo = '1')");
        // "&Guardar" rewrites the row shown
        f.SetTextoFiltro("(Importe > '9') AND\r\n(Codigo < '15')");
        f.Guardar1->Click();
        f.pbCancelar->click();
    });
    const QString pregunta = QStringLiteral("P:Introduzca la Descripción del Filtro: ");
    EXPECT_EQ(mensajes, QStringList({pregunta, pregunta, pregunta, "A:¡Imposible grabar el registro!", pregunta}));
    EXPECT_EQ(Guardados(), QStringList({"CLIPRUEBA|Clientes Ana|(Nombre = 'Ana')",
                                        "CLIPRUEBA|Grandes|(Importe > '9') AND\r\n(Codigo < '15')",
                                        "OTRA|Ajeno|(X = '1')"}));
    EXPECT_FALSE(tabla->Filtered());

    // next time: the first saved filter is proposed; choosing another loads it
    Filtrar(tabla, [&](TfGENEFILT& f) {
        EXPECT_EQ(f.EditDescripcionFiltro->count(), 2);
        EXPECT_EQ(f.EditDescripcionFiltro->Text(), "Clientes Ana");
        EXPECT_EQ(f.TextoFiltro(), "(Nombre = 'Ana')");
        f.EditDescripcionFiltro->setCurrentIndex(1);
        emit f.EditDescripcionFiltro->activated(1);
        EXPECT_EQ(f.TextoFiltro(), "(Importe > '9') AND\r\n(Codigo < '15')");
        f.pbAplicar->click();
    });
    EXPECT_EQ(Codigos(tabla), QStringList({"10", "12"}));

    // deleting shows the first row left, and then nothing
    mensajes.clear();
    Filtrar(tabla, [&](TfGENEFILT& f) {
        f.EditDescripcionFiltro->setCurrentIndex(1);
        emit f.EditDescripcionFiltro->activated(1);
        f.EliminarFiltro1->Click();
        EXPECT_EQ(f.EditDescripcionFiltro->Text(), "Clientes Ana");
        EXPECT_EQ(f.TextoFiltro(), "(Nombre = 'Ana')");
        f.EliminarFiltro1->Click();
        EXPECT_EQ(f.EditDescripcionFiltro->count(), 0);
        EXPECT_TRUE(f.TextoFiltro().isEmpty());
        f.EliminarFiltro1->Click(); // nothing left: no error
        f.pbCancelar->click();
    });
    EXPECT_EQ(Guardados(), QStringList({"OTRA|Ajeno|(X = '1')"}));
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join(u'\n').toStdString();
    EXPECT_EQ(Codigos(tabla), QStringList({"10", "12"}));
}

TEST_F(FormularioFiltro, AnotherDataSetIsFilteredThroughItsFilter)
{
    auto* consulta = new TKVOQuery(propietario.get());
    consulta->SetName(QStringLiteral("qryClientes"));
    consulta->SetDatabaseName(tabla->DatabaseName());
    consulta->SQL().SetText(QStringLiteral("SELECT Codigo, Nombre FROM CLIPRUEBA ORDER BY Codigo"));
    consulta->Open();
    Guardar("QRYCLIENTES", "Luis", "(Nombre = 'Luis')");
    Filtrar(consulta, [&](TfGENEFILT& f) {
        EXPECT_EQ(f.NombreTabla, "QRYCLIENTES");
        EXPECT_EQ(f.TextoFiltro(), "(Nombre = 'Luis')");
        Agregar(f, "Codigo", ">", "5");
        f.pbAplicar->click();
    });
    EXPECT_EQ(consulta->Filter(), "(Nombre = 'Luis') AND\r\n(Codigo > '5')");
    EXPECT_TRUE(consulta->Filtered());
    EXPECT_EQ(Codigos(consulta), QStringList({"12"}));

    Filtrar(consulta, [](TfGENEFILT& f) {
        f.SetTextoFiltro("(Inexistente = '1')");
        f.pbAplicar->click();
    });
    EXPECT_EQ(mensajes, QStringList({Incorrecta}));
    EXPECT_FALSE(consulta->Filtered());
    EXPECT_EQ(Codigos(consulta), QStringList({"5", "10", "12", "15"}));
}

} // namespace

TEST_F(FormularioFiltro, F12OfAMaintenanceFormOpensTheFilterOnItsTable)
{
    Guardar("CLIPRUEBA", "Luis", "(Nombre = 'Luis')");
    TfMantenimientoPrueba form(Application());
    form.Table1 = tabla;
    auto* edit = new TEdit(&form, &form);
    marco->InstalarManejadoresEstandar(&form, TFaseManejadores::Formulario);
    form.show();
    edit->setFocus();

    TScriptedModalDialogs guiones;
    guiones.Add([&](TForm& f) {
        auto& filt = static_cast<TfGENEFILT&>(f);
        // the standard keys of the filter form itself add and delete nothing
        QTest::keyClick(filt.MemoFiltros, Qt::Key_F6);
        QTest::keyClick(filt.MemoFiltros, Qt::Key_F5);
        EXPECT_EQ(filt.EditDescripcionFiltro->Text(), "Luis");
        filt.pbAplicar->click();
    });
    QTest::keyClick(edit, Qt::Key_F12);
    EXPECT_EQ(guiones.Shown(), 1);
    EXPECT_EQ(Codigos(tabla), QStringList({"12"}));
    EXPECT_EQ(Guardados(), QStringList({"CLIPRUEBA|Luis|(Nombre = 'Luis')"}));
}

#include "test_GENEFILT.moc"
