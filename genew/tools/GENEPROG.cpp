#include "genew/tools/GENEPROG.h"

#include "genew/frame/GENEINIC.h"
#include "platform/component/TApplication.h"
#include "platform/ui/TLabel.h"

TfGENEPROG::TfGENEPROG(TComponent* owner) : TForm(owner)
{
    // A second window under the same owner takes the next free name.
    QString nombre = QStringLiteral("fGENEPROG");
    for (int n = 1; owner && owner->FindComponent(nombre); ++n)
        nombre = QStringLiteral("fGENEPROG_%1").arg(n);
    SetName(nombre);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    EditProgreso = new TLabel(this, this);
    EditProgreso->SetName(QStringLiteral("EditProgreso"));
    fGENEPROG = this;
}

TfGENEPROG::~TfGENEPROG()
{
    if (fGENEPROG == this)
        fGENEPROG = nullptr;
}

void TfGENEPROG::EditProgresoChange(TComponent*)
{
    EditProgreso->adjustSize();
    const int ancho = qMax(TfGENEINIC::ScaleValue(330), EditProgreso->width() + TfGENEINIC::ScaleValue(40));
    const int alto = TfGENEINIC::ScaleValue(78);
    setFixedSize(ancho, alto);
    EditProgreso->move((ancho - EditProgreso->width()) / 2, (alto - EditProgreso->height()) / 2);
    if (auto* principal = dynamic_cast<QWidget*>(Application()->MainForm())) {
        const QRect marco = principal->frameGeometry();
        // The window's borders count: with its native window made they are known.
        if (!testAttribute(Qt::WA_WState_Created))
            create();
        const QSize exterior = frameGeometry().size();
        move(marco.left() + (marco.width() - exterior.width()) / 2,
             marco.bottom() + 1 - TfGENEINIC::ScaleValue(150) - exterior.height());
    }
}
