#pragma once
// A picture bound to one blob field of a data source: it shows the field's
// picture of the current record, and a picture given to it (LoadFromFile,
// SetPicture) is written into the field when the record is posted.
#include "platform/component/TComponent.h"
#include "platform/ui/TFieldDataLink.h"

#include <QByteArray>
#include <QLabel>
#include <QPixmap>

class TDBImage : public QLabel, public TComponent, public TFieldDataControl {
    Q_OBJECT
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    TDBImage(TComponent* owner, QWidget* parent);

    QPixmap Picture() const { return pixmap(); }
    // The picture, stored as PNG; the dataset goes into edit state and the
    // control is marked modified. False when the field cannot change.
    bool SetPicture(const QPixmap& picture);
    // The file's bytes as they are (a picture Qt can read), marked the same
    // way. False when it is no readable picture or the field cannot change;
    // the control then keeps what it showed.
    bool LoadFromFile(const QString& fileName);
    // The bytes the field gets at the next post.
    QByteArray Data() const { return m_data; }

private:
    bool Take(const QPixmap& picture, const QByteArray& data);
    void ShowField();

    QByteArray m_data;
};
