#pragma once
// Colour values and font styles as the configuration, print layouts and grid
// settings store them.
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

// System colours used by the application.
constexpr TColor clSystemColor = TColor(0xFF000000u);
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;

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
