/*
 * Checks how TArchivoINI reads, edits and saves INI files, using real files in a temporary folder.
 * The usual path is to lay down bytes with Escribir or a copy of the fixture, load them through
 * the constructor, change values in memory with GrabarTexto, and write them with Guardar. The
 * result is mostly compared as raw bytes through Leer, which also reveals a changed encoding, line
 * break or comment. Later tests cover what surrounds a save: processes killed halfway, leftover
 * temporaries and copies, locks, owners, modes and symbolic links. Cases that change a file's
 * owner are skipped unless run as root.
 */
#include "platform/os/ArchivoINI.h"

#include "platform/rtl/CodePage.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A missing or unreadable file gives the same empty result as an empty one.
QByteArray Leer(const QString& archivo)
{
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed on return, so its bytes are there for the next reader. A failed assertion
// leaves this helper alone; the calling test goes on.
void Escribir(const QString& archivo, const QByteArray& datos)
{
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
}

// Permission bits with the set-id and sticky ones; 0 when the file cannot be examined.
mode_t Modo(const QString& archivo)
{
    struct stat datos {};
    return ::stat(QFile::encodeName(archivo).constData(), &datos) == 0 ? datos.st_mode & 07777 : 0;
}

// GoogleTest builds a new object for each test, so each has an empty folder of its own that is
// deleted afterwards.
class ArchivoINI : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Ruta(const QString& nombre) const { return dir.filePath(nombre); }
    QTemporaryDir dir;
};

// Shared by several tests and therefore read in place or copied first; saving to this path would
// change the input of the others.
const QString kFixture = QStringLiteral(QUORIX_FIXTURES "/ini/ZAVUVO_1252.INI");

} // namespace

TEST_F(ArchivoINI, LecturaDeUnArchivoWindows1252ConSeccionesAcentuadas)
{
    // Names are given as Unicode and the file is in Windows-1252, so a match on an accented name
    // proves the conversion as well.
    const TArchivoINI ini(kFixture);
    ASSERT_TRUE(ini.Existe());
    struct Caso {
        const char* seccion;
        const char* clave;
        QString esperado;
    };
    const Caso casos[] = {
        {"Microsoft SQL Server", "NombreServidorSQL", "SERVIDOR\\SQLEXPRESS"},
        {"microsoft sql server", "aliasbasedatosgeneral", "QUORIXGEN"}, // ignoring case, blanks trimmed
        {"Microsoft SQL Server", "ClaveUsuarioSQL", ""},                // present and empty: no default
        {"Microsoft SQL Server", "CodigoUsuarioSQL", "<defecto>"},       // missing
        {"Configuración", "AutenticacionWindows", "si"},
        {"CONFIGURACIÓN", "ModalidadInterfazOperativa", "Tabulada"},     // the first of a repeated section
        {"Configuración", "Moneda", "€ Euro"},                           // enclosing quotes removed
        {"Configuración Ana Muñoz", "MagnificacionAplicacion", "125% (120dpi)"},
        {"Actualización de la Base de Datos", "UltimaFechaActualización", "31/12/2024"},
        {"Configuración Ana", "AspectoAplicacion", "<defecto>"},         // a section is named whole
    };
    // The default is a text the file does not use, which tells a missing key from one that is
    // present and empty.
    for (const Caso& c : casos)
        EXPECT_EQ(ini.LeerTexto(QString::fromUtf8(c.seccion), QString::fromUtf8(c.clave), "<defecto>"), c.esperado)
            << c.seccion << " / " << c.clave;
    EXPECT_TRUE(ini.ExisteSeccion(QStringLiteral("configuración ana muñoz")));
    EXPECT_FALSE(ini.ExisteClave(QStringLiteral("Configuración"), QStringLiteral("AspectoAplicacion")));

    // The first line of that name anywhere, as the line holds it.
    EXPECT_EQ(ini.LeerPrimerValor("modalidadinterfazoperativa"), "Tabulada");
    // The section "Configuración" lacks this key, as checked above; the search across sections
    // finds it elsewhere.
    EXPECT_EQ(ini.LeerPrimerValor("AspectoAplicacion"), "Oscuro");
    EXPECT_EQ(ini.LeerPrimerValor("AliasBaseDatosGeneral", "<ninguno>"), "<ninguno>")
        << "the name is the text before \"=\", blanks included";
    // With the blank before "=" as part of the name the line is found, and the blanks around its
    // value are kept. LeerTexto trimmed both.
    EXPECT_EQ(ini.LeerPrimerValor("AliasBaseDatosGeneral ", "x"), " QUORIXGEN   ");
    EXPECT_EQ(ini.LeerPrimerValor("NoExiste", "d"), "d");
}

