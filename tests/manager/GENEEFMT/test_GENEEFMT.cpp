// The e-mail formats form on a fixture company: the company choice, a new
// format's defaults, the blank-code check, typed document types, the test
// mail through the fake transport, the read-only view without the right,
// and the body's export and import.
#include "manager/EmpresaElegidaPrueba.h"

#include "genew/kvo/KVOTable.h"
#include "manager/GENEEFMT.h"
#include "platform/db/TField.h"
#include "platform/os/TransporteCorreo.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TDBComboBox.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/os/FakesOs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <deque>
#include <memory>

namespace {

// Replaces the program's message service. Every message is logged as type, colon, text, so a test
// can compare whole entries. The members are static because the service is handed over as a plain
// function pointer, so their content outlives a test and SetUp has to empty it.
struct Respuestas {
    static inline QStringList textos;
    static inline std::deque<QString> guion;
    static void Servicio(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
    {
        textos << Tipo + QStringLiteral(": ") + Texto;
        if (Tipo == QLatin1String("C") || Tipo == QLatin1String("P")) {
            // A scripted answer goes out in order, one per question. With nothing scripted, a C
            // question gets its own default, but a P question gets an empty string even when it
            // brings a default. The answer is read before the pop because front() is undefined on
            // an empty deque.
            Respuesta = guion.empty() ? (Tipo == QLatin1String("C") ? ValorDefecto : QString()) : guion.front();
            if (!guion.empty())
                guion.pop_front();
        }
    }
};

// Puts itself in place as the mail transport on construction and gives the previous one back on
// destruction, so a local object covers the rest of its scope. Nested ones have to end in reverse
// order, as locals do.
class TransporteFalso : public TTransporteCorreo {
public:
    TransporteFalso() : m_anterior(SetTransporteCorreo(this)) {}
    ~TransporteFalso() override { SetTransporteCorreo(m_anterior); }
    // Reports success without sending anything. Only the last server and message are kept, while
    // the counter adds up, so a test that expects a count per case sets it to zero first.
    bool Enviar(const TServidorCorreo& s, const TMensajeCorreo& m, const QByteArray&, QString&) override
    {
        ++envios;
        servidor = s;
        mensaje = m;
        return true;
    }
    int envios = 0;
    TServidorCorreo servidor;
    TMensajeCorreo mensaje;

private:
    TTransporteCorreo* m_anterior;
};

// Fixture with company 1 (UNO) and the user ANA, on top of the base that opens the form and holds
// it in the form member. The tests act on the form and then read the tables directly with Filas,
// so they see what was really saved.
class Formatos : public EntornoEmpresaElegida<TfGENEEFMT> {
protected:
    void SetUp() override
    {
        EntornoEmpresaElegida::SetUp();
        Preparar(&Respuestas::Servicio, "UNO");
        // A fatal assertion inside a called function only returns from that function, so SetUp has
        // to look for the failure itself before it goes on.
        if (HasFatalFailure())
            return;
        // OBJECT_ID gives NULL for a table that does not exist, which arrives here as an empty
        // text, so USUARIO is made only when it is missing.
        if (Filas("GENERAL", QStringLiteral("SELECT OBJECT_ID('USUARIO')")).value(0).isEmpty()) {
            ASSERT_TRUE(marco->CreacionTablaSQLOk("USUARIO", "?GENERAL", ""));
        }
        for (const char* tabla : {"EMAILFMT", "PARAGENE"})
            ASSERT_TRUE(marco->CreacionTablaSQLOk(tabla, "?EMPRESA1", "")) << Mensajes().join('\n').toStdString();
        // USUARIO may have been there already with rows of its own; emptying it leaves ANA as the
        // only user.
        Ejecutar("GENERAL", "DELETE FROM USUARIO");
        Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre, Categoria, Empresas) "
                            "VALUES ('ANA', 'Ana', 'Administrador', '1')");
        // The languages are one text with a line break between them; the first test expects the
        // form to split it into two list entries.
        Ejecutar("EMPRESA1", "INSERT INTO PARAGENE (IdRegistro, Idiomas) VALUES (1, 'Español' + CHAR(13) + CHAR(10) + 'Inglés')");
        // The normal and the (Masivo) keys get different servers and senders, so the mail test can
        // tell which set was used.
        for (const auto& [clave, valor] :
             {std::pair<const char*, const char*>{"ClienteSMTP", "Indy"}, {"ServidorSMTP", "smtp.normal.es"},
              {"CuentaFromSMTP", "ana@uno.es"}, {"ClienteSMTP(Masivo)", "Indy"},
              {"ServidorSMTP(Masivo)", "smtp.masivo.es"}, {"CuentaFromSMTP(Masivo)", "envios@uno.es"}})
            TModuloDatos::GrabarConfiguracionUsuario("ANA", clave, valor);
        // Emptied last, so that messages raised while preparing do not end up in the exact
        // comparisons of the tests.
        Respuestas::textos.clear();
        Respuestas::guion.clear();
    }
    // The arguments are joined into the SQL as they come. A caller may therefore close the literal
    // and add an expression such as CHAR(13), as the export test does, but a lone quote would
    // break the statement.
    void Formato(const QString& codigo, const QString& modo, const QString& cuerpo = "Hola")
    {
        Ejecutar("EMPRESA1", "INSERT INTO EMAILFMT (Codigo, Idioma, TipoDocumento, Modo, Formato, Asunto, Cuerpo) "
                             "VALUES ('" + codigo + "', 'Español', 'Factura', '" + modo + "', 'Texto', 'Su factura', '" +
                                 cuerpo + "')");
    }
    // Gives an empty text both for an empty column and for a row that does not exist, so compare
    // it with a filled value to prove that the row is there.
    QString Columna(const QString& codigo, const QString& columna) const
    {
        return Filas("EMPRESA1", "SELECT " + columna + " FROM EMAILFMT WHERE Codigo = '" + codigo + "'").value(0);
    }
    static QStringList Elementos(const QComboBox* c)
    {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i);
        return l;
    }
};

