#include "genew/datamodule/ModuloDatos.h"

TModuloDatos::TModuloDatos(TComponent* owner) : QObject(nullptr), TComponent(this, owner)
{
    SetName(QStringLiteral("ModuloDatos"));
    if (!::ModuloDatos)
        ::ModuloDatos = this;
}

TModuloDatos::~TModuloDatos()
{
    if (::ModuloDatos == this)
        ::ModuloDatos = nullptr;
}
