// The standard keys on data-aware controls: the calculator on numbers (F2),
// the form's search otherwise, fixed texts into the field (Ctrl+T), the
// record tools of the edit's own dataset, the keypad's decimal key on time
// fields and Enter in a memo; and the form set-up of data-aware combo boxes.
#include "../datamodule/UsuariosPrueba.h"
#include "FormularioPrueba.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENECALC.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/TApplication.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/os/Procesos.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TDBComboBox.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBLookupComboBox.h"
#include "platform/ui/TDBMemo.h"
#include "platform/ui/TEdit.h"

#include "support/ColumnasPrueba.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A dataset another user may hold locked.
class TDataSetBloqueable : public TDataSet {
public:
    using TDataSet::TDataSet;
    // Refusing modification is how a record locked elsewhere shows itself to the frame. The flag
    // starts false, so the table can be edited until a test sets it.
    bool CanModify() const override { return !Bloqueado; }
    bool Bloqueado = false;
};

// Form with two independent datasets, so tests can tell whether a key acts on the dataset of the
// focused control or on the form's Table1. The edits cover text, number, date-time and a second
// source; BuscarDatosDBEdit and the grid's double click record what the keys fall back to.
class TfClientesPrueba : public TForm {
    Q_OBJECT
public:
    TfClientesPrueba()
    {
        SetName(QStringLiteral("fCLIENTES"));
        Table1 = new TDataSetBloqueable(this);
        auto clientes = std::make_shared<TRecordset>(
            std::vector<TColumnDef>{Col("Codigo", ftInteger), Col("Nombre", ftString),
                                    Col("Riesgo", ftFloat), Col("HoraEntrada", ftDateTime),
                                    Col("Notas", ftMemo), Col("HorasPrevistas", ftFloat)});
        // Tests rely on these values: 1500.5 is what the calculator must open on, and the note
        // "PIE" is at the same time the code of a fixed text.
        clientes->AppendRow(
            {Variant(1), Variant("Ferretería Olano"), Variant(1500.5), Variant::Null(), Variant("PIE"), Variant(2.0)});
        // The second row has an empty note, needed where a code is typed into a field that holds
        // nothing yet.
        clientes->AppendRow(
            {Variant(2), Variant("Quincaillerie Duval"), Variant(0.0), Variant::Null(), Variant(""), Variant(0.0)});
        Table1->SetRecordset(clientes);
        DataSource1 = new TDataSource(this);
        DataSource1->SetName(QStringLiteral("DataSource1"));
        DataSource1->SetDataSet(Table1);
        Pedidos = new TDataSet(this);
        auto pedidos = std::make_shared<TRecordset>(std::vector<TColumnDef>{Col("Numero", ftInteger)});
        pedidos->AppendRow({Variant(77)});
        Pedidos->SetRecordset(pedidos);
        DataSource2 = new TDataSource(this);
        DataSource2->SetDataSet(Pedidos);

        auto* capa = new QVBoxLayout(this);
        // EditNombre is created just before EditRiesgo, and the Enter test depends on that tab
        // order.
        EditNombre = Enlazado("EditNombre", "Nombre", DataSource1);
        EditRiesgo = Enlazado("EditRiesgo", "Riesgo", DataSource1);
        EditHoraEntrada = Enlazado("EditHoraEntrada", "HoraEntrada", DataSource1);
        EditPedido = Enlazado("EditPedido", "Numero", DataSource2);
        // This field has hours in its name but holds a float, so it separates the treatment of
        // times from that of numbers.
        EditHorasPrevistas = Enlazado("EditHorasPrevistas", "HorasPrevistas", DataSource1);
        MemoNotas = new TDBMemo(this, this);
        MemoNotas->SetName(QStringLiteral("MemoNotas"));
        MemoNotas->SetDataSource(DataSource1);
        MemoNotas->SetDataField(QStringLiteral("Notas"));
        Otro = new TEdit(this, this);
        Otro->SetName(QStringLiteral("Otro"));
        DBGrid1 = new TKVODBGrid(this, this);
        DBGrid1->SetName(QStringLiteral("DBGrid1"));
        DBGrid1->SetDataSource(DataSource1);
        DBGrid1->OnDblClick = [this](TComponent* s) { Llamadas << "DBGrid1DblClick " + s->Name(); };
        for (QWidget* w : std::initializer_list<QWidget*>{EditNombre, EditRiesgo, EditHoraEntrada, EditPedido,
                                                         EditHorasPrevistas, MemoNotas, Otro, DBGrid1})
            capa->addWidget(w);
        // The datasets are opened last, with the controls already linked, and the tests start from
        // the first row.
        Table1->Open();
        Pedidos->Open();
    }