TEST_F(Formatos, TheCompanyChoiceNamesTheFormOrClosesIt)
{
    struct Caso {
        const char* nombre;
        QString codigo;
        bool elegida;
        QString caption;
    };
    const Caso casos[] = {
        {"cancelled", "", false, "Configuración de Formatos de Correo Electrónico"},
        {"company 1", "1", true, "UNO: Configuración de Formatos de Correo Electrónico"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The choice has to be set before Abrir, because the company is chosen while the form
        // opens; an empty code stands for a cancelled choice.
        EleccionEmpresa::codigo = c.codigo;
        TfGENEEFMT& f = Abrir();
        EXPECT_EQ(f.EmpresaElegida(), c.elegida);
        EXPECT_EQ(f.Caption(), c.caption);
        EXPECT_EQ(f.TemaAyuda(), "Configuración de Formatos de Correo Electrónico") << "help by the text after the abbreviation";
        EXPECT_EQ(f.Table1->Active(), c.elegida);
        // Destroys the form, and f with it, so that the next case goes through the company choice
        // again.
        form.reset();
    }
    // The last case left code 1 as the choice, so this form opens on company 1.
    TfGENEEFMT& f = Abrir();
    EXPECT_EQ(Elementos(f.EditIdioma), QStringList({"Español", "Inglés"}));
    EXPECT_EQ(f.CopiarRegistrosaOtrasEmpresas1->Visible(), !TModuloDatos::EsProgramaGestor());
}

TEST_F(Formatos, NewFormatsStartPlainNeedACodeAndTypedTypesJoinTheListUntilClosing)
{
    TfGENEEFMT& f = Abrir();
    f.AgregarClick();
    EXPECT_EQ(f.Table1->FieldByName("TipoDocumento")->AsString(), "Otro");
    EXPECT_EQ(f.Table1->FieldByName("Modo")->AsString(), "Normal");
    EXPECT_EQ(f.Table1->FieldByName("Formato")->AsString(), "Texto");

    // Leaving the empty key edit, then saving: both refused.
    f.EditCodigo->setFocus();
    // Tab moves the focus out of the edit, which triggers the check. Comparing the whole list also
    // proves that the warning came just once.
    QTest::keyClick(f.EditCodigo, Qt::Key_Tab);
    EXPECT_EQ(Respuestas::textos, QStringList({"A: ¡No es posible crear registros con el código en blanco!"}));
    // Emptied so that the next warning can only come from GrabarDatos.
    Respuestas::textos.clear();
    EXPECT_FALSE(f.GrabarDatos());
    EXPECT_TRUE(Respuestas::textos.join('\n').contains("¡No es posible crear registros con el código en blanco!"))
        << Respuestas::textos.join('\n').toStdString();
    EXPECT_TRUE(Filas("EMPRESA1", "SELECT Codigo FROM EMAILFMT").isEmpty());

    f.EditCodigo->setText("REC");
    f.Table1->FieldByName("Codigo")->SetAsString("REC");
    f.Table1->FieldByName("TipoDocumento")->SetAsString("Recibo");
    Respuestas::textos.clear();
    ASSERT_TRUE(f.GrabarDatos()) << Respuestas::textos.join('\n').toStdString();
    EXPECT_EQ(Columna("REC", "TipoDocumento"), "Recibo");
    EXPECT_TRUE(Elementos(f.EditTipoDocumento).contains("Recibo"));
    // The type was not in the standard list; saving the row adds it to the combo box, and the
    // count rules out a double entry.
    EXPECT_EQ(Elementos(f.EditTipoDocumento).count("Recibo"), 1);
    EXPECT_EQ(f.Table1->State(), dsInsert) << "the next new row";
    // Saving a new format leaves another empty row in insert state. It has no code and could not
    // be saved, so it is dropped before moving to REC.
    f.pbCancelarClick();
    ASSERT_TRUE(f.Table1->Locate("Codigo", Variant(QString("REC"))));
    f.Table1->Edit();
    f.Table1->FieldByName("Asunto")->SetAsString("Su recibo");
    ASSERT_TRUE(f.GrabarDatos());
    EXPECT_EQ(Elementos(f.EditTipoDocumento).count("Recibo"), 1) << "added once";

    form.reset();
    // The REC row still holds Recibo in the table, yet a new form lists only the standard types:
    // the addition lives in the form that made it.
    TfGENEEFMT& otra = Abrir();
    EXPECT_FALSE(Elementos(otra.EditTipoDocumento).contains("Recibo"));
    EXPECT_EQ(Elementos(otra.EditTipoDocumento), TfGENEEFMT::TiposDocumento());
}

TEST_F(Formatos, TheTestMailGoesWithTheUsersOrTheBulkSettings)
{
    Formato("N", "Normal", "Línea 1");
    Formato("M", "Masivo", "Masiva");
    TransporteFalso transporte;
    TfGENEEFMT& f = Abrir();
    struct Caso {
        const char* codigo;
        QString direccion;
        int envios;
        QString servidor, remitente, texto;
    };
    // The modes differ only in the settings they should pick: N takes the plain keys and M the
    // (Masivo) ones. The empty address stands for a cancelled prompt and must send nothing.
    const Caso casos[] = {
        {"N", "cliente@otro.es", 1, "smtp.normal.es", "ana@uno.es", "Línea 1"},
        {"M", "cliente@otro.es", 1, "smtp.masivo.es", "envios@uno.es", "Masiva"},
        {"N", "", 0, "", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.codigo) + " " + c.direccion.toStdString());
        transporte.envios = 0;
        ASSERT_TRUE(f.Table1->Locate("Codigo", Variant(QString(c.codigo))));
        Respuestas::guion = {c.direccion};
        Respuestas::textos.clear();
        f.pbPrevisualizar_SimularClick();
        EXPECT_TRUE(Respuestas::textos.contains("P: Introduzca la dirección de Correo Electrónico:"));
        EXPECT_EQ(transporte.envios, c.envios) << Respuestas::textos.join('\n').toStdString();
        // With no mail sent, the transport still holds the message of the case before, so there is
        // nothing to compare.
        if (c.envios == 0)
            continue;
        EXPECT_EQ(transporte.servidor.Servidor, c.servidor);
        EXPECT_EQ(transporte.mensaje.Remitente, c.remitente);
        EXPECT_EQ(transporte.mensaje.Para, QStringList({c.direccion}));
        EXPECT_EQ(transporte.mensaje.Asunto, "Su factura");
        EXPECT_EQ(transporte.mensaje.Texto, c.texto);
        EXPECT_TRUE(transporte.mensaje.Adjuntos.isEmpty());
    }

    // F9 saves the row being edited, then sends.
    transporte.envios = 0;
    // The last case of the loop left the cursor on N, so this edits N. The row is not posted here:
    // the new subject reaches the table and the mail only if F9 saves first.
    f.Table1->Edit();
    f.Table1->FieldByName("Asunto")->SetAsString("Nuevo asunto");
    Respuestas::guion = {"x@y.es"};
    QTest::keyClick(&f, Qt::Key_F9);
    EXPECT_EQ(Columna("N", "Asunto"), "Nuevo asunto");
    EXPECT_EQ(transporte.mensaje.Asunto, "Nuevo asunto");
}

