// The languages form: next numbers of languages and lines, saving per table,
// a language deleted with its lines or not at all, the grid's entry saving a
// new language, the search, and the translation cache emptied on change.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOTable.h"
#include "manager/GENEIDMA.h"
#include "platform/db/TField.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TDBEdit.h"

#include <QTest>
#include <deque>
#include <memory>
#include <sqlite3.h>

namespace {

// Stands in for the message service: it logs each text and takes the answers to C and P questions
// from the queue, or their default when it is empty. Other types are logged and get no answer.
struct Respuestas {
    static inline QStringList textos;
    static inline std::deque<QString> guion;
    static void Servicio(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
    {
        textos << Tipo + QStringLiteral(": ") + Texto;
        if (Tipo == QLatin1String("C") || Tipo == QLatin1String("P")) {
            Respuesta = guion.empty() ? ValorDefecto : guion.front();
            if (!guion.empty())
                guion.pop_front();
        }
    }
};

// Stands in for the search window. It notes table, index and filter as one text and returns the
// prepared values; a null answer acts as a search closed without a choice.
struct Busqueda {
    static inline QStringList llamadas;
    static inline Variant respuesta;
    static bool Buscar(const QString& Tabla, int Indice, const QString& Filtro, const QString&, const QString&,
                       Variant& Valores)
    {
        llamadas << Tabla + u'|' + QString::number(Indice) + u'|' + Filtro;
        Valores = respuesta;
        return !respuesta.IsNull();
    }
};

// Fixture with the language tables IDIOMA and TXIDIOMA in the general database. A test fills them
// with Idioma, opens the form, acts on it and compares the rows read back. Unlike the form, the
// data module is made once per test, in SetUp.
class Idiomas : public EntornoEstructura {
public:
    std::unique_ptr<TModuloDatos> modulo;
    TServicioMensaje servicioAnterior = nullptr;
    TBuscarDatosFiltradosProc busquedaAnterior = nullptr;
    QString nivelAnterior;
    std::unique_ptr<TfGENEIDMA> form;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        nivelAnterior = NivelCapturaIncidencias;
        NivelCapturaIncidencias = QStringLiteral("Ninguno");
        PathBaseDatosGeneral = CarpetaInstalacion();
        modulo.reset(new TModuloDatos(Application()));
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &Respuestas::Servicio;
        busquedaAnterior = OnBuscarDatosFiltrados;
        OnBuscarDatosFiltrados = &Busqueda::Buscar;
        Busqueda::llamadas.clear();
        // Null by default, so a search finds nothing unless the test prepares an answer.
        Busqueda::respuesta = Variant::Null();
        ASSERT_TRUE(marco->CreacionTablaSQLOk("IDIOMA", "?GENERAL", ""));
        ASSERT_TRUE(marco->CreacionTablaSQLOk("TXIDIOMA", "?GENERAL", ""));
        Respuestas::textos.clear();
        Respuestas::guion.clear();
        // The cache is global and outlives a test, so it is emptied at both ends; otherwise a
        // translation read by one test could answer in another.
        CacheTraducciones.Clear();
    }
    void TearDown() override
    {
        // The form is destroyed before the data module it works with, and the replaced services go
        // back only once both are gone.
        form.reset();
        modulo.reset();
        CacheTraducciones.Clear();
        OnBuscarDatosFiltrados = busquedaAnterior;
        ServicioMensaje = servicioAnterior;
        NivelCapturaIncidencias = nivelAnterior;
        EntornoEstructura::TearDown();
    }

