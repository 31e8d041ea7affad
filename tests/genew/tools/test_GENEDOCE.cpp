// The documents of a record on the embedded engine: opening from a form,
// numbering of stored files, adding links and notes, the lists of a record,
// moving between records with documents, the viewers, opening and saving
// stored files, and e-mail through the fake transport.
#include "genew/datamodule/UsuariosPrueba.h"

#include "genew/frame/GENEMDIA.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENEDOCE.h"
#include "genew/tools/GENETEXT.h"
#include "genew/tools/GENEWEBB.h"
#include "platform/component/ClassRegistry.h"
#include "platform/os/FakesOs.h"
#include "platform/os/TransporteCorreo.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TEdgeBrowser.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrinter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "support/TestSupport.h"
#include "support/VistaWebFalsa.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Web views that load nothing: the addresses asked for are kept.
QStringList& cargadas = DireccionesCargadas();

// Records what would have been sent, and whether the attachments existed then.
class TransportePrueba : public TTransporteCorreo {
public:
    // Constructing the object installs it as the active transport and keeps the one it displaced;
    // the destructor puts that one back. A test therefore needs an instance in scope, and nothing
    // else, for mail to be captured.
    TransportePrueba() : m_anterior(SetTransporteCorreo(this)) {}
    ~TransportePrueba() override { SetTransporteCorreo(m_anterior); }
    // The attachments are read here, during the call, because the window deletes its extracted
    // copies once the message has gone. The method reports success every time, so a test sees a
    // refusal only as a call that never came.
    bool Enviar(const TServidorCorreo& s, const TMensajeCorreo& m, const QByteArray&, QString&) override
    {
        servidor = s;
        mensaje = m;
        // Each entry has the form "name=contents", for example "contrato.pdf=contrato". The list
        // grows from one send to the next, so a test with several sends clears it before each.
        for (const QString& a : m.Adjuntos)
            contenidos << (QFileInfo(a).fileName() + u'=' + LeerArchivo(a));
        ++envios;
        return true;
    }
    // A file that cannot be opened gives "<sin archivo>", which keeps a missing file distinct from
    // an empty one when contents are compared. Being static, it also serves tests that send no
    // mail.
    static QString LeerArchivo(const QString& Ruta)
    {
        QFile f(Ruta);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<sin archivo>");
    }
    TServidorCorreo servidor;
    TMensajeCorreo mensaje;
    QStringList contenidos;
    int envios = 0;

private:
    // The displaced transport, held just to be reinstalled; this class does not delete it.
    TTransporteCorreo* m_anterior;
};

// Mail settings as "key=value" lines separated by CR LF. With ClienteSMTP=Indy the window asks for
// the recipient's address, while the tests that replace it with Outlook expect the address to come
// from the customer's row without a question.
const char* const CfgEmpresa = "ClienteSMTP=Indy\r\nServidorSMTP=smtp.empresa.es\r\nCodigoUsuarioSMTP=empresa\r\n"
                               "ClaveAccesoSMTP=ClaveEmpresa\r\nPuertoSSL=587\r\nNivelSeguridad=TLSv1.2\r\n"
                               "CuentaFromSMTP=info@empresa.es";

// A maintenance form of customers whose documents item opens the record's.
class TfClientesPrueba : public TForm {
    Q_OBJECT
public:
    explicit TfClientesPrueba(QString Clave) : clave(std::move(Clave))
    {
        SetName(QStringLiteral("fCLIENTES"));
        auto* item = new TMenuItem(this);
        // Nothing here connects the item to its handler: they are tied by name, the item's name
        // plus "Click" being the invokable method below. Renaming one without the other would
        // leave Ctrl+D with nothing to run.
        item->SetName(QStringLiteral("DocumentacionElectronica1"));
    }
    Q_INVOKABLE void DocumentacionElectronica1Click(TComponent*)
    {
        // The table goes in with its database and owner in front. The Ctrl+D test expects the
        // window to hold plain "CLIENTE", so the qualifiers must be dropped on the way.
        TModuloDatos::DocumentacionElectronica(QStringLiteral("EMPRESA1.dbo.CLIENTE"), clave);
    }
    QString clave;
};

// Each test starts with its own folders, database, fakes and a window already opened on CLIENTE 7,
// a record without documents. Members are destroyed in reverse order of declaration, but TearDown
// releases the form, the dialogs and the environment explicitly because their order relative to
// the globals matters.
class Documentos : public ::testing::Test {
protected:
    TfGENEINIC marco{Application()};
    // Three separate folders: the database environment, the program's temporary folder, and the
    // files a test makes or saves. Keeping the second apart lets tests assert that it is empty
    // once the extracted copies should be gone.
    QTemporaryDir dir, temporal, archivos;
    std::unique_ptr<EntornoUsuarios> usuarios;
    // Made once the environment is up: creating the tables replaces the dialogs.
    std::unique_ptr<TDialogosFalsos> dialogos;
    TLanzadorFalso lanzador;
    TScriptedModalDialogs guiones;
    std::unique_ptr<TfGENEDOCE> form;
    // The factory and the values below are process-wide settings that SetUp replaces; they are
    // kept so that TearDown can hand them back to the next test.
    TCrearVistaWeb fabricaAnterior = nullptr;
    QString temporalAnterior, aliasAnterior, pathAnterior;
    int empresaAnterior = 0;

