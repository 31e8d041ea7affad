/*
 * Stores pictures at the size the list has when they are added and hands them out through a range
 * check.
 */
#include "platform/ui/TImageList.h"

int TImageList::Add(const QPixmap& Image)
{
    // A null picture is kept unscaled and still takes an index.
    if (!Image.isNull() && Image.size() != QSize(m_width, m_height))
        m_images.append(Image.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        m_images.append(Image);
    return Count() - 1;
}

bool TImageList::GetBitmap(int Index, QPixmap& Image) const
{
    if (Index < 0 || Index >= Count())
        return false;
    Image = m_images[Index];
    return true;
}
