#include "views/settings/settings_tile.h"

#include "utils/colors.h"
#include "widgets/theme.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kHeight = 56;
constexpr int kRadius = 14;
constexpr int kIconSize = 24;
constexpr int kPadding = 20;
} // namespace

SettingsTile::SettingsTile(char16_t glyph, const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_glyph(glyph)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(theme::font(17, 500));
    setTitle(title);
}

void SettingsTile::setTitle(const QString& title)
{
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

QSize SettingsTile::sizeHint() const
{
    const int advance = fontMetrics().horizontalAdvance(text());
    return QSize(advance + 2 * (kPadding + kIconSize + 16), kHeight);
}

QSize SettingsTile::minimumSizeHint() const
{
    return QSize(2 * (kPadding + kIconSize) + 80, kHeight);
}

void SettingsTile::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SettingsTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = colors::blankColor;
    if (isDown())
        fill = colors::primaryPressedColor;
    else if (m_hovered)
        fill = colors::primaryWashColor;
    p.setPen(QPen(hasFocus() ? colors::primaryColor : colors::tileBorderColor, hasFocus() ? 2 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(area, kRadius, kRadius);

    const QRect icon(kPadding, (height() - kIconSize) / 2, kIconSize, kIconSize);
    p.drawPixmap(icon, theme::materialIcon(m_glyph, colors::primaryColor, kIconSize)
                           .pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));

    // Centred on the tile, kept clear of the icon on both sides.
    const int side = kPadding + kIconSize + 12;
    const QRect textArea(side, 0, width() - 2 * side, height());
    p.setPen(isEnabled() ? colors::blackColor : colors::greyColor);
    p.setFont(font());
    p.drawText(textArea, Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width()));
}
