/*
 * Stacks a fixed-height icon label above a content widget, which is reparented into this header.
 * The header reports its size as the content's size plus the icon band, so a parent that asks for
 * height-for-width, such as a sheet, sizes the whole column.
 */
#include "widgets/icon_header.h"

#include "widgets/theme.h"

#include <QLabel>
#include <QVBoxLayout>

IconHeader::IconHeader(char16_t glyph, const QColor& color, QWidget* content, QWidget* parent)
    : QWidget(parent), m_content(content)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, iconTop, 0, 0);
    layout->setSpacing(0);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("headerIcon"));
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setFixedHeight(iconSize);
    m_icon->setPixmap(theme::iconPixmap(glyph, color, iconSize, devicePixelRatioF()));
    layout->addWidget(m_icon);
    content->setParent(this);
    layout->addWidget(content, 1);
}

int IconHeader::heightForWidth(int width) const
{
    const int inner =
        m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
    // With iconTop 16 and iconSize 48, content that needs 200 pixels at this width gives 264.
    return iconTop + iconSize + inner;
}

QSize IconHeader::sizeHint() const
{
    const QSize inner = m_content->sizeHint();
    return QSize(inner.width(), iconTop + iconSize + inner.height());
}
