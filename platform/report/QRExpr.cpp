// Expressions of report texts: a small parser into a tree, evaluated against
// the current record, with totals that gather over the detail records.
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/NumConv.h"
#include "platform/report/TQuickRep.h"

#include <QVariant>

#include <cmath>
#include <limits>
#include <vector>

// Parses the expression of a report text into a tree and evaluates it against the current record.
// TAnalizador turns the text into nodes, or into null on a syntax error, and TEvaluador walks them
// to a QVariant that TQRExpr prints as text. The state of a total lives inside its own node, so
// the tree is also the memory of SUM, COUNT and the rest: Acumular adds the current record, Value
// reads what has been gathered, and Reset takes it back to zero. Replacing the tree therefore
// loses the totals.
struct TQRNodo {
    enum Tipo { Numero, Texto, Campo, Funcion, Binario, Negativo } tipo = Numero;
    QString nombre; // field, function or operator
    QVariant valor;
    // One child under Negativo, two under Binario, the arguments in their order under Funcion.
    // TEvaluador indexes the first two kinds without checking.
    std::vector<std::unique_ptr<TQRNodo>> hijos;
    // A total's state.
    double suma = 0, maximo = 0, minimo = 0;
    // While this is 0, maximo and minimo stand for nothing yet; the first value gathered sets
    // both.
    int cuenta = 0;
};

namespace {

// Compares in upper case, which holds because Primario converts function names before storing
// them.
bool EsTotal(const QString& f)
{
    return f == QLatin1String("SUM") || f == QLatin1String("COUNT") || f == QLatin1String("MAX") ||
           f == QLatin1String("MIN") || f == QLatin1String("AVERAGE");
}

// Recursive descent with one method per precedence level: Comparacion, Suma, Producto, Unario,
// Primario, from loosest to tightest. In 1+2*3 Suma takes the 1, and Producto returns 2*3 as its
// right side. A null from any level means a syntax error and travels up to the caller.
class TAnalizador {
public:
    explicit TAnalizador(const QString& Texto) : t(Texto) {}

