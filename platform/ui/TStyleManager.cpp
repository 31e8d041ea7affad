/*
 * Reads colour styles from text files and makes one of them the application's look. LoadFromFile
 * fills a new style, starting from the standard colours, and changes nothing on screen. SetStyle
 * puts a style in the single active slot and hands its palette and sheet to Qt. The static element
 * queries ask the style in that slot, or resolve the base colours below when it is empty.
 */
#include "platform/ui/TStyleManager.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStyle>

namespace {

// The slot is created on first use and is empty under the system look. It shares ownership, so an
// active style lives on after its loader lets go of it.
std::shared_ptr<const TCustomStyle>& Activo()
{
    static std::shared_ptr<const TCustomStyle> estilo;
    return estilo;
}

// Where an element stands when the style does not give its colour.
TColor ColorBaseElemento(const QString& elemento)
{
    static const QHash<QString, TColor> base = {
        {QStringLiteral("scEdit"), clWindow},        {QStringLiteral("scListView"), clWindow},
        {QStringLiteral("scTreeView"), clWindow},    {QStringLiteral("scGrid"), clWindow},
        {QStringLiteral("scComboBox"), clWindow},    {QStringLiteral("scPanel"), clBtnFace},
        {QStringLiteral("scWindow"), clBtnFace},     {QStringLiteral("scButtonNormal"), clBtnFace},
        {QStringLiteral("scGenericBackground"), clBtnFace},
    };
    return base.value(elemento, clBtnFace);
}

TColor ColorBaseFuente(const QString& elemento)
{
    // Button fonts start from the button text colour rather than the window's, so they follow a
    // style that changes clBtnText alone.
    return elemento.startsWith(QLatin1String("sfButton")) ? clBtnText : clWindowText;
}

TColor LeerColor(const QString& texto, const QString& ruta, int linea)
{
    bool ok = texto.size() == 9 && texto.startsWith(QLatin1Char('$'));
    const uint valor = ok ? texto.mid(1).toUInt(&ok, 16) : 0;
    // The top byte must be zero: $00FF8000 passes as blue FF, green 80, red 00, while $80000000
    // parses but is refused. Negative values stand for system colours in GetSystemColor, so a
    // plain colour has to stay within 24 bits.
    if (!ok || valor > 0xFFFFFFu)
        throw EStyleError(QStringLiteral("El archivo de estilo %1 no es válido: el color «%2» de la línea %3 no tiene "
                                         "la forma $00BBGGRR.")
                              .arg(ruta, texto)
                              .arg(linea));
    return TColor(valor);
}

} // namespace

TColor TCustomStyle::GetSystemColor(TColor Color) const
{
    if (Color >= 0)
        return Color;
    // The low byte of a system colour is its index in the table; an index past the end gives black
    // instead of reading outside the array.
    const int indice = Color & 0xFF;
    return indice < NumeroColoresSistema ? m_system[indice] : clBlack;
}

TColor TCustomStyle::GetStyleColor(const QString& Element) const
{
    // An element the file leaves out takes its base colour from this same style, so a file that
    // changes only clWindow also changes scEdit and scGrid.
    const auto it = m_elements.constFind(Element);
    return it != m_elements.cend() ? *it : GetSystemColor(ColorBaseElemento(Element));
}

TColor TCustomStyle::GetStyleFontColor(const QString& Element) const
{
    const auto it = m_fonts.constFind(Element);
    return it != m_fonts.cend() ? *it : GetSystemColor(ColorBaseFuente(Element));
}

QPalette TCustomStyle::Palette() const
{
    // Red is in the low byte, the reverse of the usual RGB order: $00FF8000 becomes QColor(0, 128,
    // 255).
    auto c = [this](TColor sistema) {
        const uint32_t rgb = uint32_t(GetSystemColor(sistema));
        return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
    };
    QPalette p;
    p.setColor(QPalette::Window, c(clBtnFace));
    p.setColor(QPalette::WindowText, c(clWindowText));
    p.setColor(QPalette::Base, c(clWindow));
    p.setColor(QPalette::AlternateBase, c(cl3DLight));
    p.setColor(QPalette::Text, c(clWindowText));
    p.setColor(QPalette::Button, c(clBtnFace));
    p.setColor(QPalette::ButtonText, c(clBtnText));
    p.setColor(QPalette::BrightText, c(clHighlightText));
    p.setColor(QPalette::Highlight, c(clHighlight));
    p.setColor(QPalette::HighlightedText, c(clHighlightText));
    p.setColor(QPalette::ToolTipBase, c(clInfoBk));
    p.setColor(QPalette::ToolTipText, c(clInfoText));
    p.setColor(QPalette::Light, c(clBtnHighlight));
    p.setColor(QPalette::Midlight, c(cl3DLight));
    p.setColor(QPalette::Mid, c(clBtnShadow));
    p.setColor(QPalette::Dark, c(clBtnShadow));
    p.setColor(QPalette::Shadow, c(cl3DDkShadow));
    p.setColor(QPalette::PlaceholderText, c(clGrayText));
    p.setColor(QPalette::Link, c(clHotLight));
    // Has to follow the calls above: setting a role without a group sets it for every group and
    // would overwrite the grey of disabled text.
    for (QPalette::ColorRole rol : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, rol, c(clGrayText));
    return p;
}

