#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TStringList Lines(const QString& text)
{
    TStringList l;
    l.SetText(text);
    return l;
}

} // namespace

TEST(TStringList, NameValueRules)
{
    TStringList l = Lines("Codigo=7\r\nNombre=A=B\r\nsin separador\r\ncodigo=8\r\nClave =1\r\n");
    EXPECT_EQ(l.Values("CODIGO"), "7");       // ignoring case, first match wins
    EXPECT_EQ(l.Values("Nombre"), "A=B");     // a value may hold "="
    EXPECT_EQ(l.Values("sin separador"), ""); // a line without "=" has no name
    EXPECT_EQ(l.Values("Clave"), "");         // the blank belongs to the name
    EXPECT_EQ(l.Values("Clave "), "1");
    EXPECT_EQ(l.IndexOfName("codigo"), 0);
    EXPECT_EQ(l.Names(2), "");
    EXPECT_EQ(l.ValueFromIndex(1), "A=B");

    l.SetValues("NOMBRE", "Z");
    EXPECT_EQ(l[1], "NOMBRE=Z"); // replaced in place, spelled as the caller wrote it
    l.SetValues("Nuevo", "x");
    EXPECT_EQ(l[l.Count() - 1], "Nuevo=x");
    l.SetValues("codigo", ""); // empty value removes the first line of that name
    EXPECT_EQ(l[0], "NOMBRE=Z");
    EXPECT_EQ(l.Values("Codigo"), "8");
    const int before = l.Count();
    l.SetValues("Falta", "");
    EXPECT_EQ(l.Count(), before);
}

TEST(TStringList, TextUsesCrLfAndSplitsAnyLineEnd)
{
    struct Case {
        const char* in;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"\n", {""}},
    };
    for (const Case& c : cases) {
        TStringList l = Lines(c.in);
        EXPECT_EQ(l.Lines(), c.lines) << c.in;
    }
    TStringList l(QStringList{"x", "", "y"});
    EXPECT_EQ(l.Text(), "x\r\n\r\ny\r\n");
    EXPECT_EQ(TStringList().Text(), "");
}

TEST(TStringList, ChangeNotificationIsBatched)
{
    TStringList l;
    int changes = 0;
    int changing = 0;
    l.OnChange = [&] { ++changes; };
    l.OnChanging = [&] { ++changing; };
    l.Add("a");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(changing, 1);

    l.BeginUpdate();
    l.BeginUpdate();
    l.Add("b");
    l.SetValues("c", "1");
    l.EndUpdate();
    EXPECT_EQ(changes, 1); // still inside the outer update
    l.EndUpdate();
    EXPECT_EQ(changes, 2);

    l.BeginUpdate();
    l.EndUpdate();
    EXPECT_EQ(changes, 2); // nothing changed, nothing notified

    l.SetText("x\r\ny\r\nz");
    EXPECT_EQ(changes, 3); // one notification for the whole text
}

TEST(TStringList, SortedAndDuplicates)
{
    TStringList l;
    l.SetSorted(true);
    for (const char* s : {"pera", "Ñu", "naranja", "Árbol", "manzana", "oca"})
        l.Add(QString::fromUtf8(s));
    // Spanish collation: accents next to their letter, "ñ" after "n".
    EXPECT_EQ(l.Lines(), (QStringList{"Árbol", "manzana", "naranja", "Ñu", "oca", "pera"}));

    EXPECT_EQ(l.Add("PERA"), 5); // dupIgnore: existing index, nothing added
    EXPECT_EQ(l.Count(), 6);
    EXPECT_EQ(l.IndexOf("OCA"), 4);
    int at = -1;
    EXPECT_FALSE(l.Find("nispero", at));
    EXPECT_EQ(at, 3);

    l.Duplicates = TDuplicates::dupError;
    EXPECT_THROW(l.Add("pera"), EStringListError);
    l.Duplicates = TDuplicates::dupAccept;
    l.Add("pera");
    EXPECT_EQ(l.Count(), 7);

    EXPECT_THROW(l.Insert(0, "x"), EStringListError);
    try {
        l.SetStrings(0, "x");
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), "Operation not allowed on sorted list");
    }
}

TEST(TStringList, IndexErrors)
{
    TStringList l(QStringList{"a"});
    try {
        l.Delete(3);
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (3)");
    }
    EXPECT_THROW(l[-1], EStringListError);
    EXPECT_NO_THROW(l.Insert(1, "b")); // inserting at Count appends
    EXPECT_EQ(l.Text(), "a\r\nb\r\n");
}

TEST(TStringList, DelimitedText)
{
    TStringList l;
    l.SetCommaText("uno, \"dos tres\",\"cu\"\"atro\",,cinco,");
    EXPECT_EQ(l.Lines(), (QStringList{"uno", "dos tres", "cu\"atro", "", "cinco", ""}));
    EXPECT_EQ(l.CommaText(), "uno,\"dos tres\",\"cu\"\"atro\",,cinco,");

    TStringList strict;
    strict.Delimiter = u';';
    strict.StrictDelimiter = true;
    strict.SetDelimitedText("a b;c");
    EXPECT_EQ(strict.Lines(), (QStringList{"a b", "c"}));
}

TEST(TStringList, FilesRoundTripAndDecode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lista.txt");
    TStringList l(QStringList{"Año=2024", "Camión"});
    l.SaveToFile(path);
    TStringList back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Lines(), l.Lines());

    l.SaveToFile(path, TTextEncoding::Windows1252); // not valid UTF-8: read as Windows-1252
    back.LoadFromFile(path);
    EXPECT_EQ(back.Values("año"), "2024");

    try {
        back.LoadFromFile(dir.filePath("no-existe.txt"));
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot open file \"")) << e.what();
    }
}
