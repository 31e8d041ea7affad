#pragma once
// The remembered window geometry of the frame's dialog forms. The forms
// live with the record tools; the frame sets these before creating one by
// class name and each form applies them when it is created.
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

// "left,top,width,height" (a trailing ";" allowed): each readable number
// replaces its value, the others keep theirs.
void LeerFormatoDialogo(const QString& Formato, TGeometriaDialogo& Geometria);
// Width and height that are not 0; at left/top when either is not 0, else
// centred on the main form (on the screen without one, or when EnPantalla).
void AplicarGeometriaDialogo(TForm* Form, const TGeometriaDialogo& Geometria, bool EnPantalla = false);
void GuardarGeometriaDialogo(const TForm* Form, TGeometriaDialogo& Geometria);
