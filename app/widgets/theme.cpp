#include "widgets/theme.h"

#include "utils/assets.h"
#include "utils/colors.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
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
        for (const char* file : {"PublicSans-Regular.ttf", "PublicSans-Medium.ttf", "PublicSans-SemiBold.ttf",
                                 "PublicSans-Bold.ttf"}) {
            ok = QFontDatabase::addApplicationFont(Assets::path(QStringLiteral("fonts/") + QLatin1String(file))) >= 0 && ok;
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
    p.setColor(QPalette::AlternateBase, QColor(0xF7, 0xF2, 0xF3));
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
