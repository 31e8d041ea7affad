#pragma once
// A list of pictures of one size, read by index (glyphs of buttons and
// menu items).
#include "platform/component/TComponent.h"

#include <QObject>
#include <QPixmap>
#include <QVector>

class TImageList : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TImageList(TComponent* owner = nullptr) : QObject(nullptr), TComponent(this, owner) {}

    int Width() const { return m_width; }
    void SetWidth(int value) { m_width = value; }
    int Height() const { return m_height; }
    void SetHeight(int value) { m_height = value; }
    int Count() const { return static_cast<int>(m_images.size()); }
    // Adds the picture, scaled to the list's size when it differs; its index.
    int Add(const QPixmap& Image);
    void Clear() { m_images.clear(); }
    // Copies picture Index into Image: false (Image untouched) outside 0 .. Count()-1.
    bool GetBitmap(int Index, QPixmap& Image) const;

private:
    int m_width = 16;
    int m_height = 16;
    QVector<QPixmap> m_images;
};