TEST_F(ArchivoINI, CambiarUnaClaveDejaElRestoByteAByte)
{
    const QString archivo = Ruta("ZAVUVO.INI");
    ASSERT_TRUE(QFile::copy(kFixture, archivo));
    // Differs from the 0660 a new file receives, so a kept mode cannot be mistaken for the default
    // one.
    ASSERT_EQ(::chmod(QFile::encodeName(archivo).constData(), 0640), 0);
    const QByteArray original = Leer(archivo);

    TArchivoINI ini(archivo);
    // The section is written in lower case on purpose: it has to find the existing one, otherwise
    // a second section would appear at the end.
    ini.GrabarTexto(QStringLiteral("configuración"), "ModalidadInterfazOperativa", QStringLiteral("Lateral ñ"));
    ini.Guardar();

    QByteArray esperado = original;
    // The ñ takes one byte in Windows-1252, so writing the value as UTF-8 would show up as a
    // difference.
    esperado.replace(QByteArray("ModalidadInterfazOperativa=Tabulada"), ToWindows1252("ModalidadInterfazOperativa=Lateral ñ"));
    // Guards the test itself: if the fixture lost that line, the replacement would do nothing.
    ASSERT_NE(esperado, original);
    EXPECT_EQ(Leer(archivo), esperado);
    EXPECT_EQ(Modo(archivo), mode_t(0640)) << "an existing file keeps its mode";

    // Read again: the value as written, in Windows-1252.
    EXPECT_EQ(TArchivoINI(archivo).LeerTexto(QStringLiteral("Configuración"), "ModalidadInterfazOperativa"),
              QStringLiteral("Lateral ñ"));

    // The same value again writes nothing new.
    TArchivoINI otra(archivo);
    // The value is compared with the one held, so equal text does not count as a change.
    otra.GrabarTexto(QStringLiteral("Configuración"), "ModalidadInterfazOperativa", QStringLiteral("Lateral ñ"));
    EXPECT_FALSE(otra.Modificado());
}

TEST_F(ArchivoINI, ClavesYSeccionesNuevas)
{
    const QString archivo = Ruta("ZAVUVO.INI");
    ASSERT_TRUE(QFile::copy(kFixture, archivo));
    const QByteArray original = Leer(archivo);

    TArchivoINI ini(archivo);
    // A new key goes after the section's last non-empty line; the blank lines stay before the next section.
    ini.GrabarTexto(QStringLiteral("Configuración"), "NivelAccesoIA", "Total");
    // A new section at the end, after an empty line; the unterminated last line gets its line break.
    ini.GrabarTexto(QStringLiteral("Configuración José"), "AspectoAplicacion", "Donostia");
    ini.Guardar();

    QByteArray esperado = original;
    // The last non-empty line of the section. Its byte 0x81 has no character in Windows-1252, so
    // it is appended raw here and must survive the save unchanged.
    const QByteArray ancla = ToWindows1252("  ; comentario con byte sin definir: ") + '\x81' + "\r\n";
    ASSERT_TRUE(esperado.contains(ancla));
    esperado.replace(ancla, ancla + "NivelAccesoIA=Total\r\n");
    // The first line break ends the file's unterminated last line; the second makes the empty line
    // before the new section.
    esperado += "\r\n\r\n" + ToWindows1252("[Configuración José]") + "\r\nAspectoAplicacion=Donostia\r\n";
    EXPECT_EQ(Leer(archivo), esperado);
}