    // The order counts: the alias is set before the environment is built, the tables and the
    // parameters row exist before the module is created, and the window is opened last, when
    // everything it reads is in place.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid() && temporal.isValid() && archivos.isValid());
        aliasAnterior = AliasBaseDatosGeneral;
        AliasBaseDatosGeneral = "GENERAL";
        usuarios = std::make_unique<EntornoUsuarios>(marco, dir.path());
        usuarios->Alta("ANA", "Usuario");
        pathAnterior = PathBaseDatosGeneral;
        PathBaseDatosGeneral = QStringLiteral(QUORIX_FIXTURES "/../../installation/"); // the structure file
        // Only the tables these tests touch are created, in the first company's database. The
        // table's name is printed on failure, since the loop would otherwise not tell which one
        // could not be made.
        for (const char* tabla : {"DOCUTRON", "BLOBTAB", "CLIENTE", "PARAGENE"})
            ASSERT_TRUE(marco.CreacionTablaSQLOk(tabla, "?EMPRESA1", "")) << tabla;
        // The row has to be there before the module reads the company's parameters. The settings
        // contain line breaks, so they go in as one quoted literal.
        Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, CfgCorreoElectronico) VALUES (1, %1)")
                    .arg(EntrecomillarSQL(QString::fromLatin1(CfgEmpresa))));
        // the company's general parameters are read once one is chosen
        empresaAnterior = CodigoEmpresaActual;
        CodigoEmpresaActual = 1;
        usuarios->CrearModulo();
        CodigoUsuarioActual = "ANA";
        temporalAnterior = DirectorioTemporalWindows;
        // The trailing slash is part of the value, as it is for the structure path above.
        DirectorioTemporalWindows = temporal.path() + u'/';
        fabricaAnterior = TEdgeBrowser::SetFabricaVistaWeb(&TVistaWebFalsa::Crear);
        // The two viewers are registered so that they can be created from their class names.
        // TfGENEDOCE and TfGENEWEBB are left out and registered by the tests that need them.
        RegisterClass<TfGENETEXT>();
        RegisterClass<TfGENEMDIA>();
        cargadas.clear();
        dialogos = std::make_unique<TDialogosFalsos>();
        form = Abrir("CLIENTE", "7");
        // Messages raised while preparing are dropped, because many tests compare the whole list
        // and expect it to hold only what their own clicks produced.
        mensajesUsuarios.clear();
    }
    void TearDown() override
    {
        // The window goes first, while the temporary folder, the web view factory and the database
        // it was built on are still in force; its destruction is also what removes the copies it
        // extracted.
        form.reset();
        dialogos.reset();
        UnRegisterClass("TfGENETEXT");
        UnRegisterClass("TfGENEMDIA");
        // Registered by the Ctrl+D test alone, but removed here so that an assertion ending that
        // test early cannot leave the class behind for the next one.
        UnRegisterClass("TfGENEDOCE");
        TEdgeBrowser::SetFabricaVistaWeb(fabricaAnterior);
        DirectorioTemporalWindows = temporalAnterior;
        usuarios.reset();
        AliasBaseDatosGeneral = aliasAnterior;
        PathBaseDatosGeneral = pathAnterior;
        CodigoEmpresaActual = empresaAnterior;
    }

    // Runs a statement on the company's database and returns any rows as text: columns joined by
    // "|" and rows by CR LF, as in "Archivo0001|WAV|Nota de voz\r\nPdf0004|PDF|Informe anual".
    static QString Empresa(const QString& Sentencia) { return EntornoUsuarios::Sql(Sentencia, "Database"); }
    // Table and key must be set before MostrarListaDocumentos, which fills both lists from them.
    // The window is not shown, and the caller owns it.
    std::unique_ptr<TfGENEDOCE> Abrir(const QString& Tabla, const QString& Clave)
    {
        auto f = std::make_unique<TfGENEDOCE>(Application());
        f->NombreTabla = Tabla;
        f->ClaveTabla = Clave;
        f->MostrarListaDocumentos();
        return f;
    }
    // Writes the row directly, behind the window's back: an open window knows of it only after the
    // next MostrarListaDocumentos. An empty location makes the row a note rather than a link.
    void Enlace(const QString& Clave, const QString& Nombre, const QString& Ubicacion, const QString& Tabla = "CLIENTE")
    {
        Empresa("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion) VALUES (" + EntrecomillarSQL(Tabla) +
                ", " + EntrecomillarSQL(Clave) + ", " + EntrecomillarSQL(Nombre) + ", " + EntrecomillarSQL(Ubicacion) +
                ")");
    }
    // Stores a row without any file contents, which is enough for lists, numbering and deletion. A
    // test that opens, saves or mails the document needs Guardado instead.
    void Objeto(const QString& Clave, const QString& Id, const QString& Tipo = "PDF", const QString& Nombre = "Informe",
                const QString& Tabla = "CLIENTE")
    {
        Empresa("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, Nombre) VALUES (" +
                EntrecomillarSQL(Tabla) + ", " + EntrecomillarSQL(Clave) + ", " + EntrecomillarSQL(Id) + ", " +
                EntrecomillarSQL(Tipo) + ", " + EntrecomillarSQL(Nombre) + ")");
    }
    // An existing file of the same name is overwritten. The data is complete when the path is
    // returned, as the local QFile closes on leaving. The check is an EXPECT because a fatal
    // assertion needs a function returning void.
    QString Archivo(const QString& Nombre, const QByteArray& Datos) const
    {
        const QString ruta = archivos.filePath(Nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Datos);
        return ruta;
    }
    // A stored file with its contents, through the data module.
    void Guardado(const QString& Id, const QString& Tipo, const QString& Nombre, const QByteArray& Datos)
    {
        // The same source name is reused by each call, so the contents must be in the database
        // before the next call overwrites it. The name is neutral on purpose: type and title come
        // from the arguments, not from the file.
        const QString origen = Archivo("origen.bin", Datos);
        ASSERT_TRUE(TModuloDatos::SetArchivoEnBLOBTAB("CLIENTE", "7", Id, Tipo, origen, Nombre, QString()));
    }
    QString Pdf(const QString& Nombre, int Paginas) const
    {
        const QString ruta = archivos.filePath(Nombre);
        QPdfWriter pdf(ruta);
        QPainter p(&pdf);
        for (int i = 0; i < Paginas; ++i) {
            // The writer starts with its first page open, so a new one is asked for from the
            // second on: 12 pages take 11 calls. Calling it for the first too would leave a blank
            // page and make the count 13.
            if (i > 0)
                pdf.newPage();
            p.drawText(100, 100, QString("Página %1").arg(i + 1));
        }
        return ruta;
    }
    // Reads one column from top to bottom, so comparing the result checks the order of the rows as
    // well as their texts.
    static QStringList Textos(const QTreeWidget* Lista, int Columna)
    {
        QStringList r;
        for (int i = 0; i < Lista->topLevelItemCount(); ++i)
            r << Lista->topLevelItem(i)->text(Columna);
        return r;
    }
    // Making a row current is what a user's click does, and the window reacts to it by showing or
    // opening a link. A row past the end yields a null item, which clears the current one instead
    // of failing.
    void Seleccionar(QTreeWidget* Lista, int Fila) { Lista->setCurrentItem(Lista->topLevelItem(Fila)); }
    // Each entry is "title|location", ordered by title. Skipping empty parts makes an empty table
    // an empty list; otherwise splitting an empty text would give one empty entry.
    QStringList Enlaces() const
    {
        return EntornoUsuarios::Sql("SELECT Nombre, Ubicacion FROM DOCUTRON ORDER BY Nombre", "Database")
            .split("\r\n", Qt::SkipEmptyParts);
    }
    // Leaves a picture of the window in the working directory for a person to look at. Only that
    // it could be drawn and saved is checked; its contents are compared with nothing.
    void Captura(const QString& Nombre)
    {
        form->resize(1000, 640);
        form->show();
        QTest::qWait(300); // the PDF view renders its pages in the background
        const QImage imagen = form->grab().toImage();
        EXPECT_FALSE(imagen.isNull());
        EXPECT_TRUE(imagen.save(QDir::current().filePath("GENEDOCE_" + Nombre + ".png")));
    }
};

TEST_F(Documentos, CtrlDOnAMaintenanceFormOpensTheRecordsWindowOnlyWithAccess)
{
    usuarios->Alta("LUIS", "Usuario");
    // Access is withdrawn by the title of the program, in the user's list of those not allowed.
    // ANA keeps an empty list and so serves as the counterpart.
    usuarios->Fijar("LUIS", "ProgramasNoAccesibles", "Documentación Electrónica");
    // The window is created from its class name along this path, unlike in Abrir, which constructs
    // it directly.
    RegisterClass<TfGENEDOCE>();
    Enlace("7", "Contrato", "https://quorix.example/contrato");
    TForm principal;
    auto* area = new QMdiArea(&principal);
    (new QVBoxLayout(&principal))->addWidget(area);
    // The main form's MDI area is where the window should appear, so counting its subwindows tells
    // whether one was opened.
    Application()->SetMainForm(&principal);
    TfClientesPrueba clientes("7");

    struct Caso {
        const char* usuario;
        bool abre;
    };
    // The user without access goes first, while the area is still empty: the expected counts are 0
    // and then 1. In the other order the window opened by ANA would still be there and hide the
    // refusal.
    for (const Caso& c : {Caso{"LUIS", false}, Caso{"ANA", true}}) {
        CodigoUsuarioActual = c.usuario;
        int tecla = Qt::Key_D;
        // The whole path is exercised: the key reaches the frame, the frame triggers the form's
        // documents item, and its handler asks the data module for the record's window.
        marco.FormKeyDownStandard(&clientes, tecla, TShiftState(Qt::ControlModifier));
        ASSERT_EQ(area->subWindowList().size(), c.abre ? 1 : 0) << c.usuario;
    }
    auto* abierto = qobject_cast<TfGENEDOCE*>(area->subWindowList().front()->widget());
    ASSERT_TRUE(abierto);
    EXPECT_EQ(abierto->FormStyle(), fsMDIChild);
    EXPECT_EQ(abierto->NombreTabla, "CLIENTE");
    EXPECT_EQ(abierto->ClaveTabla, "7");
    EXPECT_EQ(Textos(abierto->ListView1, 0), QStringList{"Contrato"});
    // Again: the open window is brought up, not a second one.
    int tecla = Qt::Key_D;
    marco.FormKeyDownStandard(&clientes, tecla, TShiftState(Qt::ControlModifier));
    EXPECT_EQ(area->subWindowList().size(), 1);
    // Closing frees it.
    QPointer<TfGENEDOCE> vivo(abierto);
    area->subWindowList().front()->close();
    // Closing only schedules the deletion. No event loop is running in the test, so the pending
    // deletions have to be delivered by hand before the pointer can be seen to become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vivo.isNull());
    // The main form is a local of this test, so the application must let go of it before it is
    // destroyed.
    Application()->SetMainForm(nullptr);
}

