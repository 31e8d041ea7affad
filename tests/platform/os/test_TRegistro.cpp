/*
 * Exercises the registry kept in a JSON file: typed values, keys under separate roots, several
 * instances at once and a damaged file. The fixture points the registry at a path inside a
 * temporary directory before each test and withdraws it afterwards, so all TRegistro objects of a
 * test share one file. Tests write through one instance and read through another, which shows that
 * data passes through that file and not through the object.
 */
#include "platform/os/TRegistro.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class Registro : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        archivo = dir.filePath("config/registro.json");
        SetArchivoRegistro(archivo);
    }
    // The path is withdrawn before the temporary directory is deleted with the fixture, so it does
    // not outlive the file it names.
    void TearDown() override { SetArchivoRegistro(QString()); }

    QByteArray Contenido() const
    {
        QFile f(archivo);
        // A missing file and an empty one both give an empty array, so tests that care about the
        // difference ask QFile::exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString archivo;
};

} // namespace

TEST_F(Registro, ValoresPorTipo)
{
    TRegistro escritura;
    ASSERT_TRUE(escritura.AbrirClave("HKEY_CURRENT_USER", "Software\\PDFCreator\\Program", true));
    escritura.GrabarEntero("UseAutosave", 1);
    escritura.GrabarEntero("Negativo", -7);
    escritura.GrabarTexto("AutosaveDirectory", "/home/ana/Documentos con blancos");
    escritura.GrabarBinario("Byte", QByteArray(1, char(44)));

    // Another instance, other case and extra backslashes: the same key.
    TRegistro lectura;
    // Leading, doubled and trailing backslashes drop out of the path, while ClaveActual keeps the
    // case given here and not the case the key was created with.
    ASSERT_TRUE(lectura.AbrirClave("HKEY_CURRENT_USER", "\\software\\pdfcreator\\\\PROGRAM\\", false));
    EXPECT_EQ(lectura.ClaveActual(), "HKEY_CURRENT_USER\\software\\pdfcreator\\PROGRAM");
    EXPECT_EQ(lectura.LeerEntero("useautosave"), 1);
    EXPECT_EQ(lectura.LeerEntero("Negativo"), -7);
    EXPECT_EQ(lectura.LeerTexto("AUTOSAVEDIRECTORY"), "/home/ana/Documentos con blancos");
    EXPECT_EQ(lectura.LeerBinario("Byte"), QByteArray(1, char(44)));
    EXPECT_TRUE(lectura.ExisteValor("byte"));
    EXPECT_FALSE(lectura.ExisteValor("Otro"));

    // A value changes type when written again under another case.
    lectura.GrabarTexto("USEAUTOSAVE", "si");
    // The first instance sees the text written by the second although it opened the key earlier,
    // and reading it as an integer now throws because the old type is gone.
    EXPECT_EQ(escritura.LeerTexto("UseAutosave"), "si");
    EXPECT_THROW(escritura.LeerEntero("UseAutosave"), ERegistroError);

    // The file keeps the roots and key names the program uses, readable by the user only.
    EXPECT_TRUE(Contenido().contains(R"("HKEY_CURRENT_USER\\Software\\PDFCreator\\Program")"));
    struct stat datos {};
    ASSERT_EQ(stat(QFile::encodeName(archivo).constData(), &datos), 0);
    // The mask drops the file type bits of st_mode, leaving the permissions: 0600 is read and
    // write for the owner and nothing for group or others.
    EXPECT_EQ(datos.st_mode & 0777, 0600u);
}