TEST_F(ArchivoINI, Utf8ConYSinMarcaYSaltosLF)
{
    // UTF-8 with a byte-order mark and LF line breaks: both kept.
    const QString conMarca = Ruta("marca.ini");
    Escribir(conMarca, QByteArray("\xEF\xBB\xBF") + QStringLiteral("[Configuración]\nClave=ó\n").toUtf8());
    TArchivoINI ini(conMarca);
    EXPECT_EQ(ini.LeerTexto(QStringLiteral("Configuración"), "Clave"), QStringLiteral("ó"));
    // UTF-8 can hold these characters, and the added line ends in LF like the rest of the file.
    ini.GrabarTexto(QStringLiteral("Configuración"), "Otra", QStringLiteral("中文"));
    ini.Guardar();
    EXPECT_EQ(Leer(conMarca),
              QByteArray("\xEF\xBB\xBF") + QStringLiteral("[Configuración]\nClave=ó\nOtra=中文\n").toUtf8());

    // A Windows-1252 file refuses a character it cannot hold, and stays as it was.
    const QString ansi = Ruta("ansi.ini");
    ASSERT_TRUE(QFile::copy(kFixture, ansi));
    TArchivoINI enAnsi(ansi);
    // The refusal comes when the value is set, not at Guardar, so the text in memory remains
    // usable for the next change.
    EXPECT_THROW(enAnsi.GrabarTexto(QStringLiteral("Configuración"), "Clave", QStringLiteral("中文")), EArgumentException);
    EXPECT_FALSE(enAnsi.Modificado());
    enAnsi.GrabarTexto(QStringLiteral("Configuración"), "Moneda", QStringLiteral("€"));
    enAnsi.Guardar();
    // The euro sign is the single byte 0x80 in Windows-1252.
    EXPECT_TRUE(Leer(ansi).contains("Moneda=\x80\r\n"));
}

TEST_F(ArchivoINI, TextosQueRomperianElArchivo)
{
    TArchivoINI ini(Ruta("nuevo.ini"));
    // The value would read back as a section line of its own. The cases below would end the
    // section name early, split the key at its first "=", or leave the section unnamed.
    EXPECT_THROW(ini.GrabarTexto("S", "Clave", "a\r\n[Otra]"), EArgumentException);
    EXPECT_THROW(ini.GrabarTexto("S]", "Clave", "v"), EArgumentException);
    EXPECT_THROW(ini.GrabarTexto("S", "Cla=ve", "v"), EArgumentException);
    EXPECT_THROW(ini.GrabarTexto("", "Clave", "v"), EArgumentException);
    // Names that would read back as other names.
    const struct {
        const char* seccion;
        const char* clave;
    } nombres[] = {{" S", "Clave"}, {"S ", "Clave"}, {"S", " Clave"}, {"S", "Clave\t"}, {"S", "[Clave"}, {"S", "[Otra]"}};
    for (const auto& n : nombres) {
        // Caught by hand instead of with EXPECT_THROW, because the message is checked too.
        try {
            ini.GrabarTexto(n.seccion, n.clave, "v");
            ADD_FAILURE() << "accepted: [" << n.seccion << "] " << n.clave;
        } catch (const EArgumentException& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("no son válidas"))) << e.Message().toStdString();
        }
    }
    EXPECT_FALSE(ini.Modificado());
    // With no pending change Guardar does not touch the disk.
    ini.Guardar();
    EXPECT_FALSE(QFile::exists(Ruta("nuevo.ini"))) << "nothing written, nothing created";
}

