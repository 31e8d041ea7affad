// The standard display handlers: floating-point fields, hints, the
// suspension of drawing and popup menus under a control.
#include "genew/frame/GENEINIC.h"

#include "platform/db/TField.h"
#include "platform/ui/Menus.h"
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

void TfGENEINIC::HintAppEventShowHint(QString& HintStr, bool& CanShow, THintInfo& HintInfo)
{
    Q_UNUSED(CanShow);
    HintInfo.HideTimeout = 60 * static_cast<int>(HintStr.length());
}

void TfGENEINIC::LockControl(QWidget* C, bool Lock)
{
    if (!C || !C->testAttribute(Qt::WA_WState_Created))
        return;
    if (Lock) {
        C->setUpdatesEnabled(false);
        return;
    }
    C->setUpdatesEnabled(true);
    C->update();
    for (QWidget* hijo : C->findChildren<QWidget*>())
        hijo->update();
}

void TfGENEINIC::ShowPopUpMenu(TPopupMenu* PopUpMenu, QWidget* Control, const QString& Opciones)
{
    Q_UNUSED(Opciones);
    if (!PopUpMenu || !Control)
        return;
    const QPoint origen = Control->mapToGlobal(QPoint(0, 0));
    PopUpMenu->Popup(origen.x(), origen.y() + Control->height());
}