TEST_F(Formatos, WithoutTheRightTheFormatsAreReadOnly)
{
    Formato("N", "Normal");
    struct Caso {
        const char* nombre;
        QString procesosNoAutorizados;
        bool soloLectura;
    };
    for (const Caso& c : {Caso{"with the right", "", false},
                          Caso{"without it", TfGENEEFMT::ProcesoModificacion(), true}}) {
        SCOPED_TRACE(c.nombre);
        // Written before the form opens, in both cases, so that the first one clears the setting
        // instead of relying on its absence. ANA's category, Administrador, does not lift the
        // restriction.
        TModuloDatos::GrabarConfiguracionUsuario("ANA", "ProcesosNoAutorizados", c.procesosNoAutorizados);
        TfGENEEFMT& f = Abrir();
        EXPECT_EQ(f.Table1->ReadOnly(), c.soloLectura);
        form.reset();
    }
}

TEST_F(Formatos, TheBodySurvivesExportAndImport)
{
    // The quote inside the argument closes the SQL literal, so the stored body becomes two lines
    // with CR LF between them, which the assertion on cuerpo confirms.
    Formato("A", "Normal", "Año ñandú' + CHAR(13) + CHAR(10) + 'Línea 2");
    Formato("B", "Normal", "otro");
    QTemporaryDir dir;
    TDialogosFalsos dialogos;
    TfGENEEFMT& f = Abrir();
    ASSERT_TRUE(f.Table1->Locate("Codigo", Variant(QString("A"))));
    const QString cuerpo = f.Table1->FieldByName("Cuerpo")->AsString();
    ASSERT_EQ(cuerpo, "Año ñandú\r\nLínea 2");
    // The fake dialog takes its answer from this list, so the path has to be there before the
    // click.
    dialogos.elecciones = {dir.filePath("cuerpo.txt")};
    f.pbExportarClick();
    ASSERT_EQ(dialogos.dialogosArchivo.size(), 1);
    EXPECT_EQ(dialogos.dialogosArchivo[0].Titulo, "Exportar a un Archivo de Texto");

    QFile ansi(dir.filePath("ansi.txt"));
    ASSERT_TRUE(ansi.open(QIODevice::WriteOnly));
    // The byte F1 is ñ in the ANSI code page but no valid UTF-8 before an o, so the import has to
    // recognise the encoding. The escape ends by itself at the o, which is not a hexadecimal
    // digit.
    ansi.write("Se\xF1or\r\n");
    ansi.close();
    struct Caso {
        const char* archivo;
        QString esperado;
    };
    // The cases build on each other: the first brings the body of A into B, the second replaces
    // it, and the third, a cancelled dialog, must leave the text of the second.
    for (const Caso& c : {Caso{"cuerpo.txt", cuerpo}, Caso{"ansi.txt", "Señor\r\n"}, Caso{"", "Señor\r\n"}}) {
        SCOPED_TRACE(c.archivo);
        ASSERT_TRUE(f.Table1->Locate("Codigo", Variant(QString("B"))));
        dialogos.elecciones = {c.archivo[0] ? dir.filePath(c.archivo) : QString()};
        f.pbImportarClick();
        EXPECT_EQ(dialogos.dialogosArchivo.last().Titulo, "Importar desde un Archivo de Texto");
        // An import that reads a file leaves the row in edit state and still unsaved; a cancelled
        // one leaves nothing to save.
        if (f.Table1->State() == dsEdit) {
            ASSERT_TRUE(f.GrabarDatos());
        }
        EXPECT_EQ(Columna("B", "Cuerpo"), c.esperado);
    }
    EXPECT_TRUE(f.grab().save(CapturaManager("formatos_correo.png")));
}

TEST_F(Formatos, DuplicatingCopiesTheFormatUnderTheTypedCode)
{
    Formato("A", "Masivo", "Cuerpo de A");
    TfGENEEFMT& f = Abrir();
    struct Caso {
        const char* respuesta;
        QStringList codigos;
    };
    // The order matters: the empty answer must leave A alone, and the list is compared before A2
    // exists.
    for (const Caso& c : {Caso{"", {"A"}}, Caso{"A2", {"A", "A2"}}}) {
        SCOPED_TRACE(c.respuesta);
        ASSERT_TRUE(f.Table1->Locate("Codigo", Variant(QString("A"))));
        Respuestas::guion = {c.respuesta};
        f.pbDuplicarClick();
        EXPECT_EQ(Filas("EMPRESA1", "SELECT Codigo FROM EMAILFMT ORDER BY Codigo"), c.codigos);
    }
    EXPECT_EQ(Columna("A2", "Cuerpo"), "Cuerpo de A");
    EXPECT_EQ(Columna("A2", "Modo"), "Masivo");
}

} // namespace