TEST_F(Documentos, StoredFilesAreNumberedByTypeAndByValue)
{
    struct Caso {
        QStringList existentes;
        const char* tipo;
        const char* siguiente;
    };
    // The word of the identifier depends on the type: DOCX gives Word, JPEG gives Img, and types
    // with no word of their own, such as WAV and ZIP, share Archivo and its numbering. Text order
    // would put Pdf10000 before Pdf9999, take 9999 as the highest and propose Pdf10000 again.
    const Caso casos[] = {
        {{"Pdf0001", "Pdf0002", "Pdf0003", "Word0001"}, "PDF", "Pdf0004"},
        {{"Pdf0001", "Pdf0002", "Pdf0003", "Word0001"}, "DOCX", "Word0002"},
        {{"Pdf0001"}, "WAV", "Archivo0001"},
        {{"Archivo0001"}, "ZIP", "Archivo0002"},
        {{"Img0001"}, "JPEG", "Img0002"},
        {{}, "XLSX", "Excel0001"},
        {{}, "PPT", "PowerPoint0001"},
        // the first one deleted: the next follows the highest left
        {{"Pdf0002", "Pdf0003"}, "PDF", "Pdf0004"},
        // past four digits, by value rather than by text
        {{"Pdf9999"}, "PDF", "Pdf10000"},
        {{"Pdf9999", "Pdf10000"}, "PDF", "Pdf10001"},
        // a name that is no number of the word counts as none
        {{"PdfFactura"}, "PDF", "Pdf0001"},
    };
    for (const Caso& c : casos) {
        Empresa("DELETE FROM BLOBTAB");
        // Every row is stored with type PDF, even Word0001. The number thus has to come from the
        // identifier, or DOCX would get Word0001 again.
        for (const QString& id : c.existentes)
            Objeto("7", id);
        // If the key were ignored, the first case would give Pdf0042 instead of Pdf0004.
        Objeto("8", "Pdf0041"); // another record's
        EXPECT_EQ(TfGENEDOCE::SiguienteIdObjeto("CLIENTE", "7", c.tipo), c.siguiente)
            << c.existentes.join(",").toStdString() << " " << c.tipo;
    }
}

TEST_F(Documentos, AddingStoresTheFileUnderItsNextNumber)
{
    // One stored file and no links make the window open on the stored files' page, where the add
    // button stores rather than links. Its number, 3, also shows that numbering continues from the
    // highest and does not count rows: one row would give Pdf0002.
    Objeto("7", "Pdf0003");
    form->MostrarListaDocumentos();
    ASSERT_EQ(form->PageControl1->ActivePage(), form->PaginaDocumentacionAdjunta);
    struct Caso {
        const char* archivo;
        const char* nombre; // the answer to the title question
        QString id;
    };
    const Caso casos[] = {
        {"informe.pdf", "Informe anual", "Pdf0004"},
        {"nota.wav", "Nota de voz", "Archivo0001"},
    };
    for (const Caso& c : casos) {
        const QString ruta = Archivo(c.archivo, QByteArray("datos de ") + c.archivo);
        // The answers are queued before the click because the file dialog and the title question
        // are both resolved inside it.
        dialogos->elecciones = QStringList{ruta};
        respuestasUsuarios = QStringList{c.nombre};
        form->pbAgregar->click();
        ASSERT_TRUE(form->ListView2->currentItem()) << c.archivo;
        EXPECT_EQ(form->ListView2->currentItem()->text(0), c.id);
        EXPECT_EQ(form->ListView2->currentItem()->text(1), c.nombre);
        // The contents are extracted to a new file whose path is returned. This copy belongs to
        // the caller, so the test removes it itself.
        const QString extraido = TModuloDatos::GetArchivoEnBLOBTAB("CLIENTE", "7", c.id, QString());
        EXPECT_EQ(TransportePrueba::LeerArchivo(extraido), QString("datos de ") + c.archivo);
        QFile::remove(extraido);
    }
    // The seeded row is left out to compare only what the button stored. The type is the file's
    // extension in capitals, with no list of accepted ones: WAV is kept although it is numbered as
    // Archivo.
    EXPECT_EQ(EntornoUsuarios::Sql("SELECT IdObjeto, TipoObjeto, Nombre FROM BLOBTAB WHERE IdObjeto <> 'Pdf0003' "
                                   "ORDER BY IdObjeto",
                                   "Database"),
              "Archivo0001|WAV|Nota de voz\r\nPdf0004|PDF|Informe anual");
    EXPECT_EQ(form->PaginaDocumentacionAdjunta->Caption(), "Documentación Adjunta (3)");
}

TEST_F(Documentos, LinksKeepTitleAndLocationWithinTheirLengths)
{
    const QString carpeta = archivos.path() + u'/';
    // Builds a path of exactly the length asked for: folder, filler and the 4 characters of
    // ".pdf". With a folder of 20 characters, 255 takes 231 letters. The file need not exist for
    // the link to be kept.
    auto ruta = [&](int longitud) { return carpeta + QString(longitud - carpeta.size() - 4, u'a') + ".pdf"; };
    struct Caso {
        QString ubicacion;
        QString titulo;
        QString guardado; // empty: refused
        QString aviso;
    };
    // The two limits act differently. A title of 40 characters is cut to 30 and saved, while a
    // location of 256 is refused whole, since a shortened path would point elsewhere. 255 is the
    // last length accepted.
    const Caso casos[] = {
        {ruta(255), QString(40, u'T'), QString(30, u'T') + "|" + ruta(255), QString()},
        {ruta(256), "Largo", QString(), "A|¡La ubicación del documento supera los 255 caracteres!"},
        // quotes stay: the link must still point at the file
        {carpeta + "O'Neil \"2026\".pdf", "O'Neil", "O'Neil|" + carpeta + "O'Neil \"2026\".pdf", QString()},
    };
    for (const Caso& c : casos) {
        Empresa("DELETE FROM DOCUTRON");
        form->MostrarListaDocumentos();
        mensajesUsuarios.clear();
        dialogos->elecciones = QStringList{c.ubicacion};
        respuestasUsuarios = QStringList{c.titulo};
        form->pbAgregar->click();
        EXPECT_EQ(Enlaces(), c.guardado.isEmpty() ? QStringList() : QStringList{c.guardado}) << c.titulo.toStdString();
        // Keeps notices, information and errors and drops the questions, whose entries start with
        // "P|" and appear in the accepted cases too.
        const QStringList avisos = mensajesUsuarios.filter(QRegularExpression("^[AIE]\\|"));
        EXPECT_EQ(avisos, c.aviso.isEmpty() ? QStringList() : QStringList{c.aviso});
        EXPECT_EQ(form->PaginaDocumentacionElectronica->Caption(),
                  QString("Documentación Electrónica (%1)").arg(c.guardado.isEmpty() ? 0 : 1));
    }
    // A cancelled file dialog or title question adds nothing.
    Empresa("DELETE FROM DOCUTRON");
    // Two clicks cover the two ways of cancelling: the first has a file but no answer for the
    // title, and by the second the queued file has been used up as well.
    dialogos->elecciones = QStringList{ruta(100)};
    respuestasUsuarios.clear();
    form->pbAgregar->click();
    form->pbAgregar->click();
    EXPECT_TRUE(Enlaces().isEmpty());
}

