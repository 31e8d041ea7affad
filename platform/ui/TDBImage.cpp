/*
 * Keeps a field's raw bytes and the pixmap decoded from them side by side. ShowField fills both
 * from the field, Take fills both from a new picture, and OnUpdateData hands the bytes back to the
 * field.
 */
#include "platform/ui/TDBImage.h"

#include "platform/db/TField.h"

#include <QBuffer>
#include <QFile>

TDBImage::TDBImage(TComponent* owner, QWidget* parent) : QLabel(parent), TComponent(this, owner)
{
    setAlignment(Qt::AlignCenter);
    m_link.OnDataChange = [this] { ShowField(); };
    m_link.OnUpdateData = [this] {
        if (auto* campo = dynamic_cast<TBlobField*>(m_link.Field()))
            campo->SetAsBytes(m_data);
    };
}

bool TDBImage::Take(const QPixmap& picture, const QByteArray& data)
{
    // ShowField replaces m_data and the pixmap, so edit state comes first and the new picture is
    // stored after it.
    if (!m_link.Editing() && !m_link.Edit())
        return false;
    m_showing = true;
    m_data = data;
    setPixmap(picture);
    m_showing = false;
    m_link.Modified();
    return true;
}

bool TDBImage::SetPicture(const QPixmap& picture)
{
    QByteArray datos;
    // A null picture leaves the bytes empty, which empties the field.
    if (!picture.isNull()) {
        QBuffer buffer(&datos);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    return Take(picture, datos);
}

bool TDBImage::LoadFromFile(const QString& fileName)
{
    QFile archivo(fileName);
    if (!archivo.open(QIODevice::ReadOnly))
        return false;
    const QByteArray datos = archivo.readAll();
    QPixmap imagen;
    if (!imagen.loadFromData(datos))
        return false;
    return Take(imagen, datos);
}

void TDBImage::ShowField()
{
    m_showing = true;
    m_data.clear();
    QPixmap imagen;
    // Bytes Qt cannot decode stay in m_data, though the label is blank.
    if (auto* campo = dynamic_cast<TBlobField*>(m_link.Field())) {
        m_data = campo->AsBytes();
        imagen.loadFromData(m_data);
    }
    setPixmap(imagen);
    m_showing = false;
}
