/*
 * Double-clicking an edit looks up which table belongs to it in BUSQUEDA.TXT, searches that table
 * and writes the chosen value into the edit; these tests follow that path from the stored
 * association to the text. Without an association the user is asked first, and the answer may be
 * stored for the next time. The search and the message service are replaced by functions that
 * record their calls and give prepared answers, while the modal forms are answered by scripts
 * queued beforehand. The fixture saves and restores the global hooks around each test.
 */
#include "test_GENEINIC_Estructura.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/tools/GENESELE.h"
#include "platform/component/ClassRegistry.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"

#include <QTest>

namespace {

// The hooks are plain function pointers and cannot reach the fixture, so what they record and
// answer is kept here. SetUp resets it for each test.
QStringList tablasBuscadas;
Variant respuestaBusqueda;
QStringList mensajesDobleClick;
QString respuestaConfirmacion;

bool BuscarFalso(const QString& NombreTabla, int Indice, const QString& Opciones, Variant& Valores)
{
    // A call is noted as table, index and options, so a search of CLIENTE with index 0 and no
    // options reads "CLIENTE/0/".
    tablasBuscadas << NombreTabla + "/" + QString::number(Indice) + "/" + Opciones;
    Valores = respuestaBusqueda;
    // A null answer plays the part of a cancelled search.
    return !Valores.IsNull();
}

void RegistrarMensaje(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
{
    // Only "C" messages are questions: they are noted with their default answer in brackets and
    // receive the prepared reply. For other types Respuesta is left as it came.
    mensajesDobleClick << Tipo + ":" + Texto + (Tipo == "C" ? " [" + ValorDefecto + "]" : QString());
    if (Tipo == "C")
        Respuesta = respuestaConfirmacion;
}

// The file name without its extension becomes the prefix in entries such as "STOCKS.EditOperario".
QString ProgramaStocks() { return QStringLiteral("/opt/quorix/STOCKS.EXE"); }

// Elegir looks for these lines by exact match, so they must be the very texts that the option form
// offers.
const QString Localizar = "Localizar una tabla adecuada ahora";
const QString Textos = "Asociar permanentemente la tabla de Textos";
const QString Ninguna = "No preguntar nunca más para este control";

class DobleClick : public EntornoEstructura {
protected:
    TScriptedModalDialogs dialogos;
    TServicioMensaje servicioAnterior = nullptr;
    TBuscarDatosProc buscarAnterior = nullptr;
    QStringList descripciones, opcionesVistas;
    TForm form;
    TEdit* EditCliente = nullptr;
    TEdit* EditOperario = nullptr;
    TEdit* EditNotas = nullptr;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        PathBaseDatosGeneral = CarpetaFixturesEstructura();
        // BUSQUEDA.TXT is read and written in this temporary folder, the same one that Busqueda
        // and ArchivoBusqueda use.
        DirectorioTrabajo = carpeta.path() + "/";
        RegisterClass<TfGENESELE>();
        // The hooks are saved and replaced after the base SetUp, because the frame created there
        // installs its own message service.
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &RegistrarMensaje;
        buscarAnterior = OnBuscarDatos;
        OnBuscarDatos = &BuscarFalso;
        TModuloDatos::ArchivoEjecutablePrograma = &ProgramaStocks;
        tablasBuscadas.clear();
        mensajesDobleClick.clear();
        respuestaBusqueda = Variant::Null();
        respuestaConfirmacion = "NO";
        EditCliente = Edit("EditCliente");
        EditOperario = Edit("EditOperario");
        EditNotas = Edit("EditNotas");
    }
    void TearDown() override
    {
        TModuloDatos::ArchivoEjecutablePrograma = nullptr;
        OnBuscarDatos = buscarAnterior;
        ServicioMensaje = servicioAnterior;
        UnRegisterClass("TfGENESELE");
        EntornoEstructura::TearDown();
    }

    TEdit* Edit(const QString& nombre)
    {
        auto* e = new TEdit(&form, &form);
        e->SetName(nombre);
        // An edit that still shows "previo" at the end of a test was not written to.
        e->SetText("previo");
        return e;
    }
    void Busqueda(const QStringList& lineas) const
    {
        TStringList l;
        for (const QString& s : lineas)
            l.Add(s);
        l.SaveToFile(carpeta.filePath("BUSQUEDA.TXT"));
    }
    QStringList ArchivoBusqueda() const { return Lineas(LeerTexto(carpeta.filePath("BUSQUEDA.TXT"))); }

    // Chooses the line in the option form (after noting what it offered).
    TScriptedModalDialogs::TScript Elegir(const QString& linea)
    {
        // The line is captured by value because the script runs later, when the dialog opens. The
        // same script serves the option form and the table list, since both have ListBox1 and
        // Descripcion.
        return [this, linea](TForm& f) {
            auto* lista = dynamic_cast<TListBox*>(f.FindComponent("ListBox1"));
            descripciones << dynamic_cast<TLabel*>(f.FindComponent("Descripcion"))->Caption();
            QStringList vistas;
            for (int i = 0; i < lista->count(); ++i)
                vistas << (lista->item(i)->isSelected() ? "*" : "") + lista->item(i)->text();
            // Each dialog adds one entry, so index 0 is the first dialog shown, index 1 the
            // second. An asterisk marks the line that was selected on opening.
            opcionesVistas << vistas.join("|");
            // An empty line accepts whatever the form preselected. A line that is not in the list
            // also leaves the selection alone, and the form is still accepted.
            if (!linea.isEmpty()) {
                const auto items = lista->findItems(linea, Qt::MatchExactly);
                if (!items.isEmpty())
                    lista->setCurrentItem(items.first(), QItemSelectionModel::ClearAndSelect);
            }
            f.SetModalResult(mrOk);
        };
    }
};

} // namespace