    std::unique_ptr<TQRNodo> Analizar()
    {
        auto n = Comparacion();
        Blancos();
        // Text left over is an error too: "1 2" parses the 1, stops before the 2 and gives null.
        if (!n || p != t.size())
            return nullptr;
        return n;
    }

private:
    void Blancos()
    {
        while (p < t.size() && t[p].isSpace())
            ++p;
    }
    bool Toma(QStringView s)
    {
        // Blanks are skipped even when the token does not match, which is why Primario can look at
        // t[p] directly after a failed Toma.
        Blancos();
        if (!QStringView(t).mid(p).startsWith(s))
            return false;
        p += s.size();
        return true;
    }
    static std::unique_ptr<TQRNodo> Binario(const QString& Op, std::unique_ptr<TQRNodo> a, std::unique_ptr<TQRNodo> b)
    {
        // Callers pass operands unchecked; a missing one, as in "3+", turns the whole operation
        // into null here.
        if (!a || !b)
            return nullptr;
        auto n = std::make_unique<TQRNodo>();
        n->tipo = TQRNodo::Binario;
        n->nombre = Op;
        n->hijos.push_back(std::move(a));
        n->hijos.push_back(std::move(b));
        return n;
    }
    std::unique_ptr<TQRNodo> Comparacion()
    {
        auto a = Suma();
        // The two-character operators come first, or "<=" would be taken as "<" and leave a stray
        // "=". One comparison is taken per level: A=B=C leaves "=C" unread and Analizar rejects
        // it, while (A=B)=C is accepted.
        for (const char* op : {"<>", "<=", ">=", "=", "<", ">"})
            if (Toma(QString::fromLatin1(op)))
                return Binario(QLatin1String(op), std::move(a), Suma());
        return a;
    }
    std::unique_ptr<TQRNodo> Suma()
    {
        auto a = Producto();
        // Folding into the left operand makes the level left associative: 10-3-2 becomes (10-3)-2,
        // which is 5. A failed right side leaves a null and ends the loop.
        while (a) {
            if (Toma(u"+"))
                a = Binario(QStringLiteral("+"), std::move(a), Producto());
            else if (Toma(u"-"))
                a = Binario(QStringLiteral("-"), std::move(a), Producto());
            else
                break;
        }
        return a;
    }
    std::unique_ptr<TQRNodo> Producto()
    {
        auto a = Unario();
        while (a) {
            if (Toma(u"*"))
                a = Binario(QStringLiteral("*"), std::move(a), Unario());
            else if (Toma(u"/"))
                a = Binario(QStringLiteral("/"), std::move(a), Unario());
            else
                break;
        }
        return a;
    }
    std::unique_ptr<TQRNodo> Unario()
    {
        if (Toma(u"-")) {
            // Recursion accepts repeated signs such as --5, and the sign binds tighter than a
            // product: -2*3 is (-2)*3.
            auto a = Unario();
            if (!a)
                return nullptr;
            auto n = std::make_unique<TQRNodo>();
            n->tipo = TQRNodo::Negativo;
            n->hijos.push_back(std::move(a));
            return n;
        }
        return Primario();
    }
    std::unique_ptr<TQRNodo> Primario()
    {
        Blancos();
        if (p >= t.size())
            return nullptr;
        if (Toma(u"(")) {
            // Parentheses start again at the loosest level, so a comparison may stand inside them.
            auto n = Comparacion();
            return Toma(u")") ? std::move(n) : nullptr;
        }
        auto n = std::make_unique<TQRNodo>();
        if (t[p] == u'\'') {
            // 'it''s': a doubled quote is one.
            QString texto;
            for (++p; p < t.size(); ++p) {
                if (t[p] == u'\'') {
                    // Looking one character ahead tells a doubled quote from the closing one.
                    // Running out of text before a closing quote is a syntax error.
                    if (p + 1 < t.size() && t[p + 1] == u'\'') {
                        texto += u'\'';
                        ++p;
                        continue;
                    }
                    ++p;
                    n->tipo = TQRNodo::Texto;
                    n->valor = texto;
                    return n;
                }
                texto += t[p];
            }
            return nullptr;
        }
        if (t[p].isDigit() || t[p] == u'.') {
            const qsizetype inicio = p;
            while (p < t.size() && (t[p].isDigit() || t[p] == u'.'))
                ++p;
            bool ok = false;
            const double v = t.mid(inicio, p - inicio).toDouble(&ok);
            if (!ok)
                return nullptr;
            n->tipo = TQRNodo::Numero;
            n->valor = v;
            return n;
        }
        if (!(t[p].isLetter() || t[p] == u'_'))
            return nullptr;
        const qsizetype inicio = p;
        // Points belong to the name, so "Data.Field" arrives in one node and ValorCampo splits it
        // later.
        while (p < t.size() && (t[p].isLetterOrNumber() || t[p] == u'_' || t[p] == u'.'))
            ++p;
        n->nombre = t.mid(inicio, p - inicio);
        if (!Toma(u"(")) {
            const QString mayusculas = n->nombre.toUpper();
            if (mayusculas == QLatin1String("COUNT")) {
                // The count needs no argument.
                n->tipo = TQRNodo::Funcion;
                n->nombre = mayusculas;
            } else if (mayusculas == QLatin1String("TRUE") || mayusculas == QLatin1String("FALSE")) {
                n->tipo = TQRNodo::Numero;
                // A bool in a Numero node: it counts as 1 or 0 in arithmetic, but Cadena prints it
                // as True or False.
                n->valor = mayusculas == QLatin1String("TRUE");
            } else {
                n->tipo = TQRNodo::Campo;
            }
            return n;
        }
        n->tipo = TQRNodo::Funcion;
        n->nombre = n->nombre.toUpper();
        // An empty pair of parentheses is accepted, and the number of arguments is not checked
        // here; Funcion and Acumular deal with missing ones.
        if (!Toma(u")")) {
            do {
                auto a = Comparacion();
                if (!a)
                    return nullptr;
                n->hijos.push_back(std::move(a));
            } while (Toma(u","));
            if (!Toma(u")"))
                return nullptr;
        }
        return n;
    }

    // A reference, so the analysed string must outlive the parser; the callers here use it within
    // a single statement.
    const QString& t;
    qsizetype p = 0;
};

bool EsNumerico(TFieldType Tipo)
{
    switch (Tipo) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftAutoInc: case ftLargeint:
        return true;
    default:
        return false;
    }
}