TEST_F(ArchivoINI, ArchivoNuevoParaPropietarioYGrupo)
{
    // Under this mask a file created with 0660 would end up as 0640. The 0660 expected below
    // therefore needs the mode to be set explicitly.
    const mode_t mascara = ::umask(0022);
    const QString archivo = Ruta("ZAVUVO.INI");
    TArchivoINI ini(archivo);
    EXPECT_FALSE(ini.Existe());
    // A file that is not there is no error: it reads as empty and gives the defaults.
    EXPECT_EQ(ini.LeerTexto("Configuración", "X", "d"), "d");
    ini.GrabarTexto(QStringLiteral("Configuración"), "AnularModalidadCoat", "NO");
    ini.GrabarTexto(QStringLiteral("Configuración"), "AspectoAplicacion", "Donostia");
    ini.Guardar();
    ::umask(mascara);
    EXPECT_TRUE(ini.Existe());
    // A new file is UTF-8 without a mark and has CR LF line breaks.
    EXPECT_EQ(Leer(archivo), QStringLiteral("[Configuración]\r\nAnularModalidadCoat=NO\r\nAspectoAplicacion=Donostia\r\n").toUtf8());
    EXPECT_EQ(Modo(archivo), mode_t(0660));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ArchivoINI, ArchivoMalFormadoSeLeeSinFallar)
{
    QByteArray basura;
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator generador(20240611);
    for (int i = 0; i < 4096; ++i)
        basura.append(char(generador.bounded(256)));
    const struct {
        const char* nombre;
        QByteArray datos;
    } casos[] = {
        {"sin secciones", "Clave=1\r\nOtra=2\r\n"},
        {"sin igual", "[Configuración]\r\nlinea sin igual\r\n=sin nombre\r\n[sin cierre\r\n"},
        {"solo saltos", "\r\n\n\r\r\n"},
        {"binario", basura},
        {"binario tras seccion", QByteArray("[Configuración]\r\n") + basura},
    };
    for (const auto& caso : casos) {
        const QString archivo = Ruta(QString::fromUtf8(caso.nombre));
        Escribir(archivo, caso.datos);
        TArchivoINI ini(archivo);
        EXPECT_EQ(ini.LeerTexto(QStringLiteral("Configuración"), "AspectoAplicacion", "Windows"), "Windows") << caso.nombre;
        EXPECT_EQ(ini.LeerTexto(QStringLiteral("Microsoft SQL Server"), "Clave", "d"), "d") << caso.nombre;
        (void)ini.LeerPrimerValor("AspectoAplicacion", "x");
        // Writing keeps every byte that was there.
        ini.GrabarTexto(QStringLiteral("Sección Nueva"), "Clave", "1");
        ini.Guardar();
        // The new section goes behind the old bytes, so these must still be the beginning of the
        // file, even where they made no sense.
        EXPECT_TRUE(Leer(archivo).startsWith(caso.datos)) << caso.nombre;
        EXPECT_EQ(TArchivoINI(archivo).LeerTexto(QStringLiteral("Sección Nueva"), "Clave"), "1") << caso.nombre;
    }
    // Keys before any section belong to none: only the "anywhere" reading finds them.
    const TArchivoINI sinSecciones(Ruta("sin secciones"));
    // An empty section name does not stand for the lines before the first section.
    EXPECT_EQ(sinSecciones.LeerTexto("", "Clave", "d"), "d");
    EXPECT_EQ(sinSecciones.LeerPrimerValor("Clave"), "1");
}

TEST_F(ArchivoINI, ErroresDeArchivo)
{
    // A folder in place of the file cannot be read.
    ASSERT_TRUE(QDir(dir.path()).mkdir("carpeta.ini"));
    // Something exists at the path but cannot be read, unlike the missing file, which loads as
    // empty.
    EXPECT_THROW(TArchivoINI(Ruta("carpeta.ini")), EFOpenError);

    // A folder that does not exist cannot take the file.
    TArchivoINI ini(Ruta("no/existe/ZAVUVO.INI"));
    // Works in memory; the missing folder matters once Guardar has to create the file.
    ini.GrabarTexto("S", "K", "V");
    try {
        ini.Guardar();
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No es posible grabar el archivo "))) << e.Message().toStdString();
    }
}

TEST_F(ArchivoINI, ArchivoDeOtroUsuarioDelGrupoSeReescribeEnSuSitio)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing a file's owner needs root";
    const QString archivo = Ruta("ZAVUVO.INI");
    Escribir(archivo, "[Configuración]\r\nA=1\r\n");
    // Plain numbers serve as owner and group; no account with them is needed.
    ASSERT_EQ(::chown(QFile::encodeName(archivo).constData(), 12345, 12345), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(archivo).constData(), 0660), 0);
    TArchivoINI ini(archivo);
    ini.GrabarTexto("Configuración", "A", "2");
    ini.Guardar();
    struct stat datos {};
    ASSERT_EQ(::stat(QFile::encodeName(archivo).constData(), &datos), 0);
    // Replacing the file with a new one would have made it belong to root, so the old owner shows
    // that the existing file was rewritten.
    EXPECT_EQ(datos.st_uid, uid_t(12345));
    EXPECT_EQ(datos.st_gid, gid_t(12345));
    EXPECT_EQ(datos.st_mode & 07777, mode_t(0660));
    EXPECT_EQ(Leer(archivo), QStringLiteral("[Configuración]\r\nA=2\r\n").toUtf8());
}

