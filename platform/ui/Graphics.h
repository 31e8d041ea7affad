#pragma once
// Colour values and font styles as the configuration, print layouts and grid
// settings store them, and their conversion to what Qt draws with.
#include <QColor>
#include <QString>
#include <cstdint>
#include <initializer_list>

// A colour is 0x00BBGGRR (red in the lowest byte). Negative values are system
// colours: the high byte set and the system colour's index in the lowest byte.
using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;

// System colours: the index of the desktop scheme in the lowest byte.
constexpr TColor clSystemColor = TColor(0xFF000000u);
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clHotLight = clSystemColor | 26;
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;
constexpr int NumeroColoresSistema = 31;

// The "cl" name of a system colour index (0 to 30); empty for any other.
QString SystemColorName(int Index);
// The index of a system colour name ("clBtnFace"; exact text), -1 when unknown.
int SystemColorIndex(const QString& Name);
// The colour of the standard light desktop scheme for an index (black outside 0 to 30).
TColor StandardSystemColor(int Index);

// The 0x00BBGGRR value of a colour; a system colour through the active
// style (see TStyleManager.h), else the standard light scheme.
TColor ColorToRGB(TColor Color);
QColor ColorToQColor(TColor Color);
TColor QColorToColor(const QColor& Color);

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of font styles: bit n holds style n.
class TFontStyles {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(std::initializer_list<TFontStyle> styles)
    {
        for (TFontStyle s : styles)
            Include(s);
    }
    static constexpr TFontStyles FromByte(uint8_t bits)
    {
        TFontStyles s;
        s.m_bits = bits & 0x0F;
        return s;
    }
    constexpr uint8_t Byte() const { return m_bits; }
    constexpr bool Contains(TFontStyle s) const { return (m_bits >> s) & 1; }
    constexpr bool Empty() const { return m_bits == 0; }
    constexpr TFontStyles& Include(TFontStyle s)
    {
        m_bits |= uint8_t(1u << s);
        return *this;
    }
    constexpr TFontStyles& Exclude(TFontStyle s)
    {
        m_bits &= uint8_t(~(1u << s));
        return *this;
    }
    constexpr bool operator==(const TFontStyles&) const = default;

private:
    uint8_t m_bits = 0;
};

class QWidget;

// A control's own background colour: the palette role it paints with takes
// the colour (system colours through the active style). Designed colours
// stay when the style changes.
void ApplyControlColor(QWidget* Control, int Role, TColor Color);
// The colour of a control's font (clWindowText until one is set) and setting
// it: text, window text and button text take it.
TColor ControlFontColor(const QWidget* Control);
void SetControlFontColor(QWidget* Control, TColor Color);

class QPixmap;
// Automatic transparency of a picture without one of its own: the colour of
// its bottom-left pixel becomes transparent.
QPixmap AutoTransparent(const QPixmap& Picture);
