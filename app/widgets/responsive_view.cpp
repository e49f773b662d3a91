#include "widgets/responsive_view.h"

#include "utils/colors.h"

#include <QPainter>

ResponsiveView::ResponsiveView(QWidget* content, QWidget* parent) : QWidget(parent), m_content(content)
{
    setObjectName(QStringLiteral("responsiveView"));
    content->setParent(this);
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, colors::blankColor);
    content->setPalette(pal);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QRect ResponsiveView::contentRect() const
{
    const int w = qMin(width(), maxContentWidth);
    return QRect((width() - w) / 2, 0, w, height());
}

QSize ResponsiveView::sizeHint() const
{
    return m_content->sizeHint().boundedTo(QSize(maxContentWidth, QWIDGETSIZE_MAX));
}

QSize ResponsiveView::minimumSizeHint() const
{
    return m_content->minimumSizeHint();
}

void ResponsiveView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), colors::greyLightColor);
}

void ResponsiveView::resizeEvent(QResizeEvent*)
{
    m_content->setGeometry(contentRect());
}
