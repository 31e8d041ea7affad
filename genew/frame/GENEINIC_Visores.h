#pragma once
// What the frame sets on the field viewer (TfGENEVLIS) before showing it.
// The form lives with the record tools and derives from TDatosVisorCampos;
// the frame creates it by class name.
#include "genew/frame/GENEINIC_Dialogos.h"
#include "platform/rtl/TStringList.h"

#include <QString>

class TDataSet;

// The viewer's behaviour, set before it is created: "VisorCampos" (read
// only), "VisorCamposUsuario" (user fields), "VisorAgregarDatos" (generic editor).
inline QString ModoVisorCampos;
// Where the viewer was last left.
inline TGeometriaDialogo GeometriaGENEVLIS;

// The "ÿ" between a memo field's name and its value in ListaCamposMemo,
// and the "·" that stands for a line break inside the value.
inline const QChar SeparadorCampoMemo(0x00FF);
inline const QChar SaltoLineaMemo(0x00B7);

struct TDatosVisorCampos {
    virtual ~TDatosVisorCampos() = default;
    // "RespetarNombresCampos" shows the field names as they are.
    QString Opciones;
    // One line per memo field: name, "ÿ", value with line breaks as "·", CR LF.
    QString ListaCamposMemo;
    // Lookups, one per field, elements separated by ">": "Tabla>Campo>>Opciones"
    // (a record search) or "?>Campo>Campo>v1/v2/...>Tabla" (a choice).
    TStringList ListaTablasConexion;
};

// The ListaCamposMemo line of a memo field.
QString LineaCampoMemo(const QString& Nombre, const QString& Valor);

// The access history of a record of NombreTabla whose key text Clave holds
// the key values each followed by "|": the statement, the list of its rows
// (columns joined by "|", CR LF after each; in Datos a line break is a blank
// and "|" a "·") and the list dialog's parameters.
QString SentenciaHistorialAccesos(const QString& NombreTabla, const QString& Clave);
QString DatosHistorialAccesos(TDataSet* Consulta);
QString ParametrosHistorialAccesos(const QString& NombreTabla, const QString& Clave);
