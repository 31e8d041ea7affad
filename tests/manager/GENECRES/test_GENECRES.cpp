// The document responsibility configuration on a fixture company: the
// company choice, the requested and available field lists and their moves,
// the default operators, and what the responsibility form then asks for.
#include "manager/EmpresaElegidaPrueba.h"

#include "genew/kvo/KVOTable.h"
#include "genew/frame/GENEINIC_Responsabilidad.h"
#include "genew/tools/GENERESP.h"
#include "manager/GENECRES.h"
#include "platform/db/TField.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TDBComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TListBox.h"

#include <QCoreApplication>
#include <QDir>
#include <deque>
#include <memory>

namespace {

// Only questions of type P take a scripted answer. The default value is ignored, and with the
// script empty, or for another type, Respuesta stays as it came.
struct Respuestas {
    static inline QStringList textos;
    static inline std::deque<QString> guion;
    static void Servicio(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
    {
        textos << Tipo + QStringLiteral(": ") + Texto;
        if (Tipo == QLatin1String("P") && !guion.empty()) {
            Respuesta = guion.front();
            guion.pop_front();
        }
    }
};

QStringList Textos(const TListBox* l)
{
    QStringList t;
    for (int i = 0; i < l->count(); ++i)
        t << l->item(i)->text();
    return t;
}

// In alphabetical order, the order the available list is expected to show.
const QStringList TodosLosCampos = {"AprobadoPor",    "FechaAprobacion", "FechaRealizacion",
                                    "FechaRegistro",  "RealizadoPor",    "RegistradoPor"};

class Responsabilidad : public EntornoEmpresaElegida<TfGENECRES> {
protected:
    // The operators' table before the data module, which would add the user fields to it.
    void TablasAntesDelModulo() override
    {
        for (const char* tabla : {"CONFRESP", "RESPDOC", "OPERARIO"}) {
            ASSERT_TRUE(marco->CreacionTablaSQLOk(tabla, "?EMPRESA1", "")) << tabla << Mensajes().join('\n').toStdString();
        }
    }
    void SetUp() override
    {
        EntornoEmpresaElegida::SetUp();
        Preparar(&Respuestas::Servicio, "EMP");
        // A fatal ASSERT in a function called from here, such as TablasAntesDelModulo, ends that
        // function but not this one, so the failure is checked before going on.
        if (HasFatalFailure())
            return;
        // CamposSolicitados holds one field per line, separated by CR LF, and a field may carry
        // default operators after a colon: here FechaRegistro, then AprobadoPor with OP1 and OP2.
        Ejecutar("EMPRESA1", "INSERT INTO CONFRESP VALUES ('ARTIC', 'FechaRegistro' + CHAR(13) + CHAR(10) + "
                             "'AprobadoPor:OP1,OP2')");
        Respuestas::textos.clear();
        Respuestas::guion.clear();
    }
    QString Campos(const QString& tabla) const
    {
        return Filas("EMPRESA1", "SELECT CamposSolicitados FROM CONFRESP WHERE NombreTabla = '" + tabla + "'").value(0);
    }
    // Compares the full text of an entry, operators included: AprobadoPor alone does not select
    // AprobadoPor:OP1,OP2. The previous selection is dropped first.
    void Seleccionar(TListBox* l, const QStringList& textos)
    {
        l->clearSelection();
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setSelected(textos.contains(l->item(i)->text()));
    }
};

TEST_F(Responsabilidad, TheCompanyChoiceNamesTheFormOrClosesIt)
{
    struct Caso {
        const char* nombre;
        QString codigo;
        bool elegida;
        QString caption;
    };
    for (const Caso& c : {Caso{"cancelled", "", false, "Configuración de Responsabilidad Documental"},
                          Caso{"company 1", "1", true, "EMP: Configuración de Responsabilidad Documental"}}) {
        SCOPED_TRACE(c.nombre);
        // Has to be set before Abrir, where the form asks for the company; an empty code stands
        // for cancelling. The last case leaves "1" behind, so the form opened after the loop works
        // on company 1.
        EleccionEmpresa::codigo = c.codigo;
        TfGENECRES& f = Abrir();
        EXPECT_EQ(f.EmpresaElegida(), c.elegida);
        EXPECT_EQ(f.Caption(), c.caption);
        EXPECT_EQ(f.TemaAyuda(), "Configuración de Responsabilidad Documental") << "help by the text after the abbreviation";
        EXPECT_EQ(f.Table1->Active(), c.elegida);
        form.reset();
    }
    TfGENECRES& f = Abrir();
    QStringList tablas;
    // The choice offers the company's own tables, in order; tables of the general database must
    // not appear.
    for (int i = 0; i < f.EditNombreTabla->count(); ++i)
        tablas << f.EditNombreTabla->itemText(i);
    EXPECT_TRUE(tablas.contains("CONFRESP"));
    EXPECT_FALSE(tablas.contains("USUARIO")) << "a general-database table";
    EXPECT_FALSE(tablas.contains("EMPRESA"));
    QStringList ordenadas = tablas;
    ordenadas.sort();
    EXPECT_EQ(tablas, ordenadas);
    EXPECT_EQ(f.minimumWidth(), f.maximumWidth());
}

TEST_F(Responsabilidad, FieldsMoveBetweenTheListsAndOperatorsAreForgottenOnTheWayBack)
{
    TfGENECRES& f = Abrir();
    ASSERT_TRUE(f.Table1->Locate("NombreTabla", Variant(QString("ARTIC"))));
    // Requested fields keep their stored order, while the available ones are sorted. AprobadoPor
    // is left out of the available list although its entry carries operators, so the comparison
    // goes by the name before the colon.
    EXPECT_EQ(Textos(f.ListaCamposSolicitados), QStringList({"FechaRegistro", "AprobadoPor:OP1,OP2"}));
    EXPECT_EQ(Textos(f.ListaCamposDisponibles),
              QStringList({"FechaAprobacion", "FechaRealizacion", "RealizadoPor", "RegistradoPor"}));

    Seleccionar(f.ListaCamposSolicitados, {"AprobadoPor:OP1,OP2"});
    // Moving an entry back keeps its name alone: AprobadoPor:OP1,OP2 returns as AprobadoPor. The
    // row goes into edit state, and the selection passes to the entry before the moved one.
    f.pbANoAccesiblesClick();
    EXPECT_EQ(f.Table1->State(), dsEdit);
    EXPECT_EQ(Textos(f.ListaCamposSolicitados), QStringList({"FechaRegistro"}));
    EXPECT_TRUE(Textos(f.ListaCamposDisponibles).contains("AprobadoPor"));
    EXPECT_FALSE(Textos(f.ListaCamposDisponibles).join(',').contains("OP1"));
    EXPECT_TRUE(f.ListaCamposSolicitados->item(0)->isSelected()) << "the entry before the moved one";

    Seleccionar(f.ListaCamposDisponibles, {"RealizadoPor"});
    f.pbAAccesiblesClick();
    EXPECT_EQ(Textos(f.ListaCamposSolicitados), QStringList({"FechaRegistro", "RealizadoPor"})) << "at the end";
    f.pbConformeClick();
    EXPECT_EQ(Campos("ARTIC"), "FechaRegistro\r\nRealizadoPor");

    // All of them, and the buttons that are left.
    f.pbANoAccesiblesTodoClick();
    EXPECT_TRUE(Textos(f.ListaCamposSolicitados).isEmpty());
    EXPECT_EQ(Textos(f.ListaCamposDisponibles), TodosLosCampos);
    // With nothing left to take away, the two buttons for that direction are off and the opposite
    // ones on.
    EXPECT_FALSE(f.pbANoAccesibles->isEnabled());
    EXPECT_FALSE(f.pbANoAccesiblesTodo->isEnabled());
    EXPECT_TRUE(f.pbAAccesibles->isEnabled());
    EXPECT_TRUE(f.pbAAccesiblesTodo->isEnabled());
    // Cancelling goes back to the row as last saved, with RealizadoPor, not to the one the fixture
    // stored.
    f.pbCancelarClick();
    EXPECT_EQ(Textos(f.ListaCamposSolicitados), QStringList({"FechaRegistro", "RealizadoPor"}));

    // A table without configuration: everything after the key is available.
    f.AgregarClick();
    EXPECT_TRUE(Textos(f.ListaCamposSolicitados).isEmpty());
    EXPECT_EQ(Textos(f.ListaCamposDisponibles), TodosLosCampos);
    // The table name can be chosen while the row is new; after saving, the same control is
    // disabled.
    EXPECT_TRUE(f.EditNombreTabla->isEnabled());
    f.Table1->FieldByName("NombreTabla")->SetAsString("PEDIDO");
    // FechaAprobacion is named first here, yet AprobadoPor is stored first: the move follows the
    // order of the list, not the order in which entries were named.
    Seleccionar(f.ListaCamposDisponibles, {"FechaAprobacion", "AprobadoPor"});
    f.pbAAccesiblesClick();
    f.pbConformeClick();
    EXPECT_EQ(f.Table1->State(), dsBrowse) << "no other row is started";
    EXPECT_EQ(Campos("PEDIDO"), "AprobadoPor\r\nFechaAprobacion");
    EXPECT_FALSE(f.EditNombreTabla->isEnabled());
}

TEST_F(Responsabilidad, DefaultOperatorsOnlyForThePerformingAndApprovingRoles)
{
    TfGENECRES& f = Abrir();
    ASSERT_TRUE(f.Table1->Locate("NombreTabla", Variant(QString("ARTIC"))));
    struct Caso {
        const char* nombre;
        QStringList seleccion;
        QString respuesta;
        QStringList solicitados;
        bool aviso;
    };
    // Each case starts from the list the one before left. In the first, FechaRegistro in the
    // selection brings the warning and OP9 goes nowhere, not even to AprobadoPor. In the second
    // the blanks around the answer are trimmed, and in the third the colon goes with the
    // operators.
    const Caso casos[] = {
        {"with FechaRegistro selected", {"FechaRegistro", "AprobadoPor:OP1,OP2"}, "OP9",
         {"FechaRegistro", "AprobadoPor:OP1,OP2"}, true},
        {"a list replaces the old one", {"AprobadoPor:OP1,OP2"}, " OP3,OP4 ", {"FechaRegistro", "AprobadoPor:OP3,OP4"},
         false},
        {"an empty answer removes it", {"AprobadoPor:OP3,OP4"}, "", {"FechaRegistro", "AprobadoPor"}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Seleccionar(f.ListaCamposSolicitados, c.seleccion);
        Respuestas::textos.clear();
        Respuestas::guion = {c.respuesta};
        f.AsignarOperariosporDefecto1Click();
        EXPECT_EQ(Textos(f.ListaCamposSolicitados), c.solicitados);
        EXPECT_EQ(Respuestas::textos.join('\n').contains(
                      "Solo es posible asignar operarios por defecto a los campos AprobadoPor y RealizadoPor"),
                  c.aviso);
    }
    f.pbConformeClick();
    EXPECT_EQ(Campos("ARTIC"), "FechaRegistro\r\nAprobadoPor");
    EXPECT_TRUE(f.grab().save(CapturaManager("responsabilidad_documental.png")));
}

TEST_F(Responsabilidad, TheResponsibilityFormAsksForTheFieldsSavedHere)
{
    TfGENECRES& f = Abrir();
    ASSERT_TRUE(f.Table1->Locate("NombreTabla", Variant(QString("ARTIC"))));
    // Clearing the list first takes away the fixture's FechaRegistro, which the checks below then
    // expect to be read-only.
    f.pbANoAccesiblesTodoClick();
    Seleccionar(f.ListaCamposDisponibles, {"FechaAprobacion"});
    f.pbAAccesiblesClick();
    f.pbConformeClick();
    ASSERT_EQ(Campos("ARTIC"), "FechaAprobacion");

    // The configuration was saved under ARTIC; the responsibility form gets the name with its
    // schema and must still find it.
    NombreTablaResponsabilidad = "dbo.ARTIC";
    ClaveTablaResponsabilidad = "1";
    {
        TfGENERESP resp(Application());
        EXPECT_FALSE(resp.DBEditFechaAprobacion->isReadOnly());
        EXPECT_TRUE(resp.DBEditFechaRegistro->isReadOnly());
        EXPECT_TRUE(resp.DBEditFechaRealizacion->isReadOnly());
    }
    // These globals feed the responsibility form and are emptied once it is gone, so that later
    // tests do not inherit them.
    NombreTablaResponsabilidad.clear();
    ClaveTablaResponsabilidad.clear();
}

} // namespace