    // Adds a language and its lines, each written as key=translation: Salir=Exit under Ingles
    // gives the row Ingles, Salir, Exit. Without an equals sign the translation is empty. The
    // insert names no columns, so it depends on their order in TXIDIOMA.
    void Idioma(const QString& nombre, const QStringList& lineas = {})
    {
        // The name is quoted by the program's own routine, so O'Neil can be used; keys and
        // translations go in plain quotes and must not contain one.
        const QString literal = EntrecomillarSQL(nombre);
        Ejecutar("GENERAL", "INSERT INTO IDIOMA (Idioma) VALUES (" + literal + ")");
        for (const QString& l : lineas) {
            const QStringList partes = l.split(u'=');
            Ejecutar("GENERAL", "INSERT INTO TXIDIOMA VALUES (" + literal + ", '" + partes[0] + "', '" +
                                    partes.value(1) + "')");
        }
    }
    // Runs SQL on the database file through its own SQLite connection, since the triggers are
    // written in SQLite's dialect. A trigger is stored in the file, so it also acts on what the
    // form does through its connection.
    void Disparador(const char* sql) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((carpeta.path() + "/GENERAL.db").toUtf8().constData(), &db), SQLITE_OK);
        // A failure here does not end the function, so the connection is closed in either case.
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // Builds the new form before the old one is destroyed, so the loops reset form before they
    // call it. What was shown while opening is not kept.
    TfGENEIDMA& Abrir()
    {
        form = std::make_unique<TfGENEIDMA>(Application());
        form->show();
        Respuestas::textos.clear();
        return *form;
    }
    // Both tables as one list, the languages first and then the lines with their columns joined by
    // a bar, so one comparison covers a whole deletion.
    QStringList Todo() const
    {
        return Filas("GENERAL", "SELECT Idioma FROM IDIOMA ORDER BY Idioma") +
            Filas("GENERAL", "SELECT Idioma, ClaveTexto, Texto FROM TXIDIOMA ORDER BY Idioma, ClaveTexto");
    }
    // Works on the open form, so Abrir has to come first. Moving Table1 also changes the lines
    // that Table2 shows.
    bool Ir(const QString& idioma) const
    {
        return TModuloDatos::LocalizarRegistro(form->Table1, idioma, QStringLiteral("Idioma"));
    }
};

TEST_F(Idiomas, TheFormShowsTheLinesOfTheCurrentLanguage)
{
    Idioma("Ingles", {"Salir=Exit", "Cerrar=Close"});
    Idioma("Frances", {"Salir=Sortir"});
    TfGENEIDMA& f = Abrir();
    EXPECT_EQ(f.Caption(), "Configuración de Internacionalización");
    EXPECT_EQ(f.DBGrid1->Columns()->Items(0)->Title().Caption(), "Texto Original");
    EXPECT_EQ(f.DBGrid1->Columns()->Items(1)->Title().Caption(), "Texto Traducido");
    ASSERT_TRUE(f.Table2->Active());
    ASSERT_TRUE(Ir("Ingles"));
    EXPECT_EQ(f.Table2->RecordCount(), 2);
    ASSERT_TRUE(Ir("Frances"));
    EXPECT_EQ(f.Table2->RecordCount(), 1);
    EXPECT_EQ(f.Table2->FieldByName("Texto")->AsString(), "Sortir");
}

TEST_F(Idiomas, NewLanguagesAndLinesStartAtTheNextNumber)
{
    struct Caso {
        QStringList idiomas;
        QString esperado;
    };
    // The next number is one more than the highest numeric name, and names such as Ingles do not
    // count. With 3 and 10 present the result is 11; compared as text, 3 would be the highest and
    // give 4.
    const Caso casos[] = {
        {{}, "1"},
        {{"Ingles"}, "1"},
        {{"3", "Ingles", "10"}, "11"},
    };
    for (const Caso& c : casos) {
        // The form is closed before the table is emptied under it.
        form.reset();
        Ejecutar("GENERAL", "DELETE FROM IDIOMA");
        for (const QString& i : c.idiomas)
            Idioma(i);
        TfGENEIDMA& f = Abrir();
        f.AgregarClick();
        EXPECT_EQ(f.Table1->FieldByName("Idioma")->AsString(), c.esperado) << c.idiomas.join(',').toStdString();
        // Drops the proposed language, so the form is not closed with an unsaved row.
        f.pbCancelarClick();
    }

    // Lines are numbered within their own language.
    form.reset();
    Ejecutar("GENERAL", "DELETE FROM IDIOMA");
    // Ingles has 5 as its highest number, so its next line is 6; Hola is no number, and the 20
    // belongs to Frances.
    Idioma("Ingles", {"5=cinco", "Hola=Hello"});
    Idioma("Frances", {"20=vingt"});
    TfGENEIDMA& f = Abrir();
    ASSERT_TRUE(Ir("Ingles"));
    f.Table2->Append();
    EXPECT_EQ(f.Table2->FieldByName("ClaveTexto")->AsString(), "6");
    // The new line takes its language from the current row of Table1.
    EXPECT_EQ(f.Table2->FieldByName("Idioma")->AsString(), "Ingles");
}