namespace {

// The two texts a killed save alternates between: many keys, each value the
// same letter, so a mix of both or a short file shows.
constexpr int kClaves = 300;

// The values have 20 or 60 letters, so the two versions differ in length as well: 6000 against
// 18000 bytes of values. A cut file or an old tail then gives missing or mixed keys.
void GrabarVersion(TArchivoINI& ini, char letra)
{
    const QString valor(letra == 'a' ? 20 : 60, QLatin1Char(letra));
    for (int i = 0; i < kClaves; ++i)
        ini.GrabarTexto(QStringLiteral("Configuración"), QStringLiteral("Clave%1").arg(i), valor);
}

// 'a' or 'b' when every key holds the same version, 0 otherwise.
char VersionLeida(const QString& archivo)
{
    // Read through TArchivoINI and not as raw bytes, because after an interrupted rewrite the
    // valid text may be in the copy beside the file. A missing key reads as empty, differs from
    // the first one and gives 0.
    const TArchivoINI ini(archivo);
    const QString primera = ini.LeerTexto(QStringLiteral("Configuración"), QStringLiteral("Clave0"));
    for (int i = 1; i < kClaves; ++i)
        if (ini.LeerTexto(QStringLiteral("Configuración"), QStringLiteral("Clave%1").arg(i)) != primera)
            return 0;
    if (primera == QString(20, QLatin1Char('a')))
        return 'a';
    return primera == QString(60, QLatin1Char('b')) ? 'b' : 0;
}

} // namespace