    // Selects the grid's column of that field.
    void ElegirColumna(const QString& campo)
    {
        // Compares field names exactly. A name that no column has leaves the selection as it was,
        // without an error.
        for (int i = 0; i < DBGrid1->Columns()->Count(); ++i)
            if (DBGrid1->Columns()->Items(i)->FieldName() == campo)
                DBGrid1->SetSelectedIndex(i);
    }

    TDataSetBloqueable* Table1;
    TDataSet* Pedidos;
    TDataSource *DataSource1, *DataSource2;
    TDBEdit *EditNombre, *EditRiesgo, *EditHoraEntrada, *EditPedido, *EditHorasPrevistas;
    TDBMemo* MemoNotas;
    TEdit* Otro;
    TKVODBGrid* DBGrid1;
    QStringList Llamadas;

public slots:
    // Found by name by the key handler, like the commands of a form; the sender's name shows which
    // edit asked for the search.
    void BuscarDatosDBEdit(TComponent* Sender) { Llamadas << "BuscarDatosDBEdit " + Sender->Name(); }

private:
    TDBEdit* Enlazado(const char* nombre, const char* campo, TDataSource* fuente)
    {
        auto* e = new TDBEdit(this, this);
        e->SetName(QString::fromLatin1(nombre));
        e->SetDataSource(fuente);
        e->SetDataField(QString::fromLatin1(campo));
        return e;
    }
};

// The frame's record tools, recorded instead of shown.
class TfMarcoPrueba : public TfGENEINIC {
    Q_OBJECT
public:
    using TfGENEINIC::TfGENEINIC;
    QStringList Herramientas;
    // Q_INVOKABLE places the method in this class's meta-object, so a call by name reaches this
    // recorder and no window is opened.
    Q_INVOKABLE void VisualizarCamposRegistro(TComponent* Tabla) { Anotar("Campos", Tabla); }
    Q_INVOKABLE void VisualizarHistorialRegistroAccesos(TComponent* Tabla) { Anotar("Historial", Tabla); }

private:
    void Anotar(const QString& que, TComponent* Tabla)
    {
        // The owner leads from the table to its form, whose members then tell which dataset it is.
        // A null table, or one owned by something else, is written as "otra" instead of being
        // dereferenced.
        auto* form = dynamic_cast<TfClientesPrueba*>(Tabla ? Tabla->Owner() : nullptr);
        Herramientas << que + " " + (form && Tabla == form->Pedidos ? "Pedidos" : form && Tabla == form->Table1 ? "Table1" : "otra");
    }
};

// At namespace level because the message service is a plain function pointer with no access to the
// fixture.
QStringList mensajes;
// Takes the place of the message box: keeps type and text as "A|text" and leaves the answer empty,
// so no test waits for a user.
void Anotar(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    mensajes << Tipo + "|" + Texto;
    Respuesta.clear();
}