TEST_F(Documentos, WebPagesAndFoldersAreAskedForAndChecked)
{
    // 23 characters of address and 240 of filler make 263, over the limit of 255.
    const QString larga = "https://quorix.example/" + QString(240, u'x');
    struct Caso {
        const char* boton;
        QString eleccion; // the folder chosen
        // The answers in the order they are asked: address and title for a page, title alone for a
        // folder. The refused address has no second answer, because the title is not reached.
        QStringList respuestas;
        QString guardado;
        QString aviso;
    };
    const QString carpeta = archivos.path() + "/Planos";
    QDir().mkpath(carpeta);
    const Caso casos[] = {
        {"pbWeb", QString(), {"https://quorix.example/", "Portal"}, "Portal|https://quorix.example/", QString()},
        {"pbWeb", QString(), {larga}, QString(), "A|¡La url de la página web supera los 255 caracteres!"},
        {"pbAgregar2_Carpeta", carpeta, {"Planos de obra"}, "Planos de obra|" + carpeta, QString()},
    };
    // The folder has to stay the last case: the checks after the loop read the messages, the
    // launch and the link it leaves behind.
    for (const Caso& c : casos) {
        Empresa("DELETE FROM DOCUTRON");
        form->MostrarListaDocumentos();
        mensajesUsuarios.clear();
        dialogos->elecciones = QStringList{c.eleccion};
        respuestasUsuarios = c.respuestas;
        form->findChild<TSpeedButton*>(c.boton)->click();
        EXPECT_EQ(Enlaces(), c.guardado.isEmpty() ? QStringList() : QStringList{c.guardado}) << c.boton;
        EXPECT_EQ(mensajesUsuarios.filter(QRegularExpression("^A\\|")),
                  c.aviso.isEmpty() ? QStringList() : QStringList{c.aviso});
    }
    // the folder's own name is proposed as the title
    EXPECT_TRUE(mensajesUsuarios.contains("P|Introduzca el Nombre del Documento:|Planos"));
    // the folder added is selected, and so opened
    ASSERT_EQ(lanzador.llamadas.size(), 1);
    // Only the folder reaches the external launcher; the page added in the first case was shown in
    // the window itself, so it adds no call.
    EXPECT_EQ(lanzador.llamadas[0].argumentos, QStringList{carpeta});
    // a title the record already has is refused, and the list stays as it was
    mensajesUsuarios.clear();
    // The address is new and only the title repeats, so the refusal can come from nothing but the
    // title.
    respuestasUsuarios = QStringList{"https://otra.example/", "Planos de obra"};
    form->pbWeb->click();
    EXPECT_EQ(mensajesUsuarios.filter(QRegularExpression("^A\\|")),
              QStringList{"A|¡No ha sido posible registrar el Documento!"});
    EXPECT_EQ(Textos(form->ListView1, 0), QStringList{"Planos de obra"});
    // Neither is offered on the stored files' page.
    Objeto("7", "Pdf0001");
    // With its links gone and one stored file left, the record reopens on the stored files' page,
    // which is what switches the buttons.
    Empresa("DELETE FROM DOCUTRON");
    form->MostrarListaDocumentos();
    EXPECT_FALSE(form->pbWeb->isEnabled());
    EXPECT_FALSE(form->pbAgregar2_Carpeta->isEnabled());
    EXPECT_TRUE(form->pbDownload->isEnabled());
}

TEST_F(Documentos, TheListsOfARecord)
{
    // An empty file is enough here, because what is selected on opening depends on the kind of
    // document and not on a successful load.
    const QString png = Archivo("foto.png", QByteArray());
    struct Caso {
        QStringList enlaces; // "title|location"
        QStringList objetos; // stored ids
        bool paginaAdjunta;
        const char* seleccionado; // the link selected (and shown), or none
    };
    // The stored files' page opens first only when there are files and no links; a record with
    // neither opens on the links. Only the first link counts for the selection: "A Foto" is shown
    // at once, whereas in "A Plano", "B Foto" the PDF comes first and nothing is selected.
    const Caso casos[] = {
        {{}, {"Pdf0001"}, true, nullptr},
        {{"A Plano|/srv/plano.pdf", "B Foto|" + png}, {}, false, nullptr},
        {{"A Foto|" + png, "B Plano|/srv/plano.pdf"}, {"Pdf0001"}, false, "A Foto"},
        {{}, {}, false, nullptr},
    };
    for (const Caso& c : casos) {
        Empresa("DELETE FROM DOCUTRON");
        Empresa("DELETE FROM BLOBTAB");
        // The title ends at the first bar and the location is everything after it.
        for (const QString& e : c.enlaces)
            Enlace("7", e.section('|', 0, 0), e.section('|', 1));
        for (const QString& id : c.objetos)
            Objeto("7", id);
        form->MostrarListaDocumentos();
        const std::string nombre = c.enlaces.join(",").toStdString();
        EXPECT_EQ(form->PageControl1->ActivePage() == form->PaginaDocumentacionAdjunta, c.paginaAdjunta) << nombre;
        QTreeWidgetItem* actual = form->ListView1->currentItem();
        EXPECT_EQ(actual ? actual->text(0) : QString(), c.seleccionado ? c.seleccionado : "") << nombre;
        EXPECT_EQ(form->PaginaDocumentacionElectronica->Caption(),
                  QString("Documentación Electrónica (%1)").arg(c.enlaces.size()));
        EXPECT_EQ(form->PaginaDocumentacionAdjunta->Caption(),
                  QString("Documentación Adjunta (%1)").arg(c.objetos.size()));
    }
    EXPECT_EQ(form->LabelClave->text(), "CLIENTE - 7");
    // A key of several columns is held with bars between its parts, and the label shows them
    // separated by " / ".
    form->ClaveTabla = "1|A7";
    form->MostrarListaDocumentos();
    EXPECT_EQ(form->LabelClave->text(), "CLIENTE - 1 / A7");
}