TEST_F(Registro, ErroresDeLectura)
{
    TRegistro r;
    EXPECT_THROW(r.LeerTexto("X"), ERegistroError); // no key open
    ASSERT_TRUE(r.AbrirClave("HKEY_LOCAL_MACHINE", "SOFTWARE\\Quorix", true));
    r.GrabarTexto("Texto", "1");
    struct Caso {
        const char* nombre;
        std::function<void()> leer;
    } casos[] = {
        {"falta entero", [&] { r.LeerEntero("Falta"); }},
        {"falta texto", [&] { r.LeerTexto("Falta"); }},
        {"texto como entero", [&] { r.LeerEntero("Texto"); }},
        {"texto como binario", [&] { r.LeerBinario("Texto"); }},
    };
    for (const Caso& c : casos) {
        try {
            c.leer();
            // ADD_FAILURE does not leave the test, so the remaining cases still run after one that
            // fails to throw.
            ADD_FAILURE() << c.nombre << ": no error";
        } catch (const ERegistroError& e) {
            // The message has to name the value in quotes, whether it is missing or of another
            // type.
            EXPECT_TRUE(e.Message().contains("'Falta'") || e.Message().contains("'Texto'")) << c.nombre;
        }
    }
}

TEST_F(Registro, ClavesYRaices)
{
    TRegistro r;
    // An abbreviation, a lower case root, an empty one and a root with a path attached are all
    // refused, even with creation asked for. Key names ignore case, but the root does not.
    for (const char* raiz : {"HKLM", "hkey_current_user", "", "HKEY_CURRENT_USER\\Software"})
        EXPECT_FALSE(r.AbrirClave(raiz, "Software", true)) << raiz;
    EXPECT_FALSE(QFile::exists(archivo));

    EXPECT_FALSE(r.AbrirClave("HKEY_USERS", "Falta", false));
    EXPECT_TRUE(r.ClaveActual().isEmpty());
    // Opening a missing key without creation has no side effect on disk.
    EXPECT_FALSE(QFile::exists(archivo));

    // A created key stays even without values; roots are separate trees.
    EXPECT_TRUE(r.AbrirClave("HKEY_USERS", "Vacia", true));
    EXPECT_TRUE(TRegistro().ExisteClave("HKEY_USERS", "VACIA"));
    EXPECT_FALSE(TRegistro().ExisteClave("HKEY_CURRENT_USER", "Vacia"));
    EXPECT_TRUE(TRegistro().AbrirClave("HKEY_USERS", "vacia", false));
    r.CerrarClave();
    EXPECT_THROW(r.GrabarEntero("X", 1), ERegistroError);
}

TEST_F(Registro, DosEscritoresNoSePisan)
{
    TRegistro a;
    TRegistro b;
    ASSERT_TRUE(a.AbrirClave("HKEY_CURRENT_USER", "Uno", true));
    ASSERT_TRUE(b.AbrirClave("HKEY_CURRENT_USER", "Dos", true));
    a.GrabarEntero("A", 1);
    b.GrabarEntero("B", 2);
    // This write comes after b's. If a saved a copy of the registry taken before it, key "Dos"
    // would lose its value B.
    a.GrabarEntero("C", 3);
    TRegistro c;
    ASSERT_TRUE(c.AbrirClave("HKEY_CURRENT_USER", "Uno", false));
    EXPECT_EQ(c.LeerEntero("A"), 1);
    EXPECT_EQ(c.LeerEntero("C"), 3);
    ASSERT_TRUE(c.AbrirClave("HKEY_CURRENT_USER", "Dos", false));
    EXPECT_EQ(c.LeerEntero("B"), 2);
}

TEST_F(Registro, ArchivoDanadoNoSeSobrescribe)
{
    TRegistro r;
    ASSERT_TRUE(r.AbrirClave("HKEY_CURRENT_USER", "Clave", true));
    QFile f(archivo);
    // WriteOnly truncates, so the valid JSON is replaced while r still holds its key open; the
    // next calls must notice the damage in the file itself.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ esto no es JSON");
    f.close();
    EXPECT_THROW(r.GrabarTexto("X", "y"), ERegistroError);
    EXPECT_FALSE(TRegistro().AbrirClave("HKEY_CURRENT_USER", "Otra", true));
    EXPECT_THROW(r.LeerTexto("X"), ERegistroError);
    // Neither the failed write nor the failed creation may replace the contents, as that would
    // destroy what could still be recovered by hand.
    EXPECT_EQ(Contenido(), "{ esto no es JSON");
}
