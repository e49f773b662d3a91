#include "views/contacts/round_picture.h"

#include "utils/colors.h"
#include "widgets/theme.h"

#include <QPainter>
#include <QPainterPath>

RoundPicture::RoundPicture(int radius, QWidget* parent)
    : QAbstractButton(parent), m_radius(radius), m_ground(colors::greyColor)
{
    setFixedSize(2 * radius, 2 * radius);
    setFocusPolicy(Qt::StrongFocus);
}

void RoundPicture::setPicture(const QImage& picture)
{
    m_picture = picture;
    m_scaled = QImage();
    update();
}

void RoundPicture::setPlaceholderIcon(char16_t glyph, const QColor& color, int size)
{
    m_glyph = glyph;
    m_placeholderColor = color;
    m_placeholderSize = size;
    update();
}

void RoundPicture::setStrip(int height, qreal cornerRadius)
{
    m_corner = cornerRadius;
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scaled = QImage();
    update();
}

void RoundPicture::setGround(const QColor& color)
{
    m_ground = color;
    update();
}

QPainterPath RoundPicture::shape(const QRectF& area) const
{
    QPainterPath path;
    if (m_corner < 0)
        path.addEllipse(area);
    else
        path.addRoundedRect(area, m_corner, m_corner);
    return path;
}

void RoundPicture::setPlaceholderText(const QString& text, const QColor& color, int pixelSize)
{
    m_placeholderText = text;
    m_placeholderColor = color;
    m_placeholderSize = pixelSize;
    update();
}

void RoundPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QPainterPath clip = shape(circle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_ground);
    painter.drawPath(clip);
    if (!m_picture.isNull()) {
        const qreal ratio = devicePixelRatioF();
        const QSize side = (circle.size() * ratio).toSize();
        if (m_scaled.size() != side) {
            // Fill the circle: scale to cover, then crop the middle.
            const QImage cover = m_picture.scaled(side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            m_scaled = cover.copy((cover.width() - side.width()) / 2, (cover.height() - side.height()) / 2,
                                  side.width(), side.height());
            m_scaled.setDevicePixelRatio(ratio);
        }
        painter.setClipPath(clip);
        painter.drawImage(circle.topLeft(), m_scaled);
        painter.setClipping(false);
    } else if (m_glyph) {
        theme::materialIcon(m_glyph, m_placeholderColor, m_placeholderSize)
            .paint(&painter, QRect(QPoint(), QSize(m_placeholderSize, m_placeholderSize))
                                 .translated(rect().center() - QPoint(m_placeholderSize / 2, m_placeholderSize / 2)));
    } else if (!m_placeholderText.isEmpty()) {
        painter.setPen(m_placeholderColor);
        painter.setFont(theme::font(m_placeholderSize));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_placeholderText);
    }
    if (hasFocus()) {
        painter.setClipping(false);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colors::primaryColor, 2));
        painter.drawPath(shape(circle.adjusted(1, 1, -1, -1)));
    }
}