TEST_F(Documentos, CreationDateAndTimeOfStoredFiles)
{
    Objeto("7", "Pdf0001");
    Objeto("7", "Pdf0002");
    // 12/30/1899 is day zero of the date type, so it means that no date was recorded. The date
    // column must stay blank, and the time column shows the time alone, without that day in front.
    Empresa("UPDATE BLOBTAB SET FechaCreacion = '12/30/1899', HoraCreacion = '12/30/1899 10:30:15' "
            "WHERE IdObjeto = 'Pdf0001'");
    Empresa("UPDATE BLOBTAB SET FechaCreacion = '03/02/2026', HoraCreacion = '03/02/2026 08:05:00' "
            "WHERE IdObjeto = 'Pdf0002'");
    form->MostrarListaDocumentos();
    ASSERT_EQ(form->ListView2->topLevelItemCount(), 2);
    const QTreeWidgetItem* cero = form->ListView2->topLevelItem(0);
    EXPECT_EQ(cero->text(2), "");
    EXPECT_EQ(cero->text(3), "10:30:15");
    const QTreeWidgetItem* fechado = form->ListView2->topLevelItem(1);
    // Only the year is looked for, which holds whatever the order of day and month in the
    // displayed format.
    EXPECT_TRUE(fechado->text(2).contains("2026")) << fechado->text(2).toStdString();
    EXPECT_TRUE(fechado->text(3).contains("2026")) << fechado->text(3).toStdString();
}

TEST_F(Documentos, DescriptionsAndNotesKeepTheirLineBreaks)
{
    // Queues the answer to the text editor, which opens later, inside the click. The text is
    // captured by value because the script outlives this call.
    auto editar = [this](const QString& texto) {
        guiones.Add([texto](TForm& f) {
            f.findChild<QPlainTextEdit*>("Memo1")->setPlainText(texto);
            f.SetModalResult(mrOk);
        });
    };
    // A note: nothing selected.
    respuestasUsuarios = QStringList{"Llamada del " + QString(30, u'x')};
    editar("Llamó el cliente.\nVolverá a llamar: 'mañana'.");
    form->pbEditar_Descripcion->click();
    // "Llamada del " has 12 characters, so 18 of the 30 filler letters fit within the 30 of a
    // title. The bar with nothing behind it is the empty location that marks a note.
    EXPECT_EQ(Enlaces(), QStringList{"Llamada del " + QString(18, u'x') + "|"});
    // The editor works with single line feeds and the database keeps CR LF. The apostrophes check
    // that the text is quoted when written.
    EXPECT_EQ(EntornoUsuarios::Sql("SELECT Descripcion FROM DOCUTRON", "Database"),
              "Llamó el cliente.\r\nVolverá a llamar: 'mañana'.");
    EXPECT_EQ(form->MemoDescripcion->toPlainText(), "Llamó el cliente.\nVolverá a llamar: 'mañana'.");
    // Reopened, the note shows its text as it was written.
    form->MostrarListaDocumentos();
    EXPECT_EQ(form->MemoDescripcion->toPlainText(), "Llamó el cliente.\nVolverá a llamar: 'mañana'.");
    // The selected link's description is replaced.
    editar("Otra\nversión");
    // With a row selected the button edits that row and asks for no title. The single description
    // returned proves that no second row was added.
    form->pbEditar_Descripcion->click();
    EXPECT_EQ(EntornoUsuarios::Sql("SELECT Descripcion FROM DOCUTRON", "Database"), "Otra\r\nversión");
    // And a stored file's.
    Objeto("7", "Pdf0001");
    form->MostrarListaDocumentos();
    form->PageControl1->SetActivePage(form->PaginaDocumentacionAdjunta);
    editar("Firmado\npor ambos");
    form->pbEditar_Descripcion2->click();
    EXPECT_EQ(EntornoUsuarios::Sql("SELECT Descripcion FROM BLOBTAB", "Database"), "Firmado\r\npor ambos");
    form->MostrarListaDocumentos();
    // The record has a link as well, so listing it again opens the links' page and the other one
    // has to be brought forward before its description is read.
    form->PageControl1->SetActivePage(form->PaginaDocumentacionAdjunta);
    EXPECT_EQ(form->MemoDescripcion2->toPlainText(), "Firmado\npor ambos");
}

TEST_F(Documentos, MovingBetweenTheRecordsWithDocuments)
{
    // Records 1 and 3 have only links and record 2 only a stored file, so moving must join both
    // tables. The other table's keys, 0 and 9, lie outside that range: were the table ignored, the
    // first record would be 0 and the last 9.
    Enlace("1", "Uno", "");
    Objeto("2", "Pdf0001");
    Enlace("3", "Tres", "");
    Enlace("0", "Otro", "", "PROVEEDR"); // another table's
    Enlace("9", "Otro", "", "PROVEEDR");
    form = Abrir("CLIENTE", "2");
    struct Paso {
        const char* boton;
        const char* clave;
        const char* mensaje;
    };
    // Each step starts from the record the previous one left, so the order cannot be changed
    // freely. At either end the key stays as it is and a message says so.
    const Paso pasos[] = {
        {"pbPrimero", "1", nullptr},
        {"pbAnterior", "1", "I|Esta Vd. en el primer registro"},
        {"pbSiguiente", "2", nullptr},
        {"pbUltimo", "3", nullptr},
        {"pbSiguiente", "3", "I|Está Vd. en el último registro"},
        {"pbAnterior", "2", nullptr},
    };
    for (const Paso& p : pasos) {
        mensajesUsuarios.clear();
        form->findChild<TSpeedButton*>(p.boton)->click();
        EXPECT_EQ(form->ClaveTabla, p.clave) << p.boton;
        EXPECT_EQ(form->LabelClave->text(), QString("CLIENTE - ") + p.clave);
        EXPECT_EQ(mensajesUsuarios, p.mensaje ? QStringList{p.mensaje} : QStringList()) << p.boton;
    }
    EXPECT_EQ(Textos(form->ListView2, 0), QStringList{"Pdf0001"});
}

TEST_F(Documentos, DeletingAndMovingIntoTheDatabase)
{
    const QString contrato = Archivo("contrato.pdf", "contrato");
    Enlace("7", "Contrato", contrato);
    Enlace("7", "Portal", "https://quorix.example/");
    Objeto("7", "Pdf0001");
    Objeto("7", "Pdf0002");
    form->MostrarListaDocumentos();

    // the link of a file goes into the database; the file stays
    Seleccionar(form->ListView1, 0);
    // The new file takes the number after the two existing ones, Pdf0003. Its name is that of the
    // file, "contrato", and not the link's title, "Contrato".
    form->TraspasarDocumentoClick();
    EXPECT_EQ(Textos(form->ListView1, 0), QStringList{"Portal"});
    EXPECT_EQ(Textos(form->ListView2, 0), QStringList({"Pdf0001", "Pdf0002", "Pdf0003"}));
    EXPECT_EQ(EntornoUsuarios::Sql("SELECT Nombre, TipoObjeto FROM BLOBTAB WHERE IdObjeto = 'Pdf0003'", "Database"),
              "contrato|PDF");
    EXPECT_TRUE(QFileInfo(contrato).isFile());
    // an address cannot be moved
    mensajesUsuarios.clear();
    // The move removed the first row, so row 0 is now the web address.
    Seleccionar(form->ListView1, 0);
    form->TraspasarDocumentoClick();
    EXPECT_EQ(mensajesUsuarios, QStringList{"A|¡No se puede traspasar este tipo de documento electrónico!"});

    // The delete button acts on the page in front, so each deletion brings its own page forward
    // first.
    form->PageControl1->SetActivePage(form->PaginaDocumentacionElectronica);
    form->pbEliminar->click();
    EXPECT_TRUE(Enlaces().isEmpty());
    EXPECT_EQ(form->PaginaDocumentacionElectronica->Caption(), "Documentación Electrónica (0)");
    form->PageControl1->SetActivePage(form->PaginaDocumentacionAdjunta);
    Seleccionar(form->ListView2, 0);
    form->pbEliminar->click();
    EXPECT_EQ(Textos(form->ListView2, 0), QStringList({"Pdf0002", "Pdf0003"}));
    EXPECT_EQ(form->PaginaDocumentacionAdjunta->Caption(), "Documentación Adjunta (2)");
    // after deleting the first, numbering goes on from the highest
    EXPECT_EQ(TfGENEDOCE::SiguienteIdObjeto("CLIENTE", "7", "PDF"), "Pdf0004");
}

