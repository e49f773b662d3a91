#include "widgets/theme.h"

#include "utils/assets.h"
#include "utils/colors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QStyleFactory>

namespace theme {

namespace {
const QString kPublicSans = QStringLiteral("Public Sans");
const QString kMaterialIcons = QStringLiteral("Material Icons");
const QString kSystemIconFont =
    QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
} // namespace

bool loadFonts()
{
    static const bool loaded = [] {
        bool ok = true;
        for (const char* file :
             {"PublicSans-Regular.ttf", "PublicSans-Medium.ttf", "PublicSans-SemiBold.ttf", "PublicSans-Bold.ttf"}) {
            ok = QFontDatabase::addApplicationFont(Assets::path(QStringLiteral("fonts/") + QLatin1String(file))) >= 0 &&
                 ok;
        }
        if (!QFontDatabase::families().contains(kMaterialIcons))
            QFontDatabase::addApplicationFont(kSystemIconFont);
        return ok;
    }();
    return loaded;
}

void apply(QApplication& app)
{
    loadFonts();
    // A fixed light look: the desktop's own (possibly dark) theme must not recolour the screens.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    p.setColor(QPalette::Window, colors::blankColor);
    p.setColor(QPalette::WindowText, colors::blackColor);
    p.setColor(QPalette::Base, colors::blankColor);
    p.setColor(QPalette::AlternateBase, colors::alternateRowColor);
    p.setColor(QPalette::Text, colors::blackColor);
    p.setColor(QPalette::Button, colors::blankColor);
    p.setColor(QPalette::ButtonText, colors::blackColor);
    p.setColor(QPalette::Highlight, colors::primaryColor);
    p.setColor(QPalette::HighlightedText, colors::blankColor);
    p.setColor(QPalette::ToolTipBase, colors::darkColor);
    p.setColor(QPalette::ToolTipText, colors::blankColor);
    p.setColor(QPalette::PlaceholderText, colors::greyColor);
    p.setColor(QPalette::Link, colors::primaryColor);
    p.setColor(QPalette::Disabled, QPalette::Text, colors::greyColor);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, colors::greyColor);
    p.setColor(QPalette::Disabled, QPalette::WindowText, colors::greyColor);
    app.setPalette(p);
    QFont base = app.font();
    base.setPixelSize(14);
    app.setFont(base);
}

QFont publicSans(qreal pixelSize, int weight)
{
    loadFonts();
    QFont f(kPublicSans);
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

QFont sfProText(qreal pixelSize, int weight)
{
    QFont f;
    f.setFamilies({QStringLiteral(".SF Pro Text"), QStringLiteral("SF Pro Text"), kPublicSans});
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

QFont font(qreal pixelSize, int weight)
{
    QFont f = QGuiApplication::font();
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

QFont iconFont(qreal pixelSize)
{
    loadFonts();
    QFont f(kMaterialIcons);
    f.setPixelSize(qRound(pixelSize));
    return f;
}

QIcon materialIcon(char16_t glyph, const QColor& color, int size)
{
    QIcon icon;
    for (const qreal dpr : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * dpr);
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(color);
        painter.setFont(iconFont(size));
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(QChar(glyph)));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace theme

namespace theme {

QFrame* horizontalRule(QWidget* parent, const QColor& color)
{
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::NoFrame);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, color);
    rule->setPalette(palette);
    return rule;
}

void styleNotice(QFrame* frame)
{
    frame->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
            .arg(frame->objectName(), colors::noticeSurfaceColor.name(), colors::noticeBorderColor.name()));
}

QPixmap iconPixmap(char16_t glyph, const QColor& color, int size, qreal devicePixelRatio)
{
    return materialIcon(glyph, color, size).pixmap(QSize(size, size), devicePixelRatio);
}

namespace {
QString rgba(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'g', 3));
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// Hover and pressed shades of a fill: darker tints for a white fill, lighter/darker for a coloured one.
QColor hoverOf(const QColor& fill)
{
    return fill.lightness() > 240 ? colors::primaryHoverColor : fill.lighter(112);
}
QColor pressedOf(const QColor& fill)
{
    return fill.lightness() > 240 ? colors::primaryPressedColor : fill.darker(115);
}
} // namespace

