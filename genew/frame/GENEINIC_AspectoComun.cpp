#include "genew/frame/GENEINIC_AspectoComun.h"

#include "genew/common/VariablesGlobales.h"
#include "platform/component/TApplication.h"
#include "platform/ui/TForm.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QWidget>
#include <vector>

namespace aspecto {

bool ModoEstilo() { return ModosAplicacion.contains(QLatin1String("Coat")); }

bool EstiloDelSistema()
{
    return AspectoAplicacion == QLatin1String("Windows") || AspectoAplicacion == QLatin1String("Basic");
}

bool AspectoSinEstilo() { return AnularModalidadCoat == QLatin1String("SI") || EstiloDelSistema(); }

bool EsDeClase(const TComponent* Componente, const char* Clase)
{
    return Componente && Componente->AsQObject() && Componente->AsQObject()->inherits(Clase);
}

bool EsDeAlgunaClase(const TComponent* Componente, std::initializer_list<const char*> Clases)
{
    for (const char* clase : Clases)
        if (EsDeClase(Componente, clase))
            return true;
    return false;
}

bool EsRejillaDatos(const TComponent* Componente) { return EsDeAlgunaClase(Componente, {"TDBGrid", "TKVODBGrid"}); }

bool EsTablaKVO(const TComponent* Componente) { return EsDeAlgunaClase(Componente, {"TKVOTable", "TKVOQuery"}); }

TForm* FormularioPrincipal()
{
    TComponent* principal = Application()->MainForm();
    return principal ? dynamic_cast<TForm*>(principal) : nullptr;
}

bool EsFormularioPrincipal(const TComponent* Componente)
{
    return Componente && Componente == Application()->MainForm();
}

namespace {

QMetaProperty MetaPropiedad(const TComponent* Componente, const char* Nombre)
{
    if (!Componente || !Componente->AsQObject())
        return QMetaProperty();
    const QMetaObject* meta = Componente->AsQObject()->metaObject();
    const int indice = meta->indexOfProperty(Nombre);
    return indice < 0 ? QMetaProperty() : meta->property(indice);
}

} // namespace

bool TienePropiedad(const TComponent* Componente, const char* Nombre)
{
    return MetaPropiedad(Componente, Nombre).isValid();
}

QVariant Propiedad(const TComponent* Componente, const char* Nombre)
{
    const QMetaProperty p = MetaPropiedad(Componente, Nombre);
    return p.isValid() && p.isReadable() ? p.read(Componente->AsQObject()) : QVariant();
}

void AsignarPropiedad(TComponent* Componente, const char* Nombre, const QVariant& Valor)
{
    const QMetaProperty p = MetaPropiedad(Componente, Nombre);
    if (p.isValid() && p.isWritable())
        p.write(Componente->AsQObject(), Valor);
}

bool LeerColor(const TComponent* Componente, const char* Nombre, TColor& Color)
{
    const QVariant valor = Propiedad(Componente, Nombre);
    if (!valor.isValid())
        return false;
    bool ok = false;
    const int numero = valor.toInt(&ok);
    if (ok)
        Color = TColor(numero);
    return ok;
}

namespace {

QStringList ElementosConjunto(const QMetaProperty& p, const QObject* objeto)
{
    const QMetaEnum e = p.enumerator();
    const QString claves = QString::fromLatin1(e.valueToKeys(p.read(objeto).toInt()));
    return claves.split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

void GrabarConjunto(const QMetaProperty& p, QObject* objeto, const QStringList& elementos)
{
    const QMetaEnum e = p.enumerator();
    bool ok = false;
    const int valor = elementos.isEmpty() ? 0 : e.keysToValue(elementos.join(QLatin1Char('|')).toLatin1(), &ok);
    if (elementos.isEmpty() || ok)
        p.write(objeto, valor);
}

} // namespace

void QuitarDeConjunto(TComponent* Componente, const char* Propiedad, const QString& Elemento)
{
    const QMetaProperty p = MetaPropiedad(Componente, Propiedad);
    if (!p.isValid() || !p.isFlagType())
        return;
    QStringList elementos = ElementosConjunto(p, Componente->AsQObject());
    if (elementos.removeAll(Elemento) > 0)
        GrabarConjunto(p, Componente->AsQObject(), elementos);
}

void AgregarAConjunto(TComponent* Componente, const char* Propiedad, const QString& Elemento)
{
    const QMetaProperty p = MetaPropiedad(Componente, Propiedad);
    if (!p.isValid() || !p.isFlagType())
        return;
    QStringList elementos = ElementosConjunto(p, Componente->AsQObject());
    if (!elementos.contains(Elemento)) {
        elementos << Elemento;
        GrabarConjunto(p, Componente->AsQObject(), elementos);
    }
}

void AsignarEnumeracion(TComponent* Componente, const char* Propiedad, const QString& Clave)
{
    const QMetaProperty p = MetaPropiedad(Componente, Propiedad);
    if (!p.isValid() || !p.isEnumType())
        return;
    bool ok = false;
    const int valor = p.enumerator().keyToValue(Clave.toLatin1(), &ok);
    if (ok)
        p.write(Componente->AsQObject(), valor);
}

bool LeerFuente(const TComponent* Componente, const QString& Nombre, QFont& Fuente)
{
    const QByteArray nombre = Nombre.toLatin1();
    const QVariant valor = Propiedad(Componente, nombre.constData());
    if (valor.metaType() == QMetaType::fromType<QFont>()) {
        Fuente = valor.value<QFont>();
        return true;
    }
    if (Nombre == QLatin1String("Font"))
        if (auto* w = qobject_cast<QWidget*>(Componente->AsQObject())) {
            Fuente = w->font();
            return true;
        }
    return false;
}

void GrabarFuente(TComponent* Componente, const QString& Nombre, const QFont& Fuente)
{
    const QByteArray nombre = Nombre.toLatin1();
    if (TienePropiedad(Componente, nombre.constData())) {
        AsignarPropiedad(Componente, nombre.constData(), QVariant::fromValue(Fuente));
        return;
    }
    if (Nombre == QLatin1String("Font"))
        if (auto* w = qobject_cast<QWidget*>(Componente->AsQObject()))
            w->setFont(Fuente);
}

bool LeerColorFuente(const TComponent* Componente, const QString& Nombre, TColor& Color)
{
    const QByteArray propiedad = (Nombre + QStringLiteral("Color")).toLatin1();
    if (LeerColor(Componente, propiedad.constData(), Color))
        return true;
    if (Nombre == QLatin1String("Font"))
        if (auto* w = qobject_cast<QWidget*>(Componente->AsQObject())) {
            Color = ControlFontColor(w);
            return true;
        }
    return false;
}

void GrabarColorFuente(TComponent* Componente, const QString& Nombre, TColor Color)
{
    const QByteArray propiedad = (Nombre + QStringLiteral("Color")).toLatin1();
    if (TienePropiedad(Componente, propiedad.constData())) {
        AsignarPropiedad(Componente, propiedad.constData(), int(Color));
        return;
    }
    if (Nombre == QLatin1String("Font"))
        if (auto* w = qobject_cast<QWidget*>(Componente->AsQObject()))
            SetControlFontColor(w, Color);
}

void ParaCadaComponente(TComponent* Sender, const std::function<void(TComponent*)>& Accion)
{
    if (!Sender)
        return;
    std::vector<TComponent*> lista;
    for (int i = 0; i < Sender->ComponentCount(); ++i)
        lista.push_back(Sender->Components(i));
    for (TComponent* c : lista) {
        bool sigue = false; // an earlier action may have freed it
        for (int i = 0; i < Sender->ComponentCount() && !sigue; ++i)
            sigue = Sender->Components(i) == c;
        if (sigue)
            Accion(c);
    }
}

} // namespace aspecto