TEST_F(Documentos, ViewersOfTheLinks)
{
    const QString pdf = Pdf("planos.pdf", 12);
    QImage imagen(40, 20, QImage::Format_RGB32);
    imagen.fill(Qt::darkCyan);
    const QString png = archivos.filePath("foto.png");
    ASSERT_TRUE(imagen.save(png));
    const QString carpeta = archivos.path() + "/Obra";
    QDir().mkpath(carpeta);
    const QString wav = Archivo("nota.wav", "RIFF");
    // The titles start with a digit because the list is sorted by title; this fixes which row each
    // kind of document occupies.
    Enlace("7", "1 Planos", pdf);
    Enlace("7", "2 Foto", png);
    Enlace("7", "3 Obra", carpeta);
    Enlace("7", "4 Nota", wav);
    Enlace("7", "5 Portal", "https://quorix.example/");
    form->MostrarListaDocumentos();
    // A PDF first: nothing shown until it is picked.
    EXPECT_EQ(form->ListView1->currentItem(), nullptr);

    // The viewer exists once a PDF has been picked, which is why its presence is asserted before
    // anything is read from it.
    Seleccionar(form->ListView1, 0);
    ASSERT_TRUE(form->FCtrl);
    EXPECT_EQ(form->ContadorPaginas, 12);
    EXPECT_EQ(form->LabelContadorPagina->Caption(), "/12");
    EXPECT_FALSE(form->ToolbarPDF->isHidden());
    struct Pagina {
        int escrita, mostrada;
    };
    // A page out of range goes to the nearest valid one, and the box is corrected to match: with
    // 12 pages, 20 becomes 12 and 0 becomes 1. The last case leaves page 1 showing, from which the
    // next button must reach page 2.
    for (const Pagina& p : {Pagina{5, 5}, Pagina{20, 12}, Pagina{0, 1}}) {
        form->SpinEditPagina->setValue(p.escrita);
        EXPECT_EQ(form->PaginaPDF(), p.mostrada) << p.escrita;
        EXPECT_EQ(form->SpinEditPagina->value(), p.mostrada);
    }
    form->pbSiguiente_Pagina->click();
    EXPECT_EQ(form->PaginaPDF(), 2);
    form->SpinEditZoom->setValue(150);
    EXPECT_EQ(form->FCtrl->zoomMode(), QPdfView::ZoomMode::Custom);
    Captura("pdf");

    Seleccionar(form->ListView1, 1);
    // The viewers share one area, so picking a document of another kind has to hide the previous
    // viewer together with its toolbar.
    EXPECT_TRUE(form->FCtrl->isHidden());
    EXPECT_TRUE(form->ToolbarPDF->isHidden());
    EXPECT_FALSE(form->pbMaximizar_Stretch->isHidden());
    EXPECT_EQ(form->Imagen->Picture().size(), QSize(40, 20));
    form->pbMaximizar_Stretch->click();
    EXPECT_TRUE(form->Imagen->hasScaledContents());
    Captura("imagen");

    // Cleared so that the single call expected below can only be the folder's.
    lanzador.llamadas.clear();
    Seleccionar(form->ListView1, 2);
    ASSERT_EQ(lanzador.llamadas.size(), 1);
    EXPECT_EQ(lanzador.llamadas[0].programa, "xdg-open");
    EXPECT_EQ(lanzador.llamadas[0].argumentos, QStringList{carpeta});

    QString opciones;
    // The script runs while the viewer is open and writes into the local above. Closing with
    // mrCancel returns control to the selection that opened it.
    guiones.Add([&](TForm& f) {
        if (auto* g = qobject_cast<TfGENEMDIA*>(&f))
            opciones = g->Opciones;
        f.SetModalResult(mrCancel);
    });
    Seleccionar(form->ListView1, 3);
    EXPECT_EQ(opciones, "PlayOnly,FileName:" + wav);

    cargadas.clear();
    Seleccionar(form->ListView1, 4);
    // The browser is emptied before the address is requested, so both loads are expected, in this
    // order.
    EXPECT_EQ(cargadas, QStringList({"about:blank", "https://quorix.example/"}));
}