QString buttonStyleSheet(ButtonKind kind, const QColor& accentColor, const char* typeName)
{
    const QString type = QLatin1String(typeName);
    const QColor accent = accentColor.isValid() ? accentColor : colors::primaryColor;
    const QString disabled = QStringLiteral("%1:disabled { background: %2; border-color: %2; color: %3; }")
                                 .arg(type, colors::dividerColor.name(), colors::greyColor.darker(130).name());
    switch (kind) {
    case ButtonKind::Primary:
    case ButtonKind::Danger: {
        const QColor fill = kind == ButtonKind::Danger && !accentColor.isValid() ? colors::redColor : accent;
        return QStringLiteral("%1 { background: %2; color: white; border: 2px solid %2; border-radius: 16px;"
                              " padding: 8px 16px; }"
                              "%1:hover { background: %3; border-color: %3; }"
                              "%1:pressed { background: %4; border-color: %4; }"
                              "%1:focus { border-color: %5; }")
                   .arg(type, fill.name(), fill.lighter(112).name(), fill.darker(115).name(),
                        colors::darkColor.name()) +
               disabled;
    }
    case ButtonKind::Secondary:
        return QStringLiteral("%1 { background: white; color: %2; border: 2px solid %2; border-radius: 16px;"
                              " padding: 8px 16px; }"
                              "%1:hover { background: %3; }"
                              "%1:pressed { background: %4; }"
                              "%1:focus { border-color: %5; }")
                   .arg(type, accent.name(), colors::primaryHoverColor.name(), colors::primaryPressedColor.name(),
                        colors::darkColor.name()) +
               disabled;
    case ButtonKind::Text:
        return QStringLiteral("%1 { background: transparent; color: %2; border: none; border-radius: 18px;"
                              " padding: 9px 14px; }"
                              "%1:hover { background: %3; }"
                              "%1:focus { background: %4; }"
                              "%1:disabled { color: %5; }")
            .arg(type, accent.name(), rgba(withAlpha(accent, 0.08)), rgba(withAlpha(accent, 0.14)),
                 colors::greyColor.name());
    case ButtonKind::Link:
        return QStringLiteral("%1 { background: transparent; color: %2; text-decoration: underline; border: none;"
                              " padding: 2px 0; text-align: left; }"
                              "%1:focus { background: %3; }")
            .arg(type, accent.name(), rgba(withAlpha(accent, 0.10)));
    case ButtonKind::Icon: {
        const QColor tint = accentColor.isValid() ? accentColor : colors::darkColor;
        return QStringLiteral("%1 { background: transparent; border: none; border-radius: 20px; padding: 2px; }"
                              "%1:hover { background: %2; }"
                              "%1:pressed { background: %3; }")
            .arg(type, rgba(withAlpha(tint, 0.08)), rgba(withAlpha(tint, 0.14)));
    }
    case ButtonKind::Fab:
        return QStringLiteral("%1 { background: %2; color: white; border: none; border-radius: 16px;"
                              " padding: 0 20px 0 16px; }"
                              "%1:hover { background: %3; }"
                              "%1:focus { background: %4; }")
            .arg(type, accent.name(), accent.lighter(110).name(), accent.darker(110).name());
    case ButtonKind::Round:
        return QStringLiteral("%1 { background: %2; border: none; border-radius: %5px; }"
                              "%1:hover { background: %3; }"
                              "%1:focus { background: %4; }")
            .arg(type, accent.name(), hoverOf(accent).name(), pressedOf(accent).name())
            .arg(20);
    case ButtonKind::Chip:
        return QStringLiteral("%1 { background: white; color: %2; border: 1px solid %3; border-radius: 8px;"
                              " padding: 6px 12px; }"
                              "%1:checked { background: %4; border-color: %5; color: %6; }"
                              "%1:focus { border: 2px solid %5; }")
            .arg(type, colors::inkColor.name(), colors::greyColor.name(), colors::primaryChosenColor.name(),
                 accent.name(), colors::darkColor.name());
    case ButtonKind::Caption:
        return QStringLiteral("%1 { background: white; color: %2; border: none; border-radius: 6px;"
                              " padding: 5px 10px; }")
            .arg(type, colors::inkColor.name());
    case ButtonKind::Card:
        return QStringLiteral("%1 { background: white; border: 1px solid %2; border-radius: 8px; text-align: left; }"
                              "%1:hover { background: %3; }"
                              "%1:focus { border: 2px solid %4; }")
            .arg(type, colors::dividerColor.name(), colors::hoverSurfaceColor.name(), accent.name());
    case ButtonKind::OnColor: {
        const QColor ink = accentColor.isValid() ? accentColor : colors::blankColor;
        return QStringLiteral("%1 { color: %2; background: transparent; border: none; border-radius: 18px;"
                              " padding: 8px 12px; }"
                              "%1:hover { background: %3; }"
                              "%1:focus, %1:pressed { background: %4; }")
            .arg(type, ink.name(), rgba(withAlpha(ink, 0.12)), rgba(withAlpha(ink, 0.2)));
    }
    case ButtonKind::Row:
        return QStringLiteral("%1 { background: white; color: %2; border: none; }"
                              "%1:hover { background: %3; }"
                              "%1:focus { background: %4; }")
            .arg(type, accent.name(), colors::primaryWashColor.name(), colors::primaryChosenColor.name());
    }
    return {};
}

void styleButton(QAbstractButton* button, ButtonKind kind, const QColor& accent)
{
    const char* type = qobject_cast<QPushButton*>(button) ? "QPushButton" : "QToolButton";
    QString sheet = buttonStyleSheet(kind, accent, type);
    if (kind == ButtonKind::Round) {
        // A circle whatever the size it was given.
        const int radius = std::min(button->minimumWidth(), button->minimumHeight()) / 2;
        sheet.replace(QStringLiteral("border-radius: 20px"), QStringLiteral("border-radius: %1px").arg(radius));
    }
    button->setStyleSheet(sheet);
    button->setCursor(Qt::PointingHandCursor);
}

QPushButton* outlinedIconButton(char16_t glyph, const QString& text, const QString& objectName, QWidget* parent)
{
    auto* button = new QPushButton(materialIcon(glyph, colors::primaryColor, 18), text, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(text);
    button->setFont(font(14));
    styleButton(button, ButtonKind::Secondary);
    return button;
}

} // namespace theme
