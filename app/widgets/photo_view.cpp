#include "widgets/photo_view.h"

#include "utils/colors.h"
#include "widgets/modal_layer.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

PhotoTile::PhotoTile(const QImage& picture, int side, QWidget* parent) : QAbstractButton(parent), m_side(side)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(side, side);
    setPicture(picture);
}

void PhotoTile::setPicture(const QImage& picture)
{
    m_picture = picture;
    m_scaled = QImage();
    if (!picture.isNull()) {
        const int side = std::min(picture.width(), picture.height());
        const QRect square((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
        const qreal ratio = devicePixelRatioF();
        m_scaled =
            picture.copy(square).scaled(QSize(m_side, m_side) * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(ratio);
    }
    update();
}

void PhotoTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    painter.setClipPath(clip);
    if (m_scaled.isNull()) {
        painter.fillRect(rect(), colors::greyLightColor);
        return;
    }
    painter.drawImage(QRectF(rect()), m_scaled);
    if (hasFocus()) {
        painter.setPen(QPen(colors::primaryColor, 3));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 6, 6);
    }
}

// ---------------------------------------------------------------------------

PictureView::PictureView(const QImage& picture, QWidget* parent) : QWidget(parent), m_picture(picture)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(200, 200);
}

QSize PictureView::sizeHint() const
{
    if (m_picture.isNull())
        return {300, 300};
    return m_picture.size().scaled(QSize(700, 520), Qt::KeepAspectRatio);
}

void PictureView::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize shown = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    painter.drawImage(target, m_picture);
}

// ---------------------------------------------------------------------------

QWidget* createPhotoDialog(const QImage& picture, QWidget* below)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("photoDialog"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(new PictureView(picture, content), 1);
    if (below)
        layout->addWidget(below, 0, Qt::AlignHCenter);
    return content;
}

QCoro::Task<> showPhoto(QWidget* context, QImage picture)
{
    auto shown = showDialog(context, createPhotoDialog(picture));
    co_await std::move(shown);
}