std::shared_ptr<const TCustomStyle> TStyleManager::LoadFromFile(const QString& Path)
{
    QFile archivo(Path);
    if (!archivo.open(QIODevice::ReadOnly))
        throw EStyleError(QStringLiteral("No es posible leer el archivo de estilo %1: %2").arg(Path, archivo.errorString()));
    const QString texto = QString::fromUtf8(archivo.readAll());

    auto estilo = std::make_shared<TCustomStyle>();
    // The defaults go in before parsing, so that entries in the file replace them.
    for (int i = 0; i < NumeroColoresSistema; ++i)
        estilo->m_system[i] = StandardSystemColor(i);
    estilo->m_name = QFileInfo(Path).completeBaseName();

    QString seccion;
    const QStringList lineas = texto.split(QLatin1Char('\n'));
    for (int n = 0; n < lineas.size(); ++n) {
        // Trimming also drops the carriage return that a file with Windows line ends leaves after
        // the split.
        const QString linea = lineas[n].trimmed();
        if (linea.isEmpty() || linea.startsWith(QLatin1Char(';')))
            continue;
        if (linea.startsWith(QLatin1Char('[')) && linea.endsWith(QLatin1Char(']'))) {
            seccion = linea.mid(1, linea.size() - 2);
            continue;
        }
        const qsizetype igual = linea.indexOf(QLatin1Char('='));
        // A line with no "=" or no name before it is passed over without an error. So are unknown
        // sections and unknown system colour names; a badly written colour under a known heading
        // is what stops the load.
        if (igual <= 0)
            continue;
        const QString nombre = linea.left(igual).trimmed();
        const QString valor = linea.mid(igual + 1).trimmed();
        if (seccion == QLatin1String("Estilo")) {
            if (nombre == QLatin1String("Nombre") && !valor.isEmpty())
                estilo->m_name = valor;
        } else if (seccion == QLatin1String("ColoresSistema")) {
            const int indice = SystemColorIndex(nombre);
            if (indice >= 0)
                estilo->m_system[indice] = LeerColor(valor, Path, n + 1);
        } else if (seccion == QLatin1String("ColoresElementos")) {
            // A repeated name keeps the last value read.
            estilo->m_elements.insert(nombre, LeerColor(valor, Path, n + 1));
        } else if (seccion == QLatin1String("ColoresFuente")) {
            estilo->m_fonts.insert(nombre, LeerColor(valor, Path, n + 1));
        }
    }

    const QFileInfo info(Path);
    // The sheet is looked for under the palette file's name, not the Nombre value: "a.b.estilo"
    // goes with "a.b.qss". If it cannot be opened the style simply has an empty sheet.
    QFile hoja(info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".qss"));
    if (hoja.open(QIODevice::ReadOnly))
        estilo->m_styleSheet = QString::fromUtf8(hoja.readAll());
    return estilo;
}

void TStyleManager::SetStyle(std::shared_ptr<const TCustomStyle> Style)
{
    // Stored before anything is applied, so that code run by the palette or sheet change already
    // gets the new style's colours. Without a QApplication this is the whole effect.
    Activo() = std::move(Style);
    auto* aplicacion = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!aplicacion)
        return;
    if (const TCustomStyle* estilo = Activo().get()) {
        QApplication::setPalette(estilo->Palette());
        aplicacion->setStyleSheet(estilo->StyleSheet());
    } else {
        aplicacion->setStyleSheet(QString());
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
}

bool TStyleManager::IsCustomStyleActive() { return Activo() != nullptr; }

// The pointer does not own the style; a later SetStyle can destroy the object, so it should not be
// kept across one.
const TCustomStyle* TStyleManager::ActiveStyle() { return Activo().get(); }

QString TStyleManager::ActiveStyleName()
{
    return Activo() ? Activo()->Name() : QStringLiteral("Windows");
}

TColor TStyleManager::GetSystemColor(TColor Color) { return ColorToRGB(Color); }

TColor TStyleManager::GetStyleColor(const QString& Element)
{
    return Activo() ? Activo()->GetStyleColor(Element) : ColorToRGB(ColorBaseElemento(Element));
}

TColor TStyleManager::GetStyleFontColor(const QString& Element)
{
    return Activo() ? Activo()->GetStyleFontColor(Element) : ColorToRGB(ColorBaseFuente(Element));
}