// Text that is not a number counts as 0, so arithmetic on a text field does not fail.
double Numero(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return StrToFloatDef(v.toString().trimmed(), 0);
    return v.toDouble();
}

bool EsTexto(const QVariant& v) { return v.typeId() == QMetaType::QString; }

// Bool is tested first because the last line would print it as a number.
QString Cadena(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (EsTexto(v))
        return v.toString();
    return FloatToStr(v.toDouble());
}

// Binds a tree to the printable whose report and owner supply the data sets. It keeps no results
// of its own; what lasts between records is in the nodes.
class TEvaluador {
public:
    explicit TEvaluador(const TQRPrintable& E) : e(E) {}

    QVariant Valor(TQRNodo& n) const
    {
        switch (n.tipo) {
        case TQRNodo::Numero:
        case TQRNodo::Texto:
            return n.valor;
        case TQRNodo::Campo:
            return ValorCampo(n.nombre);
        case TQRNodo::Negativo:
            return -Numero(Valor(*n.hijos[0]));
        case TQRNodo::Binario:
            return Operar(n.nombre, Valor(*n.hijos[0]), Valor(*n.hijos[1]));
        case TQRNodo::Funcion:
            return Funcion(n);
        }
        return {};
    }

    // Adds the current record to the totals found anywhere in the tree, so SUM(A)/COUNT gathers
    // both sides. It does not go down into a total's argument, which is evaluated for this record
    // instead.
    void Acumular(TQRNodo& n) const
    {
        if (n.tipo == TQRNodo::Funcion && EsTotal(n.nombre)) {
            const double v = n.hijos.empty() ? 0 : Numero(Valor(*n.hijos[0]));
            // The first value replaces the initial 0; otherwise the maximum of -5 and -3 would
            // come out as 0 and not -3.
            n.maximo = n.cuenta == 0 ? v : qMax(n.maximo, v);
            n.minimo = n.cuenta == 0 ? v : qMin(n.minimo, v);
            n.suma += v;
            ++n.cuenta;
            return;
        }
        for (auto& h : n.hijos)
            Acumular(*h);
    }

private:
    // An empty name, or the name of the report's own data set in any case, gives the report's data
    // set. Other names are looked up among the components of the owner.
    TDataSet* DataSet(const QString& Nombre) const
    {
        TQuickRep* informe = e.Report();
        TDataSet* ds = informe ? informe->DataSet : nullptr;
        if (Nombre.isEmpty() || (ds && ds->Name().compare(Nombre, Qt::CaseInsensitive) == 0))
            return ds;
        return e.Owner() ? ComponentCast<TDataSet>(e.Owner()->FindComponent(Nombre)) : nullptr;
    }

    QVariant ValorCampo(const QString& Nombre) const
    {
        // Splits at the last point: "A.B.C" means field C of data set "A.B".
        const qsizetype punto = Nombre.lastIndexOf(u'.');
        TDataSet* ds = DataSet(punto < 0 ? QString() : Nombre.left(punto));
        TField* campo = ds && ds->Active() ? ds->FindField(Nombre.mid(punto + 1)) : nullptr;
        if (!campo)
            return QString();
        // A null number becomes 0 so that sums and comparisons stay numeric. A missing field or a
        // closed data set has already returned empty text.
        if (EsNumerico(campo->DataType()))
            return campo->IsNull() ? 0.0 : campo->AsFloat();
        if (campo->DataType() == ftBoolean)
            return campo->AsBoolean();
        return campo->AsString();
    }

    static QVariant Operar(const QString& Op, const QVariant& a, const QVariant& b)
    {
        // One text operand is enough to make "+" join and comparisons go by characters: 'No. '+5
        // gives "No. 5", and '10'<9 is true because "1" sorts before "9".
        const bool textos = EsTexto(a) || EsTexto(b);
        if (Op == QLatin1String("+"))
            return textos ? QVariant(Cadena(a) + Cadena(b)) : QVariant(Numero(a) + Numero(b));
        if (Op == QLatin1String("-"))
            return Numero(a) - Numero(b);
        if (Op == QLatin1String("*"))
            return Numero(a) * Numero(b);
        // Division by zero prints 0 instead of an infinity.
        if (Op == QLatin1String("/"))
            return Numero(b) == 0 ? 0.0 : Numero(a) / Numero(b);
        const int c = textos ? Cadena(a).compare(Cadena(b)) : (Numero(a) < Numero(b) ? -1 : Numero(a) > Numero(b) ? 1 : 0);
        if (Op == QLatin1String("="))
            return c == 0;
        if (Op == QLatin1String("<>"))
            return c != 0;
        if (Op == QLatin1String("<"))
            return c < 0;
        if (Op == QLatin1String(">"))
            return c > 0;
        if (Op == QLatin1String("<="))
            return c <= 0;
        return c >= 0;
    }