TEST_F(Idiomas, ASavedLineLeavesAnEmptyOneReady)
{
    TfGENEIDMA& f = Abrir();
    f.AgregarClick();
    // The same button saves the language here and the line further down, according to the table
    // being edited.
    f.pbConformeClick();
    EXPECT_EQ(Filas("GENERAL", "SELECT Idioma FROM IDIOMA"), QStringList{"1"});
    f.Table2->Append();
    f.Table2->FieldByName("ClaveTexto")->SetAsString("Salir");
    f.Table2->FieldByName("Texto")->SetAsString("Exit");
    f.pbConformeClick();
    EXPECT_EQ(Filas("GENERAL", "SELECT Idioma, ClaveTexto, Texto FROM TXIDIOMA"), QStringList{"1|Salir|Exit"});
    ASSERT_EQ(f.Table2->State(), dsInsert);
    // The only saved key is Salir, which is not a number, so numbering starts at 1.
    EXPECT_EQ(f.Table2->FieldByName("ClaveTexto")->AsString(), "1");
    // The prepared line is already an insertion: it can be confirmed or cancelled, but not added
    // again.
    EXPECT_TRUE(f.pbConforme->isEnabled());
    EXPECT_FALSE(f.pbAgregar->isEnabled());
    f.pbCancelarClick();
    EXPECT_EQ(f.Table2->State(), dsBrowse);
}

// The cell editor open over the grid (a closed one may wait to be deleted).
QWidget* Editor(TfGENEIDMA& f)
{
    for (QWidget* w : f.DBGrid1->viewport()->findChildren<QWidget*>("EditorLinea"))
        if (w->isVisible())
            return w;
    // Null when typing opened no editor, which the tests use to tell a refused key from an
    // accepted one.
    return nullptr;
}

TEST_F(Idiomas, LinesAreTypedInTheGridAndASavedLineKeepsItsText)
{
    Idioma("Ingles", {"Salir=Exit"});
    TfGENEIDMA& f = Abrir();
    ASSERT_TRUE(Ir("Ingles"));
    f.Table2->Append();
    f.DBGrid1->SetSelectedIndex(0);
    QTest::keyClicks(f.DBGrid1, "Cerrar");
    QWidget* editor = Editor(f);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, " todo");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(f.DBGrid1->SelectedIndex(), 1);
    QTest::keyClicks(f.DBGrid1, "Close");
    // Looked up again, because the Tab closed the first editor and the old pointer must not be
    // used.
    editor = Editor(f);
    ASSERT_NE(editor, nullptr);
    // Return in the last column saves the line and starts the next one.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Filas("GENERAL", "SELECT ClaveTexto, Texto FROM TXIDIOMA ORDER BY ClaveTexto"),
              QStringList({"Cerrar todo|Close", "Salir|Exit"}));
    EXPECT_EQ(f.Table2->State(), dsInsert) << "the next line is ready";
    // The empty next line is dropped before moving to a saved one.
    f.pbCancelarClick();

    // The original text of a saved line is its key.
    ASSERT_TRUE(TModuloDatos::LocalizarRegistro(f.Table2, "Ingles;Salir", "Idioma;ClaveTexto"));
    f.DBGrid1->SetSelectedIndex(0);
    Respuestas::textos.clear();
    QTest::keyClicks(f.DBGrid1, "X");
    EXPECT_EQ(Respuestas::textos, QStringList{"A: ¡ No se puede modificar la clave del registro !"});
    // The refused key must not leave the row in edit state.
    EXPECT_EQ(f.Table2->State(), dsBrowse);
}