TEST_F(Documentos, OpeningAStoredFileExtractsAPrivateCopyKeptUntilTheWindowCloses)
{
    Guardado("Pdf0001", "PDF", "Contrato", "%PDF contrato");
    form->MostrarListaDocumentos();
    // No row is picked first: listing the record leaves its first stored file selected.
    form->pbEjecutar->click();
    ASSERT_EQ(lanzador.llamadas.size(), 1);
    EXPECT_EQ(lanzador.llamadas[0].programa, "xdg-open");
    ASSERT_EQ(lanzador.llamadas[0].argumentos.size(), 1);
    // The path handed to the external program is that of the extracted copy, so the checks that
    // follow are made on the file the user would really see.
    const QString copia = lanzador.llamadas[0].argumentos[0];
    EXPECT_EQ(QFileInfo(copia).absolutePath(), QFileInfo(temporal.path()).absoluteFilePath());
    EXPECT_TRUE(copia.endsWith(".pdf"));
    EXPECT_EQ(TransportePrueba::LeerArchivo(copia), "%PDF contrato");
    // For a file of the current user Qt reports both the owner and the user flags. The exact
    // comparison therefore means read and write for its owner and nothing for the group or others.
    EXPECT_EQ(QFileInfo(copia).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_FALSE(QFileInfo::exists(temporal.filePath("ABRIRARCHIVO.BAT")));
    // a second opening is a new copy
    form->pbEjecutar->click();
    ASSERT_EQ(lanzador.llamadas.size(), 2);
    EXPECT_NE(lanzador.llamadas[1].argumentos[0], copia);
    // The external program may still be reading a copy after the click returns, so copies are kept
    // until now and then removed together, the second one included.
    form.reset();
    EXPECT_TRUE(QDir(temporal.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(Documentos, SavingToDiskStaysInTheChosenFolder)
{
    const QString destino = archivos.path() + "/destino/interior";
    QDir().mkpath(destino);
    struct Caso {
        const char* nombre;
        const char* tipo;
        const char* archivo;
    };
    // The stored name becomes a file name: separators turn into underscores, so "../../x" gives
    // ".._.._x.pdf". A name of dots alone is replaced by "documento", and a type containing a
    // separator is dropped, leaving no extension.
    const Caso casos[] = {
        {"../../x", "PDF", ".._.._x.pdf"},
        {"Acta 3", "DOCX", "Acta 3.docx"},
        {"..", "PDF", "documento.pdf"},
        {"raro", "P/../DF", "raro"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        Empresa("DELETE FROM BLOBTAB");
        Guardado("Archivo000" + QString::number(++n), c.tipo, c.nombre, "contenido");
        form->MostrarListaDocumentos();
        mensajesUsuarios.clear();
        dialogos->elecciones = QStringList{destino};
        form->pbDownload->click();
        EXPECT_EQ(mensajesUsuarios, QStringList{"I|Documento adjunto guardado correctamente"}) << c.nombre;
        EXPECT_EQ(TransportePrueba::LeerArchivo(destino + "/" + c.archivo), "contenido") << c.nombre;
    }
    // The chosen folder lies two levels below the test's own. Had "../../x" been followed as a
    // path, the file would have landed there, and with one step less in "destino", so both places
    // are checked.
    EXPECT_EQ(QDir(archivos.path() + "/destino").entryList(QDir::Files), QStringList());
    EXPECT_FALSE(QFileInfo::exists(archivos.filePath("x.pdf")));
    // A folder that cannot be written.
    mensajesUsuarios.clear();
    // The last document of the loop is still listed, so the failure can only come from the folder,
    // which does not exist.
    dialogos->elecciones = QStringList{archivos.path() + "/no/existe"};
    form->pbDownload->click();
    EXPECT_EQ(mensajesUsuarios, QStringList{"A|No se ha podido guardar el documento adjunto"});
}

TEST_F(Documentos, StoredPicturesAndRecordingsOpenInTheProgramsOwnViewers)
{
    // Registered here because only this test opens the picture viewer; TearDown does not remove
    // it, so the last statement does.
    RegisterClass<TfGENEWEBB>();
    Guardado("Img0001", "PNG", "Foto", "png");
    Guardado("Archivo0001", "WAV", "Nota", "wav");
    form->MostrarListaDocumentos();
    struct Caso {
        int fila;
        const char* clase;
    };
    // The list is ordered by identifier, so Archivo0001 is row 0 and Img0001 row 1.
    for (const Caso& c : {Caso{1, "TfGENEWEBB"}, Caso{0, "TfGENEMDIA"}}) {
        QString clase, ruta, contenido;
        guiones.Add([&](TForm& f) {
            clase = f.metaObject()->className();
            // Each viewer receives the path its own way: the recording's follows "FileName:" in
            // the options, and the picture's is in the address box.
            if (auto* g = qobject_cast<TfGENEMDIA*>(&f))
                ruta = g->Opciones.section("FileName:", 1);
            else if (auto* url = f.findChild<QLineEdit*>("URL"))
                ruta = url->text();
            // Read while the viewer is still open, the only moment at which the copy must exist.
            contenido = TransportePrueba::LeerArchivo(ruta);
            f.SetModalResult(mrCancel);
        });
        Seleccionar(form->ListView2, c.fila);
        form->pbEjecutar->click();
        EXPECT_EQ(clase, c.clase);
        EXPECT_TRUE(ruta.startsWith(temporal.path())) << ruta.toStdString();
        EXPECT_EQ(contenido, c.clase == QString("TfGENEWEBB") ? "png" : "wav");
        // modal viewers: the copy goes as they close
        EXPECT_FALSE(QFileInfo::exists(ruta));
    }
    // Neither kind may be handed to an external program.
    EXPECT_TRUE(lanzador.llamadas.isEmpty());
    UnRegisterClass("TfGENEWEBB");
}

TEST_F(Documentos, PrintingAPdfDocumentOrItsPageShown)
{
    Enlace("7", "Planos", Pdf("planos.pdf", 12));
    form->MostrarListaDocumentos();
    Seleccionar(form->ListView1, 0);
    // A page other than the first, so the check at the end can tell that printing leaves the page
    // shown where it was.
    form->SpinEditPagina->setValue(4);
    // A reference to the printer the program itself uses: directing it to a file here redirects
    // what the buttons print. The file name is cleared at the end for later tests.
    QPrinter& impresora = Impresora();
    const QString salida = archivos.filePath("impreso.pdf");
    struct Caso {
        const char* boton;
        bool confirmado;
        int hojas; // -1: nothing printed
    };
    const Caso casos[] = {
        {"pbImprimir_Documento", false, -1},
        {"pbImprimir_Documento", true, 12},
        {"pbImprimir2_Pagina", true, 1},
    };
    for (const Caso& c : casos) {
        // Without this, the output of an earlier case could pass for a new print, or hide that
        // nothing was printed.
        QFile::remove(salida);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(salida);
        dialogos->aceptarImpresora = c.confirmado;
        form->findChild<TSpeedButton*>(c.boton)->click();
        QPdfDocument impreso;
        impreso.load(salida);
        // A file that was never written does not load and counts as -1, the value expected when
        // the print dialog is cancelled.
        EXPECT_EQ(impreso.status() == QPdfDocument::Status::Ready ? impreso.pageCount() : -1, c.hojas) << c.boton;
    }
    impresora.setOutputFileName(QString());
    EXPECT_EQ(form->PaginaPDF(), 4);
}

TEST_F(Documentos, ARecordingIsLinkedOrStoredAsThePageSays)
{
    const QString grabacion = Archivo("Audio_ANA.wav", "RIFF grabación");
    const QString copia = archivos.filePath("copia.wav");
    Objeto("7", "Pdf0001"); // opens on the stored files
    struct Caso {
        bool paginaAdjunta;
        const char* pagina;
        QStringList respuestas; // the confirmation, then the title
        QString enlaces;
        QString objetos;
    };
    // Nothing is deleted between cases, so the results build up: the refusal leaves the seeded
    // file, the second case stores Archivo0001, and the third adds a link while the stored files
    // stay at two.
    const Caso casos[] = {
        {true, "Documentación Adjunta", {"NO"}, QString(), "Pdf0001"},
        {true, "Documentación Adjunta", {"SI", "Nota de voz"}, QString(), "Archivo0001\r\nPdf0001"},
        {false, "Documentación Electrónica", {"SI", "Llamada"}, "Llamada|" + copia, "Archivo0001\r\nPdf0001"},
    };
    for (const Caso& c : casos) {
        form->MostrarListaDocumentos();
        form->PageControl1->SetActivePage(c.paginaAdjunta ? form->PaginaDocumentacionAdjunta
                                                          : form->PaginaDocumentacionElectronica);
        // Plays the part of the recorder, which leaves the path of the recording in Resultado and
        // closes with OK.
        guiones.Add([&](TForm& f) {
            if (auto* g = qobject_cast<TfGENEMDIA*>(&f))
                g->Resultado = grabacion;
            f.SetModalResult(mrOk);
        });
        // Used when the recording becomes a link: it is saved where the user chooses, and the link
        // points at that copy, not at the recorder's file.
        dialogos->elecciones = QStringList{copia};
        respuestasUsuarios = c.respuestas;
        mensajesUsuarios.clear();
        form->pbRecord_Audio->click();
        EXPECT_EQ(mensajesUsuarios.value(0), QString("C|La grabación se adjuntará como ") + c.pagina +
                                                 ". ¿Está conforme con esta opción?");
        EXPECT_EQ(EntornoUsuarios::Sql("SELECT Nombre, Ubicacion FROM DOCUTRON", "Database"), c.enlaces);
        EXPECT_EQ(EntornoUsuarios::Sql("SELECT IdObjeto FROM BLOBTAB ORDER BY IdObjeto", "Database"), c.objetos);
    }
    EXPECT_EQ(TransportePrueba::LeerArchivo(copia), "RIFF grabación");
    EXPECT_TRUE(form->SelectItemON);
}

class CorreoDocumentos : public Documentos {
protected:
    // Installed as the fixture is constructed, before SetUp runs, and withdrawn before the base's
    // members are destroyed.
    TransportePrueba transporte;

    void SetUp() override
    {
        // The base comes first, since the table, the parameters row and the module used below are
        // created there.
        Documentos::SetUp();
        Configuracion(QString::fromLatin1(CfgEmpresa));
        Empresa("INSERT INTO CLIENTE (Codigo, DirecCorreoElectronico) VALUES (7, 'ana@cliente.es')");
    }
    // The module keeps the parameters open with the values already read, so changing the table is
    // not enough: closing and reopening makes the new settings take effect. The update needs no
    // condition, as the table has a single row.
    void Configuracion(const QString& Cfg)
    {
        Empresa("UPDATE PARAGENE SET CfgCorreoElectronico = " + EntrecomillarSQL(Cfg));
        usuarios->modulo->ParamGenerales->Close();
        usuarios->modulo->ParamGenerales->Open();
    }
};

TEST_F(CorreoDocumentos, LinksGoWithTheirFilesOrAsReferences)
{
    const QString contrato = Archivo("contrato.pdf", "contrato");
    const QString anexo = Archivo("anexo.txt", "anexo");
    Enlace("7", "Contrato", contrato);
    Enlace("7", "Anexo", anexo);
    Enlace("7", "Portal", "https://quorix.example/");
    form->MostrarListaDocumentos();
    struct Caso {
        QStringList seleccion; // rows of ListView1 (sorted by title: Anexo, Contrato, Portal)
        const char* asunto;
        QString texto;
        QStringList adjuntos;
    };
    // One document gives the message its title as subject; several give a general subject and a
    // list in the text. A file travels as an attachment, while a web address is only written in
    // the text, so the second case has no attachments.
    const Caso casos[] = {
        {{"1"}, "Contrato", "Ver documentos adjuntos...", {"contrato.pdf=contrato"}},
        {{"2"}, "Portal", "La referencia siguiente puede ser de su interés: Portal (https://quorix.example/)", {}},
        {{"0", "1", "2"},
         "Documentos/referencias de su interés",
         "Adjunto le remitimos los siguientes documentos/referencias: \r\nAnexo (anexo.txt)\r\n"
         "Contrato (contrato.pdf)\r\nPortal (https://quorix.example/)\r\n",
         {"anexo.txt=anexo", "contrato.pdf=contrato"}},
    };
    for (const Caso& c : casos) {
        transporte.contenidos.clear();
        for (const QString& fila : c.seleccion) {
            // Each row must be current when it is added, because the add action works on the
            // selected document.
            Seleccionar(form->ListView1, fila.toInt());
            form->AgregarListaSeleccionadosClick();
        }
        respuestasUsuarios = QStringList{"ana@cliente.es"}; // Indy asks for the address
        mensajesUsuarios.clear();
        form->pbMailing_EnviarEMail->click();
        // What follows the last bar is the address proposed, taken from the customer's row.
        EXPECT_EQ(mensajesUsuarios.value(0),
                  "P|Introduzca la dirección de correo electrónica del destinatario:|ana@cliente.es");
        EXPECT_EQ(transporte.mensaje.Asunto, c.asunto);
        EXPECT_EQ(transporte.mensaje.Texto, c.texto);
        EXPECT_EQ(transporte.mensaje.Para, QStringList{"ana@cliente.es"});
        EXPECT_EQ(transporte.contenidos, c.adjuntos) << c.asunto;
        // The picked documents are forgotten after a send; otherwise the next message would carry
        // them again.
        EXPECT_EQ(form->ListaDocumentosSeleccionados.Count(), 0);
    }
    EXPECT_EQ(transporte.envios, 3);
    EXPECT_EQ(transporte.servidor.Servidor, "smtp.empresa.es");
    // Cancelling the address sends nothing.
    Seleccionar(form->ListView1, 1);
    // With no answer queued the question counts as cancelled, and the number of messages stays at
    // 3.
    respuestasUsuarios.clear();
    form->pbMailing_EnviarEMail->click();
    EXPECT_EQ(transporte.envios, 3);
}

TEST_F(CorreoDocumentos, StoredFilesAreExtractedForTheMessageAndRemoved)
{
    Guardado("Pdf0001", "PDF", "Contrato", "contrato");
    Guardado("Pdf0002", "PDF", "../Acta", "acta");
    form->MostrarListaDocumentos();
    ASSERT_EQ(form->PageControl1->ActivePage(), form->PaginaDocumentacionAdjunta);
    // Nothing picked.
    form->ListView2->setCurrentItem(nullptr);
    mensajesUsuarios.clear();
    form->pbMailing_EnviarEMail->click();
    EXPECT_EQ(mensajesUsuarios, QStringList{"A|¡Debe seleccionar algún documento adjunto!"});

    // With this client the address is taken from the customer's row and no question is asked, so
    // no answers are queued.
    Configuracion("ClienteSMTP=Outlook\r\nServidorSMTP=smtp.empresa.es\r\nCuentaFromSMTP=info@empresa.es");
    for (int fila : {0, 1}) {
        Seleccionar(form->ListView2, fila);
        form->AgregarListaSeleccionadosClick();
    }
    form->pbMailing_EnviarEMail->click();
    ASSERT_EQ(transporte.envios, 1);
    EXPECT_EQ(transporte.mensaje.Asunto, "Documentos/referencias de su interés");
    EXPECT_EQ(transporte.mensaje.Para, QStringList{"ana@cliente.es"});
    EXPECT_EQ(transporte.mensaje.Remitente, "info@empresa.es");
    // The text gives the identifier followed by the stored name and type just as they are, even
    // "../Acta". Only the attachment's file name has the separator replaced, giving ".._Acta.PDF".
    EXPECT_TRUE(transporte.mensaje.Texto.contains("Pdf0001 (Contrato.PDF)")) << transporte.mensaje.Texto.toStdString();
    EXPECT_TRUE(transporte.mensaje.Texto.contains("Pdf0002 (../Acta.PDF)"));
    EXPECT_EQ(transporte.contenidos, QStringList({"Contrato.PDF=contrato", ".._Acta.PDF=acta"}));
    // the extracted copies are gone
    EXPECT_TRUE(QDir(temporal.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(CorreoDocumentos, TheRecipientOfACustomersDocuments)
{
    Configuracion("ClienteSMTP=Outlook\r\nServidorSMTP=smtp.empresa.es\r\nCuentaFromSMTP=info@empresa.es");
    // A customer that exists but has no address, which must end like a customer that is not found.
    Empresa("INSERT INTO CLIENTE (Codigo, DirecCorreoElectronico) VALUES (8, NULL)");
    struct Caso {
        const char* tabla;
        const char* clave;
        QStringList para;
    };
    // Only customers have an address to look up: ARTICULO 7 shares its key with one and still gets
    // none. If the quoted key were pasted into the statement as it is, its condition would match
    // any customer and the message would go to one of them.
    const Caso casos[] = {
        {"CLIENTE", "7", {"ana@cliente.es"}},
        // a key with a quote is a literal of the statement, never part of it
        {"CLIENTE", "7' OR '1'='1", {}},
        {"CLIENTE", "8", {}},
        {"ARTICULO", "7", {}},
    };
    for (const Caso& c : casos) {
        Enlace(c.clave, "Portal", "https://quorix.example/", c.tabla);
        form = Abrir(c.tabla, c.clave);
        Seleccionar(form->ListView1, 0);
        // A refused send never reaches the transport, so the previous message would remain there
        // and its recipient would be mistaken for this case's.
        transporte.mensaje = TMensajeCorreo();
        mensajesUsuarios.clear();
        form->pbMailing_EnviarEMail->click();
        // the placeholder text is no address: the send is refused
        EXPECT_EQ(transporte.mensaje.Para, c.para) << c.tabla << " " << c.clave;
    }
}

} // namespace

#include "test_GENEDOCE.moc"