// Runs the keys on the data form with messages recorded and modal dialogs answered by script. The
// calculator's class is registered for the duration of each test, and the previous message service
// is kept and put back afterwards.
class TecladoDatos : public ::testing::Test {
protected:
    void SetUp() override
    {
        IntroComoTabulador = false;
        DesactivarPuntoPorComaDecimal = false;
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &Anotar;
        mensajes.clear();
        // The frame can then create the calculator from its class name; TearDown takes the class
        // out again under the same name.
        RegisterClass<TfGENECALC>();
        marco.InstalarManejadoresEstandar(&form, TFaseManejadores::Formulario);
        form.show();
        // Data-aware controls react to focus changes, which Qt delivers only in an active window.
        // The assertion stops a test that could not get one, rather than letting its keys fail for
        // that reason.
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    void TearDown() override
    {
        IntroComoTabulador = false;
        DesactivarPuntoPorComaDecimal = false;
        ServicioMensaje = servicioAnterior;
        UnRegisterClass("TfGENECALC");
    }
    void Enfocar(QWidget* w)
    {
        // Pending events are processed so that the focus change and what follows from it are
        // complete before the key is sent.
        w->setFocus();
        QApplication::processEvents();
    }
    // The calculator answers Respuesta; what it was opened on goes to recibido.
    void Calculadora(double Respuesta)
    {
        // The script is queued now and runs later, when the dialog opens. Respuesta is therefore
        // captured by value: the parameter no longer exists by then. Number in and number out both
        // travel through the form's Valor property.
        dialogos.Add([this, Respuesta](TForm& f) {
            recibido = f.property("Valor").toDouble();
            f.setProperty("Valor", Respuesta);
            f.close();
        });
    }
    double Riesgo() { return form.Table1->FieldByName("Riesgo")->AsFloat(); }

    TfMarcoPrueba marco;
    TfClientesPrueba form;
    TScriptedModalDialogs dialogos;
    TServicioMensaje servicioAnterior = nullptr;
    // Starts at -1, a value none of the tests expects, so a calculator that was never opened
    // cannot pass for one that received a number.
    double recibido = -1;
};

} // namespace

TEST_F(TecladoDatos, F2EnUnNumeroAbreLaCalculadoraYElCampoTomaSuRespuesta)
{
    // A float cell of the grid.
    form.ElegirColumna("Riesgo");
    Enfocar(form.DBGrid1);
    // The answer must be queued before the key press, because F2 opens the dialog and does not
    // return until it closes.
    Calculadora(42.5);
    QTest::keyClick(form.DBGrid1, Qt::Key_F2);
    EXPECT_EQ(dialogos.Shown(), 1);
    EXPECT_DOUBLE_EQ(recibido, 1500.5);
    // The answer puts the table in edit state and leaves it unposted. The Cancel below thus brings
    // 1500.5 back, and the second half starts from the stored value.
    EXPECT_EQ(form.Table1->State(), dsEdit);
    EXPECT_DOUBLE_EQ(Riesgo(), 42.5);
    form.Table1->Cancel();

    // A data-aware edit on a float field: what was typed is the starting value.
    Enfocar(form.EditRiesgo);
    form.EditRiesgo->selectAll();
    // The typed 20 replaces the selected text but has not been posted. The calculator must receive
    // 20 and not the stored 1500.5, so the edit's text is what counts.
    QTest::keyClicks(form.EditRiesgo, "20");
    Calculadora(60);
    QTest::keyClick(form.EditRiesgo, Qt::Key_F2);
    // Shown counts from the start of the test, so 2 means one more dialog, not two for this key.
    EXPECT_EQ(dialogos.Shown(), 2);
    EXPECT_DOUBLE_EQ(recibido, 20);
    EXPECT_DOUBLE_EQ(Riesgo(), 60);
    EXPECT_EQ(form.EditRiesgo->Text(), "60");
    // F2 on a number must not also run the search or the double click, the two things it does
    // elsewhere.
    EXPECT_TRUE(form.Llamadas.isEmpty()) << form.Llamadas.join(", ").toStdString();
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join("\n").toStdString();
}

