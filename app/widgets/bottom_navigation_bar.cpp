#include "widgets/bottom_navigation_bar.h"

#include "utils/colors.h"
#include "widgets/theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

BottomNavigationBar::BottomNavigationBar(QWidget* parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this)), m_group(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("bottomNavigationBar"));
    setFixedHeight(64);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colors::blankColor);
    setPalette(pal);
    m_layout->setContentsMargins(0, 4, 0, 4);
    m_layout->setSpacing(0);
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        setCurrentIndex(id);
        emit currentChanged(id);
    });
}

void BottomNavigationBar::addItem(char16_t glyph, const QString& label, const QString& objectName)
{
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setText(label);
    button->setAccessibleName(label);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(24, 24));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(theme::font(12, 500));
    m_layout->addWidget(button);
    m_group->addButton(button, m_glyphs.size());
    m_glyphs << glyph;
    refresh();
}

void BottomNavigationBar::setItemLabel(int index, const QString& label)
{
    if (auto* button = m_group->button(index)) {
        button->setText(label);
        button->setAccessibleName(label);
    }
}

int BottomNavigationBar::count() const
{
    return static_cast<int>(m_glyphs.size());
}

void BottomNavigationBar::setCurrentIndex(int index)
{
    m_current = index;
    if (auto* button = m_group->button(index))
        button->setChecked(true);
    refresh();
}

void BottomNavigationBar::refresh()
{
    for (int i = 0; i < m_glyphs.size(); ++i) {
        auto* button = static_cast<QToolButton*>(m_group->button(i));
        const bool selected = i == m_current;
        const QColor color = selected ? colors::primaryColor : colors::navigationIdleColor;
        button->setIcon(theme::materialIcon(m_glyphs[i], color, 24));
        button->setStyleSheet(QStringLiteral("QToolButton { border: none; color: %1; font-weight: %2; }"
                                             "QToolButton:hover { background: rgba(140, 72, 93, 0.06); }")
                                  .arg(color.name(), selected ? "700" : "500"));
    }
}
