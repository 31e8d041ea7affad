#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "platform/db/TField.h"

#include <QHash>

QString TModuloDatos::NombreTablaReal(const QString& NombreTabla)
{
    if (NombreTabla.contains(QLatin1String("dbo.")))
        return NombreTabla;
    if (EsTablaTemporal(NombreTabla)
        && (AliasBaseDatosTemporales.contains(QLatin1Char('\\')) || AliasBaseDatosTemporales.contains(QLatin1Char(':'))))
        return NombreTabla;
    return QStringLiteral("dbo.") + NombreTabla;
}

void TModuloDatos::SetTextHora(TField* Sender, const QString& Text)
{
    if (!Sender)
        return;
    if (Text.isEmpty())
        Sender->SetAsString(QStringLiteral("00:00:00"));
    else if (Text.contains(QLatin1Char(':')))
        Sender->SetAsString(Text);
    else
        Sender->SetAsString(Text + QStringLiteral(":00:00"));
}

void TModuloDatos::GetTextHora(TField* Sender, QString& Text, bool DisplayText)
{
    Q_UNUSED(DisplayText);
    Text.clear();
    if (!Sender || Sender->IsNull() || Sender->AsFloat() == 0)
        return;
    const QString texto = Sender->AsString();
    Text = texto.contains(QLatin1String("1899")) ? texto.section(QLatin1Char(' '), 1) : texto;
}

void TModuloDatos::GetTextFecha(TField* Sender, QString& Text, bool DisplayText)
{
    Q_UNUSED(DisplayText);
    Text.clear();
    if (!Sender || Sender->IsNull() || Sender->AsFloat() == 0)
        return;
    const QString texto = Sender->AsString();
    if (!texto.contains(QLatin1String("1899")))
        Text = texto;
}

QString TModuloDatos::TipoAccesoPrograma(const QString& CodUsuario, const QString& TituloPrograma,
                                         const QString& Opciones)
{
    Q_UNUSED(CodUsuario);
    Q_UNUSED(TituloPrograma);
    Q_UNUSED(Opciones);
    return QStringLiteral("Ninguno");
}

namespace {

// The settings written in this run, by user; the user table keeps them once it exists.
QHash<QString, TStringList>& ConfiguracionesUsuario()
{
    static QHash<QString, TStringList> configuraciones;
    return configuraciones;
}

} // namespace

QString TModuloDatos::LeerConfiguracionUsuario(const QString& CodUsuario, const QString& NombreVariable,
                                               const QString& ValorPorDefecto)
{
    const QString valor = ConfiguracionesUsuario().value(CodUsuario.toUpper()).Values(NombreVariable);
    return valor.isEmpty() ? ValorPorDefecto : valor;
}

void TModuloDatos::GrabarConfiguracionUsuario(const QString& CodUsuario, const QString& NombreVariable,
                                              const QString& Valor)
{
    ConfiguracionesUsuario()[CodUsuario.toUpper()].SetValues(NombreVariable, Valor);
}