TEST_F(TecladoDatos, F2SinNumeroEditableVaALaBusquedaOAlDobleClicDeLaRejilla)
{
    struct Caso {
        const char* como;
        // A function rather than a ready widget, because the read-only state has to be set just
        // before its own case and not while the table is built.
        std::function<QWidget*()> preparar;
        QString llamada;
    };
    // Two reasons keep the calculator closed, a field that is not a number and a control that is
    // read-only. The grid then runs its double click and an edit runs the form's search.
    const Caso casos[] = {
        {"rejilla, columna de texto", [this] { form.ElegirColumna("Nombre"); return form.DBGrid1; }, "DBGrid1DblClick DBGrid1"},
        {"rejilla de solo lectura",
         [this] {
             form.ElegirColumna("Riesgo");
             form.DBGrid1->SetReadOnly(true);
             return form.DBGrid1;
         },
         "DBGrid1DblClick DBGrid1"},
        {"edit de texto", [this] { return form.EditNombre; }, "BuscarDatosDBEdit EditNombre"},
        {"edit de solo lectura",
         [this] {
             form.EditRiesgo->SetReadOnly(true);
             return form.EditRiesgo;
         },
         "BuscarDatosDBEdit EditRiesgo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.como);
        form.Llamadas.clear();
        QWidget* w = c.preparar();
        Enfocar(w);
        QTest::keyClick(w, Qt::Key_F2);
        EXPECT_EQ(form.Llamadas, QStringList({c.llamada}));
        // The fallback leaves the table browsing: nothing may be put into edit state just because
        // F2 was pressed.
        EXPECT_EQ(form.Table1->State(), dsBrowse);
        // Both controls become writable again, or the grid's read-only state would carry over into
        // the cases that follow.
        form.DBGrid1->SetReadOnly(false);
        form.EditRiesgo->SetReadOnly(false);
    }
    EXPECT_EQ(dialogos.Shown(), 0);
    EXPECT_DOUBLE_EQ(Riesgo(), 1500.5);
}

TEST_F(TecladoDatos, F2EnUnRegistroBloqueadoAvisaYNoAbreLaCalculadora)
{
    // The controls themselves are writable here and the dataset is what refuses. That leads to a
    // warning, not to the search or the double click.
    form.Table1->Bloqueado = true;
    for (QWidget* w : std::initializer_list<QWidget*>{form.DBGrid1, form.EditRiesgo}) {
        form.ElegirColumna("Riesgo");
        Enfocar(w);
        QTest::keyClick(w, Qt::Key_F2);
    }
    // One message for each control, grid and edit, so the lock is checked on both paths and
    // reported once each time.
    EXPECT_EQ(mensajes, QStringList({"A|El registro está siendo bloqueado por otro usuario",
                                     "A|El registro está siendo bloqueado por otro usuario"}));
    EXPECT_EQ(dialogos.Shown(), 0);
    EXPECT_DOUBLE_EQ(Riesgo(), 1500.5);
    EXPECT_EQ(form.Table1->State(), dsBrowse);
}

TEST_F(TecladoDatos, ElPuntoDelTecladoNumericoEsDosPuntosEnUnaHora)
{
    struct Caso {
        bool desactivado;
        TDBEdit* edit;
        const char* esperado;
    };
    // In a time field the keypad's point becomes a colon whatever the setting. In a number it
    // becomes a comma, or stays a point when the conversion is off. EditHorasPrevistas gets
    // "10,30", so hours in the name do not make a field a time.
    const Caso casos[] = {
        {false, form.EditHoraEntrada, "10:30"},
        {false, form.EditRiesgo, "10,30"},
        {false, form.EditHorasPrevistas, "10,30"}, // a number of hours, not a time
        {true, form.EditHoraEntrada, "10:30"},
        {true, form.EditRiesgo, "10.30"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.edit->Name().toStdString() + (c.desactivado ? " sin coma" : ""));
        DesactivarPuntoPorComaDecimal = c.desactivado;
        Enfocar(c.edit);
        c.edit->selectAll();
        QTest::keyClicks(c.edit, "10");
        // Only this key carries the keypad modifier; the digits around it are ordinary ones, so
        // the separator is the one character that can vary.
        QTest::keyClick(c.edit, Qt::Key_Period, Qt::KeypadModifier);
        QTest::keyClicks(c.edit, "30");
        EXPECT_EQ(c.edit->Text(), c.esperado);
        // Drops what was typed, so the next case does not leave an edit with a pending change to
        // be stored.
        form.Table1->Cancel();
    }
}

TEST_F(TecladoDatos, IntroEnUnMemoDeDatosEsUnSaltoDeLinea)
{
    IntroComoTabulador = true;
    Enfocar(form.MemoNotas);
    // The cursor goes to the end so that the break and the "x" follow "PIE"; at the start they
    // would come before it.
    form.MemoNotas->moveCursor(QTextCursor::End);
    QTest::keyClick(form.MemoNotas, Qt::Key_Return);
    QTest::keyClicks(form.MemoNotas, "x");
    QApplication::processEvents();
    // Text gives line ends as CR LF, so a single Enter appears as \r\n between "PIE" and "x".
    EXPECT_EQ(form.MemoNotas->Text(), "PIE\r\nx");
    EXPECT_EQ(form.focusWidget(), form.MemoNotas);

    // In an edit it moves on, also with Shift (through the key-press step).
    for (Qt::KeyboardModifiers estado : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        // The focus returns to EditNombre for each modifier state, since the previous round has
        // already moved it on to EditRiesgo.
        Enfocar(form.EditNombre);
        QTest::keyClick(form.EditNombre, Qt::Key_Return, estado);
        QApplication::processEvents();
        EXPECT_EQ(form.focusWidget(), form.EditRiesgo) << int(estado);
    }
    // In a grid Shift+Enter, too, moves to the next cell.
    Enfocar(form.DBGrid1);
    // Starting from column 0 makes the expected move exactly one cell, to column 1.
    form.DBGrid1->SetSelectedIndex(0);
    QTest::keyClick(form.DBGrid1, Qt::Key_Return, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_EQ(form.DBGrid1->SelectedIndex(), 1);
}

TEST_F(TecladoDatos, LasHerramientasDelRegistroUsanElDataSetDelEditDeDatos)
{
    // EditPedido is linked to Pedidos, so Ctrl+Z must show the fields of that dataset and Ctrl+A
    // its access history, although the form also has Table1.
    Enfocar(form.EditPedido);
    QTest::keyClick(form.EditPedido, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(form.EditPedido, Qt::Key_A, Qt::ControlModifier);
    // Otro is a plain edit without a dataset, so the tool falls back to the form's Table1.
    Enfocar(form.Otro);
    QTest::keyClick(form.Otro, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(marco.Herramientas, QStringList({"Campos Pedidos", "Historial Pedidos", "Campos Table1"}));
}

TEST_F(TecladoDatos, CtrlQEnUnEditDeDatosSinFormularioRelacionadoAvisaYNoCierra)
{
    // With no foreign references listed, EditNombre cannot lead to a related form, which is the
    // situation under test.
    ListaReferenciasForaneas.Clear();
    Enfocar(form.EditNombre);
    // In a data-aware edit Ctrl+Q asks for the related record. Finding none ends in a message, and
    // the form has to stay open.
    QTest::keyClick(form.EditNombre, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(mensajes, QStringList({"I|No hay acceso al registro solicitado desde este contexto"}));
    EXPECT_TRUE(form.isVisible());
}

// Ctrl+M starts the internal messaging when it is on.
TEST_F(TecladoDatos, CtrlMAbreLaMensajeriaInternaSiEstaActivada)
{
    // Records only the file name, because the folder depends on where the program runs. The
    // waiting variant passes through Iniciar, so a launch is counted whichever of the two is
    // called; 0 is returned without starting anything.
    struct Lanzador : TLanzadorProcesos {
        QStringList programas;
        int Iniciar(const QString& programa, const QStringList&) override
        {
            programas << QFileInfo(programa).fileName();
            return 0;
        }
        int IniciarYEsperar(const QString& programa, const QStringList& argumentos) override
        {
            return Iniciar(programa, argumentos);
        }
    } lanzador;
    // The call returns the launcher it replaces. That one must be set again before this local
    // object goes out of scope.
    TLanzadorProcesos* anterior = SetLanzadorProcesos(&lanzador);
    const bool activada = MensajeriaInternaActivada;
    Enfocar(form.Otro);
    // Three presses and one launch: the first finds the messaging off, the second has Shift added,
    // and only the third is exactly Ctrl+M with it on.
    MensajeriaInternaActivada = false;
    QTest::keyClick(form.Otro, Qt::Key_M, Qt::ControlModifier);
    MensajeriaInternaActivada = true;
    QTest::keyClick(form.Otro, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(form.Otro, Qt::Key_M, Qt::ControlModifier);
    MensajeriaInternaActivada = activada;
    SetLanzadorProcesos(anterior);
    EXPECT_EQ(lanzador.programas, QStringList({"MensajeriaInterna"}));
}

// Ctrl+T: the text of the code goes into the field, joined to its value.
class TecladoDatosTextos : public ::testing::Test {
protected:
    // The users environment supplies the database with the fixed texts. It must be ready before
    // the form takes keys, since Ctrl+T looks the code up there.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        usuarios = std::make_unique<EntornoUsuarios>(marco, dir.path());
        EntornoUsuarios::TablaTextos();
        marco.InstalarManejadoresEstandar(&form, TFaseManejadores::Formulario);
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // Ends the environment while the frame and the temporary folder it was built on still exist.
    void TearDown() override { usuarios.reset(); }

    TfGENEINIC marco{Application()};
    QTemporaryDir dir;
    std::unique_ptr<EntornoUsuarios> usuarios;
    TfClientesPrueba form;
};

TEST_F(TecladoDatosTextos, ElTextoFijoEntraEnElCampoDelMemoYDelEdit)
{
    // The field object belongs to the table and reads the current row, so the same pointer serves
    // after Next and Cancel.
    TField* notas = form.Table1->FieldByName("Notas");
    // A memo holding the code: the text becomes a new last line.
    form.MemoNotas->setFocus();
    QApplication::processEvents();
    QTest::keyClick(form.MemoNotas, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(form.Table1->State(), dsEdit);
    // "PIE" was already stored in the field, so it is kept and the text is added after a line
    // break. The next step differs in that the code has only been typed.
    EXPECT_EQ(notas->AsString(), "PIE\r\nGracias por su confianza");
    EXPECT_EQ(form.MemoNotas->Text(), "PIE\r\nGracias por su confianza");
    // The change is stored so that moving to the second row, whose note is empty, starts with
    // nothing pending.
    form.Table1->Post();

    // The code typed into an empty field is replaced by the text.
    form.Table1->Next();
    form.MemoNotas->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(form.MemoNotas, "PIE");
    // The typed code has not reached the field, which is still empty. Joining the text to an empty
    // value gives the text alone, without a leading line break.
    QTest::keyClick(form.MemoNotas, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(notas->AsString(), "Gracias por su confianza");
    EXPECT_EQ(form.MemoNotas->toPlainText(), "Gracias por su confianza");

    // A data-aware edit: the same, into its field.
    form.Table1->FieldByName("Nombre")->SetAsString("PIE");
    form.EditNombre->setFocus();
    QApplication::processEvents();
    QTest::keyClick(form.EditNombre, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(form.Table1->FieldByName("Nombre")->AsString(), "PIE\r\nGracias por su confianza");
    EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();

    // An unknown code changes nothing.
    form.Table1->Cancel();
    form.MemoNotas->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(form.MemoNotas, "NADA");
    // Taken after typing and before the key, so the comparison isolates what Ctrl+T does. The
    // field must stay empty too, which shows that the typed code was not written to it.
    const QString antes = form.MemoNotas->Text();
    QTest::keyClick(form.MemoNotas, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(form.MemoNotas->Text(), antes);
    EXPECT_EQ(notas->AsString(), "");
}

// The set-up treats data-aware combo boxes as combo boxes.
TEST_F(AspectoPrueba, LosCombosDeDatosSeConfiguranComoLosCombos)
{
    CargarEstiloAplicacion("Donostia");
    TfGENEINIC marco{Application()};
    marco.CargarBitmapsEstandar();
    marco.CargarConfiguracionTema();
    // 144 against the usual 96 dots per inch is a factor of 1.5, from which the widths below
    // follow.
    Escala(144);
    IdiomaAplicacion = "English";
    TfArticulosPrueba f;
    auto* pais = new TDBComboBox(&f, &f);
    pais->SetName("ComboPais");
    // A plain drop-down list to begin with, so the owner-drawn style found later can only come
    // from the set-up.
    pais->SetStyle(csDropDownList);
    auto* formato = new TDBLookupComboBox(&f, &f);
    formato->SetName("EditFormatoImpreso");
    formato->setGeometry(10, 400, 100, 21);
    auto* otro = new TDBLookupComboBox(&f, &f);
    otro->SetName("EditFormaPago");
    // Same size as the print-format box but with another name, so a difference in width after the
    // set-up is due to the name alone.
    otro->setGeometry(200, 400, 100, 21);
    // Comes after the three boxes are created, since the set-up goes through the controls the form
    // has at that moment.
    marco.ConfigurarForm(&f);

    EXPECT_EQ(pais->Style(), csOwnerDrawFixed);
    EXPECT_TRUE(pais->OnDrawItem.assigned());
    EXPECT_EQ(pais->ItemHeight(), 24);
    // Equal to the height of an ordinary combo box, so both kinds look alike on one form.
    EXPECT_EQ(pais->ItemHeight(), f.ComboFamilia->ItemHeight());
    // Scaled as every control, the print-format box then 4 points narrower.
    EXPECT_EQ(otro->width(), 150);
    // The box shrinks after scaling: 100 becomes 150, the 4 points become 6, and 144 remain.
    EXPECT_EQ(formato->width(), 150 - 6);
}

namespace {
// The using-declaration makes TieneCamposLookup callable from the test; behaviour stays that of
// TKVOTable.
class TTablaListaPrueba : public TKVOTable {
public:
    using TKVOTable::TKVOTable;
    using TKVOTable::TieneCamposLookup;
};
} // namespace

// A table listed by a lookup combo box is read whole, not by blocks.
TEST(TecladoDatosLista, LaTablaDeUnComboDeBusquedaSeLeeEntera)
{
    TForm f;
    auto* tabla = new TTablaListaPrueba(&f);
    auto* fuente = new TDataSource(&f);
    fuente->SetDataSet(tabla);
    auto* combo = new TDBLookupComboBox(&f, &f);
    EXPECT_FALSE(tabla->TieneCamposLookup());
    // Naming the table as the source of the list is enough to change the answer, without opening
    // it or reading a row.
    combo->SetListSource(fuente);
    EXPECT_TRUE(tabla->TieneCamposLookup());
    // Only the list counts, not the data source it writes to.
    combo->SetListSource(nullptr);
    // The same source is now used only for writing. The answer is false again, so the mark is also
    // withdrawn when the list is taken away.
    combo->SetDataSource(fuente);
    EXPECT_FALSE(tabla->TieneCamposLookup());
}


// Ctrl+P on the layout-code box opens the layout maintenance on that layout.
namespace {

// Outlives the form on purpose: the last entry is written by the destructor, when the form can no
// longer be asked.
QStringList impresosVistos;

// Stands in for the layout maintenance: tells, when freed, where its table stood.
class TfImpresosPrueba : public TForm {
    Q_OBJECT
public:
    explicit TfImpresosPrueba(TComponent* Owner) : TForm(Owner)
    {
        Table1 = new TKVOTable(this);
        Table1->SetName(QStringLiteral("Table1"));
        Table1->SetTableName(QStringLiteral("IMPRESO"));
        Table1->SetDatabaseName(QStringLiteral("EMPRESA1"));
        Table1->Open();
        // The opening mode is recorded during construction, so the entry shows that the frame had
        // set it before creating the form.
        impresosVistos << QStringLiteral("creado ") + ModoAperturaImpresos;
    }
    // The destructor's body runs before the components owned by the form are destroyed, so Table1
    // can still be read for its current row.
    ~TfImpresosPrueba() override { impresosVistos << QStringLiteral("liberado en ") + Table1->FieldByName("Codigo")->AsString(); }
    TKVOTable* Table1;
};

// Sets up two users, a table with three layouts and two lookup boxes that differ in name but hold
// the same key. Tests then vary the user, the box and whether the maintenance class is registered.
class TecladoImpresos : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        usuarios = std::make_unique<EntornoUsuarios>(marco, dir.path());
        usuarios->Alta("LUIS", "Usuario");
        usuarios->Alta("ANA", "Usuario");
        // ANA is denied the program by its title, the same text that later appears in the refusal
        // message; LUIS has no such entry.
        usuarios->Fijar("ANA", "ProgramasNoAccesibles", "Configuración de Impresos");
        usuarios->CrearModulo();
        EntornoUsuarios::Sql("CREATE TABLE IMPRESO (Codigo VARCHAR(20) NOT NULL, Descripcion VARCHAR(60), "
                             "CONSTRAINT IMPRESO_Clave1 PRIMARY KEY (Codigo))",
                             "Database");
        // FAC is the middle one of the three, so a table merely opened at its first row, or left
        // at its last, would not be taken for one placed on FAC.
        for (const char* c : {"ALB", "FAC", "PED"})
            EntornoUsuarios::Sql(QStringLiteral("INSERT INTO IMPRESO VALUES ('%1', 'Impreso %1')").arg(c), "Database");
        auto* capa = new QVBoxLayout(&form);
        formato = new TDBLookupComboBox(&form, &form);
        formato->SetName("EditFormatoImpreso");
        formato->SetKeyValue(Variant("FAC"));
        otro = new TDBLookupComboBox(&form, &form);
        otro->SetName("EditFormaPago");
        otro->SetKeyValue(Variant("FAC"));
        capa->addWidget(formato);
        capa->addWidget(otro);
        marco.InstalarManejadoresEstandar(&form, TFaseManejadores::Formulario);
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // Emptied at the end of the set-up, so the tests see only what their own Ctrl+P leaves.
        impresosVistos.clear();
        ModoAperturaImpresos.clear();
    }
    void TearDown() override
    {
        // Takes the class out after each test, so the one without the maintenance does not find it
        // registered by the other.
        UnRegisterClass("TfGENEIMPR");
        ModoAperturaImpresos.clear();
        usuarios.reset();
    }
    // Focus first, then events, then the key, because the command depends on which control is
    // active.
    void CtrlP(QWidget* w)
    {
        w->setFocus();
        QApplication::processEvents();
        QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
    }

    TfGENEINIC marco{Application()};
    QTemporaryDir dir;
    std::unique_ptr<EntornoUsuarios> usuarios;
    TForm form;
    TDBLookupComboBox *formato = nullptr, *otro = nullptr;
};

} // namespace

TEST_F(TecladoImpresos, CtrlPAbreElMantenimientoEnElImpresoDelControlYLoLibera)
{
    RegisterClass("TfGENEIMPR", [](TComponent* owner) -> TComponent* { return new TfImpresosPrueba(owner); });
    CodigoUsuarioActual = "LUIS";
    CtrlP(formato);
    // Both entries are there when the key press returns: the form was created in the "Contexto"
    // mode, moved to the FAC of the box, and freed again.
    EXPECT_EQ(impresosVistos, QStringList({"creado Contexto", "liberado en FAC"}));
    EXPECT_EQ(Application()->findChildren<TfImpresosPrueba*>().size(), 0);

    // Another control, or a user without the program: nothing opens.
    impresosVistos.clear();
    // Cleared once more, so the empty value checked below proves that neither of the following
    // attempts got as far as setting the mode.
    ModoAperturaImpresos.clear();
    // The other box holds FAC as well, so its name is what rules it out, and it does so silently:
    // the single message expected below belongs to ANA.
    CtrlP(otro);
    CodigoUsuarioActual = "ANA";
    CtrlP(formato);
    EXPECT_TRUE(impresosVistos.isEmpty());
    EXPECT_EQ(ModoAperturaImpresos, "");
    EXPECT_EQ(mensajesUsuarios, QStringList({"I|Vd. no tiene acceso al programa Configuración de Impresos"}));
}

TEST_F(TecladoImpresos, SinElMantenimientoDeImpresosSeAvisaQueNoEstaDisponible)
{
    // LUIS passes the access check, so the failure comes from the class not being registered and
    // the message differs from the one for a refused user.
    CodigoUsuarioActual = "LUIS";
    CtrlP(formato);
    // The mode is set before the class is looked for, so it keeps its value even though no form
    // was opened.
    EXPECT_EQ(ModoAperturaImpresos, "Contexto");
    EXPECT_EQ(mensajesUsuarios, QStringList({"A|El programa TfGENEIMPR no está disponible en esta instalación."}));
}

#include "test_GENEINIC_TecladoDatos.moc"
