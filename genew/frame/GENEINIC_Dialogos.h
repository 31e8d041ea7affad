#pragma once
// The remembered window geometry of the frame's dialog forms. The forms
// live with the record tools; the frame sets these before creating one by
// class name and each form applies them when it is created.
#include "platform/rtl/TStringList.h"

#include <QString>

class TForm;

struct TGeometriaDialogo {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// The option form (TfGENESELE) and the text form (TfGENETEXT).
inline TGeometriaDialogo GeometriaGENESELE;
inline TGeometriaDialogo GeometriaGENETEXT;
// The list form (TfGENEMLIS), for the list and the range dialogs.
inline TGeometriaDialogo GeometriaGENEMLIS;

// "left,top,width,height" (a trailing ";" allowed): each readable number
// replaces its value, the others keep theirs.
void LeerFormatoDialogo(const QString& Formato, TGeometriaDialogo& Geometria);
// Width and height that are not 0; at left/top when either is not 0, else
// centred on the main form (on the screen without one, or when EnPantalla).
void AplicarGeometriaDialogo(TForm* Form, const TGeometriaDialogo& Geometria, bool EnPantalla = false);
void GuardarGeometriaDialogo(const TForm* Form, TGeometriaDialogo& Geometria);

// What the frame sets on the list form besides its components (the form
// class lives with the record tools and derives from this).
struct TDatosListaDialogo {
    virtual ~TDatosListaDialogo() = default;
    TStringList ListaReglasCalculo;  // "Campo:regla" lines
    TStringList ListaTablasConexion; // "Tabla>Campo" lines
    TStringList ListaCampos;         // range dialog: one definition per field
    TStringList ListaValoresLimite;  // range dialog: "inferior|superior" per field
    QString CamposTotalizadores;
    QString TipoInterfaz;
    bool OpcionNoRedimensionarDBGrid = false;
    bool PermitirInsercion = true;
};

// The data module's range dialog answered by the frame's (installed when
// the frame is created): "Desde|Hasta" lines, or "Cancelar" and the lines.
QString SeleccionDesdeHastaMarco(const QString& Parametros, const QString& Valores);

// --- The list exchanger (TfGENEXLIS) and the option search (TfGENEBOPC) ---
// Their remembered size: 0 until a caller's "Formato" gives it; each form
// opens at its default size for a value that is 0.
inline int AnchoGENEXLIS = 0;
inline int AltoGENEXLIS = 0;
inline int AnchoGENEBOPC = 0;
inline int AltoGENEBOPC = 0;
// "width,height": each readable number replaces its value, the others keep theirs.
void LeerFormatoTamano(const QString& Formato, int& Ancho, int& Alto);
// What the frame sets on the option search form and reads back (the form
// class lives with the record tools and derives from this).
struct TDatosBusquedaOpcion {
    virtual ~TDatosBusquedaOpcion() = default;
    TStringList ListaInicial; // every option, in the caller's order
    QString Resultado;        // the option accepted
};
// On showing either form: the remembered size (the default for a value
// that is 0), scaled to the application's DPI, the look and the
// translation, no taller than the main window less a margin, centred.
void PrepararDialogoTamano(TForm* Form, int Ancho, int Alto, int AnchoDefecto, int AltoDefecto);
