#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "platform/db/TField.h"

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