TEST_F(ArchivoINI, GuardarInterrumpidoDejaElTextoAnteriorOElNuevo)
{
    struct Caso {
        const char* nombre;
        bool deOtroUsuario; // a member of the file's group who cannot become its owner
    } casos[] = {
        {"archivo propio", false},
        {"archivo de otro usuario del grupo", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Skips this case alone; the one with the process's own file still runs.
        if (c.deOtroUsuario && ::geteuid() != 0) {
            std::printf("[  OMITIDO ] %s: changing a file's owner needs root\n", c.nombre);
            continue;
        }
        QTemporaryDir carpeta;
        ASSERT_TRUE(carpeta.isValid());
        const QString archivo = carpeta.filePath("ZAVUVO.INI");
        {
            TArchivoINI ini(archivo);
            GrabarVersion(ini, 'a');
            ini.Guardar();
        }
        if (c.deOtroUsuario) {
            // A temporary folder is open to its owner alone; the child, under another user, has to
            // create and remove files in it.
            ASSERT_EQ(::chmod(QFile::encodeName(carpeta.path()).constData(), 0777), 0);
            ASSERT_EQ(::chown(QFile::encodeName(archivo).constData(), 12345, 12345), 0);
        }
        QRandomGenerator azar(20261217);
        int vistas[2] = {0, 0};
        for (int vuelta = 0; vuelta < 100; ++vuelta) {
            // The child must leave through _exit: returning would run the destructors, and that of
            // the temporary folder would delete the files under test.
            const pid_t hijo = ::fork();
            ASSERT_GE(hijo, 0);
            if (hijo == 0) {
                if (c.deOtroUsuario) {
                    const gid_t grupo = 12345;
                    // The user is changed last, since giving up root first would take away the
                    // right to change the groups. The child then belongs to the file's group
                    // without owning the file.
                    if (::setgroups(1, &grupo) != 0 || ::setgid(grupo) != 0 || ::setuid(23456) != 0)
                        ::_exit(2);
                }
                try {
                    // Starts with 'b' because the file holds 'a', and alternates so that each save
                    // has something to write. The loop ends by the kill or by an exception.
                    for (char letra = 'b';; letra = letra == 'a' ? 'b' : 'a') {
                        TArchivoINI ini(archivo);
                        GrabarVersion(ini, letra);
                        ini.Guardar();
                    }
                } catch (...) {
                }
                ::_exit(1);
            }
            ::usleep(useconds_t(azar.bounded(200, 8000)));
            ::kill(hijo, SIGKILL);
            int estado = 0;
            // The child must be gone before the file is read, or a save might still be under way.
            ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
            // An exit code of 2 means the change of user failed and 1 that a save threw; in both
            // cases the kill would have tested nothing.
            ASSERT_TRUE(WIFSIGNALED(estado)) << "the saving process stopped by itself: " << WEXITSTATUS(estado);
            const char leida = VersionLeida(archivo);
            ASSERT_TRUE(leida == 'a' || leida == 'b') << "damaged after " << vuelta << " kills";
            // Index 0 counts the rounds that left 'a', index 1 those that left 'b'.
            ++vistas[leida - 'a'];
        }
        EXPECT_GT(vistas[0] + vistas[1], 0);

        // The next save leaves nothing beside the file, and the owner is kept.
        // An empty temporary a kill left this very moment is spared for two
        // seconds (it may be a save about to lock it): let that pass first.
        for (const QFileInfo& resto : QDir(carpeta.path()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            if (resto.fileName() != QLatin1String("ZAVUVO.INI") && resto.size() == 0) {
                ::sleep(3);
                // One pause is enough for whatever else was left, as the kills are over.
                break;
            }
        TArchivoINI ini(archivo);
        // Picks the other version: saving the same values would be no change, and the leftovers
        // would not be cleared.
        GrabarVersion(ini, VersionLeida(archivo) == 'a' ? 'b' : 'a');
        ini.Guardar();
        EXPECT_EQ(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"ZAVUVO.INI"});
        struct stat datos {};
        ASSERT_EQ(::stat(QFile::encodeName(archivo).constData(), &datos), 0);
        EXPECT_EQ(datos.st_uid, c.deOtroUsuario ? uid_t(12345) : ::geteuid());
        EXPECT_EQ(datos.st_mode & 07777, mode_t(0660));
    }
}

TEST_F(ArchivoINI, TemporalesAbandonadosSeBorranAlGuardar)
{
    const QString archivo = Ruta("ZAVUVO.INI");
    Escribir(archivo, "[S]\r\nA=1\r\n");
    Escribir(Ruta(".ZAVUVO.INI.k9Xq2Z"), "[S]\r\nA=");       // a killed save's temporary
    Escribir(Ruta(".ZAVUVO.INI.enUso1"), "[S]\r\n");          // a save still running holds its lock
    Escribir(Ruta(".OTRO.INI.abcdef"), "x");                 // another file's, left alone
    QFile enUso(Ruta(".ZAVUVO.INI.enUso1"));
    ASSERT_TRUE(enUso.open(QIODevice::ReadOnly));
    // A flock lock belongs to the opened file, not to the process, so Guardar meets it as held
    // although it runs in this same process. It lasts while enUso stays open.
    ASSERT_EQ(::flock(enUso.handle(), LOCK_EX), 0);

    TArchivoINI ini(archivo);
    ini.GrabarTexto("S", "A", "2");
    ini.Guardar();
    QStringList quedan = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    quedan.sort();
    // Of the three hidden files, just the unlocked temporary named after this INI file is gone.
    EXPECT_EQ(quedan, (QStringList{".OTRO.INI.abcdef", ".ZAVUVO.INI.enUso1", "ZAVUVO.INI"}));
    EXPECT_EQ(Leer(archivo), "[S]\r\nA=2\r\n");
}

TEST_F(ArchivoINI, CopiaDeUnaReescrituraInterrumpidaEsElTexto)
{
    // Killed while rewriting in place: the file is half written, the copy whole.
    const QString archivo = Ruta("ZAVUVO.INI");
    Escribir(archivo, "[S]\r\nA=nuevoiguo\r\n");
    Escribir(Ruta(".ZAVUVO.INI.copia"), "[S]\r\nA=nuevo\r\n");
    // While a copy exists it is read in place of the file.
    EXPECT_EQ(TArchivoINI(archivo).LeerTexto("S", "A"), "nuevo");

    TArchivoINI ini(archivo);
    ini.GrabarTexto("S", "B", "1");
    ini.Guardar();
    // The save started from the copy's text, so A has its whole value next to the new key. The
    // copy must then go, or later reads would return its older text.
    EXPECT_EQ(Leer(archivo), "[S]\r\nA=nuevo\r\nB=1\r\n");
    EXPECT_FALSE(QFile::exists(Ruta(".ZAVUVO.INI.copia")));
}

TEST_F(ArchivoINI, UnSecretoQuitaElAccesoDeLosDemas)
{
    // With no mask the modes seen below come from TArchivoINI and the chmod calls, not from the
    // environment.
    const mode_t mascara = ::umask(0);
    struct Caso {
        const char* nombre;
        mode_t antes; // 0: no file yet
        bool secreto;
        // A secret takes away the rights of others and adds none: 0644 becomes 0640, 0666 becomes
        // 0660 and 0600 stays. Without a secret the mode is left as it was.
        mode_t despues;
    } casos[] = {
        {"nuevo con secreto", 0, true, 0660},
        {"legible por todos", 0644, true, 0640},
        {"escribible por todos", 0666, true, 0660},
        {"solo del propietario", 0600, true, 0600},
        {"sin secreto conserva su modo", 0644, false, 0644},
    };
    for (const Caso& c : casos) {
        const QString archivo = Ruta(QString::fromUtf8(c.nombre));
        if (c.antes) {
            Escribir(archivo, "[Microsoft SQL Server]\r\nNombreServidorSQL=X\r\n");
            ASSERT_EQ(::chmod(QFile::encodeName(archivo).constData(), c.antes), 0);
        }
        TArchivoINI ini(archivo);
        if (c.secreto)
            ini.GrabarSecreto("Microsoft SQL Server", "ClaveUsuarioSQL", "123045067");
        else
            ini.GrabarTexto("Microsoft SQL Server", "ClaveUsuarioSQL", "");
        ini.Guardar();
        EXPECT_EQ(Modo(archivo), c.despues) << c.nombre;
    }
    ::umask(mascara);
}

TEST_F(ArchivoINI, EnlaceSimbolicoSeSigue)
{
    const QString real = Ruta("real.ini");
    Escribir(real, "[S]\nA=1\n");
    // Moving a new file over the link's name would replace the link and leave the real file with
    // its old text; both are checked below.
    ASSERT_TRUE(QFile::link(real, Ruta("enlace.ini")));
    TArchivoINI ini(Ruta("enlace.ini"));
    ini.GrabarTexto("S", "A", "2");
    ini.Guardar();
    EXPECT_TRUE(QFileInfo(Ruta("enlace.ini")).isSymLink());
    EXPECT_EQ(Leer(real), "[S]\nA=2\n");
}

TEST_F(ArchivoINI, RutasRelativasSeHacenAbsolutas)
{
    const struct {
        const char* valor;
        const char* esperado;
    } casos[] = {
        {"", ""},
        {"/srv/datos", "/srv/datos"},
        {"data", "/inst/data"},
        {"data/", "/inst/data/"},
        {"./", "/inst/"},
        {"../otra/./carpeta", "/otra/carpeta"},
    };
    // The folder goes in front of relative values and "." and ".." are resolved:
    // "../otra/./carpeta" climbs out of /inst to /otra/carpeta. A final slash is kept, and an
    // empty value stays empty instead of becoming the folder.
    for (const auto& c : casos)
        EXPECT_EQ(TArchivoINI::RutaAbsoluta(c.valor, "/inst/"), c.esperado) << c.valor;

    const QString archivo = Ruta("rutas.ini");
    Escribir(archivo, "[M]\nPath=estructura/\n");
    // The folder may come without its final slash, and the one in the value is kept.
    EXPECT_EQ(TArchivoINI(archivo).LeerRuta("M", "Path", "/inst"), "/inst/estructura/");
    // The default for a missing key is made absolute in the same way.
    EXPECT_EQ(TArchivoINI(archivo).LeerRuta("M", "Falta", "/inst", "data"), "/inst/data");
}