TEST_F(DobleClick, OperatorFieldsAreKeptPerProgramOthersByName)
{
    // The entry without the program's name holds a wrong table on purpose: an operator field must
    // use the one that starts with "STOCKS.".
    Busqueda({"EditOperario=ERRONEA", "STOCKS.EditOperario=OPERARIO", "EditCliente=CLIENTE"});
    respuestaBusqueda = VarArrayOf({Variant(7)});
    marco->OnDblClick(EditOperario);
    respuestaBusqueda = VarArrayOf({Variant(QString("C001"))});
    marco->OnDblClick(EditCliente);
    EXPECT_EQ(tablasBuscadas, QStringList({"OPERARIO/0/", "CLIENTE/0/"}));
    EXPECT_EQ(EditOperario->Text(), "7");
    EXPECT_EQ(EditCliente->Text(), "C001");
    EXPECT_EQ(dialogos.Shown(), 0);
}

TEST_F(DobleClick, NeverAskAgainStoresNingunaAndLaterDoubleClicksDoNothing)
{
    dialogos.Add(Elegir(Ninguna));
    marco->OnDblClick(EditOperario);
    EXPECT_EQ(ArchivoBusqueda(), QStringList({"STOCKS.EditOperario=Ninguna"}));
    ASSERT_EQ(descripciones.size(), 1);
    // The control's name is shown with a space before its inner capital, so "EditOperario" reads
    // 'Edit Operario'.
    EXPECT_EQ(descripciones[0], "Actualmente no existe una tabla de búsqueda asociada al control 'Edit Operario'. "
                                "Escoja la opción adecuada entre las siguientes:");
    EXPECT_EQ(opcionesVistas[0], "*" + Localizar + "|" + Textos + "|" + Ninguna);
    EXPECT_EQ(dialogos.Captions(), QStringList({"Seleccione una opción"}));

    // No script is queued for this second double click; the stored "Ninguna" must end it before
    // any dialog or search.
    marco->OnDblClick(EditOperario);
    EXPECT_EQ(dialogos.Shown(), 1);
    EXPECT_TRUE(tablasBuscadas.isEmpty());
    EXPECT_EQ(EditOperario->Text(), "previo");
}

TEST_F(DobleClick, TheTextsTableFillsTheEditWithTheTextOfTheChosenCode)
{
    Ejecutar("EMPRESA1", "CREATE TABLE TEXTO (Codigo VARCHAR(20) PRIMARY KEY, Texto VARCHAR(200))");
    // The doubled quote stores the code O'B. An apostrophe in the code makes the test fail if the
    // query for the text does not escape it.
    Ejecutar("EMPRESA1", "INSERT INTO TEXTO (Codigo, Texto) VALUES ('O''B', 'Portes debidos')");
    dialogos.Add(Elegir(Textos));
    respuestaBusqueda = VarArrayOf({Variant(QString("O'B"))});
    marco->OnDblClick(EditNotas);
    EXPECT_EQ(ArchivoBusqueda(), QStringList({"EditNotas=TEXTO"}));
    EXPECT_EQ(tablasBuscadas, QStringList({"TEXTO/0/"}));
    // The search gives back the code, but the edit receives the text read from TEXTO for that
    // code.
    EXPECT_EQ(EditNotas->Text(), "Portes debidos");

    // A cancelled search leaves the edit as it was.
    respuestaBusqueda = Variant::Null();
    marco->OnDblClick(EditNotas);
    EXPECT_EQ(EditNotas->Text(), "Portes debidos");
    EXPECT_EQ(dialogos.Shown(), 1);
}

