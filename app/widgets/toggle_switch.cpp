#include "widgets/toggle_switch.h"

#include "utils/colors.h"
#include "widgets/theme.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int kTrackWidth = 40;
constexpr int kTrackHeight = 22;
constexpr int kTextGap = 10;
} // namespace

ToggleSwitch::ToggleSwitch(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setAccessibleName(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(theme::font(15));
}

QSize ToggleSwitch::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int textWidth = text().isEmpty() ? 0 : kTextGap + metrics.horizontalAdvance(text()) + 4;
    return {kTrackWidth + 2 + textWidth, std::max(kTrackHeight + 8, metrics.height() + 8)};
}

QSize ToggleSwitch::minimumSizeHint() const
{
    return {text().isEmpty() ? sizeHint().width() : kTrackWidth + kTextGap + 40, sizeHint().height()};
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(1, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    const bool on = isChecked();
    painter.setPen(hasFocus() ? QPen(colors::darkColor, 1.5) : Qt::NoPen);
    painter.setBrush(on ? colors::primaryColor : colors::switchOffColor);
    painter.drawRoundedRect(track, kTrackHeight / 2.0, kTrackHeight / 2.0);
    const qreal knob = kTrackHeight - 6;
    const qreal x = on ? track.right() - 3 - knob : track.left() + 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::blankColor);
    painter.drawEllipse(QRectF(x, track.top() + 3, knob, knob));

    if (text().isEmpty())
        return;
    painter.setPen(isEnabled() ? colors::blackColor : colors::greyColor);
    const QRect textRect(kTrackWidth + kTextGap, 0, width() - kTrackWidth - kTextGap, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}