    QVariant Funcion(TQRNodo& n) const
    {
        const QString& f = n.nombre;
        if (f == QLatin1String("SUM"))
            return n.suma;
        if (f == QLatin1String("COUNT"))
            return double(n.cuenta);
        if (f == QLatin1String("MAX"))
            return n.maximo;
        if (f == QLatin1String("MIN"))
            return n.minimo;
        if (f == QLatin1String("AVERAGE"))
            return n.cuenta ? n.suma / n.cuenta : 0.0;
        const QVariant a = n.hijos.empty() ? QVariant() : Valor(*n.hijos[0]);
        if (f == QLatin1String("UPPER"))
            return Cadena(a).toUpper();
        if (f == QLatin1String("LOWER"))
            return Cadena(a).toLower();
        if (f == QLatin1String("STR"))
            return Cadena(a);
        // Evaluates just the branch chosen. A text condition follows QVariant: empty, "0" and
        // "false" are false.
        if (f == QLatin1String("IF") && n.hijos.size() == 3)
            return Valor(*n.hijos[a.toBool() ? 1 : 2]);
        return QString();
    }

    const TQRPrintable& e;
};

} // namespace

TQRExpr::TQRExpr(TComponent* Owner, TQRPrintable* Parent) : TQRCustomLabel(Owner, Parent) {}

TQRExpr::~TQRExpr() = default;

// Parses again only when Expression has changed, which also discards the totals gathered in the
// old tree. A failed parse is remembered as null and not retried. The pointer returned lasts until
// the next change.
TQRNodo* TQRExpr::Arbol()
{
    if (m_arbolDe != Expression) {
        m_arbolDe = Expression;
        m_arbol = TAnalizador(Expression).Analizar();
    }
    return m_arbol.get();
}

QString TQRExpr::Value()
{
    TQRNodo* arbol = Arbol();
    if (!arbol)
        return QString();
    const QVariant v = TEvaluador(*this).Valor(*arbol);
    // The mask applies to numbers; texts and booleans print as they are.
    if (!EsTexto(v) && v.typeId() != QMetaType::Bool && !Mask.isEmpty())
        return FormatFloat(Mask, v.toDouble());
    return Cadena(v);
}

QString TQRExpr::Evaluar(TQRPrintable* Contexto, const QString& Expresion)
{
    // Builds a fresh tree on each call, so a total in Expresion has gathered nothing and gives 0.
    // Group expressions are evaluated this way.
    std::unique_ptr<TQRNodo> arbol = TAnalizador(Expresion).Analizar();
    return arbol && Contexto ? Cadena(TEvaluador(*Contexto).Valor(*arbol)) : QString();
}

void TQRExpr::Acumular()
{
    if (TQRNodo* arbol = Arbol())
        TEvaluador(*this).Acumular(*arbol);
}

namespace {
void Reiniciar(TQRNodo& n)
{
    n.suma = n.maximo = n.minimo = 0;
    n.cuenta = 0;
    for (auto& h : n.hijos)
        Reiniciar(*h);
}
bool ConTotales(const TQRNodo& n)
{
    if (n.tipo == TQRNodo::Funcion && EsTotal(n.nombre))
        return true;
    for (const auto& h : n.hijos)
        if (ConTotales(*h))
            return true;
    return false;
}
} // namespace

// Works on the tree already built; one not parsed yet will start from zero anyway.
void TQRExpr::Reset()
{
    if (m_arbol)
        Reiniciar(*m_arbol);
}

// Lets the generator pick the expressions it must feed with every record.
bool TQRExpr::TieneTotales()
{
    TQRNodo* arbol = Arbol();
    return arbol && ConTotales(*arbol);
}