TEST_F(DobleClick, AFailedTextReadLeavesTheEditUnchanged)
{
    Busqueda({"EditNotas=TEXTO"}); // no TEXTO table in the structure files nor the database
    respuestaBusqueda = VarArrayOf({Variant(QString("X"))});
    marco->OnDblClick(EditNotas);
    EXPECT_EQ(EditNotas->Text(), "previo");
}

TEST_F(DobleClick, ATablePickedNowIsSearchedAndStoredOnlyWhenConfirmed)
{
    const QStringList tablas = Lineas(TfGENEINIC::GetTablasFromArchivoCfg("ExcluirTablasBDGeneral"));
    ASSERT_FALSE(tablas.isEmpty());
    const QString tabla = tablas.last();
    respuestaBusqueda = VarArrayOf({Variant(QString("K1"))});

    // "NO" has to come first: once "SI" has stored the table, a double click would no longer ask
    // anything.
    for (const QString& respuesta : {QString("NO"), QString("SI")}) {
        SCOPED_TRACE(respuesta.toStdString());
        respuestaConfirmacion = respuesta;
        mensajesDobleClick.clear();
        // Each pass opens two dialogs, the options and then the table list, and the scripts answer
        // in the order they were added.
        dialogos.Add(Elegir(QString())); // the preselected first choice
        dialogos.Add(Elegir(tabla));
        EditCliente->SetText("previo");
        marco->OnDblClick(EditCliente);
        // The edit is filled with either reply; the confirmation decides only whether the
        // association is stored.
        EXPECT_EQ(EditCliente->Text(), "K1");
        EXPECT_EQ(tablasBuscadas.last(), tabla + "/0/");
        EXPECT_EQ(mensajesDobleClick,
                  QStringList({"C:El control 'Edit Cliente' se asociará con la tabla " + tabla +
                               " de forma permanente. ¿Está conforme? [NO]"}));
        EXPECT_EQ(TModuloDatos::GetTablaBusqueda("EditCliente"), respuesta == "SI" ? tabla : QString());
    }
    EXPECT_EQ(dialogos.Captions(), QStringList({"Seleccione una opción", "Selección de Tabla",
                                                "Seleccione una opción", "Selección de Tabla"}));
    // The table list is the company's tables, sorted.
    QStringList ordenadas = tablas;
    std::sort(ordenadas.begin(), ordenadas.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // Entry 1 is the table list of the first pass. It has no asterisk, so no table is preselected
    // there.
    EXPECT_EQ(opcionesVistas[1], ordenadas.join("|"));
}

TEST_F(DobleClick, CancellingTheFirstQuestionDoesNothing)
{
    dialogos.Add([](TForm& f) { f.SetModalResult(mrCancel); });
    marco->OnDblClick(EditCliente);
    EXPECT_TRUE(tablasBuscadas.isEmpty());
    EXPECT_EQ(TModuloDatos::GetTablaBusqueda("EditCliente"), "");
    EXPECT_EQ(EditCliente->Text(), "previo");
}

TEST_F(DobleClick, PlainEditsGetTheHandlerOnDoubleClickAndF2)
{
    Busqueda({"EditCliente=CLIENTE", "EditOperario=OPERARIO"});
    respuestaBusqueda = VarArrayOf({Variant(QString("C9"))});
    bool propio = false;
    // The handler is assigned before the installation, which must leave it in place.
    EditOperario->OnDblClick = [&propio](TComponent*) { propio = true; };
    marco->InstalarManejadoresEstandar(&form, TFaseManejadores::DobleClick);
    form.show();
    QTest::mouseDClick(EditCliente, Qt::LeftButton);
    EXPECT_EQ(EditCliente->Text(), "C9");
    QTest::mouseDClick(EditOperario, Qt::LeftButton);
    EXPECT_TRUE(propio); // the form's own handler stays
    // EditOperario also has a table in the file, yet only one search was made, so the frame's
    // handler did not run beside the form's own.
    EXPECT_EQ(tablasBuscadas, QStringList({"CLIENTE/0/"}));

    // The double click already left "C9" in the edit; putting "previo" back shows that F2 fills it
    // again. The key is handled at the form, so the edit needs the focus to be the one searched
    // for.
    EditCliente->SetText("previo");
    EditCliente->setFocus();
    int tecla = Qt::Key_F2;
    marco->FormKeyDownStandard(&form, tecla, Qt::NoModifier);
    EXPECT_EQ(EditCliente->Text(), "C9");
}