TEST_F(Idiomas, ALineTheDatabaseRefusesIsCancelledAndTold)
{
    Idioma("Ingles", {"Salir=Exit"});
    TfGENEIDMA& f = Abrir();
    ASSERT_TRUE(Ir("Ingles"));
    f.Table2->Append();
    f.Table2->FieldByName("ClaveTexto")->SetAsString("Salir"); // already there
    // The key is already taken in this language, so the database refuses the row. The form has to
    // cancel it as well: a row left in insert state would be refused again at every attempt.
    EXPECT_FALSE(f.GrabarDatos(f.Table2));
    EXPECT_EQ(Respuestas::textos, QStringList{"A: ¡ La línea no ha sido grabada !"});
    EXPECT_EQ(f.Table2->State(), dsBrowse);
    EXPECT_EQ(Filas("GENERAL", "SELECT ClaveTexto FROM TXIDIOMA"), QStringList{"Salir"});
}

TEST_F(Idiomas, EnteringTheGridSavesANewLanguageFirst)
{
    Idioma("Ingles", {"Salir=Exit"});
    TfGENEIDMA& f = Abrir();
    f.AgregarClick();
    f.Table1->FieldByName("Idioma")->SetAsString("Aleman");
    // Calls the handler directly in place of moving the focus. The language has to be in the table
    // before any line can be typed under it.
    f.DBGrid1Enter();
    EXPECT_EQ(f.Table1->State(), dsBrowse);
    EXPECT_EQ(Filas("GENERAL", "SELECT Idioma FROM IDIOMA ORDER BY Idioma"), QStringList({"Aleman", "Ingles"}));
    EXPECT_EQ(f.Table2->RecordCount(), 0) << "the new language has no lines";

    // A language the database refuses is not saved, and no lines are shown for it.
    form.reset();
    // Both tables are emptied so that the counts below can only come from this second part.
    Ejecutar("GENERAL", "DELETE FROM IDIOMA");
    Ejecutar("GENERAL", "DELETE FROM TXIDIOMA");
    Disparador("CREATE TRIGGER BLOQUEO BEFORE INSERT ON IDIOMA BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
    TfGENEIDMA& g = Abrir();
    g.AgregarClick();
    g.DBGrid1Enter();
    EXPECT_EQ(Respuestas::textos, QStringList{"A: ¡ El registro no ha sido grabado !"});
    EXPECT_EQ(g.Table1->State(), dsBrowse);
    EXPECT_EQ(g.Table2->RecordCount(), 0);
    EXPECT_TRUE(Filas("GENERAL", "SELECT Idioma FROM IDIOMA").isEmpty());
}

TEST_F(Idiomas, ALanguageGoesWithAllItsLinesOrNotAtAll)
{
    const QStringList antes = {"Frances", "Ingles", "Frances|Salir|Sortir", "Ingles|Cerrar|Close",
                               "Ingles|Salir|Exit"};
    struct Caso {
        const char* nombre;
        const char* disparador; // null: none
        QString respuesta;
        QStringList despues;
        QStringList mensajes;
    };
    const QString pregunta = "C: ¿Está seguro de querer eliminar el registro y todas sus líneas?";
    const QString error = "A: ¡ Se ha producido un error eliminando el registro !";
    // The trigger on the lines refuses only Salir, so Cerrar may already be deleted when the error
    // comes; the unchanged list proves that it was brought back. The last case lets the lines go
    // and refuses the language itself.
    const Caso casos[] = {
        {"deleted", nullptr, "SI", {"Frances", "Frances|Salir|Sortir"}, {pregunta}},
        {"not confirmed", nullptr, "NO", antes, {pregunta}},
        {"a line refused", "CREATE TRIGGER BLOQUEO BEFORE DELETE ON TXIDIOMA WHEN OLD.ClaveTexto = 'Salir' "
                           "BEGIN SELECT RAISE(ABORT, 'bloqueado'); END",
         "SI", antes, {pregunta, error}},
        {"the language refused",
         "CREATE TRIGGER BLOQUEO BEFORE DELETE ON IDIOMA BEGIN SELECT RAISE(ABORT, 'bloqueado'); END", "SI", antes,
         {pregunta, error}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        form.reset();
        // Has to come before the rows are cleared, because the trigger of the case before would
        // refuse those deletions too.
        Disparador("DROP TRIGGER IF EXISTS BLOQUEO");
        Ejecutar("GENERAL", "DELETE FROM IDIOMA");
        Ejecutar("GENERAL", "DELETE FROM TXIDIOMA");
        Idioma("Ingles", {"Cerrar=Close", "Salir=Exit"});
        Idioma("Frances", {"Salir=Sortir"});
        // Set once the rows are in place, so that it meets only the form's deletion.
        if (c.disparador)
            Disparador(c.disparador);
        TfGENEIDMA& f = Abrir();
        ASSERT_TRUE(Ir("Ingles"));
        Respuestas::guion = {c.respuesta};
        f.Eliminar1Click();
        EXPECT_EQ(Todo(), c.despues);
        EXPECT_EQ(Respuestas::textos, c.mensajes);
        // After a refusal or a NO, the rows on screen must agree with the table again, not just
        // the database.
        if (c.despues == antes) {
            // The form still shows the language and its lines.
            EXPECT_EQ(f.Table1->FieldByName("Idioma")->AsString(), "Ingles");
            EXPECT_EQ(f.Table2->RecordCount(), 2);
        }
    }
}

TEST_F(Idiomas, TheSearchFiltersTheLinesOfTheOnlyLanguageAsALiteral)
{
    Idioma("O'Neil", {"Cerrar=Close", "Salir=Exit"});
    TfGENEIDMA& f = Abrir();
    // The answer holds the key values in order, language and then line, and the form uses them to
    // move to that line.
    Busqueda::respuesta = VarArrayOf({Variant(QString("O'Neil")), Variant(QString("Salir"))});
    f.Buscar1Click();
    // The quote in the name is doubled inside the filter; left single, it would end the literal
    // after the O.
    EXPECT_EQ(Busqueda::llamadas, QStringList{"TXIDIOMA|1|Idioma='O''Neil'"});
    EXPECT_EQ(f.Table2->FieldByName("ClaveTexto")->AsString(), "Salir");
    EXPECT_TRUE(Respuestas::textos.isEmpty()) << "no language choice with a single language";
}

TEST_F(Idiomas, AChangedTranslationShowsInTheSameRun)
{
    Idioma("Ingles", {"Salir=Exit", "Cerrar=Close"});
    // Shown once: the program keeps it in its cache.
    EXPECT_EQ(BuscarTraduccion("Salir", "Ingles", QString()), "Exit");
    TfGENEIDMA& f = Abrir();
    ASSERT_TRUE(Ir("Ingles"));
    // Field names and values are paired by position between the semicolons.
    ASSERT_TRUE(TModuloDatos::LocalizarRegistro(f.Table2, "Ingles;Salir", "Idioma;ClaveTexto"));
    f.Table2->Edit();
    f.Table2->FieldByName("Texto")->SetAsString("Quit");
    f.pbConformeClick();
    // The first lookup left Exit in the cache, so Quit appears only if saving the line emptied it.
    EXPECT_EQ(BuscarTraduccion("Salir", "Ingles", QString()), "Quit");
    {
        // A form opened afterwards in that language.
        TForm otra(Application());
        // The caption is the key that gets looked up, so the form shows the translation in its
        // place.
        otra.SetCaption("Salir");
        TfGENEINIC::SetInternacionalizacion(&otra, "Ingles");
        EXPECT_EQ(otra.Caption(), "Quit");
    }

    // A deleted line is no longer shown translated.
    EXPECT_EQ(BuscarTraduccion("Cerrar", "Ingles", QString()), "Close");
    ASSERT_TRUE(TModuloDatos::LocalizarRegistro(f.Table2, "Ingles;Cerrar", "Idioma;ClaveTexto"));
    Respuestas::guion = {"SI"};
    // A variable, because the handler takes the key by reference and sets it to 0 to mark it as
    // used.
    int tecla = Qt::Key_Delete;
    f.DBGrid1KeyDown(tecla, Qt::ControlModifier);
    EXPECT_EQ(tecla, 0);
    // An empty result, not the earlier Close, shows that the deletion emptied the cache too.
    EXPECT_EQ(BuscarTraduccion("Cerrar", "Ingles", QString()), "");
}

} // namespace
