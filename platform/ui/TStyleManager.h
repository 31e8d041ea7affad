#pragma once
// The style engine. A style is a palette file "<Name>.estilo" (UTF-8 text of
// sections with Name=Value lines, colours written "$00BBGGRR"):
//   [Estilo]            Nombre=<name> (the file's name when missing)
//   [ColoresSistema]    the system colours by their "cl" names (clBtnFace=...)
//   [ColoresElementos]  colours of control elements (scPanel, scEdit, scListView...)
//   [ColoresFuente]     font colours of elements (sfGridItemNormal, sfTextLabelNormal...)
// with an optional Qt style sheet "<Name>.qss" beside it. A system colour the
// file does not give keeps the standard scheme's; an element takes the system
// colour it stands on; a font colour the window text's. While a style is
// active the application draws with its palette and sheet.
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Graphics.h"

#include <QHash>
#include <QPalette>
#include <QString>
#include <memory>

QUORIX_EXCEPTION_CLASS(EStyleError, Exception)

class TCustomStyle {
public:
    QString Name() const { return m_name; }
    // A system colour's value in this style; any other colour unchanged.
    TColor GetSystemColor(TColor Color) const;
    // Background of an element ("scPanel", "scEdit", "scListView", "scWindow"...).
    TColor GetStyleColor(const QString& Element) const;
    // Font colour of an element ("sfGridItemNormal", "sfTextLabelNormal"...).
    TColor GetStyleFontColor(const QString& Element) const;
    QString StyleSheet() const { return m_styleSheet; }
    // The Qt palette the style's system colours give.
    QPalette Palette() const;

private:
    friend class TStyleManager;
    QString m_name;
    TColor m_system[NumeroColoresSistema] = {};
    QHash<QString, TColor> m_elements;
    QHash<QString, TColor> m_fonts;
    QString m_styleSheet;
};

class TStyleManager {
public:
    // Reads a palette file and its style sheet. Raises EStyleError (a Spanish
    // text naming the file) when the file cannot be read or holds a colour
    // that is not "$" and eight hexadecimal digits.
    static std::shared_ptr<const TCustomStyle> LoadFromFile(const QString& Path);
    // Makes the style the active one and applies it to the application;
    // null goes back to the system look (Qt's own palette, no sheet).
    static void SetStyle(std::shared_ptr<const TCustomStyle> Style);
    static bool IsCustomStyleActive();
    // Null under the system look.
    static const TCustomStyle* ActiveStyle();
    // "Windows" under the system look.
    static QString ActiveStyleName();
    // What the active style answers, and under the system look the standard
    // scheme: a system colour's value, an element's background, an element's
    // font colour.
    static TColor GetSystemColor(TColor Color);
    static TColor GetStyleColor(const QString& Element);
    static TColor GetStyleFontColor(const QString& Element);
    // The extension of palette files, without the dot.
    static QString FileExtension() { return QStringLiteral("estilo"); }
};
