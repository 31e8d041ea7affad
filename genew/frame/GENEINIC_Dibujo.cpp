// The standard display of the forms' floating-point fields.
#include "genew/frame/GENEINIC.h"

#include "platform/db/TField.h"
#include "platform/rtl/NumConv.h"

#include <cmath>

void TfGENEINIC::OnGetTextFloat(TField* Sender, QString& Text, bool DisplayText)
{
    Q_UNUSED(DisplayText); // the same text for display and for editing
    if (!Sender)
        return;
    double valor = Sender->AsFloat();
    if (!std::isfinite(valor))
        valor = 0;
    const auto* numerico = dynamic_cast<const TNumericField*>(Sender);
    const QString formato = numerico && !numerico->DisplayFormat().isEmpty() ? numerico->DisplayFormat() : FormatoImporte;
    Text = FormatFloat(formato, valor);
}
